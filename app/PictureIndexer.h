// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/SignatureCache.h"
#include "scan/SignatureIndex.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dovra {

// The signatures of the collection's pictures, made on a worker thread while the program stays
// usable, and kept in a cache file between runs: a picture whose file has the size and
// modification time it had is not decoded again. Every picture file is indexed once, however
// many records show it; a search gives picture files, the caller finds their records.
class PictureIndexer : public QObject {
    Q_OBJECT
public:
    // `cacheFile` may be empty: then nothing is kept between runs.
    explicit PictureIndexer(std::string cacheFile);
    ~PictureIndexer() override; // stops the worker and keeps what it made

    // Pictures to index, by their paths as the collection holds them (Windows-1252); a path
    // already asked for is not asked for again.
    void want(const std::vector<std::string>& paths);

    struct Progress {
        int done = 0;       // compared: indexed or found unreadable
        int total = 0;      // asked for
        int unreadable = 0; // of those done
        int decoded = 0;    // of those done, not taken from the cache
    };
    Progress progress() const { return progress_; }

    struct Found {
        std::string path; // as the collection holds it
        int similarity = 0;
    };
    // The pictures nearest the signature, nearest first.
    std::vector<Found> search(const scan::CapSignature& signature, std::size_t count) const;

signals:
    // After each picture compared; `done == total` when the worker has caught up.
    void progressed();

private:
    struct Job {
        scan::SignatureIndex::Key key;
        std::string path;
    };
    struct Result {
        scan::SignatureIndex::Key key;
        bool readable;
        bool decoded;
        scan::CapSignature signature;
    };
    void work();
    Result signatureOf(const Job& job);
    void arrived(const Result& result);

    std::string cacheFile_;
    scan::SignatureIndex index_;
    std::vector<std::string> paths_; // by key
    std::unordered_map<std::string, scan::SignatureIndex::Key> keys_;
    Progress progress_;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    scan::SignatureCache cache_; // the worker's alone once it runs
    std::thread worker_;
};

} // namespace dovra
