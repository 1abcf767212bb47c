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
// not exist yet: saving creates that file and leaves the link a link.
bool followLinks(std::string& path) {
    for (int hop = 0; hop < linkHopsMax; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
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
    return false; // a loop of links
}

bool writeAll(int descriptor, std::string_view bytes, off_t at = -1) {
    while (!bytes.empty()) {
        const ssize_t written = at < 0 ? ::write(descriptor, bytes.data(), bytes.size())
                                       : ::pwrite(descriptor, bytes.data(), bytes.size(), at);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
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

AtomicFile::AtomicFile(std::string path, Temporary temporary)
    : path_(std::move(path)), temporary_(temporary) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open() {
    discard();
    written_ = 0;
    writingBack_ = 0;
    // A file-size limit then fails the write instead of killing the program with every unsaved
    // record; nothing in this program wants the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string target = path_;
    if (target.empty() || target.back() == '/' || !followLinks(target)) {
        return false;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name_ == "." || name_ == ".." || name_.size() > nameMax) {
        return false;
    }
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        return false;
    }
    prefix_ = temporary::prefixFor(name_);
    // Before the file is looked at: a left-over second name would count as a hard link.
    temporary::removeStale(folder_, prefix_);

    old_ = Old{};
    struct stat info {};
    if (::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(info.st_mode) || ::faccessat(folder_, name_.c_str(), W_OK, 0) != 0) {
            return false; // a folder or device in its place, or a file that may not be written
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
            return openInPlace(); // a rename would part the names
        }
    } else if (errno != ENOENT) {
        return false;
    }
    if (openReplacing()) {
        return true;
    }
    return old_.exists && (errno == EACCES || errno == EPERM) && openInPlace();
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

bool AtomicFile::write(std::string_view bytes) {
    if (failed_ || descriptor_ < 0) {
        return false;
    }
    if (inPlace_) {
        try {
            pending_.append(bytes);
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    } else {
        failed_ = !writeAll(descriptor_, bytes);
        if (!failed_) {
            startWriteback(bytes.size());
        }
    }
    return !failed_;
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

bool AtomicFile::commit() {
    const bool done =
        descriptor_ >= 0 && !failed_ && (inPlace_ ? commitInPlace() : commitReplacing());
    discard();
    return done;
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
        return false;
    }
    if (temporaryName_.empty() && !temporary::name(descriptor_, folder_, prefix_, temporaryName_)) {
        return false;
    }
    if (old_.exists && !backUp(true)) {
        return false;
    }
    if (!renameReplacing(temporaryName_, name_)) {
        return false;
    }
    temporaryName_.clear(); // it is the file now
    return syncFolder(folder_);
}

bool AtomicFile::commitInPlace() {
    const auto size = static_cast<off_t>(pending_.size());
    // Known before the first byte is written, so the file is not cut short by them.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
        return false;
    }
    if (size > old_.size && ::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    // In a folder the user may not write, no backup can be made beside the file.
    if (::faccessat(folder_, ".", W_OK | X_OK, 0) == 0 && !backUp(false)) {
        return false;
    }
    return writeAll(descriptor_, pending_, 0) && ::ftruncate(descriptor_, size) == 0 &&
           ::fsync(descriptor_) == 0;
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
        ::unlinkat(folder_, made.c_str(), 0);
        return false;
    }
    const int copy =
        temporary::create(folder_, prefix_, 0600, temporary_ == Temporary::Unnamed, made);
    if (copy < 0) {
        return false;
    }
    // Only root can give the copy away; anyone else's backup of a shared file is their own.
    const bool givenToOwner = ::fchown(copy, old_.owner, old_.group) == 0;
    static_cast<void>(givenToOwner);
    const bool done = copyOld(copy) && ::fchmod(copy, old_.mode) == 0 && ::fsync(copy) == 0 &&
                      (!made.empty() || temporary::name(copy, folder_, prefix_, made)) &&
                      renameReplacing(made, backup);
    if (!done && !made.empty()) {
        ::unlinkat(folder_, made.c_str(), 0);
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
    failed_ = false;
    std::string().swap(pending_);
}

} // namespace dovra
