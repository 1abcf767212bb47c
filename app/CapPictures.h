// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <vector>

namespace dovra {

// The PNG file of each outline's cap that is wanted (an empty one for the others), cut out of
// the scan and packed on as many threads as there are cores: each is the same work on its own
// part of the scan. `packed` hears on the calling thread, after each cap that thread packed, how
// many are done in all, so the caller can show the progress. Throws std::bad_alloc when memory
// runs out.
std::vector<QByteArray> capPictures(const scan::ScanImage& scan,
                                    const std::vector<scan::CapCircle>& outlines,
                                    const std::vector<bool>& wanted,
                                    const std::function<void(std::size_t)>& packed = {});

} // namespace dovra
