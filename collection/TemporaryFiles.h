// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// The temporary files of a save, beside the file they will replace. They are created without a
// name where the file system allows it; otherwise, and for the moment between giving one a name
// and renaming it, they carry a name that says whose they are, and a lock while a live save
// holds them, so a later save can tell a left-over from a file still being written.
namespace dovra::temporary {

// ".NAME.dovra-": what every temporary name for the file NAME starts with, NAME cut where the
// whole name would not fit the file system's 255 bytes.
std::string prefixFor(std::string_view name);

// A new, locked, empty file in the folder, for writing. With `unnamed` it has no name
// (O_TMPFILE) where the file system supports that; otherwise `name` receives its name.
// -1 with errno set when it cannot be made.
int create(int folder, std::string_view prefix, mode_t mode, bool unnamed, std::string& name);

// Gives an unnamed temporary file a name under the prefix. False with errno set on failure.
bool name(int descriptor, int folder, std::string_view prefix, std::string& name);

// A second name under the prefix for the file `existing` of the folder, without copying it.
// False with errno set where the file system has no hard links or refuses one.
bool link(int folder, const std::string& existing, std::string_view prefix, std::string& name);

// Whether two stat results describe one file, under whatever names.
bool sameFile(const struct stat& a, const struct stat& b);

// Removes the files under the prefix that no live save holds: what a killed save left.
void removeStale(int folder, std::string_view prefix);

} // namespace dovra::temporary
