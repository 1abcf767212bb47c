#include "CollectionReader.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dovra {

namespace {

// Blocks in flight between the two threads: enough that neither waits for the other's
// hiccups, few enough that the memory they hold stays a small constant.
constexpr std::size_t batchCount = 8;

// One read, again when a signal broke it off; 0 at the end or on an error, which counts as the
// end.
std::size_t readBlock(int descriptor, char* into, std::size_t want) {
    for (;;) {
        const ssize_t got = ::read(descriptor, into, want);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

// Makes the records of the lines in order and tells the caller about each.
class RecordMaker {
public:
    RecordMaker(CapCollection& loaded, const CollectionReadCallbacks& callbacks)
        : loaded_(loaded), callbacks_(callbacks) {}

    void take(const RecordLine& fields, std::uint64_t consumed) {
        // What follows reads the fields from the line, not back from the record, whose texts
        // are packed.
        storeRecordLine(fields, loaded_.insertAfterCurrent());
        if (callbacks_.record) {
            callbacks_.record(fields, consumed);
        }
        const std::string_view country = fields.texts[static_cast<std::size_t>(TextField::Country)];
        if (first_ || country != previousCountry_) {
            first_ = false;
            previousCountry_.assign(country);
            if (callbacks_.country) {
                callbacks_.country(country);
            }
        }
    }

private:
    CapCollection& loaded_;
    const CollectionReadCallbacks& callbacks_;
    std::string previousCountry_;
    bool first_ = true;
};

void readOnOneThread(int descriptor, std::uint64_t size, std::size_t blockSize,
                     RecordMaker& maker) {
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) {
        maker.take(splitRecordLine(line), splitter.consumed());
    };
    std::vector<char> block(blockSize);
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t got =
            readBlock(descriptor, block.data(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(left, blockSize)));
        if (got == 0) {
            break;
        }
        left -= got;
        splitter.feed(std::string_view(block.data(), got), onLine);
    }
    splitter.finish(onLine);
}

struct ParsedLine {
    RecordLine fields;
    std::uint64_t consumed = 0;
};

// One block of the file with its lines split into fields. The fields view into `bytes`, or,
// for a line that began in an earlier block, into `carried`, whose strings stay in place.
struct Batch {
    std::vector<char> bytes;
    std::deque<std::string> carried;
    std::vector<ParsedLine> lines;
};

// The hand-over: the parser fills batches and queues them in file order; the maker empties them
// and gives them back for reuse, so the memory of the read is touched once, not per block.
class BatchPipe {
public:
    // For the parser: a batch to fill, or nullptr once the maker has given up.
    Batch* emptyBatch() {
        std::unique_lock lock(mutex_);
        if (empty_.empty() && made_ < batchCount) {
            const std::size_t slot = made_++;
            lock.unlock();
            owned_[slot] = std::make_unique<Batch>();
            return owned_[slot].get();
        }
        changed_.wait(lock, [&] { return stopped_ || !empty_.empty(); });
        if (stopped_) {
            return nullptr;
        }
        Batch* batch = empty_.front();
        empty_.pop_front();
        return batch;
    }
    void fullBatch(Batch* batch) {
        std::lock_guard lock(mutex_);
        full_.push_back(batch);
        changed_.notify_all();
    }
    // The parser's last word: the file is read, or reading failed with `error`.
    void finish(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        finished_ = true;
        error_ = std::move(error);
        changed_.notify_all();
    }

    // For the maker: the next batch in file order, or nullptr after the last one; rethrows
    // what stopped the parser.
    Batch* nextFull() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ || !full_.empty(); });
        if (!full_.empty()) {
            Batch* batch = full_.front();
            full_.pop_front();
            return batch;
        }
        if (error_) {
            std::rethrow_exception(error_);
        }
        return nullptr;
    }
    void giveBack(Batch* batch) {
        std::lock_guard lock(mutex_);
        empty_.push_back(batch);
        changed_.notify_all();
    }
    // The maker gives up (it threw): the parser stops at its next batch.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Fixed in size so that handing a batch over never allocates under the lock.
    std::unique_ptr<Batch> owned_[batchCount];
    std::size_t made_ = 0;
    std::deque<Batch*> empty_;
    std::deque<Batch*> full_;
    bool finished_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
};

void parseAhead(int descriptor, std::uint64_t size, std::size_t blockSize, BatchPipe& pipe) {
    try {
        LineSplitter splitter;
        Batch* batch = nullptr;
        const auto onLine = [&](std::string_view line) {
            const std::less<const char*> before;
            const char* const begin = batch->bytes.data();
            if (before(line.data(), begin) ||
                before(begin + batch->bytes.size(), line.data() + line.size())) {
                line = batch->carried.emplace_back(line);
            }
            batch->lines.push_back({splitRecordLine(line), splitter.consumed()});
        };
        const auto startBatch = [&]() -> bool {
            batch = pipe.emptyBatch();
            if (batch == nullptr) {
                return false;
            }
            batch->carried.clear();
            batch->lines.clear();
            return true;
        };
        for (std::uint64_t left = size; left > 0;) {
            if (!startBatch()) {
                return;
            }
            batch->bytes.resize(blockSize);
            const std::size_t got =
                readBlock(descriptor, batch->bytes.data(),
                          static_cast<std::size_t>(std::min<std::uint64_t>(left, blockSize)));
            batch->bytes.resize(got);
            left -= got;
            splitter.feed(std::string_view(batch->bytes.data(), got), onLine);
            pipe.fullBatch(batch);
            if (got == 0) {
                break;
            }
        }
        if (!startBatch()) {
            return;
        }
        batch->bytes.clear();
        splitter.finish(onLine);
        pipe.fullBatch(batch);
        pipe.finish(nullptr);
    } catch (...) {
        pipe.finish(std::current_exception());
    }
}

// Stops and waits for the parser however the maker leaves, so no thread outlives the read.
class ParserThread {
public:
    ParserThread(BatchPipe& pipe, std::thread thread) : pipe_(pipe), thread_(std::move(thread)) {}
    ~ParserThread() {
        pipe_.stop();
        thread_.join();
    }
    ParserThread(const ParserThread&) = delete;
    ParserThread& operator=(const ParserThread&) = delete;

private:
    BatchPipe& pipe_;
    std::thread thread_;
};

void readOnTwoThreads(BatchPipe& pipe, RecordMaker& maker) {
    while (Batch* batch = pipe.nextFull()) {
        for (const ParsedLine& line : batch->lines) {
            maker.take(line.fields, line.consumed);
        }
        pipe.giveBack(batch);
    }
}

} // namespace

CapCollection::Taken readCollectionFile(int descriptor, std::uint64_t size,
                                        CapCollection& collection,
                                        const CollectionReadCallbacks& callbacks,
                                        const CollectionReadOptions& options) {
    const std::size_t blockSize = std::max<std::size_t>(options.blockSize, 1);
    CapCollection loaded;
    RecordMaker maker(loaded, callbacks);
    bool parsed = false;
    if (options.parseAhead && size > blockSize) {
        BatchPipe pipe;
        std::thread thread;
        try {
            thread = std::thread(parseAhead, descriptor, size, blockSize, std::ref(pipe));
        } catch (const std::system_error&) {
            // No thread to be had (a limit on processes or on memory): read on this one.
        }
        if (thread.joinable()) {
            ParserThread parser(pipe, std::move(thread));
            readOnTwoThreads(pipe, maker);
            parsed = true;
        }
    }
    if (!parsed) {
        readOnOneThread(descriptor, size, blockSize, maker);
    }
    return collection.takeLoaded(std::move(loaded));
}

} // namespace dovra
