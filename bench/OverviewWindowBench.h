// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

namespace dovra::bench {

class Session;

// The overview in a session with a collection loaded: opening it by F9 until it is idle with
// every tab's figures computed, and one add and one delete with it open against the same
// command with it closed, measured alternately in the same run.
void measureOverview(Table& table, Session& session, int records, int runs);

} // namespace dovra::bench
