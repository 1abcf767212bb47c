// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Mapping.h"

#include <cstddef>
#include <new>
#include <vector>

namespace dovra {

// Memory for the large working arrays of a sort or a list of a million rows, asked for huge
// pages (Mapping). Arrays under 2 MiB come from the heap, larger ones are mapped on their own.
void* allocateLarge(std::size_t bytes); // throws std::bad_alloc
void freeLarge(void* memory, std::size_t bytes);

template <class T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t n) { freeLarge(memory, n * sizeof(T)); }

    template <class U> bool operator==(const LargeAllocator<U>&) const { return true; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;

// Room for one more element, made before anything changes: the insert after it cannot fail.
template <class Vector> void roomForOneMore(Vector& values) {
    if (values.size() == values.capacity()) {
        values.reserve(values.empty() ? 16 : values.size() * 2);
    }
}

} // namespace dovra
