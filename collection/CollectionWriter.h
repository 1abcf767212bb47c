#pragma once

#include "CapCollection.h"

#include <functional>
#include <string_view>

namespace dovra {

// Writes every record in collection order by a walk, which leaves the last record current, in
// blocks of about 1 MiB. The garbage that edits left among the texts is freed first. An empty
// collection gives no block. Returns false as soon as a sink call returns false; no block follows
// it, and the last record is current all the same.
bool writeCollection(CapCollection& collection,
                     const std::function<bool(std::string_view block)>& sink);

} // namespace dovra
