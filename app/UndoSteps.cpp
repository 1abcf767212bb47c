// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoSteps.h"

#include "CollectionObserver.h"
#include "Program.h"

#include <new>

namespace dovra {

namespace {

// What a record's texts take in its block, with the record itself: what the history keeps alive
// while it holds a record the collection no longer does.
std::size_t recordBytes(const CapRecord* record) {
    // Null means no record is held aside, e.g. an AddStep whose record is in the collection, and
    // counts as nothing.
    if (!record) {
        return 0;
    }
    // Adds one byte for each text field to the record and its texts: texts "Bier" and "DE" with
    // all others empty give sizeof(CapRecord) + textFieldCount + 6.
    std::size_t bytes = sizeof(CapRecord) + textFieldCount;
    for (const std::string_view text : record->texts()) {
        bytes += text.size();
    }
    return bytes;
}

std::size_t fieldsBytes(const CapFields& fields) {
    std::size_t bytes = sizeof(CapFields);
    for (const TextField field : textFields) {
        // capacity, not size: what each string has allocated, which can be more than it holds.
        bytes += fields.text(field).capacity();
    }
    return bytes;
}

} // namespace

QString AddStep::name() const {
    return QStringLiteral("Hinzufügen");
}

void AddStep::undo(Program& program) {
    // The record leaves the collection whole and waits in held_ until redo or the destructor
    // releases it.
    held_ = collection_.detachAt(position_);
    reportRemoved(program, position_, 1);
}

void AddStep::redo(Program& program) {
    collection_.attachAt(position_, held_);
    // Emptied because the record belongs to the collection again, so the destructor must not
    // release it.
    held_ = {};
    reportInserted(program, position_, 1);
}

std::size_t AddStep::bytes() const {
    return recordBytes(collection_.detachedRecord(held_));
}

QString DeleteStep::name() const {
    return QStringLiteral("Löschen");
}

void DeleteStep::undo(Program& program) {
    collection_.attachAt(position_, held_);
    held_ = {};
    // After the record is back, the totals from before the delete are set again, undoing the
    // renumbering of redo.
    totalsBefore_.restore(collection_);
    reportInserted(program, position_, 1);
}

void DeleteStep::redo(Program& program) {
    held_ = collection_.detachAt(position_);
    // Renumbers afresh on every redo; totalsBefore_ stays as it was captured.
    collection_.renumberTotals();
    reportRemoved(program, position_, 1);
}

std::size_t DeleteStep::bytes() const {
    return recordBytes(collection_.detachedRecord(held_)) + totalsBefore_.bytes();
}

QString EditStep::name() const {
    return QStringLiteral("Ändern");
}

void EditStep::undo(Program& program) {
    show(program, before_);
}

void EditStep::redo(Program& program) {
    show(program, after_);
}

void EditStep::show(Program& program, const CapFields& fields) {
    CapRecord* record = program.collection.recordAt(position_);
    // With no record at the position, nothing changes and no change is reported.
    if (!record) {
        return;
    }
    // The texts first: storing them may need memory, and then nothing may have changed yet.
    record->setTexts(fields.texts());
    record->setSetNumber(fields.setNumber);
    record->setCapNumber(fields.capNumber);
    record->setTotalNumber(fields.totalNumber);
    // Reported after all fields are set, so listeners see the record whole.
    reportChanged(program, position_);
}

std::size_t EditStep::bytes() const {
    return fieldsBytes(before_) + fieldsBytes(after_);
}

QString OpenStep::name() const {
    return QStringLiteral("Öffnen");
}

void OpenStep::undo(Program& program) {
    // The opened records leave the collection and wait in records_ until redo.
    records_ = program.collection.takeBack(taken_);
    toolkit::Toolkit& tk = program.toolkit;
    // An entry that goes can no longer be the country the list is narrowed to.
    if (tk.currentEntry(Control::CountryBox) >= entriesBefore_) {
        tk.selectEntry(Control::CountryBox, 0);
    }
    tk.removeEntriesFrom(Control::CountryBox, entriesBefore_);
    for (const std::string& country : newCountries_) {
        program.countryEntries.erase(country);
    }
    reportOpenTakenBack(program, taken_);
}

void OpenStep::redo(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    // Countries go in before the records: if memory runs out partway, the entries and names added
    // so far are taken away again and the exception goes on, leaving everything as it was.
    try {
        for (const std::string& country : newCountries_) {
            program.countryEntries.insert(country);
            tk.addEntry(Control::CountryBox, -1, country);
        }
    } catch (const std::bad_alloc&) {
        tk.removeEntriesFrom(Control::CountryBox, entriesBefore_);
        for (const std::string& country : newCountries_) {
            program.countryEntries.erase(country);
        }
        throw;
    }
    // The records come back from records_, which is then emptied so bytes no longer counts them.
    program.collection.bringBack(taken_, std::move(records_));
    records_ = {};
    reportOpened(program, taken_);
}

std::size_t OpenStep::bytes() const {
    // Only what waits aside counts: no records while the open stands, plus each new country's
    // string.
    std::size_t bytes = records_.bytes();
    for (const std::string& country : newCountries_) {
        bytes += sizeof(std::string) + country.capacity();
    }
    return bytes;
}

} // namespace dovra
