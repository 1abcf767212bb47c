// SPDX-License-Identifier: GPL-3.0-or-later
#include "NewFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovra {

namespace {

constexpr int lastAttempt = 26;

// Closes the descriptor and removes the temporary name when it goes.
class Temporary {
public:
    explicit Temporary(std::string name) : name_(std::move(name)) {}
    ~Temporary() {
        // Only a name mkostemp made is ours to remove.
        if (descriptor >= 0) {
            ::close(descriptor);
            ::unlink(name_.c_str());
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    char* name() { return name_.data(); }
    const char* path() const { return name_.c_str(); }

    int descriptor = -1;

private:
    std::string name_;
};

FileResult lastError() {
    return FileResult::failed(errno);
}

FileResult writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        // A full disk often shows only as a short write; the next write then says why.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::string folderOf(const std::string& stem) {
    const std::size_t slash = stem.rfind('/');
    return slash == std::string::npos ? std::string(".") : stem.substr(0, slash + 1);
}

} // namespace

std::string newFileName(const std::string& stem, std::string_view extension, int attempt) {
    std::string name = stem;
    if (attempt > 0) {
        name += '-';
        name += static_cast<char>('a' + attempt - 1);
    }
    name += extension;
    return name;
}

NewFile writeNewFile(const std::string& stem, std::string_view extension, std::string_view bytes) {
    // A named temporary file rather than O_TMPFILE: linkat of an unnamed one needs /proc or
    // CAP_DAC_READ_SEARCH, and link() of a named one works on every file system that has links.
    FileSizeSignalHold fileSizeSignal;
    fileSizeSignal.hold();
    Temporary temporary(folderOf(stem) + ".dovra-new-XXXXXX");
    temporary.descriptor = ::mkostemp(temporary.name(), O_CLOEXEC);
    if (temporary.descriptor < 0) {
        return {lastError(), {}};
    }
    // The same rights a file made by open() gets, not mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(temporary.descriptor, 0666 & ~mask) != 0) {
        return {lastError(), {}};
    }
    if (FileResult written = writeAll(temporary.descriptor, bytes); !written) {
        return {written, {}};
    }
    if (::fsync(temporary.descriptor) != 0) {
        return {lastError(), {}};
    }
    for (int attempt = 0; attempt <= lastAttempt; ++attempt) {
        std::string name = newFileName(stem, extension, attempt);
        // link() never replaces: a name that exists, even one made a moment ago, fails with
        // EEXIST, and the next name is tried.
        if (::link(temporary.path(), name.c_str()) == 0) {
            return {{}, std::move(name)};
        }
        if (errno != EEXIST) {
            return {lastError(), {}};
        }
    }
    return {FileResult::failed(EEXIST), {}};
}

} // namespace dovra
