// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueBench.h"

#include "CollectionGenerator.h"
#include "PhotoLike.h"
#include "PngFiles.h"
#include "Processes.h"
#include "Session.h"
#include "ui/toolkit/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <unistd.h>
#include <vector>

namespace dovra::bench {
namespace {

// The file types in the order of the export dialog's list.
constexpr int htmlCatalogue = 4;
// These indices are passed to Session::exportTo as the export type.
constexpr int htmlCatalogueWithoutPictures = 5;

constexpr int pictureRecords = 10000;
constexpr int textRecords = 100000;
// Each photo is written as a 600 x 600 tile.
constexpr int pictureSide = 600;

// Thirty-two different 600 x 600 photos, tiles of a larger one as they are and mirrored; empty
// when one cannot be written.
std::vector<std::string> writePhotos(const QString& folder) {
    // A 2400 x 2400 image is cut row by row into 16 tiles. Tile 5, for example, is at x = (5 % 4)
    // * 600 = 600 and y = (5 / 4) * 600 = 600. The mirrored pass adds 16 more, numbered katalog-17
    // to katalog-32.
    const QImage photo = photoLike(4 * pictureSide, 4 * pictureSide);
    std::vector<std::string> paths;
    for (const bool mirrored : {false, true}) {
        for (int tile = 0; tile < 16; ++tile) {
            QImage picture = photo.copy((tile % 4) * pictureSide, (tile / 4) * pictureSide,
                                        pictureSide, pictureSide);
            if (mirrored) {
                picture = picture.mirrored(true, false);
            }
            const QString path = QDir(folder).filePath(
                QStringLiteral("katalog-%1.png").arg(static_cast<int>(paths.size()) + 1));
            if (!QImageWriter(path, "png").write(picture)) {
                // A single failed write discards all the paths, so the caller records the picture
                // rows as not measured.
                return {};
            }
            paths.push_back(toolkit::fromQString(path));
        }
    }
    return paths;
}

double peakMegabytes() {
    // Kilobytes are converted to megabytes for this process, measured since the last
    // resetPeakResident.
    return peakResidentKilobytes(::getpid()) / 1024.0;
}

struct Exported {
    // There is one entry per run, with -1 for a run that wrote nothing. bytesPerCap stays -1
    // unless some run wrote the page, and Table then shows it as failed.
    std::vector<double> times;
    double bytesPerCap = -1;
};

Exported exportRuns(const QString& collection, const QString& page, int type, int records,
                    int runs) {
    Session session(collection);
    session.settle();
    // A differing row count only warns, and the times are still recorded.
    if (session.rows() != records) {
        std::fprintf(stderr, "expected %d rows to export, the list shows %d\n", records,
                     session.rows());
    }
    Exported exported;
    for (int i = 0; i < runs; ++i) {
        // The page from the previous run is removed so that the size check below sees only this
        // run's file.
        QFile::remove(page);
        const double elapsed = timed([&] {
            session.exportTo(page, type);
            session.settle();
        });
        const qint64 size = QFileInfo(page).size();
        // A run counts only if no notice is shown and the file is non-empty. bytesPerCap comes
        // from the last such run, so 3,000,000 bytes for 10,000 records gives 300.
        const bool written = !session.inNoticeMode() && size > 0;
        exported.times.push_back(written ? elapsed : -1);
        if (written) {
            exported.bytesPerCap = static_cast<double>(size) / records;
        }
    }
    return exported;
}

// The browser's figures for the two pages, or why there are none.
QJsonObject inBrowser(const QString& textPage, const QString& picturePage, int runs, QString& why) {
    QProcess python;
    // The script gets both pages and the run count, and the wait is limited to 600,000 ms, which
    // is ten minutes.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(DOVRA_SOURCE_DIR "/bench/catalogue_browser_bench.py"), textPage,
                  picturePage, QString::number(runs)});
    if (!python.waitForFinished(600000)) {
        why = QStringLiteral("the browser did not finish");
        return {};
    }
    if (python.exitCode() != 0) {
        // The script's stdout is taken as the reason. Only when that is empty are the last 200
        // characters of stderr used.
        why = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        if (why.isEmpty()) {
            why = QString::fromUtf8(python.readAllStandardError()).trimmed().right(200);
        }
        return {};
    }
    // Output that does not parse as a JSON object yields an empty object.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::vector<double> figures(const QJsonObject& result, const char* name) {
    // A missing key gives an empty vector, which Table::add shows as "failed". Entries that are
    // not numbers become 0.
    std::vector<double> values;
    for (const QJsonValue& value : result.value(QLatin1String(name)).toArray()) {
        values.push_back(value.toDouble());
    }
    return values;
}

} // namespace

void measureCatalogue(Table& table, int runs, const QString& folder) {
    const std::string withPictures = "export of 10,000 caps with 600x600 PNGs as HTML catalogue";
    const std::vector<std::string> photos = writePhotos(folder);
    if (photos.empty()) {
        // The fixed limit is 10,000 ms with a ratio of at most 1.
        table.addWithout(withPictures, pictureRecords, "the PNGs could not be written",
                         {"", 10000, 1}, Unit::Milliseconds);
        return;
    }
    std::vector<std::string> shown;
    for (int i = 0; i < pictureRecords; ++i) {
        // The 32 photos are cycled over 10,000 records, so record 33 shows photos[1] again.
        shown.push_back(photos[static_cast<std::size_t>(i) % photos.size()]);
    }
    const QString pictureCollection = QDir(folder).filePath(QStringLiteral("katalog-bilder.csv"));
    const QString textCollection = QDir(folder).filePath(QStringLiteral("katalog-text.csv"));
    // Only the picture collection has its image paths replaced. The text collection keeps the
    // generated paths.
    writeGeneratedFile(pictureCollection.toStdString(), pictureRecords, shown);
    writeGeneratedFile(textCollection.toStdString(), textRecords, {});
    const QString picturePage = QDir(folder).filePath(QStringLiteral("katalog-bilder.html"));
    const QString smallTextPage = QDir(folder).filePath(QStringLiteral("katalog-10000.html"));
    const QString textPage = QDir(folder).filePath(QStringLiteral("katalog-100000.html"));

    // Each run decodes 10,000 photos, minutes on a shared machine: one run, set beside what
    // libpng alone needs to decode the same files once, the floor of any export of them.
    resetPeakResident();
    const Exported pictures =
        exportRuns(pictureCollection, picturePage, htmlCatalogue, pictureRecords, 1);
    table.add(withPictures, pictureRecords, pictures.times, Unit::Milliseconds, {"", 10000, 1},
              peakMegabytes());
    bool decoded = true;
    const double libpng = timed([&] {
        for (const std::string& file : shown) {
            // Keeping decodeWithLibpng first means every file is still decoded after a failure.
            // The reverse order would short-circuit and shorten the timed work.
            decoded = decodeWithLibpng(file) && decoded;
        }
    });
    table.add("libpng alone decoding the same 10,000 PNGs, one thread", pictureRecords,
              {decoded ? libpng : -1}, Unit::Milliseconds, {"", 10000, 1}, -1);
    table.add("HTML catalogue with pictures, per cap", pictureRecords, {pictures.bytesPerCap},
              Unit::Bytes, {"", 4096, 1}, -1);
    // The same picture collection is exported without pictures, giving the bytes per cap of a
    // text-only page at 10,000 records.
    const Exported small = exportRuns(pictureCollection, smallTextPage,
                                      htmlCatalogueWithoutPictures, pictureRecords, 1);
    table.add("HTML catalogue without pictures, per cap", pictureRecords, {small.bytesPerCap},
              Unit::Bytes, {"", 300, 1}, -1);
    // Resetting here keeps the peak of the picture export out of the 100,000-record figure.
    resetPeakResident();
    const Exported text =
        exportRuns(textCollection, textPage, htmlCatalogueWithoutPictures, textRecords, runs);
    table.add("export of 100,000 caps as HTML catalogue without pictures", textRecords, text.times,
              Unit::Milliseconds, {"", 10000, 1}, peakMegabytes());
    table.add("HTML catalogue without pictures, per cap", textRecords, {text.bytesPerCap},
              Unit::Bytes, {"", 300, 1}, -1);

    const std::string ready100k = "catalogue without pictures ready to search in chromium";
    const std::string ready10k = "catalogue with pictures ready to search in chromium";
    const std::string keystroke = "search keystroke in the catalogue in chromium, median";
    const std::string slowest = "slowest search keystroke in the catalogue in chromium";
    QString why;
    const QJsonObject browser = inBrowser(textPage, picturePage, runs, why);
    // Without browser figures, the four rows are added with the reason instead. The readiness rows
    // use a 2000 ms limit and the keystroke rows use 50 ms.
    if (browser.isEmpty()) {
        for (const auto& [operation, records] :
             {std::pair{ready100k, textRecords}, std::pair{ready10k, pictureRecords},
              std::pair{keystroke, textRecords}, std::pair{slowest, textRecords}}) {
            table.addWithout(operation, records, why.toStdString(),
                             {"", operation == ready100k || operation == ready10k ? 2000. : 50., 1},
                             Unit::Milliseconds);
        }
        return;
    }
    table.add(ready100k, textRecords, figures(browser, "bereitText"), Unit::Milliseconds,
              {"", 2000, 1}, -1);
    table.add(ready10k, pictureRecords, figures(browser, "bereitBilder"), Unit::Milliseconds,
              {"", 2000, 1}, -1);
    table.add(keystroke, textRecords, figures(browser, "tastendruck"), Unit::Milliseconds,
              {"", 50, 1}, -1);
    table.add(slowest, textRecords, figures(browser, "langsamster"), Unit::Milliseconds,
              {"", 50, 1}, -1);
    // The pages are removed only after the browser figures are recorded, and the early return
    // above leaves them in place.
    for (const QString& page : {picturePage, smallTextPage, textPage}) {
        QFile::remove(page);
    }
}

} // namespace dovra::bench
