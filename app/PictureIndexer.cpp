// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureIndexer.h"

#include "picture/PictureFile.h"
#include "ui/toolkit/Text.h"

#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <optional>
#include <sys/stat.h>

namespace dovra {
namespace {

// Signatures are made on a disc 40 pixels across its radius: a picture decoded within this box
// has all the detail they use, and a 50-megapixel photo costs no more memory than a thumbnail.
constexpr int decodedSide = 256;

// The machine's two cores: more would only take turns on them, and every worker holds a decoded
// picture.
constexpr int workerCount = 2;

// Indexes picture files on two worker threads fed through a queue. want() gives each new path a
// key equal to its index in paths_ and queues it as a job. A worker checks the cache under
// cacheMutex_ and decodes only when the file's size and modification time differ from those
// cached. It then hands the result to results_ under mutex_. The first result into an empty list
// queues one arrived() call on the object's thread, which takes the whole batch into the index and
// the counts. When the queue is empty and no worker is busy, the cache is written; the destructor
// joins the workers and writes it once more.
std::optional<scan::FileStamp> stampOf(const QByteArray& file) {
    struct stat status {};
    if (::stat(file.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // Modification time in nanoseconds: 10 s and 5 ns give 10'000'000'005.
    return scan::FileStamp{status.st_size, std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 +
                                               status.st_mtim.tv_nsec};
}

} // namespace

PictureIndexer::PictureIndexer(std::string cacheFile) : cacheFile_(std::move(cacheFile)) {
    for (int i = 0; i < workerCount; ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

PictureIndexer::~PictureIndexer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued jobs are dropped; a busy worker finishes its current picture, then sees stopping_
        // and returns.
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    keepCache();
}

void PictureIndexer::want(const std::vector<std::string>& paths) {
    std::vector<Job> added;
    for (const std::string& path : paths) {
        if (path.empty() || keys_.contains(path)) {
            continue;
        }
        // Duplicates and empty paths are skipped, so keys run 0, 1, 2… and paths_[key] gives the
        // path back.
        const auto key = static_cast<scan::SignatureIndex::Key>(paths_.size());
        keys_.emplace(path, key);
        paths_.push_back(path);
        added.push_back({key, path});
    }
    if (added.empty()) {
        return;
    }
    progress_.total += static_cast<int>(added.size());
    {
        const std::lock_guard lock(mutex_);
        jobs_.insert(jobs_.end(), added.begin(), added.end());
    }
    wake_.notify_one();
}

std::vector<PictureIndexer::Found> PictureIndexer::search(const scan::CapSignature& signature,
                                                          std::size_t count) const {
    std::vector<Found> found;
    for (const scan::SignatureIndex::Match& match : index_.search(signature, count)) {
        found.push_back({paths_[match.key], match.similarity});
    }
    return found;
}

void PictureIndexer::work() {
    {
        // The first worker reads the file; the other waits for it, as it needs it for its first
        // picture anyway.
        const std::lock_guard lock(cacheMutex_);
        if (!cacheRead_ && !cacheFile_.empty()) {
            cache_ = scan::readSignatureCache(cacheFile_);
        }
        cacheRead_ = true;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            return;
        }
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        // Unlocked while decoding, so want() and the other worker are not held up.
        lock.unlock();
        const Result result = signatureOf(job);
        lock.lock();
        // Later results join this batch until arrived() swaps it out: a thousand missing files
        // make one event.
        if (results_.empty()) {
            QMetaObject::invokeMethod(
                this, [this] { arrived(); }, Qt::QueuedConnection);
        }
        results_.push_back(result);
        --busy_;
        if (jobs_.empty() && busy_ == 0 && !stopping_) {
            // Caught up: what was made is kept before the workers wait for more.
            lock.unlock();
            // Written without mutex_ held, so want() need not wait for the file.
            keepCache();
            lock.lock();
        }
    }
}

void PictureIndexer::keepCache() {
    const std::lock_guard lock(cacheMutex_);
    if (cacheChanged_ && !cacheFile_.empty()) {
        scan::writeSignatureCache(cacheFile_, cache_);
    }
    cacheChanged_ = false;
}

PictureIndexer::Result PictureIndexer::signatureOf(const Job& job) {
    Result result{job.key, false, false, {}};
    const QString path = toolkit::toQString(job.path);
    const std::optional<scan::FileStamp> stamp = stampOf(QFile::encodeName(path));
    if (!stamp) {
        return result; // no such file: unreadable, and nothing to remember
    }
    {
        const std::lock_guard lock(cacheMutex_);
        // A stale entry falls through to decoding and is overwritten below.
        if (const auto cached = cache_.find(job.path);
            cached != cache_.end() && cached->second.stamp == *stamp) {
            result.readable = cached->second.readable;
            result.signature = cached->second.signature;
            return result;
        }
    }
    // Counted as decoded even when decoding fails.
    result.decoded = true;
    const QImage picture = picture::loadPictureWithin(path, QSize(decodedSide, decodedSide))
                               .convertToFormat(QImage::Format_RGB888);
    if (!picture.isNull()) {
        if (const auto made = scan::storedSignature(scan::ScanImage{
                picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()})) {
            result.readable = true;
            result.signature = *made;
        }
    }
    const std::lock_guard lock(cacheMutex_);
    // Unreadable results are cached too: such a picture is not decoded again until its file
    // changes.
    cache_[job.path] = {*stamp, result.readable, result.signature};
    cacheChanged_ = true;
    return result;
}

void PictureIndexer::arrived() {
    std::vector<Result> results;
    {
        const std::lock_guard lock(mutex_);
        // The emptied list means the next worker result queues a fresh arrived().
        results.swap(results_);
    }
    for (const Result& result : results) {
        ++progress_.done;
        progress_.decoded += result.decoded;
        if (result.readable) {
            index_.insert(result.key, result.signature);
        } else {
            ++progress_.unreadable;
        }
    }
    emit progressed();
}

} // namespace dovra
