// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program at scale: every operation a collector does, timed for collections of the
// given sizes. The start-up runs the real dovra executable, offscreen and in a real window of a
// virtual X server. The open runs in a fresh process each time: offscreen in a child of this
// benchmark (the program's own code, scripted dialogs), and as the real executable in the
// virtual X server, driven by keyboard and mouse. The other operations go through the real main
// window (offscreen) with scripted dialogs. Prints one table: per operation the median of
// several runs, its ratio to what it is measured against (what the machine needs just to read
// the same file, one libpng decode of the same picture, a save of the same collection, or a
// fixed figure), whether that meets the target, and the peak resident memory.
//
//   dovra_bench [--records 100000,1000000] [--runs 5] [--huge 20000x10000] [--program dovra]
//               [--parts startup,open,window,filter,edit,undo,preview,overview,trade,export,
//                        scan,similar,catalogue]
//               [--indexed 100000] [--pngs 1000]
//
// --parts measures only those groups of operations (all when not given), for a quicker look at
// one of them; the line count of the file is always measured, as the ratios need it. The
// export's PDF list (of 100,000 rows, fewer when the largest size is smaller) and picture board
// are measured once, after every size, and so is finding the caps on a scanned tray. So are the
// similar caps by picture: --indexed generated pictures searched by photo, --pngs 600 x 600 PNGs
// indexed; both sets are made once into build-bench/similar-pictures and reused. And the HTML
// catalogue of its own collections (CatalogueBench.h).

#include "BenchTable.h"
#include "CatalogueBench.h"
#include "CollectionGenerator.h"
#include "ExportBench.h"
#include "OverviewWindowBench.h"
#include "PreviewBench.h"
#include "Processes.h"
#include "RealWindow.h"
#include "ScanBench.h"
#include "ScanImportBench.h"
#include "Session.h"
#include "SimilarBench.h"
#include "TradeBench.h"
#include "app/App.h"
#include "ui/toolkit/Text.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace dovra;
using namespace dovra::bench;

// What the machine needs at least to take in a file: read it in large blocks and find its lines.
double memchrLineCount(const std::string& path) {
    Clock clock;
    clock.start();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(1 << 20);
    std::size_t lines = 0;
    for (ssize_t got; (got = ::read(descriptor, block.data(), block.size())) > 0;) {
        const char* at = block.data();
        const char* end = at + got;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at)))) {
            ++lines;
            ++at;
        }
    }
    ::close(descriptor);
    const double elapsed = milliseconds(clock);
    if (lines == 0) {
        std::fprintf(stderr, "no lines in %s\n", path.c_str());
    }
    return elapsed;
}

std::vector<double> memchrRuns(const std::string& path, int runs) {
    std::vector<double> result;
    for (int i = 0; i < runs; ++i) {
        result.push_back(memchrLineCount(path));
    }
    return result;
}

// Child: open the file into the empty program; tell how long that took and the peak resident
// memory afterwards.
int childOpen(int argc, char** argv, const char* file) {
    QApplication application(argc, argv);
    BenchDialogs dialogs;
    App app(dialogs);
    dialogs.path = QString::fromLocal8Bit(file);
    QWidget* main = app.toolkit().window(WindowNumber::Main);
    QAction* openItem =
        app.toolkit().menuBar(WindowNumber::Main)->actions().front()->menu()->actions().front();
    main->repaint(); // the window is on the screen before the user opens anything
    const double elapsed = timed([&] {
        openItem->trigger();
        app.handlePending();
        main->repaint();
    });
    // Peak kilobytes, rows shown, milliseconds.
    std::printf("%ld %d %.1f\n", peakResidentKilobytes(::getpid()),
                app.toolkit().rowCount(Control::RecordList), elapsed);
    std::fflush(stdout);
    return 0;
}

// A generated collection of that many records as a file; its first three records show the
// photos, the way a collector's pictures would.
void writeGeneratedFile(const std::string& file, int records, const bench::Pictures& pictures) {
    bench::writeGeneratedFile(file, records,
                              {toolkit::fromQString(pictures.png),
                               toolkit::fromQString(pictures.bmp),
                               toolkit::fromQString(pictures.huge)});
}

struct Setting {
    Table table;
    int runs = 5;
    QString folder;
    bench::Pictures pictures;
    std::string self;    // this benchmark, for its child processes
    std::string program; // the real dovra executable
    const XServer* x = nullptr;
    QStringList parts; // empty: all
    bool measures(const char* part) const {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    }
};

double megabytes(long kilobytes) {
    return kilobytes < 0 ? -1 : kilobytes / 1024.0;
}

// The open has two limits: the machine's speed at reading the file, and memory in proportion
// to the file's size.
struct OpenLimits {
    Limit time;
    Limit memory;
};

void measureStartup(Setting& s, int records) {
    std::vector<double> startup, peak;
    for (int i = 0; i < s.runs; ++i) {
        const WindowRun run = startUntilIdle(s.program, {"QT_QPA_PLATFORM=offscreen"});
        startup.push_back(run.startup);
        peak.push_back(megabytes(run.peakKilobytes));
    }
    s.table.add("start-up of dovra until idle (offscreen)", records, startup, Unit::Milliseconds,
                {"", 300, 1}, median(peak));
}

// A collector opens a file once after starting the program: each run is a fresh process, so
// no run finds memory an earlier one has already had the system hand out.
void measureOffscreenOpen(Setting& s, const std::string& file, int records,
                          const OpenLimits& limits) {
    std::vector<double> open, peak;
    for (int i = 0; i < s.runs; ++i) {
        Child child = startChild(s.self, {s.self, "--child-open", file}, {}, true);
        const std::string result = finishChild(child);
        long kilobytes = 0;
        int rows = 0;
        double elapsed = 0;
        if (std::sscanf(result.c_str(), "%ld %d %lf", &kilobytes, &rows, &elapsed) != 3 ||
            rows != records) {
            std::fprintf(stderr, "the open failed: %s\n", result.c_str());
            elapsed = -1;
            kilobytes = -1;
        }
        open.push_back(elapsed);
        peak.push_back(megabytes(kilobytes));
    }
    s.table.add("open the file into the empty program (offscreen)", records, open,
                Unit::Milliseconds, limits.time, median(peak));
    s.table.add("peak resident memory after open (offscreen)", records, peak, Unit::Megabytes,
                limits.memory, median(peak));
}

// What a user gets: the real program in a real window. Cold: a fresh process, the file its
// first. Warm: a process that has already shown its window and a dialog and opened a file of
// one cap.
void measureWindowOpen(Setting& s, const std::string& fileName, int records,
                       const OpenLimits& limits) {
    if (!s.x || !s.x->running()) {
        s.table.addWithout("open in a real window (Xvfb)", records, "no X server (Xvfb) started",
                           limits.time, Unit::Milliseconds);
        return;
    }
    const std::string folder = s.folder.toStdString();
    for (const bool warm : {false, true}) {
        std::vector<double> startup, startupPeak, open, peak;
        std::string failure = "failed";
        for (int i = 0; i < s.runs; ++i) {
            const WindowRun run =
                openInRealWindow(*s.x, s.program, folder, fileName, warm ? "eine-kappe.csv" : "");
            if (!run.failure.empty()) {
                std::fprintf(stderr, "the open in a real window failed: %s\n", run.failure.c_str());
                failure = run.failure;
            }
            startup.push_back(run.startup);
            startupPeak.push_back(megabytes(run.startupPeakKilobytes));
            open.push_back(run.failure.empty() ? run.open : -1);
            peak.push_back(run.failure.empty() ? megabytes(run.peakKilobytes) : -1);
        }
        const std::string kind = warm ? "warm" : "cold";
        if (!warm) {
            s.table.add("start-up of dovra until idle (Xvfb)", records, startup, Unit::Milliseconds,
                        {"", 300, 1}, median(startupPeak));
        }
        s.table.add("open in a real window, " + kind + " (Xvfb)", records, open, Unit::Milliseconds,
                    limits.time, median(peak), failure);
        s.table.add("peak resident memory after open, " + kind + " (Xvfb)", records, peak,
                    Unit::Megabytes, limits.memory, median(peak), failure);
    }
}

// Runs `act` `runs` times between `prepare` and `finish`, timing only `act`; the peak resident
// memory of this process meanwhile.
template <typename Prepare, typename Act, typename Finish>
std::pair<std::vector<double>, double> measured(int runs, Prepare prepare, Act act, Finish finish) {
    std::vector<double> times;
    resetPeakResident();
    for (int i = 0; i < runs; ++i) {
        prepare();
        times.push_back(timed(act));
        finish();
    }
    return {times, megabytes(peakResidentKilobytes(::getpid()))};
}

// A key into the field, handled and shown.
auto typing(Session& session, Control control, Qt::Key key) {
    return [&session, control, key] {
        session.key(control, key);
        session.settle();
    };
}

void measureFiltering(Setting& s, Session& session, int records) {
    const auto nothing = [] {};
    session.app().toolkit().setText(Control::NameField, "Klost");
    // "Kloste": about one name in a hundred.
    const auto name = measured(
        s.runs, [&] { session.focus(Control::NameField); },
        typing(session, Control::NameField, Qt::Key_E),
        typing(session, Control::NameField, Qt::Key_Backspace));
    session.app().toolkit().setText(Control::NameField, "");
    session.focus(Control::SetNumberField);
    const auto set = measured(s.runs, nothing, typing(session, Control::SetNumberField, Qt::Key_7),
                              typing(session, Control::SetNumberField, Qt::Key_Backspace));
    session.focus(Control::CountryBox);
    // The next country of the list, and back.
    const auto country =
        measured(s.runs, nothing, typing(session, Control::CountryBox, Qt::Key_Down),
                 typing(session, Control::CountryBox, Qt::Key_Up));
    // The list with no filter at all: the focus moving into the empty NameField refreshes it.
    session.app().toolkit().setText(Control::NameField, "");
    const auto everything = measured(
        s.runs, [&] { session.focus(Control::SetNumberField); },
        [&] { session.focus(Control::NameField); }, nothing);
    s.table.add("keystroke in NameField (1% match)", records, name.first, Unit::Milliseconds,
                {"", 50, 1}, name.second);
    s.table.add("keystroke in SetNumberField", records, set.first, Unit::Milliseconds, {"", 50, 1},
                set.second);
    s.table.add("choosing a country in CountryBox", records, country.first, Unit::Milliseconds,
                {"", 50, 1}, country.second);
    s.table.add("list refresh with no filter (focus into NameField)", records, everything.first,
                Unit::Milliseconds, {"", 100, 1}, everything.second);
}

void measureEditing(Setting& s, Session& session, int records, const std::string& saved,
                    double* savedLineCount) {
    const auto nothing = [] {};
    // Every record in collection order, as the last refresh left them.
    if (session.rows() != records) {
        std::fprintf(stderr, "expected %d rows, the list shows %d\n", records, session.rows());
    }
    const std::pair<const char*, int> titles[] = {{"SNR", 0}, {"Name", 3}, {"Funddatum", 5}};
    for (const auto& [title, column] : titles) {
        const auto sort = measured(
            s.runs, nothing,
            [&, column = column] {
                session.clickTitle(column);
                session.settle();
            },
            nothing);
        s.table.add(std::string("header click on \"") + title + "\"", records, sort.first,
                    Unit::Milliseconds, {"", 1500, 1}, sort.second);
    }
    const auto add = measured(
        s.runs, [&] { session.press(Control::AddButton); },
        [&] {
            session.release(Control::AddButton);
            session.settle();
        },
        nothing);
    const auto remove = measured(
        s.runs,
        [&] {
            session.pressRow(5);
            session.settle();
            session.press(Control::DeleteButton);
        },
        [&] {
            session.release(Control::DeleteButton);
            session.settle();
        },
        nothing);
    s.table.add("add one record", records, add.first, Unit::Milliseconds, {"", 150, 1}, add.second);
    s.table.add("delete one record (renumbering)", records, remove.first, Unit::Milliseconds,
                {"", 150, 1}, remove.second);

    session.dialogs().path = QString::fromStdString(saved);
    const auto save = measured(
        s.runs, nothing,
        [&] {
            session.choose(MenuItem::Save);
            session.settle();
        },
        nothing);
    *savedLineCount = median(memchrRuns(saved, s.runs));
    s.table.add("save the collection", records, save.first, Unit::Milliseconds,
                {"memchr line count", *savedLineCount, 10}, save.second);
}

// Taking changes back and bringing them back with Ctrl+Z and Ctrl+Y, as quick as a keystroke
// should be; the memory the history holds after a hundred deletes; and an open of the whole file
// taken back, against the time of that open in the same process.
void measureUndo(Setting& s, Session& session, int records, const QString& file) {
    const auto nothing = [] {};
    const auto deleteRow = [&] {
        session.pressRow(5);
        session.settle();
        session.press(Control::DeleteButton);
        session.release(Control::DeleteButton);
        session.settle();
    };
    const auto key = [&](Qt::Key key) {
        return [&session, key] {
            session.ctrlKey(key);
            session.settle();
        };
    };
    const auto undoDelete = measured(s.runs, deleteRow, key(Qt::Key_Z), nothing);
    const auto redoDelete = measured(
        s.runs,
        [&] {
            deleteRow();
            key(Qt::Key_Z)();
        },
        key(Qt::Key_Y), nothing);
    s.table.add("undo of a delete (Ctrl+Z)", records, undoDelete.first, Unit::Milliseconds,
                {"", 50, 1}, undoDelete.second);
    s.table.add("redo of a delete (Ctrl+Y)", records, redoDelete.first, Unit::Milliseconds,
                {"", 50, 1}, redoDelete.second);
    for (int i = 0; i < 100; ++i) {
        deleteRow();
    }
    const double history = session.app().program().history.bytes() / 1048576.0;
    s.table.add("memory of the history after 100 deletes", records, {history}, Unit::Megabytes,
                {"", 64, 1}, megabytes(peakResidentKilobytes(::getpid())));

    std::vector<double> open, undo, redo;
    resetPeakResident();
    for (int i = 0; i < s.runs; ++i) {
        Session fresh;
        fresh.dialogs().path = file;
        open.push_back(timed([&] {
            fresh.choose(MenuItem::Open);
            fresh.settle();
        }));
        undo.push_back(timed([&] {
            fresh.ctrlKey(Qt::Key_Z);
            fresh.settle();
        }));
        redo.push_back(timed([&] {
            fresh.ctrlKey(Qt::Key_Y);
            fresh.settle();
        }));
        if (fresh.rows() != records) {
            std::fprintf(stderr, "after the redo of the open: %d rows\n", fresh.rows());
        }
    }
    const double peak = megabytes(peakResidentKilobytes(::getpid()));
    const Limit againstOpen{"its open in the same process", median(open), 1};
    s.table.add("undo of the open of the file (Ctrl+Z)", records, undo, Unit::Milliseconds,
                againstOpen, peak);
    s.table.add("redo of the open of the file (Ctrl+Y)", records, redo, Unit::Milliseconds,
                againstOpen, peak);
}

void benchmarkSize(Setting& s, int records) {
    std::fprintf(stderr, "%d records\n", records);
    const QString name = QStringLiteral("sammlung-%1.csv").arg(records);
    const std::string file = QDir(s.folder).filePath(name).toStdString();
    writeGeneratedFile(file, records, s.pictures);
    const std::vector<double> lineCounts = memchrRuns(file, s.runs);
    const double lineCount = median(lineCounts);
    s.table.add("read the file, count lines (memchr)", records, lineCounts, Unit::Milliseconds,
                {"the machine's limit", lineCount, 1}, -1);

    const double fileMegabytes = QFileInfo(QString::fromStdString(file)).size() / 1048576.0;
    char memoryLimit[64];
    std::snprintf(memoryLimit, sizeof memoryLimit, "1.5 × %.1f MB file + 60 MB =", fileMegabytes);
    const OpenLimits limits{{"memchr line count", lineCount, 12},
                            {memoryLimit, 1.5 * fileMegabytes + 60, 1}};
    if (s.measures("startup")) {
        measureStartup(s, records);
    }
    if (s.measures("open")) {
        measureOffscreenOpen(s, file, records, limits);
    }
    if (s.measures("window")) {
        measureWindowOpen(s, name.toStdString(), records, limits);
    }
    if (s.measures("trade")) {
        measureTradeComparison(s.table, records, s.runs, s.folder);
    }
    if (!s.measures("filter") && !s.measures("edit") && !s.measures("preview") &&
        !s.measures("undo") && !s.measures("overview") && !s.measures("export") &&
        !s.measures("similar")) {
        return;
    }
    Session session(QString::fromStdString(file));
    // First, while the list shows every record in collection order; neither the export nor the
    // save beside it changes a record the parts after it rely on.
    if (s.measures("export")) {
        measureCsvExport(s.table, session, records, s.runs, s.folder);
    }
    if (s.measures("filter")) {
        measureFiltering(s, session, records);
    }
    if (s.measures("edit")) {
        double savedLineCount = 0;
        measureEditing(s, session, records,
                       QDir(s.folder)
                           .filePath(QStringLiteral("gespeichert-%1.csv").arg(records))
                           .toStdString(),
                       &savedLineCount);
    }
    if (s.measures("undo")) {
        measureUndo(s, session, records, QString::fromStdString(file));
    }
    // The photos are the first three records; the list is in collection order again after the
    // refresh of the last delete.
    if (s.measures("preview")) {
        measurePreviews(s.table, session, records, s.runs, s.pictures, s.self,
                        QDir(s.folder).filePath(QStringLiteral("photos.csv")));
    }
    // Last, as it adds and deletes records behind whichever is current.
    if (s.measures("overview")) {
        measureOverview(s.table, session, records, s.runs);
    }
    // After all the rest: once opened, the similar caps follow every change of the collection.
    if (s.measures("similar")) {
        measureSimilarNames(s.table, session, records, s.runs);
    }
}

// The PDF exports, once for all sizes: a list of the 100,000 size's collection (or of the
// largest size, when that is smaller) and a picture board of a collection of its own.
void measureExportsToPdf(Setting& s, int largestSize) {
    const int listRecords = std::min(largestSize, 100000);
    const QString listFile =
        QDir(s.folder).filePath(QStringLiteral("sammlung-%1.csv").arg(listRecords));
    writeGeneratedFile(listFile.toStdString(), listRecords, s.pictures);
    measurePdfListExport(s.table, listFile, listRecords, s.runs, s.self, s.folder);
    measurePictureBoardExport(s.table, s.runs, s.folder);
}

std::vector<int> parseSizes(const char* text) {
    std::vector<int> sizes;
    for (const QString& part : QString::fromLocal8Bit(text).split(QLatin1Char(','))) {
        sizes.push_back(part.toInt());
    }
    return sizes;
}

QSize parsePictureSize(const char* text) {
    const QStringList sides = QString::fromLocal8Bit(text).split(QLatin1Char('x'));
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

std::string ownPath() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "dovra_bench";
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 3 && std::strcmp(argv[1], "--child-open") == 0) {
        return childOpen(argc, argv, argv[2]);
    }
    if (argc >= 5 && std::strcmp(argv[1], "--child-preview") == 0) {
        return childPreview(argc, argv, argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--child-scan-import") == 0) {
        return childScanImport(argc, argv, argv[2]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--child-export-list") == 0) {
        return childPdfListExport(argc, argv, argv[2], argv[3]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--write") == 0) { // a file to look at by hand
        writeGeneratedFile(argv[3], std::atoi(argv[2]),
                           {QStringLiteral("photo.png"),
                            QStringLiteral("photo.bmp"),
                            QStringLiteral("huge.png"),
                            {}});
        return 0;
    }
    std::vector<int> sizes{100000, 1000000};
    Setting s;
    s.program = DOVRA_PROGRAM;
    QSize hugeSize(20000, 10000);
    int indexedPictures = 100000;
    int pngs = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) {
            sizes = parseSizes(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            s.runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--huge") == 0) {
            hugeSize = parsePictureSize(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--program") == 0) {
            s.program = argv[i + 1];
        } else if (std::strcmp(argv[i], "--indexed") == 0) {
            indexedPictures = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--pngs") == 0) {
            pngs = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--parts") == 0) {
            s.parts = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(','));
        }
    }
    if (hugeSize.isEmpty()) {
        std::fprintf(stderr, "--huge wants WIDTHxHEIGHT\n");
        return 2;
    }

    QTemporaryDir folder;
    s.folder = folder.path();
    // Every program started from here has a runtime folder of its own, and no warning about it.
    const QString runtime = QDir(s.folder).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    // Nor does any of them leave picture signatures in the user's cache.
    ::setenv("XDG_CACHE_HOME",
             QDir(s.folder).filePath(QStringLiteral("cache")).toLocal8Bit().constData(), 1);
    QApplication application(argc, argv);
    s.self = ownPath();
    std::fprintf(stderr, "writing the photos\n");
    if (!writePictures(s.folder, hugeSize, s.pictures)) {
        std::fprintf(stderr, "cannot write the photos into %s\n", qPrintable(s.folder));
        return 1;
    }
    writeGeneratedFile(QDir(s.folder).filePath(QStringLiteral("photos.csv")).toStdString(), 1000,
                       s.pictures);
    writeGeneratedFile(QDir(s.folder).filePath(QStringLiteral("eine-kappe.csv")).toStdString(), 1,
                       s.pictures);
    const XServer x;
    if (!x.running()) {
        std::fprintf(stderr, "no X server: Xvfb could not be started\n");
    }
    s.x = &x;

    for (const int records : sizes) {
        benchmarkSize(s, records);
    }
    if (s.measures("export") && !sizes.empty()) {
        measureExportsToPdf(s, *std::max_element(sizes.begin(), sizes.end()));
    }
    if (s.measures("scan")) {
        measureScan(s.table, s.runs, s.self, s.folder);
    }
    if (s.measures("similar")) {
        measureSimilarPictures(s.table, s.runs, indexedPictures, pngs,
                               QFileInfo(QString::fromStdString(s.self))
                                   .dir()
                                   .filePath(QStringLiteral("../similar-pictures")),
                               s.folder);
    }
    if (s.measures("catalogue")) {
        measureCatalogue(s.table, s.runs, s.folder);
    }
    s.table.print(s.runs);
    return 0;
}
