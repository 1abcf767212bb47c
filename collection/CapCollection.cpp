#include "CapCollection.h"

#include <iterator>
#include <new>

namespace dovra {

namespace {

// Room for one more element, made before anything changes: the insert after it cannot fail.
template <class Vector> void roomForOneMore(Vector& values) {
    if (values.size() == values.capacity()) {
        values.reserve(values.empty() ? 16 : values.size() * 2);
    }
}

} // namespace

std::uint32_t CapCollection::newRecord() {
    if (!spare_.empty()) {
        const std::uint32_t id = spare_.back();
        spare_.pop_back();
        return id;
    }
    if (!hasFilling_ || blocks_[filling_]->handedOut() == RecordBlock::capacity) {
        roomForOneMore(blocks_);
        blocks_.emplace_back(next_ ? RecordBlock::create(std::move(next_), firstTextBytes_)
                                   : RecordBlock::create(firstTextBytes_));
        filling_ = blocks_.size() - 1;
        hasFilling_ = true;
    }
    RecordBlock& block = *blocks_[filling_];
    const auto slot = static_cast<std::uint32_t>(block.handedOut());
    block.handOut();
    return static_cast<std::uint32_t>(filling_) << slotBits | slot;
}

const RecordBlock::Reserved* CapCollection::reserveNextBlock() {
    if (!next_) {
        try {
            next_ = RecordBlock::reserveMemory(firstTextBytes_);
        } catch (const std::bad_alloc&) {
            return nullptr; // then the block is made when it is needed, or fails then
        }
    }
    return &next_;
}

void CapCollection::releaseUnusedTextRoom() {
    for (const RecordBlockPointer& block : blocks_) {
        block->releaseUnusedRoom();
    }
}

CapRecord& CapCollection::insertAfterCurrent() {
    const std::ptrdiff_t at = current_ + 1; // the front when nothing is current
    roomForOneMore(records_);               // so that no record is made for nothing
    const std::uint32_t id = newRecord();
    records_.insert(records_.begin() + at, id);
    current_ = at;
    return recordOf(id);
}

CapRecord* CapCollection::selectAt(std::int32_t position) {
    if (position < 0 || position >= count()) {
        current_ = -1;
        return nullptr;
    }
    current_ = position;
    return &recordOf(records_[current_]);
}

void CapCollection::deleteCurrent() {
    if (current_ < 0) {
        return;
    }
    roomForOneMore(spare_);
    const std::uint32_t id = records_[current_];
    records_.erase(records_.begin() + current_);
    // Its texts become garbage now; the empty record waits for the next insert.
    CapRecord& record = recordOf(id);
    record.setTexts({});
    record.setSetNumber(0);
    record.setCapNumber(0);
    record.setTotalNumber(0);
    spare_.push_back(id);
    --current_; // the record before becomes current; none when the first one went
}

CapCollection::Taken CapCollection::takeLoaded(CapCollection&& loaded) {
    Taken taken{count(), loaded.count(), blocks_.size(), hasFilling_};
    if (loaded.records_.empty()) {
        return taken;
    }
    // A loaded order with room for these records too takes them in: its numbers need not all
    // be copied into fresh memory.
    const bool intoLoadedOrder =
        loaded.records_.capacity() - loaded.records_.size() >= records_.size();
    if (!blocks_.empty() && !intoLoadedOrder) {
        records_.reserve(records_.size() + loaded.records_.size());
    }
    blocks_.reserve(blocks_.size() + loaded.blocks_.size());
    // Nothing below allocates, so nothing below can fail half done. The loaded blocks go behind
    // these, so their records' numbers move by the blocks already here.
    const auto moved = static_cast<std::uint32_t>(blocks_.size()) << slotBits;
    if (blocks_.empty()) {
        records_.swap(loaded.records_); // the same numbers in the same order, no copy
    } else if (intoLoadedOrder) {
        for (std::uint32_t& id : loaded.records_) {
            id += moved;
        }
        loaded.records_.insert(loaded.records_.begin() + 1, records_.begin(), records_.end());
        records_.swap(loaded.records_);
    } else {
        records_.insert(records_.begin(), loaded.records_.front() + moved);
        for (auto id = loaded.records_.begin() + 1; id != loaded.records_.end(); ++id) {
            records_.push_back(*id + moved);
        }
    }
    for (RecordBlockPointer& block : loaded.blocks_) {
        blocks_.push_back(std::move(block));
    }
    if (!hasFilling_) {
        filling_ = taken.blocksBefore + loaded.filling_;
        hasFilling_ = loaded.hasFilling_;
    }
    loaded = CapCollection();
    current_ = static_cast<std::ptrdiff_t>(records_.size()) - 1;
    return taken;
}

void CapCollection::giveBack(const Taken& taken) {
    if (taken.count == 0) {
        return;
    }
    records_.erase(records_.begin());
    records_.resize(static_cast<std::size_t>(taken.countBefore));
    blocks_.resize(taken.blocksBefore);
    hasFilling_ = taken.hadBlockToFill;
    if (!hasFilling_) {
        filling_ = 0;
    }
    current_ = static_cast<std::ptrdiff_t>(records_.size()) - 1;
}

void CapCollection::compactTexts() {
    for (RecordBlockPointer& block : blocks_) {
        block->compact();
    }
}

std::int32_t CapCollection::countWithSetNumber(std::int32_t setNumber) const {
    std::int32_t found = 0;
    for (const CapRecord& record : *this) {
        if (record.setNumber() == setNumber) {
            ++found;
        }
    }
    return found;
}

void CapCollection::renumberTotals() {
    std::int32_t number = 0;
    for (const std::uint32_t id : records_) {
        recordOf(id).setTotalNumber(++number);
    }
}

} // namespace dovra
