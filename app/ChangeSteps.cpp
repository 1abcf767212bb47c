// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangeSteps.h"

#include "CommandTexts.h"

#include <new>

namespace dovra {

namespace {

// What a record's texts take in its block, with the record itself: what the history keeps alive
// while it holds a record the collection no longer does.
std::size_t recordBytes(const CapRecord* record) {
    // Null means the step holds nothing.
    if (!record) {
        return 0;
    }
    // For example, texts of 5 and 7 bytes add 12 to sizeof(CapRecord) + textFieldCount.
    std::size_t bytes = sizeof(CapRecord) + textFieldCount;
    for (const std::string_view text : record->texts()) {
        bytes += text.size();
    }
    return bytes;
}

std::size_t fieldsBytes(const CapFields& fields) {
    std::size_t bytes = sizeof(CapFields);
    for (const TextField field : textFields) {
        // This counts capacity, not size: what the strings have allocated.
        bytes += fields.text(field).capacity();
    }
    return bytes;
}

QString stepName(std::string_view name) {
    // The step names are UTF-8 bytes.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

std::size_t HoldingStep::heldBytes() const {
    return recordBytes(collection_.detachedRecord(held_));
}

QString AddStep::name() const {
    return stepName(texts::history::kAdd);
}

void AddStep::redo(StepTarget& target) {
    CapCollection& collection = target.collection();
    // Only the first redo makes the record and then drops the fields. Later redos attach the
    // record that undo set aside.
    if (fields_) {
        held_ = collection.makeDetached(*fields_);
        fields_.reset();
    }
    collection.attachAt(position_, held_);
}

void AddStep::undo(StepTarget& target) {
    // The record goes aside into held_, where the next redo or the destructor finds it.
    held_ = target.collection().detachAt(position_);
}

QString DeleteStep::name() const {
    return stepName(texts::history::kDelete);
}

void DeleteStep::redo(StepTarget& target) {
    CapCollection& collection = target.collection();
    // The numbers are the same each time the step is done: undone, it put them back.
    if (!totalsBefore_) {
        totalsBefore_ = TotalNumbers::of(collection);
    }
    // The record is taken out before renumbering, so the new totals close the gap it leaves.
    held_ = collection.detachAt(position_);
    collection.renumberTotals();
}

void DeleteStep::undo(StepTarget& target) {
    CapCollection& collection = target.collection();
    collection.attachAt(position_, held_);
    // The totals are restored after the record is back, so it also gets its number from before.
    totalsBefore_->restore(collection);
}

std::size_t DeleteStep::bytes() const {
    // No totals are counted before the first redo.
    return heldBytes() + (totalsBefore_ ? totalsBefore_->bytes() : 0);
}

QString EditStep::name() const {
    return stepName(texts::history::kEdit);
}

void EditStep::redo(StepTarget& target) {
    target.collection().assign(position_, after_);
}

void EditStep::undo(StepTarget& target) {
    target.collection().assign(position_, before_);
}

std::size_t EditStep::bytes() const {
    return fieldsBytes(before_) + fieldsBytes(after_);
}

ScanStep::~ScanStep() {
    for (CapCollection::Detached& record : held_) {
        collection_.release(record);
    }
}

QString ScanStep::name() const {
    return stepName(texts::history::kScan);
}

void ScanStep::redo(StepTarget& target) {
    CapCollection& collection = target.collection();
    if (!fields_.empty()) {
        // The records are made into a local vector. If one make runs out of memory, the ones
        // already made are released, held_ and fields_ stay as they were, and a later redo tries
        // again.
        std::vector<CapCollection::Detached> made;
        made.reserve(fields_.size());
        try {
            for (const CapFields& fields : fields_) {
                made.push_back(collection.makeDetached(fields));
            }
        } catch (const std::bad_alloc&) {
            for (CapCollection::Detached& record : made) {
                collection.release(record);
            }
            throw;
        }
        held_ = std::move(made);
        fields_ = {};
    }
    // This counts the changes applied so far, so a failure undoes just those.
    std::size_t assigned = 0;
    try {
        for (; assigned < changed_.size(); ++assigned) {
            collection.assign(changed_[assigned].position, changed_[assigned].after);
        }
        // attachFrom takes back its own partial work when it fails, so only the assignments are
        // undone here.
        attachFrom(0);
    } catch (const std::bad_alloc&) {
        // Back to how it was, in the reverse order.
        while (assigned-- > 0) {
            // For example, a failure at the third assignment leaves assigned at 2; the second and
            // then the first change get their before fields back.
            collection.assign(changed_[assigned].position, changed_[assigned].before);
        }
        throw;
    }
}

void ScanStep::attachFrom(std::size_t first) {
    std::size_t attached = first;
    try {
        for (; attached < held_.size(); ++attached) {
            // Record i goes i places behind position_, which was the collection's count when the
            // step was made.
            collection_.attachAt(position_ + static_cast<std::int32_t>(attached), held_[attached]);
        }
    } catch (const std::bad_alloc&) {
        // The records attached so far go aside again, so the step is done in full or not at all.
        while (attached-- > first) {
            // For example, a failure at index 3, starting from 0, detaches 2, 1 and 0, last first,
            // so each position still names the record put there.
            held_[attached] = collection_.detachAt(position_ + static_cast<std::int32_t>(attached));
        }
        throw;
    }
}

void ScanStep::detachFrom(std::size_t first) noexcept {
    // Records are detached from the last back, so no detach shifts a record that is still to be
    // detached.
    for (std::size_t i = held_.size(); i-- > first;) {
        held_[i] = collection_.detachAt(position_ + static_cast<std::int32_t>(i));
    }
}

void ScanStep::undo(StepTarget& target) {
    CapCollection& collection = target.collection();
    // Undo mirrors redo: the added records come off first, then the changes go back in reverse
    // order.
    detachFrom(0);
    for (std::size_t i = changed_.size(); i-- > 0;) {
        collection.assign(changed_[i].position, changed_[i].before);
    }
}

std::size_t ScanStep::bytes() const {
    std::size_t bytes = 0;
    for (const CapCollection::Detached& record : held_) {
        bytes += recordBytes(collection_.detachedRecord(record));
    }
    for (const CapFields& fields : fields_) {
        bytes += fieldsBytes(fields);
    }
    for (const Change& change : changed_) {
        bytes += fieldsBytes(change.before) + fieldsBytes(change.after);
    }
    return bytes;
}

QString OpenStep::name() const {
    return stepName(texts::history::kOpen);
}

void OpenStep::redo(StepTarget& target) {
    CapCollection& collection = target.collection();
    // Only the first redo records the entry count. A later redo finds the same count, because undo
    // removed the appended countries.
    if (loaded_) {
        entriesBefore_ = target.countryEntryCount();
    }
    // Countries go in before the records. If the records fail, the countries are removed again, so
    // nothing of the step remains.
    target.appendCountries(newCountries_);
    try {
        if (loaded_) {
            // The first redo moves the loaded collection in. Later redos bring back what undo
            // took, in the same memory.
            taken_ = collection.takeLoaded(std::move(*loaded_));
            loaded_.reset();
        } else {
            collection.bringBack(taken_, std::move(records_));
            records_ = {};
        }
    } catch (const std::bad_alloc&) {
        target.removeCountries(entriesBefore_, newCountries_);
        throw;
    }
}

void OpenStep::undo(StepTarget& target) {
    records_ = target.collection().takeBack(taken_);
    target.removeCountries(entriesBefore_, newCountries_);
}

std::size_t OpenStep::bytes() const {
    // Records count only while taken back; each redo empties records_.
    std::size_t bytes = records_.bytes();
    for (const std::string& country : newCountries_) {
        bytes += sizeof(std::string) + country.capacity();
    }
    return bytes;
}

} // namespace dovra
