// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrintPages.h"
#include "collection/CapCollection.h"

#include <functional>
#include <string_view>

namespace dovra {

// Whether the catalogue carries each cap's pictures or is text only.
enum class CataloguePictures { Thumbnails, None };

// Takes the next bytes of the file; false when they could not be written.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Writes the records at the positions, in their order, as one HTML page for a phone's browser
// that needs nothing beside it: style and script inline, the records as JSON data inside it,
// each picture a small JPEG in a data: URI. The page searches the names as the window of
// similar caps does, from the program's own folding table written into the data. Each card
// shows "×N" when its record has doubles in the whole collection (writeDoublesKey).
//
// Pictures are decoded bounded (picture::loadPictureWithin) on as many threads as there are
// cores; a picture that is missing or cannot be read leaves its card without one. False as
// soon as the sink refused bytes.
bool writeCatalogue(const ByteSink& write, const CapCollection& collection, RowPositions rows,
                    const PrintHeading& heading, CataloguePictures pictures,
                    const PrintProgress& progress = {});

// The pictures' size: at most this many pixels a side, at this JPEG quality. Shown at 96 CSS
// pixels on a card, larger on a tap and on phones with two device pixels to one.
inline constexpr int catalogueThumbnailSide = 160;
inline constexpr int catalogueThumbnailQuality = 65;

} // namespace dovra
