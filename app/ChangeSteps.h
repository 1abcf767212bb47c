// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Steps.h"
#include "collection/CapCollection.h"
#include "collection/CapRecord.h"
#include "collection/TotalNumbers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dovra {

// The changes a user makes to the collection, each one step. A step knows the collection
// position it acts at. A step that holds a record the collection does not lets go of it when
// the step goes.

// A step that may hold a record the collection does not: it lets go of it when it goes.
class HoldingStep : public Step {
public:
    ~HoldingStep() override { collection_.release(held_); }

protected:
    HoldingStep(CapCollection& collection, std::int32_t position, CapCollection::Detached held)
        : collection_(collection), position_(position), held_(std::move(held)) {}
    std::size_t heldBytes() const;

    CapCollection& collection_;
    std::int32_t position_;
    CapCollection::Detached held_; // while the collection does not have it
};

// A new record with the fields at a position; taken back, it waits aside. The record is made
// when the step is first done, after the history has let go of what was taken back.
class AddStep : public HoldingStep {
public:
    AddStep(CapCollection& collection, std::int32_t position, CapFields fields)
        : HoldingStep(collection, position, {}), fields_(std::move(fields)) {}
    QString name() const override;
    void redo(StepTarget& target) override;
    void undo(StepTarget& target) override;
    std::size_t bytes() const override { return heldBytes(); }

private:
    std::optional<CapFields> fields_; // until the record is made
};

// The record at a position deleted, every record renumbered; taken back, the record returns
// with every record's totalNumber from before.
class DeleteStep : public HoldingStep {
public:
    DeleteStep(CapCollection& collection, std::int32_t position)
        : HoldingStep(collection, position, {}) {}
    QString name() const override;
    void redo(StepTarget& target) override;
    void undo(StepTarget& target) override;
    std::size_t bytes() const override;

private:
    std::optional<TotalNumbers> totalsBefore_;
};

// A record's fields changed in the edit window: before and after.
class EditStep : public Step {
public:
    EditStep(std::int32_t position, CapFields before, CapFields after)
        : position_(position), before_(std::move(before)), after_(std::move(after)) {}
    QString name() const override;
    void redo(StepTarget& target) override;
    void undo(StepTarget& target) override;
    std::size_t bytes() const override;

private:
    std::int32_t position_;
    CapFields before_;
    CapFields after_;
};

// What a scan brought: new records appended at the end, and new first pictures for records
// that were there. Taken back, the new records wait aside and the old pictures return; the
// picture files stay on disk, as nothing in the collection names them any more.
class ScanStep : public Step {
public:
    // A record's fields before and after it got its picture.
    struct Change {
        std::int32_t position;
        CapFields before;
        CapFields after;
    };

    ScanStep(CapCollection& collection, std::vector<CapFields> added, std::vector<Change> changed)
        : collection_(collection), position_(collection.count()), fields_(std::move(added)),
          changed_(std::move(changed)) {}
    ~ScanStep() override;
    QString name() const override;
    void redo(StepTarget& target) override;
    void undo(StepTarget& target) override;
    std::size_t bytes() const override;

private:
    void attachFrom(std::size_t first);
    void detachFrom(std::size_t first) noexcept;

    CapCollection& collection_;
    std::int32_t position_;                     // of the first added record
    std::vector<CapFields> fields_;             // of the added records, until they are made
    std::vector<CapCollection::Detached> held_; // the added records, while taken back
    std::vector<Change> changed_;
};

// A file's records, read aside by the command, joined to the collection: the first in front,
// the others at the end, and the countries new to CountryBox appended to it. Taken back, the
// records wait aside in the memory they were read into, not copied.
class OpenStep : public Step {
public:
    OpenStep(CapCollection loaded, std::vector<std::string> newCountries)
        : loaded_(std::move(loaded)), newCountries_(std::move(newCountries)) {}
    QString name() const override;
    bool changesRecords() const override { return false; }
    void redo(StepTarget& target) override;
    void undo(StepTarget& target) override;
    std::size_t bytes() const override;
    // Where the records went; valid once the step is done.
    const CapCollection::Taken& taken() const { return taken_; }

private:
    std::optional<CapCollection> loaded_; // until first joined
    std::vector<std::string> newCountries_;
    int entriesBefore_ = 0;
    CapCollection::Taken taken_;
    CapCollection::TakenBack records_; // while taken back
};

} // namespace dovra
