// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include "TemporaryFiles.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dovra {

namespace {

constexpr std::size_t nameMax = 255;
constexpr int linkHopsMax = 40; // as the kernel allows

// The file a path leads to through links, also when the last link points to a file that does
// not exist yet: saving creates that file and leaves the link a link. False with errno set.
bool followLinks(std::string& path) {
    for (int hop = 0; hop < linkHopsMax; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return false;
        }
        if (length == 0 || static_cast<std::size_t>(length) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            const std::size_t slash = path.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    errno = ELOOP; // a loop of links
    return false;
}

bool writeAll(int descriptor, std::string_view bytes, off_t at = -1) {
    while (!bytes.empty()) {
        const ssize_t written = at < 0 ? ::write(descriptor, bytes.data(), bytes.size())
                                       : ::pwrite(descriptor, bytes.data(), bytes.size(), at);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC; // nothing taken, yet no error given: no room
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        if (at >= 0) {
            at += written;
        }
    }
    return true;
}

bool syncFolder(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return true; // a folder that may not be read cannot be synced by anyone but the system
    }
    const bool synced = ::fsync(listed) == 0 || errno == EINVAL;
    ::close(listed);
    return synced;
}

// Lets go of held files on a thread of its own, so the file system frees them beside the
// program: the last name of a large file takes tens of milliseconds to free (about 30 ms per
// 100 MB here), time a save need not wait for.
void letGoElsewhere(std::vector<int> held) {
    if (held.empty()) {
        return;
    }
    const auto letGo = [](const std::vector<int>& files) {
        for (const int file : files) {
            ::close(file);
        }
    };
    try {
        std::thread(letGo, held).detach();
    } catch (const std::exception&) { // no thread or no memory for its copy
        letGo(held);                  // then the save waits for it after all
    }
}

} // namespace

AtomicFile::AtomicFile(std::string path, Temporary temporary, Backup backup)
    : path_(std::move(path)), temporary_(temporary), backup_(backup) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::fail(int error) {
    if (error_ == 0) {
        error_ = error != 0 ? error : EIO;
    }
    if (failure_ == 0) {
        failure_ = error_;
    }
    return false;
}

bool AtomicFile::failWithErrno() {
    return fail(errno);
}

void FileSizeSignalHold::hold() {
    if (held_) {
        return;
    }
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    held_ = ::pthread_sigmask(SIG_BLOCK, &fileSize, &before_) == 0;
}

void FileSizeSignalHold::release() {
    if (!held_) {
        return;
    }
    held_ = false;
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    // What a write past the limit raised on this thread is dropped before the mask opens again:
    // the write's EFBIG has said it already.
    const timespec now{0, 0};
    while (::sigtimedwait(&fileSize, nullptr, &now) == SIGXFSZ) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

FileResult AtomicFile::open() {
    discard();
    failure_ = 0;
    written_ = 0;
    writingBack_ = 0;
    fileSizeSignal_.hold();
    if (!openFile()) {
        const int error = error_;
        discard();
        return FileResult::failed(error);
    }
    return {};
}

bool AtomicFile::openFile() {
    std::string target = path_;
    if (target.empty()) {
        return fail(ENOENT);
    }
    if (target.back() == '/') {
        return fail(EISDIR);
    }
    if (!followLinks(target)) {
        return failWithErrno();
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name_ == "." || name_ == "..") {
        return fail(EISDIR);
    }
    if (name_.size() > nameMax) {
        return fail(ENAMETOOLONG);
    }
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        return failWithErrno();
    }
    prefix_ = temporary::prefixFor(name_);
    // Before the file is looked at: a left-over second name would count as a hard link.
    temporary::removeStale(folder_, prefix_);

    old_ = Old{};
    struct stat info {};
    if (::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        // A folder or device in its place, or a file that may not be written.
        if (!S_ISREG(info.st_mode)) {
            return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        }
        if (::faccessat(folder_, name_.c_str(), W_OK, 0) != 0) {
            return failWithErrno();
        }
        old_.exists = true;
        old_.owner = info.st_uid;
        old_.group = info.st_gid;
        old_.mode = static_cast<mode_t>(info.st_mode & 07777);
        old_.size = info.st_size;
        nlink_t links = info.st_nlink;
        struct stat backup {};
        if (::fstatat(folder_, (name_ + "~").c_str(), &backup, AT_SYMLINK_NOFOLLOW) == 0 &&
            temporary::sameFile(info, backup)) {
            old_.backedUp = true; // a save killed between making the backup and the rename
            --links;
        }
        if (links > 1) {
            return openInPlace() || failWithErrno(); // a rename would part the names
        }
    } else if (errno != ENOENT) {
        return failWithErrno();
    }
    if (openReplacing()) {
        return true;
    }
    const int replacingError = errno;
    if (old_.exists && (replacingError == EACCES || replacingError == EPERM)) {
        return openInPlace() || failWithErrno();
    }
    return fail(replacingError);
}

bool AtomicFile::openReplacing() {
    // The old file's contents may be private: the new ones are not shown to anyone else until
    // they carry its permissions. A new file gets what the folder and the umask give.
    descriptor_ = temporary::create(folder_, prefix_, old_.exists ? 0600 : 0666,
                                    temporary_ == Temporary::Unnamed, temporaryName_);
    if (descriptor_ < 0 || !old_.exists) {
        return descriptor_ >= 0;
    }
    struct stat made {};
    if (::fstat(descriptor_, &made) != 0) {
        dropTemporary();
        errno = EIO;
        return false;
    }
    if ((made.st_uid != old_.owner || made.st_gid != old_.group) &&
        ::fchown(descriptor_, old_.owner, old_.group) != 0) {
        dropTemporary();
        errno = EPERM; // the file stays its owner's only when written where it is
        return false;
    }
    if (::fchmod(descriptor_, old_.mode) != 0) {
        dropTemporary();
        errno = EIO;
        return false;
    }
    return true;
}

bool AtomicFile::openInPlace() {
    descriptor_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    inPlace_ = descriptor_ >= 0;
    return inPlace_;
}

FileResult AtomicFile::write(std::string_view bytes) {
    if (error_ == 0 && descriptor_ < 0) {
        fail(EBADF);
    }
    if (error_ != 0) {
        return FileResult::failed(error_);
    }
    if (inPlace_) {
        try {
            pending_.append(bytes);
        } catch (const std::bad_alloc&) {
            fail(ENOMEM);
        }
    } else if (writeAll(descriptor_, bytes)) {
        startWriteback(bytes.size());
    } else {
        failWithErrno();
    }
    return error_ == 0 ? FileResult() : FileResult::failed(error_);
}

void AtomicFile::startWriteback(std::size_t added) {
    // The disk starts on what is written while the rest is still being made, so the flush of
    // commit() waits for little more than the last blocks. Only a hint: commit() flushes all.
    constexpr std::uint64_t step = std::uint64_t{8} << 20;
    written_ += added;
    if (written_ - writingBack_ >= step) {
        ::sync_file_range(descriptor_, static_cast<off_t>(writingBack_),
                          static_cast<off_t>(written_ - writingBack_), SYNC_FILE_RANGE_WRITE);
        writingBack_ = written_;
    }
}

FileResult AtomicFile::commit() {
    if (error_ == 0 && descriptor_ < 0) {
        fail(EBADF);
    }
    if (error_ == 0) {
        static_cast<void>(inPlace_ ? commitInPlace() : commitReplacing());
    }
    const int error = error_;
    discard();
    return error == 0 ? FileResult() : FileResult::failed(error);
}

// Holds the file a rename is about to put out of the folder until the save is over: freed by
// the rename itself, it would hold up the rename and the flushes after it.
bool AtomicFile::renameReplacing(const std::string& from, const std::string& to) {
    const int held = ::openat(folder_, to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held >= 0) {
        try {
            replaced_.push_back(held);
        } catch (const std::bad_alloc&) {
            ::close(held);
        }
    }
    return ::renameat(folder_, from.c_str(), folder_, to.c_str()) == 0;
}

bool AtomicFile::commitReplacing() {
    if (::fsync(descriptor_) != 0) {
        return failWithErrno();
    }
    if (temporaryName_.empty() && !temporary::name(descriptor_, folder_, prefix_, temporaryName_)) {
        return failWithErrno();
    }
    if (old_.exists && backup_ == Backup::Kept && !backUp(true)) {
        return false;
    }
    if (!renameReplacing(temporaryName_, name_)) {
        return failWithErrno();
    }
    temporaryName_.clear(); // it is the file now
    return syncFolder(folder_) || failWithErrno();
}

bool AtomicFile::commitInPlace() {
    const auto size = static_cast<off_t>(pending_.size());
    // Known before the first byte is written, so the file is not cut short by them.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
        return fail(EFBIG);
    }
    if (size > old_.size && ::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return failWithErrno();
    }
    // In a folder the user may not write, no backup can be made beside the file.
    if (backup_ == Backup::Kept && ::faccessat(folder_, ".", W_OK | X_OK, 0) == 0 &&
        !backUp(false)) {
        return false;
    }
    return (writeAll(descriptor_, pending_, 0) && ::ftruncate(descriptor_, size) == 0 &&
            ::fsync(descriptor_) == 0) ||
           failWithErrno();
}

// Makes NAME~ hold the old contents: a second name where the file system allows it and the new
// contents get a new file, a copy otherwise. Either is complete before it takes the name.
bool AtomicFile::backUp(bool mayLink) {
    const std::string backup = name_ + "~";
    if (old_.backedUp && mayLink) {
        return true; // the new contents get a new file and leave the old one to NAME~
    }
    if (backup.size() > nameMax) {
        return true; // no file system name can hold it; the save goes on without
    }
    std::string made;
    if (mayLink && temporary::link(folder_, name_, prefix_, made)) {
        if (renameReplacing(made, backup)) {
            return true;
        }
        failWithErrno();
        ::unlinkat(folder_, made.c_str(), 0);
        return false;
    }
    const int copy =
        temporary::create(folder_, prefix_, 0600, temporary_ == Temporary::Unnamed, made);
    if (copy < 0) {
        return failWithErrno();
    }
    // Only root can give the copy away; anyone else's backup of a shared file is their own.
    const bool givenToOwner = ::fchown(copy, old_.owner, old_.group) == 0;
    static_cast<void>(givenToOwner);
    const bool done = copyOld(copy) && ::fchmod(copy, old_.mode) == 0 && ::fsync(copy) == 0 &&
                      (!made.empty() || temporary::name(copy, folder_, prefix_, made)) &&
                      renameReplacing(made, backup);
    if (!done) {
        failWithErrno();
        if (!made.empty()) {
            ::unlinkat(folder_, made.c_str(), 0);
        }
    }
    ::close(copy);
    return done;
}

bool AtomicFile::copyOld(int into) {
    const int from = ::openat(folder_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0) {
        return false;
    }
    std::vector<char> block(1 << 20);
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (!writeAll(into, std::string_view(block.data(), static_cast<std::size_t>(got)))) {
            copied = false;
            break;
        }
    }
    ::close(from);
    return copied;
}

void AtomicFile::dropTemporary() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryName_.empty()) {
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
    }
}

void AtomicFile::discard() {
    dropTemporary();
    letGoElsewhere(std::move(replaced_));
    replaced_.clear();
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
    }
    inPlace_ = false;
    error_ = 0;
    std::string().swap(pending_);
    fileSizeSignal_.release();
}

} // namespace dovra
