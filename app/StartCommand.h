// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace dovra {

// How a person starts this very program again from a shell: "dovra" where that name on the
// PATH leads to this executable, its full path otherwise (quoted for the shell where needed).
// path is the PATH value, null when unset; an unknown executable gives "dovra".
std::string startCommand(const std::string& executable, const char* path);

// The file this process runs, from /proc/self/exe; empty when the system does not say.
std::string runningExecutable();

} // namespace dovra
