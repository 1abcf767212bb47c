// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace dovra {

// How many bytes from `from` to `to` are in memory, counted in whole pages.
inline std::size_t residentBytes(const char* from, const char* to) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(from) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(to);
    if (end <= start) {
        return 0;
    }
    std::vector<unsigned char> resident((end - start + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0) {
        ADD_FAILURE() << "mincore failed";
        return 0;
    }
    std::size_t bytes = 0;
    for (const unsigned char in : resident) {
        bytes += (in & 1) ? page : 0;
    }
    return bytes;
}

} // namespace dovra
