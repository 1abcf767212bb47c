// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace dovra {

class CapCollection;

// What a change acts on: the records, and the countries that CountryBox offers beside them. The
// program gives its own; a test gives one without a window.
class StepTarget {
public:
    virtual ~StepTarget() = default;
    virtual CapCollection& collection() = 0;
    // How many entries CountryBox has, "<alle>" included.
    virtual int countryEntryCount() const = 0;
    // Appends the countries as entries, all of them or, throwing std::bad_alloc, none.
    virtual void appendCountries(const std::vector<std::string>& countries) = 0;
    // Takes the entries from `entry` on away again, the countries named being the ones they
    // show. Where the list was narrowed to one of them, it shows every country again.
    virtual void removeCountries(int entry, const std::vector<std::string>& countries) noexcept = 0;
};

// One change to the collection: redo() makes it, the first time as every time after, and undo()
// takes it back. Steps are taken back in the reverse order they were made, so each finds the
// collection as it left it.
class Step {
public:
    virtual ~Step() = default;
    // What the menu says it takes back or brings back, e.g. "Löschen".
    virtual QString name() const = 0;
    // False for an open: it leaves the collection's file as it was, so it sets no modified flag.
    virtual bool changesRecords() const { return true; }
    // Each is done in full or not at all: std::bad_alloc leaves everything as it was.
    virtual void redo(StepTarget& target) = 0;
    virtual void undo(StepTarget& target) = 0;
    // The memory the step holds, beyond what the collection holds anyway.
    virtual std::size_t bytes() const = 0;
};

} // namespace dovra
