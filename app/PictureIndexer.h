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

// The signatures of the collection's pictures, made on two worker threads while the program
// stays usable (decoding a picture takes one core; two keep both of this machine's busy), and
// kept in a cache file between runs: a picture whose file has the size and modification time it
// had is not decoded again. Every picture file is indexed once, however many records show it; a
// search gives picture files, the caller finds their records.
class PictureIndexer : public QObject {
    Q_OBJECT
public:
    // `cacheFile` may be empty: then nothing is kept between runs.
    explicit PictureIndexer(std::string cacheFile);
    ~PictureIndexer() override; // stops the workers and keeps what they made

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
    // The bytes the signatures take in memory, spare capacity included.
    std::size_t memoryBytes() const { return index_.memoryBytes(); }
    std::size_t size() const { return index_.size(); }

    // The pictures nearest the signature, nearest first.
    std::vector<Found> search(const scan::CapSignature& signature, std::size_t count) const;

signals:
    // After pictures were compared: after each while they take their time, after many at once
    // while they go fast (missing files); `done == total` when the workers have caught up.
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
    void keepCache();
    void arrived();

    std::string cacheFile_;
    scan::SignatureIndex index_;
    std::vector<std::string> paths_; // by key
    std::unordered_map<std::string, scan::SignatureIndex::Key> keys_;
    Progress progress_;

    // Shared with the workers.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    int busy_ = 0; // workers with a job taken and its result not yet sent
    // Made and not yet taken in by the index; one delivery at a time is on its way to it, so a
    // million missing files do not make a million events for the window.
    std::vector<Result> results_;
    bool stopping_ = false;

    // The workers' alone. Its own lock, so that writing the file never holds up want().
    std::mutex cacheMutex_;
    bool cacheRead_ = false;
    bool cacheChanged_ = false;
    scan::SignatureCache cache_;

    std::vector<std::thread> workers_;
};

} // namespace dovra
