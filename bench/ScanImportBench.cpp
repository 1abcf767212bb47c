// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanImportBench.h"

#include "Processes.h"
#include "Session.h"
#include "app/App.h"
#include "ui/ScanDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace dovra::bench {
namespace {

// Looks only in the first menu of the main window's bar and compares each entry's visible text, so
// the match depends on that exact label and its three dots. A null result makes childScanImport
// print its failure line.
QAction* scanEntry(App& app) {
    QMenu* file = app.toolkit().menuBar(WindowNumber::Main)->actions().front()->menu();
    for (QAction* action : file->actions()) {
        if (action->text() == QStringLiteral("Scan einlesen...")) {
            return action;
        }
    }
    return nullptr;
}

// The dialog's "Übernehmen", clicked once the dialog is up.
void takeWhenShown(QTimer& timer, Clock& clock, double& shown) {
    // Polls every 10 ms for the modal widget to become a ScanDialog. Each tick before the dialog
    // is up returns at once. The lambda holds timer, clock and shown by reference, so all three
    // must live until the dialog is answered; in childScanImport they are locals that live until
    // it returns.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ScanDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        // Taken at the first tick that sees the dialog, so it can trail the real showing by up to
        // about one interval. The timer stops before the click so that a later tick cannot click a
        // second time.
        shown = milliseconds(clock);
        timer.stop();
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Übernehmen")) {
                button->click();
                return;
            }
        }
    });
    timer.start(10);
}

} // namespace

// Runs in the child process that measureScanImport starts. Its single stdout line is all the
// parent reads, in the order its sscanf expects: extra peak kilobytes, ms until the dialog showed,
// ms until the records were added, and the record count.
int childScanImport(int argc, char** argv, const char* scan) {
    QApplication application(argc, argv);
    BenchDialogs dialogs;
    dialogs.path = QString::fromLocal8Bit(scan);
    App app(dialogs);
    QWidget* main = app.toolkit().window(WindowNumber::Main);
    main->repaint();
    QAction* entry = scanEntry(app);
    if (!entry) {
        // Four fields, so the parent's sscanf still matches; the zero record count is what marks
        // the run as failed there.
        std::printf("-1 -1 -1 0\n");
        return 1;
    }
    // What starting the program took and gave back is not the import's.
    ::malloc_trim(0);
    // The peak is reset and the baseline is read after the trim, so the printed figure is the peak
    // during the import minus what the started program already held.
    resetPeakResident();
    const long before = residentKilobytes(::getpid());
    QTimer timer;
    Clock clock;
    double shown = -1;
    takeWhenShown(timer, clock, shown);
    clock.start();
    // The polling timer answers the dialog. handlePending then works off what is still queued, so
    // elapsed also covers adding the records.
    entry->trigger();
    app.handlePending();
    const double elapsed = milliseconds(clock);
    std::printf("%ld %.1f %.1f %d\n", peakResidentKilobytes(::getpid()) - before, shown, elapsed,
                app.program().collection.count());
    std::fflush(stdout);
    return 0;
}

void measureScanImport(Table& table, int runs, const std::string& self, const std::string& what,
                       const QString& scan, double decodeMilliseconds, double decodedMegabytes) {
    // The folder beside the scan is removed after every run, so each child starts without the
    // pictures the run before it left.
    const QString pictures = QFileInfo(scan).dir().filePath(QStringLiteral("Kronkorken"));
    std::vector<double> shown, whole, extra;
    for (int i = 0; i < runs; ++i) {
        // Each run is a fresh process of this same executable in its import mode, so no memory or
        // state of one run carries into the next.
        Child child = startChild(self, {self, "--child-scan-import", scan.toStdString()}, {}, true);
        const std::string result = finishChild(child);
        QDir(pictures).removeRecursively();
        long kilobytes = 0;
        double untilShown = 0;
        double untilAdded = 0;
        int records = 0;
        // A line that does not give four values, or that reports no records, makes all three
        // measurements -1 rather than dropping the run. Each vector therefore keeps one entry per
        // run.
        if (std::sscanf(result.c_str(), "%ld %lf %lf %d", &kilobytes, &untilShown, &untilAdded,
                        &records) != 4 ||
            records == 0) {
            std::fprintf(stderr, "the import of the %s failed: %s\n", what.c_str(), result.c_str());
            untilShown = untilAdded = kilobytes = -1;
        }
        shown.push_back(untilShown);
        whole.push_back(untilAdded);
        extra.push_back(kilobytes < 0 ? -1 : kilobytes / 1024.0);
    }
    // The targets: the outlines within 2 s of the decoded scan, the crops written within 2 s.
    table.add("the import of the " + what + " until its dialog shows (offscreen)", 70, shown,
              Unit::Milliseconds, {"its decode + 2 s =", decodeMilliseconds + 2000, 1}, -1);
    table.add("the import of the " + what + " until its records are added (offscreen)", 70, whole,
              Unit::Milliseconds, {"its decode + 2 s + 2 s =", decodeMilliseconds + 4000, 1}, -1);
    // For example, a decoded scan of 100 MB gives the label "4 × 100 MB decoded =" and a limit of
    // 400.
    char limit[64];
    std::snprintf(limit, sizeof limit, "4 × %.0f MB decoded =", decodedMegabytes);
    table.add("extra memory of the whole import of the " + what, 70, extra, Unit::Megabytes,
              {limit, 4 * decodedMegabytes, 1}, -1);
}

} // namespace dovra::bench
