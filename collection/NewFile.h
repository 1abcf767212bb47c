// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AtomicFile.h"

#include <string>
#include <string_view>

namespace dovra {

// A file written where no file was: the bytes go into a temporary file in the folder, reach the
// disk, and then get the first free one of the names, so a name that exists is never
// overwritten and a name that appears is always whole. Two writers racing for a name both
// succeed, under different names.
struct NewFile {
    FileResult result;
    std::string path; // the name the file got; empty when it failed
};

// Tries "<stem><extension>", then "<stem>-a<extension>" up to "<stem>-z<extension>"; when all
// are taken, fails with EEXIST. `stem` is a path: the folder must exist.
NewFile writeNewFile(const std::string& stem, std::string_view extension, std::string_view bytes);

// The names writeNewFile tries, in order: 0 is the plain one, 1 to 26 the lettered ones.
std::string newFileName(const std::string& stem, std::string_view extension, int attempt);

} // namespace dovra
