// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

#include <QString>

namespace dovra::bench {

class Session;

// "Ähnliche Kronkorken" (F8) in a session with a collection open: a keystroke in NameField
// with the window closed and open, in turns, so that the window's share of it is the
// difference of figures measured side by side.
void measureSimilarNames(Table& table, Session& session, int records, int runs);

// Searching by picture: 600 x 600 PNG cut-outs indexed by the real PictureIndexer, and a
// collection whose records show `indexed` distinct generated pictures, searched through the
// window's "Bild suchen..." with phone photos of some of them. The pictures are made once into
// `keep` (a folder of the build) and reused by later runs, with the signature cache of the
// large set beside them; `folder` holds what this run alone needs.
void measureSimilarPictures(Table& table, int runs, int indexed, int pngs, const QString& keep,
                            const QString& folder);

} // namespace dovra::bench
