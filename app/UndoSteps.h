// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "History.h"
#include "collection/CapCollection.h"
#include "collection/CapRecord.h"
#include "collection/TotalNumbers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dovra {

// The four changes a user makes to the collection, each as a step of the history. A step knows
// the collection position it acted at: steps are taken back in the reverse order they were
// made, so each finds the collection as it left it.

// A record added at a position. Taken back, the record waits aside, whole, to be brought back.
class AddStep : public Step {
public:
    AddStep(CapCollection& collection, std::int32_t position)
        : collection_(collection), position_(position) {}
    ~AddStep() override { collection_.release(held_); }
    QString name() const override;
    void undo(Program& program) override;
    void redo(Program& program) override;
    std::size_t bytes() const override;

private:
    CapCollection& collection_;
    std::int32_t position_;
    CapCollection::Detached held_; // while taken back
};

// A record deleted at a position, and every record's totalNumber from before the renumbering.
class DeleteStep : public Step {
public:
    DeleteStep(CapCollection& collection, std::int32_t position, CapCollection::Detached deleted,
               TotalNumbers totalsBefore)
        : collection_(collection), position_(position), held_(deleted),
          totalsBefore_(std::move(totalsBefore)) {}
    ~DeleteStep() override { collection_.release(held_); }
    QString name() const override;
    void undo(Program& program) override;
    void redo(Program& program) override;
    std::size_t bytes() const override;

private:
    CapCollection& collection_;
    std::int32_t position_;
    CapCollection::Detached held_; // while the delete stands
    TotalNumbers totalsBefore_;
};

// A record changed in the edit window: its fields before and after.
class EditStep : public Step {
public:
    EditStep(std::int32_t position, CapFields before, CapFields after)
        : position_(position), before_(std::move(before)), after_(std::move(after)) {}
    QString name() const override;
    void undo(Program& program) override;
    void redo(Program& program) override;
    std::size_t bytes() const override;

private:
    void show(Program& program, const CapFields& fields);

    std::int32_t position_;
    CapFields before_;
    CapFields after_;
};

// A file opened into the collection: its records and the countries it added to CountryBox.
// Taken back, the records wait aside in the memory they were read into, not copied.
class OpenStep : public Step {
public:
    OpenStep(const CapCollection::Taken& taken, int entriesBefore,
             std::vector<std::string> newCountries)
        : taken_(taken), entriesBefore_(entriesBefore), newCountries_(std::move(newCountries)) {}
    QString name() const override;
    bool changesRecords() const override { return false; }
    void undo(Program& program) override;
    void redo(Program& program) override;
    std::size_t bytes() const override;

private:
    CapCollection::Taken taken_;
    int entriesBefore_;
    std::vector<std::string> newCountries_;
    CapCollection::TakenBack records_; // while taken back
};

} // namespace dovra
