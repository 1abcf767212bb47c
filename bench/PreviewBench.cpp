// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewBench.h"

#include "PhotoLike.h"
#include "PngFiles.h"
#include "Processes.h"
#include "Session.h"

#include <QApplication>
#include <QImageWriter>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace dovra::bench {
namespace {

// The timing includes opening the file; a failed decode gives -1 instead of a time.
double decodeTime(const QString& path) {
    Clock clock;
    clock.start();
    return decodeWithLibpng(path.toStdString()) ? milliseconds(clock) : -1;
}

// VmHWM of this process since the last resetPeakResident, in MB (kilobytes / 1024).
double peakMegabytes() {
    return peakResidentKilobytes(::getpid()) / 1024.0;
}

struct PreviewRuns {
    std::vector<double> preview;
    std::vector<double> decode; // one libpng decode of the same file, next to each preview
    // Stays -1 until the runs finish.
    double peak = -1;           // MB
    bool refused = false;       // a run showed no picture; none follows it
};

// `show` shows the picture from a row showing another one; before each run, `leave` selects
// that other row, untimed.
template <typename Leave, typename Show>
PreviewRuns previews(Session& session, int runs, const QString* decoded, Leave leave, Show show) {
    // The peak is reset once, before the runs, so it covers every run and also the libpng decodes
    // done between them.
    PreviewRuns result;
    resetPeakResident();
    for (int i = 0; i < runs && !result.refused; ++i) {
        // Leaving the row and letting its events finish happen untimed, so only the move to the
        // shown row is measured.
        leave();
        session.settle();
        result.preview.push_back(timed([&] {
            show();
            session.settle();
        }));
        // A refused run ends the loop, so at most one refused run is recorded.
        result.refused = !session.pictureShown();
        if (decoded) {
            // One decode right after each preview, so both see about the same load on the machine.
            result.decode.push_back(decodeTime(*decoded));
        }
    }
    result.peak = peakMegabytes();
    return result;
}

// For example, from row 1 to row 0 gives Key_Up.
Qt::Key arrowFrom(int from, int to) {
    return to < from ? Qt::Key_Up : Qt::Key_Down;
}

PreviewRuns byKey(Session& session, int runs, int from, int to, const QString* decoded) {
    return previews(
        session, runs, decoded, [&] { session.pressRow(from); },
        [&] { session.key(Control::RecordList, arrowFrom(from, to)); });
}

void addPreview(Table& table, const std::string& operation, int records, const PreviewRuns& runs,
                double maxRatio) {
    // The limit is built from the median libpng decode time of these runs and maxRatio.
    const Limit limit{"one libpng decode", median(runs.decode), maxRatio};
    if (runs.refused) {
        table.addWithout(operation, records, "refused", limit, Unit::Milliseconds);
    } else {
        table.add(operation, records, runs.preview, Unit::Milliseconds, limit, runs.peak);
    }
}

// Extra memory of a preview, each run in a fresh program.
void addExtraMemory(Table& table, const std::string& operation, int records, int runs, int to,
                    double limitMegabytes, const std::string& self, const QString& collection) {
    std::vector<double> extra, peak;
    bool refused = false;
    for (int i = 0; i < runs && !refused; ++i) {
        // Each child opens the collection, starts on row 1 and moves to row `to`; its standard
        // output is captured.
        Child child = startChild(
            self, {self, "--child-preview", collection.toStdString(), "1", std::to_string(to)}, {},
            true);
        const std::string output = finishChild(child);
        long extraKilobytes = 0, peakKilobytes = 0;
        double elapsed = 0;
        int shown = 0;
        // Expects the four fields that childPreview prints. Output that cannot be read records -1
        // and no peak, and the runs go on.
        if (std::sscanf(output.c_str(), "%ld %ld %lf %d", &extraKilobytes, &peakKilobytes, &elapsed,
                        &shown) != 4) {
            std::fprintf(stderr, "the preview child failed: %s\n", output.c_str());
            extra.push_back(-1);
            continue;
        }
        refused |= shown == 0;
        // Kilobytes to megabytes: 8192 kB gives 8.0.
        extra.push_back(extraKilobytes / 1024.0);
        peak.push_back(peakKilobytes / 1024.0);
    }
    const Limit limit{"", limitMegabytes, 1};
    if (refused) {
        table.addWithout(operation, records, "refused", limit, Unit::Megabytes);
    } else {
        table.add(operation, records, extra, Unit::Megabytes, limit, median(peak));
    }
}

} // namespace

// The files are written in order, and the first one that fails stops the rest; the huge PNG is
// written row by row.
bool writePictures(const QString& folder, QSize hugeSize, Pictures& pictures) {
    pictures.png = folder + QStringLiteral("/photo.png");
    pictures.bmp = folder + QStringLiteral("/photo.bmp");
    pictures.huge = folder + QStringLiteral("/huge.png");
    pictures.hugeSize = hugeSize;
    const QImage photo = photoLike(4000, 3000);
    return QImageWriter(pictures.png, "png").write(photo) &&
           QImageWriter(pictures.bmp, "bmp").write(photo) &&
           writeLargePng(pictures.huge.toStdString(), hugeSize.width(), hugeSize.height());
}

// The runs share one session, and each one first moves to its own starting row, so their order
// does not change what is measured.
void measurePreviews(Table& table, Session& session, int records, int runs,
                     const Pictures& pictures, const std::string& self,
                     const QString& smallCollection) {
    // Rows 0, 1 and 2 show the PNG, the BMP and the huge PNG. A click on a row not selected
    // before raises two events, the selection and the click.
    const PreviewRuns pngByKey = byKey(session, runs, 1, 0, &pictures.png);
    const PreviewRuns pngByClick = previews(
        session, runs, &pictures.png, [&] { session.pressRow(1); }, [&] { session.pressRow(0); });
    // No libpng reference for the BMP; its row has a fixed limit of 250 ms instead.
    const PreviewRuns bmpByKey = byKey(session, runs, 0, 1, nullptr);
    const PreviewRuns hugeByKey = byKey(session, runs, 1, 2, &pictures.huge);
    const std::string huge = "a " + std::to_string(pictures.hugeSize.width()) + " x " +
                             std::to_string(pictures.hugeSize.height()) + " PNG";

    addPreview(table, "preview a 4000 x 3000 PNG (arrow key)", records, pngByKey, 1.10);
    addPreview(table, "preview a 4000 x 3000 PNG (click)", records, pngByClick, 1.15);
    table.add("preview a 4000 x 3000 BMP (arrow key)", records, bmpByKey.preview,
              Unit::Milliseconds, {"", 250, 1}, bmpByKey.peak);
    addPreview(table, "preview " + huge + " (arrow key)", records, hugeByKey, 1.15);
    // Row 0 is the 4000 x 3000 PNG and row 2 is the huge one, each reached by one key press from
    // row 1.
    addExtraMemory(table, "extra memory previewing a 4000 x 3000 PNG", records, runs, 0, 8, self,
                   smallCollection);
    addExtraMemory(table, "extra memory previewing " + huge, records, runs, 2, 16, self,
                   smallCollection);
}

int childPreview(int argc, char** argv, const char* collection, int from, int to) {
    QApplication application(argc, argv);
    Session session(QString::fromLocal8Bit(collection));
    // The starting row is shown before the peak is reset, so its memory does not count as extra.
    session.pressRow(from);
    session.settle();
    resetPeakResident();
    // Taken right after the reset, so peak - before is what the move and its display added.
    const long before = residentKilobytes(::getpid());
    const double elapsed = timed([&] {
        session.key(Control::RecordList, arrowFrom(from, to));
        session.settle();
    });
    const long peak = peakResidentKilobytes(::getpid());
    // The four fields, in the order that addExtraMemory reads them.
    std::printf("%ld %ld %.1f %d\n", peak - before, peak, elapsed, session.pictureShown());
    return 0;
}

} // namespace dovra::bench
