// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <system_error>

namespace dovra {

// Why a file could not be written, as one German sentence (UTF-8) that tells the user what to
// do about it: the one wording of each system error for every notice of the program that
// writes a file. An error the table does not know is named by its number.
std::string writeFailureReason(std::error_code error);

// Why a file could not be opened or read, in the same manner: one sentence for each system error
// a file that is read can give, the same fallback for the others.
std::string readFailureReason(std::error_code error);

} // namespace dovra
