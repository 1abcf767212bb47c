#include "RecordStore.h"

#include "LargeArrays.h"

#include <new>
#include <utility>

namespace dovra {

std::uint32_t RecordStore::newRecordElsewhere() {
    if (!spare_.empty()) {
        const std::uint32_t id = spare_.back();
        spare_.pop_back();
        return id;
    }
    if (!hasFilling_ || blocks_[filling_]->handedOut() == RecordBlock::capacity) {
        roomForOneMore(blocks_);
        blocks_.push_back(next_ ? RecordBlock::create(std::move(next_), firstTextBytes_)
                                : RecordBlock::create(firstTextBytes_));
        filling_ = blocks_.size() - 1;
        hasFilling_ = true;
    }
    return newRecord();
}

void RecordStore::makeRoomToFree() {
    roomForOneMore(spare_);
}

void RecordStore::free(std::uint32_t id) {
    CapRecord& record = this->record(id);
    record.setTexts({});
    record.setSetNumber(0);
    record.setCapNumber(0);
    record.setTotalNumber(0);
    spare_.push_back(id);
}

const RecordBlock::Reserved* RecordStore::reserveNextBlock() {
    if (!next_) {
        try {
            next_ = RecordBlock::reserveMemory(firstTextBytes_);
        } catch (const std::bad_alloc&) {
            return nullptr; // then the block is made when it is needed, or fails then
        }
    }
    return &next_;
}

void RecordStore::releaseUnusedTextRoom() {
    for (const RecordBlockPointer& block : blocks_) {
        block->releaseUnusedRoom();
    }
}

void RecordStore::compactTexts() {
    for (RecordBlockPointer& block : blocks_) {
        block->compact();
    }
}

void RecordStore::makeRoomToTake(const RecordStore& other) {
    blocks_.reserve(blocks_.size() + other.blocks_.size());
}

void RecordStore::take(RecordStore&& other) {
    const Mark before = mark();
    for (RecordBlockPointer& block : other.blocks_) {
        blocks_.push_back(std::move(block));
    }
    if (!hasFilling_) {
        filling_ = before.blocks + other.filling_;
        hasFilling_ = other.hasFilling_;
    }
    other = RecordStore();
}

void RecordStore::giveBack(const Mark& mark) {
    blocks_.resize(mark.blocks);
    hasFilling_ = mark.hadBlockToFill;
    if (!hasFilling_) {
        filling_ = 0;
    }
}

} // namespace dovra
