// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace dovra::resources {

// The bytes of catalogue.html, UTF-8: the catalogue's page with its style and script, which
// holds the marker where an export puts the data (see ui/CatalogueHtml.h).
std::span<const unsigned char> cataloguePage();

} // namespace dovra::resources
