// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovra::temporary {

namespace {

// prefixFor keeps a whole name, prefix and suffix together, within this many bytes.
constexpr std::size_t nameMax = 255;
constexpr std::string_view marker = ".dovra-";
constexpr std::size_t suffixLength = 6;
constexpr std::string_view suffixCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Appends six characters drawn from random bytes, each byte taken modulo the 62 suffix characters.
std::string randomName(std::string_view prefix) {
    unsigned char bytes[suffixLength];
    // GRND_NONBLOCK makes getrandom return short or fail when no random bytes are ready, rather
    // than wait.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Only uniqueness matters; the O_EXCL creation catches a clash.
        static unsigned counter = 0;
        const unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761u + ++counter;
        for (std::size_t i = 0; i < suffixLength; ++i) {
            // Each byte comes from a different 5-bit offset of the seed, shifted by 0 to 25 bits.
            bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string name(prefix);
    for (const unsigned char byte : bytes) {
        name += suffixCharacters[byte % suffixCharacters.size()];
    }
    return name;
}

bool isOurs(std::string_view name, std::string_view prefix) {
    // Only the exact prefix followed by six suffix characters matches, so other files that share
    // the prefix are left alone.
    if (name.size() != prefix.size() + suffixLength || name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (const char c : name.substr(prefix.size())) {
        if (suffixCharacters.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// True when the name still names the file the descriptor holds: a save that removed stale
// files may have taken the name between its creation and our lock.
bool stillNamed(int folder, const std::string& name, int descriptor) {
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 &&
           ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(held, named);
}

} // namespace

bool sameFile(const struct stat& a, const struct stat& b) {
    // Compares device and inode, so two names for one file compare equal.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string prefixFor(std::string_view name) {
    // The room is 241 bytes: 255 minus the leading dot, the marker and the suffix. A 300-byte name
    // is cut to 241 bytes, then the cut moves back while the byte at the cut is a UTF-8
    // continuation byte (10xxxxxx).
    const std::size_t room = nameMax - 1 - marker.size() - suffixLength;
    std::size_t length = std::min(name.size(), room);
    // A cut inside a UTF-8 sequence would leave a name no file manager shows properly.
    while (length < name.size() && length > 0 &&
           (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::string prefix = ".";
    prefix += name.substr(0, length);
    prefix += marker;
    return prefix;
}

// Returns a locked descriptor, or -1 with errno set. An unnamed file comes back with name empty
// and must be given a name later by name().
int create(int folder, std::string_view prefix, mode_t mode, bool unnamed, std::string& name) {
    name.clear();
    // Naming an unnamed file goes through /proc; without it, it could never be put in place.
    if (unnamed && ::access("/proc/self/fd", X_OK) == 0) {
        const int descriptor = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            ::flock(descriptor, LOCK_EX);
            return descriptor;
        }
        // These errors mean the filesystem or kernel lacks unnamed files, so a named file is tried
        // instead; any other error is returned as it is.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return -1;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = randomName(prefix);
        const int descriptor = ::openat(folder, candidate.c_str(),
                                        O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor < 0) {
            // O_EXCL makes a taken name fail with EEXIST instead of opening someone else's file,
            // so the loop simply tries another name.
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // If the name was taken away before the lock was held, the descriptor is closed and a new
        // name is tried.
        if (::flock(descriptor, LOCK_EX) == 0 && stillNamed(folder, candidate, descriptor)) {
            name = std::move(candidate);
            return descriptor;
        }
        ::close(descriptor);
    }
    // After 100 clashes the failure is reported as EEXIST.
    errno = EEXIST;
    return -1;
}

namespace {

bool linkUnder(int fromFolder, const char* from, int flags, int folder, std::string_view prefix,
               std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = randomName(prefix);
        // linkat never replaces an existing name; it fails with EEXIST, and the loop tries another
        // name.
        if (::linkat(fromFolder, from, folder, candidate.c_str(), flags) == 0) {
            name = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

} // namespace

bool name(int descriptor, int folder, std::string_view prefix, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    // AT_SYMLINK_FOLLOW makes linkat link the file that the /proc descriptor entry points to, not
    // the entry itself.
    return linkUnder(AT_FDCWD, self.c_str(), AT_SYMLINK_FOLLOW, folder, prefix, name);
}

bool link(int folder, const std::string& existing, std::string_view prefix, std::string& name) {
    // With flags 0, a symbolic link at existing is linked itself, not its target.
    return linkUnder(folder, existing.c_str(), 0, folder, prefix, name);
}

void removeStale(int folder, std::string_view prefix) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0) {
            ::close(listed);
        }
        return; // a folder that may be written but not listed keeps what it holds
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isOurs(name, prefix)) {
            continue;
        }
        const int descriptor =
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        // LOCK_NB fails at once on a file whose save still holds its lock. stillNamed keeps the
        // unlink from hitting a file that took the name after the open.
        struct stat info {};
        // A live save holds its lock until its file has its final name.
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && stillNamed(folder, name, descriptor)) {
            ::unlinkat(folder, name.c_str(), 0);
        }
        ::close(descriptor);
    }
    ::closedir(dir);
}

} // namespace dovra::temporary
