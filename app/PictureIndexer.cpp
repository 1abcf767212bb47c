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

std::optional<scan::FileStamp> stampOf(const QByteArray& file) {
    struct stat status {};
    if (::stat(file.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return scan::FileStamp{status.st_size, std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 +
                                               status.st_mtim.tv_nsec};
}

} // namespace

PictureIndexer::PictureIndexer(std::string cacheFile) : cacheFile_(std::move(cacheFile)) {
    worker_ = std::thread([this] { work(); });
}

PictureIndexer::~PictureIndexer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void PictureIndexer::want(const std::vector<std::string>& paths) {
    std::vector<Job> added;
    for (const std::string& path : paths) {
        if (path.empty() || keys_.contains(path)) {
            continue;
        }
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
    if (!cacheFile_.empty()) {
        cache_ = scan::readSignatureCache(cacheFile_);
    }
    bool changed = false;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (jobs_.empty() && changed && !cacheFile_.empty()) {
                // Caught up: what was made is kept before the worker waits for more.
                lock.unlock();
                scan::writeSignatureCache(cacheFile_, cache_);
                changed = false;
                lock.lock();
            }
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                break;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const Result result = signatureOf(job);
        changed = changed || result.decoded;
        QMetaObject::invokeMethod(
            this, [this, result] { arrived(result); }, Qt::QueuedConnection);
    }
    if (changed && !cacheFile_.empty()) {
        scan::writeSignatureCache(cacheFile_, cache_);
    }
}

PictureIndexer::Result PictureIndexer::signatureOf(const Job& job) {
    Result result{job.key, false, false, {}};
    const QString path = toolkit::toQString(job.path);
    const std::optional<scan::FileStamp> stamp = stampOf(QFile::encodeName(path));
    if (!stamp) {
        return result; // no such file: unreadable, and nothing to remember
    }
    if (const auto cached = cache_.find(job.path);
        cached != cache_.end() && cached->second.stamp == *stamp) {
        result.readable = cached->second.readable;
        result.signature = cached->second.signature;
        return result;
    }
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
    cache_[job.path] = {*stamp, result.readable, result.signature};
    return result;
}

void PictureIndexer::arrived(const Result& result) {
    ++progress_.done;
    progress_.decoded += result.decoded;
    if (result.readable) {
        index_.insert(result.key, result.signature);
    } else {
        ++progress_.unreadable;
    }
    emit progressed();
}

} // namespace dovra
