// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test program that uses this replaces operator new for every test in it: allocations fail
// on demand, so that a lack of memory can hit the code under test at every point.
namespace dovra::test {

// From now on, the allocation after `count` more throws std::bad_alloc (0: the next one);
// -1: none fails.
void failAllocationAfter(long count);

} // namespace dovra::test
