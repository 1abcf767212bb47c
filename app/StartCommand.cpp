// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartCommand.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace dovra {

namespace {

const char* const commandName = "dovra";

// A text made only of the listed characters, e.g. /usr/bin/dovra, goes out as it is; any other,
// the empty one included, is put in single quotes. A quote inside becomes '\'' because nothing
// within single quotes escapes it, so "it's" gives 'it'\''s'.
std::string quotedForShell(const std::string& text) {
    const bool plain = !text.empty() &&
                       text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789/._-+,:@%") == std::string::npos;
    if (plain) {
        return text;
    }
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The file a shell would run for the command name: the first executable of that name along
// the PATH. An empty entry stands for the current folder, as in the shell.
std::filesystem::path firstOnPath(std::string_view path) {
    // Each pass takes the entry up to the next colon: "/a::/b" gives "/a", "" (searched as ".")
    // and "/b", in that order, and the first hit ends the search.
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find(':', start);
        const std::string_view entry =
            path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        const std::filesystem::path candidate =
            std::filesystem::path(entry.empty() ? "." : std::string(entry)) / commandName;
        // The error_code overload does not throw: a path that cannot be checked counts as no file,
        // and the search goes on.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string_view::npos) {
            return {};
        }
        start = end + 1;
    }
}

} // namespace

std::string startCommand(const std::string& executable, const char* path) {
    if (executable.empty()) {
        return commandName;
    }
    if (path) {
        const std::filesystem::path found = firstOnPath(path);
        std::error_code error;
        // equivalent compares the files themselves, so a link on the PATH that leads to this
        // executable still gives the short name; an error leaves it false and the full path is
        // used.
        if (!found.empty() && std::filesystem::equivalent(found, executable, error)) {
            return commandName;
        }
    }
    return quotedForShell(executable);
}

std::string runningExecutable() {
    std::error_code error;
    // The link names this process's own executable; where it cannot be read, the result is empty
    // and startCommand gives the plain name.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

} // namespace dovra
