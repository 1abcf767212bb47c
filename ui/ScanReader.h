// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <system_error>

namespace dovra {

// A scan of a whole tray of caps (an A4 page at 600 dpi is 35 megapixels) may have at most this
// many pixels; its file's header is believed before anything is decoded.
inline constexpr qint64 kMaxScanMegapixels = 200;

enum class ScanProblem {
    None,
    NotFound,
    NotAFile,
    Unreadable,
    NotAPicture,
    CutShort,
    TooLarge,
    NoMemory,
    Damaged
};

struct ScanReading {
    QImage image; // QImage::Format_RGB888 when problem == None, else null
    ScanProblem problem = ScanProblem::None;
    std::error_code error; // for Unreadable: why the file could not be opened or read
    qint64 megapixels = 0; // for TooLarge: how large the picture says it is, rounded up
};

// Reads a PNG, JPEG, BMP or TIFF file, its content deciding which, whatever file it is: a
// folder, a device or a pipe is refused before it is opened, so nothing waits on a writer. A
// file that ends before its picture does is CutShort, never a picture with a grey or black
// remainder. The picture comes as RGB888 whatever its depth or palette, transparency laid onto
// white. A file of a format it takes whose data breaks off in the middle is Damaged.
ScanReading readScan(const QString& path);

// The same for a file's bytes already in memory: every problem but those of opening a file.
ScanReading readScanBytes(const QByteArray& bytes);

// What the user is told when a reading has a problem: one or two German sentences naming the
// file in „…“. Empty for a reading without one.
QString scanProblemText(const ScanReading& reading, const QString& path);

} // namespace dovra
