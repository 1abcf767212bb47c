// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace dovra::picture {

// A cap may have more pictures than the one its record names: files beside that first picture
// named "<stem>-2.<ext>" up to "<stem>-9.<ext>" (a back, a side, a detail). They are found by
// looking, never written into the collection file, so they travel with the folder and a file
// written by an older program reads the same.
constexpr int maxPicturesPerCap = 9;

// The name the picture with the number (2 to 9) of the cap whose first picture is `first` has:
// "/b/12-3.png" and 2 give "/b/12-3-2.png". Empty for an empty first picture.
QString numberedPicture(const QString& first, int number);

// The path with its extension made ".png": "/b/12-3.jpg" gives "/b/12-3.png".
QString asPng(const QString& path);

// Every picture of the cap whose first picture is `first`, the first picture first, then the
// numbered ones that exist as regular files, in their order, each under the first picture's
// extension or else as ".png"; a gap ends nothing ("-2" missing,
// "-3" is still found). Empty for an empty first picture; the first picture is listed whether or
// not it exists, as the record names it.
QStringList picturesOf(const QString& first);

// The first number from 2 on whose picture does not exist yet under either extension, 0 when
// all up to 9 do.
int freePictureNumber(const QString& first);

} // namespace dovra::picture
