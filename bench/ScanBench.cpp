// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanBench.h"

#include "PngFiles.h"
#include "Processes.h"
#include "ScanImportBench.h"
#include "TrayGenerator.h"
#include "app/CapPictures.h"
#include "scan/CapCrop.h"
#include "scan/CapFinder.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace dovra::bench {
namespace {

constexpr int caps = 70;

struct TrayFile {
    const char* what; // for the rows' names
    QString path;
    std::vector<scan::CapCircle> truth;
};

// The generated tray written as the file a collector's scanner or phone would give.
bool writeTray(const scan::generated::TraySetup& setup, const QString& path, const char* format,
               std::vector<scan::CapCircle>& truth) {
    const scan::generated::GeneratedTray tray = scan::generated::generateTray(setup);
    truth = tray.caps;
    const QImage image(tray.rgb.data, tray.rgb.cols, tray.rgb.rows, int(tray.rgb.step),
                       QImage::Format_RGB888);
    QImageWriter writer(path, format);
    if (std::string(format) == "jpg") {
        writer.setQuality(85);
    }
    return writer.write(image);
}

QImage decoded(const QString& path) {
    QImageReader reader(path);
    // A 600 dpi A4 scan takes 140 MB as RGB32, more than Qt's default limit of 128 MB.
    reader.setAllocationLimit(1024);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

scan::ScanImage viewOf(const QImage& image) {
    return {image.constBits(), image.width(), image.height(), image.bytesPerLine()};
}

// How many of the true caps were found within a tenth of their radius; the benchmark times
// the real work only if it does it.
int matched(const std::vector<scan::CapCircle>& truth, const std::vector<scan::CapCircle>& found) {
    int count = 0;
    for (const scan::CapCircle& t : truth) {
        for (const scan::CapCircle& f : found) {
            if (std::hypot(f.x - t.x, f.y - t.y) <= 0.1 * t.radius &&
                std::abs(f.radius - t.radius) <= 0.1 * t.radius) {
                ++count;
                break;
            }
        }
    }
    return count;
}

void measureFile(Table& table, int runs, const std::string& self, const TrayFile& file, bool png) {
    const std::string what = file.what;
    std::vector<double> decodes, libpng, finds, extra, crops, encodings;
    QImage image;
    for (int i = 0; i < runs; ++i) {
        decodes.push_back(timed([&] { image = decoded(file.path); }));
        if (png) {
            libpng.push_back(timed([&] { decodeWithLibpng(file.path.toStdString()); }));
        }
    }
    if (image.isNull()) {
        table.addWithout("decode the " + what, caps, "the file could not be read", {"", 0, 1},
                         Unit::Milliseconds);
        return;
    }
    const double decodedMegabytes = image.sizeInBytes() / 1048576.0;
    std::vector<scan::CapCircle> found;
    for (int i = 0; i < runs; ++i) {
        // What earlier parts freed goes back to the system first, or findCaps would reuse it
        // unseen.
        ::malloc_trim(0);
        resetPeakResident();
        const long before = residentKilobytes(::getpid());
        finds.push_back(timed([&] { found = scan::findCaps(viewOf(image)); }));
        // Only the first run's: later runs reuse the memory the first gave back, which the
        // process still holds, and would show no extra memory at all.
        if (i == 0) {
            extra.push_back((peakResidentKilobytes(::getpid()) - before) / 1024.0);
        }
    }
    const int right = matched(file.truth, found);
    std::fprintf(stderr, "%s: %zu outlines found, %d of %zu caps\n", what.c_str(), found.size(),
                 right, file.truth.size());
    std::vector<scan::CapCrop> cut(found.size());
    for (int i = 0; i < runs; ++i) {
        crops.push_back(timed([&] {
            for (std::size_t c = 0; c < found.size(); ++c) {
                cut[c] = scan::cropCap(viewOf(image), found[c]);
            }
        }));
        // As the import writes them: cut out and packed on every core, at its PNG quality.
        encodings.push_back(timed(
            [&] { capPictures(viewOf(image), found, std::vector<bool>(found.size(), true)); }));
    }
    const double peak = peakResidentKilobytes(::getpid()) / 1024.0;
    const Limit decodeLimit =
        png ? Limit{"libpng decoding the same file", median(libpng), 2} : Limit{"", 1000, 1};
    table.add("decode the " + what + " to RGB888 (QImageReader)", caps, decodes, Unit::Milliseconds,
              decodeLimit, peak);
    table.add("find the caps on the " + what + " (findCaps)", caps,
              right >= caps * 98 / 100 ? finds : std::vector<double>(), Unit::Milliseconds,
              {"", 2000, 1}, peak, "too few caps found");
    char memoryLimit[64];
    std::snprintf(memoryLimit, sizeof memoryLimit, "2 × %.0f MB decoded =", decodedMegabytes);
    table.add("extra memory finding the caps on the " + what, caps, extra, Unit::Megabytes,
              {memoryLimit, 2 * decodedMegabytes, 1}, peak);
    table.add("cut out the caps found on the " + what + " (cropCap)", caps, crops,
              Unit::Milliseconds, {"", 1000, 1}, peak);
    table.add("cut out and encode those caps as PNG, as the import does", caps, encodings,
              Unit::Milliseconds, {"", 2000, 1}, peak);
    image = QImage(); // the child's memory is its own; this process's only adds noise
    ::malloc_trim(0);
    measureScanImport(table, runs, self, what, file.path, median(decodes), decodedMegabytes);
}

} // namespace

void measureScan(Table& table, int runs, const std::string& self, const QString& folder) {
    std::fprintf(stderr, "generating a scan and a photo of a tray\n");
    TrayFile scanFile{
        "600 dpi A4 scan (PNG)", QDir(folder).filePath(QStringLiteral("tray.png")), {}};
    scan::generated::TraySetup flatbed;
    flatbed.dotsPerInch = 600;
    flatbed.gridLines = true;
    flatbed.shadows = true;
    // A phone of 12 megapixels held over the tray, 3000 by 4000 pixels.
    TrayFile photoFile{
        "12 MP phone photo (JPEG)", QDir(folder).filePath(QStringLiteral("tray.jpg")), {}};
    scan::generated::TraySetup phone;
    phone.seed = 2;
    phone.dotsPerInch = 3000 / 1.3 / 210 * 25.4;
    phone.photoTiltDegrees = 10;
    phone.shadows = true;
    if (!writeTray(flatbed, scanFile.path, "png", scanFile.truth) ||
        !writeTray(phone, photoFile.path, "jpg", photoFile.truth)) {
        table.addWithout("find the caps on a scanned tray", caps, "the files could not be written",
                         {"", 2000, 1}, Unit::Milliseconds);
        return;
    }
    measureFile(table, runs, self, scanFile, true);
    measureFile(table, runs, self, photoFile, false);
    QFile::remove(scanFile.path);
    QFile::remove(photoFile.path);
}

} // namespace dovra::bench
