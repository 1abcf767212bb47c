// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace dovra {

// A picture for the windows beside the main one, at the largest size inside the box that keeps
// its aspect. A cap cut out of a scan is a PNG whose outside is transparent; shown opaque, that
// outside is whatever colour the file keeps under it, black once the cut-out was shrunk, so
// such a picture keeps its transparency and the window's ground shows through. Every other
// picture, and one Qt cannot read whole, comes from the program's own bounded reader.
QImage loadThumbnail(const QString& path, QSize box);

} // namespace dovra
