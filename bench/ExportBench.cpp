// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportBench.h"

#include "CollectionGenerator.h"
#include "PhotoLike.h"
#include "PngFiles.h"
#include "Processes.h"
#include "Session.h"
#include "ui/toolkit/Text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace dovra::bench {
namespace {

// The file types in the order of the export dialog's list.
constexpr int csvTable = 0;
constexpr int pdfList = 1;
constexpr int pictureBoard = 2;

// The picture board's record count; with the eight PNGs written below, each file is shown by 125
// records.
constexpr int boardRecords = 1000;

// Converts the process's peak resident kilobytes to megabytes, for example 204800 KB to 200.0 MB;
// callers call resetPeakResident first so that the peak covers only their runs.
double peakMegabytes() {
    return peakResidentKilobytes(::getpid()) / 1024.0;
}

// "100,000", as the rows' names count.
std::string counted(int number) {
    // The English locale is fixed so the separator is a comma on every machine: 100000 becomes
    // "100,000".
    return QLocale(QLocale::English).toString(number).toStdString();
}

// The command through the window until it shows the result, in milliseconds; negative when it
// failed: a notice holds the window or the file is missing or empty. A file from an earlier run
// is removed first, untimed, so that only this run's file counts.
template <typename Act> double timedWriting(Session& session, const QString& path, Act act) {
    QFile::remove(path);
    // The settle runs inside the timing, so the time includes the window catching up with the
    // command and not only the writing.
    const double elapsed = timed([&] {
        act();
        session.settle();
    });
    // A missing file also has size 0, so both a missing and an empty file turn a run into -1, as
    // does a notice left on the window.
    return !session.inNoticeMode() && QFileInfo(path).size() > 0 ? elapsed : -1;
}

double timedExport(Session& session, const QString& path, int fileType) {
    // fileType is the index into the export dialog's list of file types, one of the constants
    // above.
    return timedWriting(session, path, [&] { session.exportTo(path, fileType); });
}

double timedSave(Session& session, const QString& path) {
    return timedWriting(session, path, [&] {
        // The dialog stub answers the save dialog with this path, so it must be set before Save is
        // chosen.
        session.dialogs().path = path;
        session.choose(MenuItem::Save);
    });
}

// Eight different 1-megapixel photos, the quarters of a larger one as they are and mirrored, as
// PNG files in the folder; empty when one cannot be written.
std::vector<QString> writeMegapixelPngs(const QString& folder) {
    // A 2000 by 2000 picture splits into exactly four 1000 by 1000 quarters.
    const QImage photo = photoLike(2000, 2000);
    std::vector<QString> paths;
    for (const bool mirrored : {false, true}) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            // Quarter q starts at x = (q % 2) * 1000 and y = (q / 2) * 1000: quarter 3 is the one
            // at (1000, 1000).
            QImage picture = photo.copy((quarter % 2) * 1000, (quarter / 2) * 1000, 1000, 1000);
            if (mirrored) {
                // A left-right mirror, so the second pass gives four more pictures that differ
                // from the first four.
                picture = picture.mirrored(true, false);
            }
            // The files are numbered kappe-1.png to kappe-8.png from the count already written.
            const QString path = QDir(folder).filePath(
                QStringLiteral("kappe-%1.png").arg(static_cast<int>(paths.size()) + 1));
            // Stops at the first failure; files written before it stay in the folder.
            if (!QImageWriter(path, "png").write(picture)) {
                return {};
            }
            paths.push_back(path);
        }
    }
    return paths;
}

} // namespace

void measureCsvExport(Table& table, Session& session, int records, int runs,
                      const QString& folder) {
    // A mismatch is only reported; the runs go on with whatever rows the list shows.
    if (session.rows() != records) {
        std::fprintf(stderr, "expected %d rows to export, the list shows %d\n", records,
                     session.rows());
    }
    const QString exported = QDir(folder).filePath(QStringLiteral("export-%1.csv").arg(records));
    const QString saved =
        QDir(folder).filePath(QStringLiteral("export-gespeichert-%1.csv").arg(records));
    std::vector<double> exports, saves;
    resetPeakResident();
    for (int i = 0; i < runs; ++i) {
        // Export and save alternate within each run, so both meet the same session state.
        exports.push_back(timedExport(session, exported, csvTable));
        saves.push_back(timedSave(session, saved));
    }
    const double peak = peakMegabytes();
    // Files of a million records are large: none is kept for the parts that follow.
    QFile::remove(exported);
    QFile::remove(saved);
    // The saves' median goes into the row as the figure the exports are compared with.
    table.add("export of all rows as CSV table", records, exports, Unit::Milliseconds,
              {"its save in the same session", median(saves), 2}, peak);
}

void measurePdfListExport(Table& table, const QString& collection, int records, int runs,
                          const std::string& self, const QString& folder) {
    const std::string target = QDir(folder).filePath(QStringLiteral("liste.pdf")).toStdString();
    std::vector<double> times, extra, peak;
    for (int i = 0; i < runs; ++i) {
        // A fresh program per run, so the export's memory is measured from a program that has only
        // opened the file.
        Child child = startChild(
            self, {self, "--child-export-list", collection.toStdString(), target}, {}, true);
        const std::string output = finishChild(child);
        long extraKilobytes = 0, peakKilobytes = 0;
        double elapsed = 0;
        int rows = 0;
        // The child must print all four values, a non-negative time and the expected row count;
        // otherwise the run gets -1 for time and extra and no peak, so median(peak) covers only
        // the good runs.
        if (std::sscanf(output.c_str(), "%ld %ld %lf %d", &extraKilobytes, &peakKilobytes, &elapsed,
                        &rows) != 4 ||
            elapsed < 0 || rows != records) {
            std::fprintf(stderr, "the PDF list export failed: %s\n", output.c_str());
            times.push_back(-1);
            extra.push_back(-1);
            continue;
        }
        times.push_back(elapsed);
        // Kilobytes to megabytes.
        extra.push_back(extraKilobytes / 1024.0);
        peak.push_back(peakKilobytes / 1024.0);
    }
    QFile::remove(QString::fromStdString(target));
    const std::string rows = counted(records) + " rows as PDF list";
    table.add("export of " + rows, records, times, Unit::Milliseconds, {"", 20000, 1},
              median(peak));
    table.add("extra memory exporting " + rows, records, extra, Unit::Megabytes, {"", 100, 1},
              median(peak));
}

int childPdfListExport(int argc, char** argv, const char* collection, const char* target) {
    QApplication application(argc, argv);
    Session session(QString::fromLocal8Bit(collection));
    session.settle();
    // The peak is reset after opening and settling, so the figures count only the export and not
    // the loading.
    resetPeakResident();
    const long before = residentKilobytes(::getpid());
    const double elapsed = timedExport(session, QString::fromLocal8Bit(target), pdfList);
    const long peak = peakResidentKilobytes(::getpid());
    // The order of the four values is the one measurePdfListExport's sscanf expects.
    std::printf("%ld %ld %.1f %d\n", peak - before, peak, elapsed, session.rows());
    return 0;
}

void measurePictureBoardExport(Table& table, int runs, const QString& folder) {
    const std::string operation =
        "export of " + counted(boardRecords) + " rows with 1-megapixel PNGs as PDF picture board";
    const std::vector<QString> pngs = writeMegapixelPngs(folder);
    // Without the PNGs the row is still added, with the reason in place of a measurement.
    if (pngs.empty()) {
        table.addWithout(operation, boardRecords, "the PNGs could not be written",
                         {"libpng decoding the same files", 0, 1.2}, Unit::Milliseconds);
        return;
    }
    // Record i shows the i-th of these; libpng decodes them in the same order.
    std::vector<std::string> shown, files;
    for (int i = 0; i < boardRecords; ++i) {
        // Record i shows file i % 8: record 9 shows kappe-2.png.
        const QString& png = pngs[i % pngs.size()];
        shown.push_back(toolkit::fromQString(png));
        // libpng opens the file by the file system's encoding of the name, while the record holds
        // the path as toolkit::fromQString gives it.
        files.push_back(QFile::encodeName(png).toStdString());
    }
    const QString collection = QDir(folder).filePath(QStringLiteral("bildtafel.csv"));
    writeGeneratedFile(collection.toStdString(), boardRecords, shown);
    Session session(collection);
    session.settle();
    if (session.rows() != boardRecords) {
        std::fprintf(stderr, "expected %d rows on the board, the list shows %d\n", boardRecords,
                     session.rows());
    }
    const QString board = QDir(folder).filePath(QStringLiteral("bildtafel.pdf"));
    std::vector<double> exports, decodes;
    resetPeakResident();
    for (int i = 0; i < runs; ++i) {
        exports.push_back(timedExport(session, board, pictureBoard));
        bool decoded = true;
        const double elapsed = timed([&] {
            for (const std::string& file : files) {
                // The decode is called before the &&, so every file is decoded and timed even
                // after one has failed.
                decoded = decodeWithLibpng(file) && decoded;
            }
        });
        // A single failed decode makes the whole run -1.
        decodes.push_back(decoded ? elapsed : -1);
    }
    // The peak covers both the exports and libpng's decoding since the reset.
    table.add(operation, boardRecords, exports, Unit::Milliseconds,
              {"libpng decoding the same files", median(decodes), 1.2}, peakMegabytes());
}

} // namespace dovra::bench
