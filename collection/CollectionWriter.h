// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"

#include <functional>
#include <string_view>

namespace dovra {

// Writes every record in collection order in blocks of about 1 MiB. An empty collection gives no
// block. Returns false as soon as a sink call returns false; no block follows it.
bool writeCollection(const CapCollection& collection,
                     const std::function<bool(std::string_view block)>& sink);

} // namespace dovra
