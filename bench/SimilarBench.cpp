// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimilarBench.h"

#include "CapGenerator.h"
#include "CollectionGenerator.h"
#include "Processes.h"
#include "Session.h"
#include "app/PictureIndexer.h"
#include "app/Program.h"
#include "scan/CapSignature.h"
#include "ui/SimilarWindow.h"
#include "ui/toolkit/Text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace dovra::bench {
namespace {

namespace generated = scan::generated;

// Apart from the seeds of the tests, so that the benchmark's pictures are its own.
constexpr std::uint32_t largeSetSeed = 4099;
constexpr std::uint32_t pngSetSeed = 4111;
// The large set's pictures: small, as a search does not look at a file, only at the signatures.
constexpr int largeSetSide = 128;
// Designs are what takes long to make: each is written in this many colourings.
constexpr int largeSetVariants = 10;
constexpr int generatingThreads = 2;

double megabytes(long kilobytes) {
    return kilobytes < 0 ? -1 : kilobytes / 1024.0;
}

double peakMegabytes() {
    return megabytes(peakResidentKilobytes(::getpid()));
}

std::string formatted(const char* pattern, double a, double b = 0, double c = 0) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

std::string loadNow() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    return file.readLine().split(' ').mid(0, 3).join(' ').toStdString();
}

// Until what the user did is handled and both windows show it: the similar window follows the
// form on the next turn of the event loop.
void settleBoth(Session& session) {
    session.settle();
    QCoreApplication::processEvents();
    session.app().handlePending();
    session.app().toolkit().window(WindowNumber::Main)->repaint();
    if (SimilarWindow* window = session.app().program().similar->window();
        window && window->isVisible()) {
        window->repaint();
    }
}

// F8 in the main window, as the user presses it.
void pressF8(Session& session) {
    QWidget* main = session.app().toolkit().window(WindowNumber::Main);
    QApplication::setActiveWindow(main);
    QTest::keyClick(main->focusWidget() ? main->focusWidget() : main, Qt::Key_F8);
    settleBoth(session);
}

// A keystroke's wall-clock time, and the processor time the main thread spent on it: on a
// shared machine the first counts what other programs took meanwhile, the second does not.
struct Timing {
    double wall = -1;
    double processor = -1;
};

double threadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template <typename Act> Timing timedBoth(Act&& act) {
    const double processorBefore = threadMilliseconds();
    Timing timing;
    timing.wall = timed(act);
    timing.processor = threadMilliseconds() - processorBefore;
    return timing;
}

struct Keystrokes {
    std::vector<double> wall;
    std::vector<double> processor;
    void add(const Timing& timing) {
        wall.push_back(timing.wall);
        processor.push_back(timing.processor);
    }
};

// Until every picture asked for is compared; false when that takes longer than the minutes.
bool caughtUp(const PictureIndexer& pictures, int minutes) {
    return QTest::qWaitFor([&] { return pictures.progress().done == pictures.progress().total; },
                           minutes * 60'000);
}

// Runs make(i) for every i below count on the generating threads.
template <typename Make> void onThreads(int count, Make&& make) {
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < generatingThreads; ++t) {
        pool.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                make(i);
            }
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

// The design's picture in other colours: its channels exchanged, and each of those darker, so
// that some pictures of a set are nearly alike, as real caps are. Variant 0 is the design's own.
QImage variant(const QImage& picture, int number) {
    static constexpr int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                         {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int* order = orders[number % 6];
    const int light = number / 6 % 2 ? 3 : 4; // in quarters
    QImage result = picture.copy();
    for (int y = 0; y < result.height(); ++y) {
        const uchar* from = picture.constScanLine(y);
        uchar* to = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                to[4 * x + c] = uchar(from[4 * x + order[c]] * light / 4);
            }
        }
    }
    return result;
}

// The pictures of one design, in as many colourings as the set has of each.
bool writeCapPngs(std::uint32_t seed, int design, int side, int variants,
                  const std::vector<QString>& paths) {
    const cv::Mat rgba = generated::capPicture(generated::capDesign(seed, design), side);
    const QImage image(rgba.data, rgba.cols, rgba.rows, int(rgba.step), QImage::Format_RGBA8888);
    bool written = true;
    for (int v = 0; v < variants; ++v) {
        const std::size_t i = std::size_t(design) * std::size_t(variants) + std::size_t(v);
        if (i < paths.size()) {
            // zlib's fastest level, as the import writes its cut-outs: the default takes longer
            // than making the design.
            written = (v == 0 ? image : variant(image, v)).save(paths[i], "PNG", 80) && written;
        }
    }
    return written;
}

// A set of generated cap pictures in `folder`, made once and reused as long as its note of how
// it was made is there. The paths, and how the set came about, for the notes below the table.
struct PictureSet {
    std::vector<QString> paths;
    std::string made;
};

PictureSet pictureSet(const QString& folder, int count, int side, std::uint32_t seed,
                      int variants) {
    PictureSet set;
    const std::string what = formatted("%.0f pictures of %.0f x %.0f pixels", count, side, side) +
                             (variants > 1 ? formatted(" (%.0f designs, each in %.0f colourings)",
                                                       (count + variants - 1) / variants, variants)
                                           : std::string());
    for (int i = 0; i < count; ++i) {
        // A thousand files a folder, as a collector's picture folders hold them.
        set.paths.push_back(QStringLiteral("%1/%2/%3.png").arg(folder).arg(i / 1000).arg(i));
    }
    const QString noteFile = QDir(folder).filePath(QStringLiteral("gemacht.txt"));
    QFile note(noteFile);
    if (note.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> made = note.readAll().trimmed().split(' ');
        if (made.size() == 2 && made[0].toInt() == count && QFileInfo::exists(set.paths.back())) {
            set.made = what + " reused from " + folder.toStdString() +
                       formatted(", where an earlier run made them in %.1f s on %.0f threads",
                                 made[1].toDouble(), generatingThreads);
            return set;
        }
        note.close();
    }
    std::fprintf(stderr, "making %d pictures of %d x %d pixels into %s\n", count, side, side,
                 qPrintable(folder));
    for (int i = 0; i < count; i += 1000) {
        QDir().mkpath(QStringLiteral("%1/%2").arg(folder).arg(i / 1000));
    }
    std::atomic<int> failed{0};
    Clock clock;
    clock.start();
    onThreads((count + variants - 1) / variants, [&](int design) {
        failed += !writeCapPngs(seed, design, side, variants, set.paths);
    });
    const double seconds = milliseconds(clock) / 1000;
    if (failed > 0) {
        set.made = formatted("%.0f of the pictures could not be written", failed);
        set.paths.clear();
        return set;
    }
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        note.write(QByteArray::number(count) + ' ' + QByteArray::number(seconds) + '\n');
    }
    set.made =
        what +
        formatted(" made in this run in %.1f s on %.0f threads into ", seconds, generatingThreads) +
        folder.toStdString() + " (kept for later runs)";
    return set;
}

std::vector<std::string> collectionPaths(const std::vector<QString>& paths) {
    std::vector<std::string> result;
    for (const QString& path : paths) {
        result.push_back(toolkit::fromQString(path));
    }
    return result;
}

// The real indexer with its workers, from an empty cache and again from the cache it wrote.
void measureIndexing(Table& table, int runs, int pngs, const QString& keep, const QString& folder) {
    const PictureSet set = pictureSet(QDir(keep).filePath(QStringLiteral("png600-%1").arg(pngs)),
                                      pngs, 600, pngSetSeed, 1);
    table.note(set.made);
    if (set.paths.empty()) {
        return;
    }
    const std::vector<std::string> paths = collectionPaths(set.paths);
    std::vector<double> perPicture, fromCache, processor;
    resetPeakResident();
    // Each run is some seconds of both cores; three tell enough on a machine that is not shared.
    for (int run = 0; run < std::min(runs, 3); ++run) {
        const std::string cache =
            QDir(folder).filePath(QStringLiteral("signaturen-%1").arg(run)).toStdString();
        for (const bool cached : {false, true}) {
            const long long processorBefore = processorNanoseconds(::getpid());
            PictureIndexer indexer(cache);
            Clock clock;
            clock.start();
            indexer.want(paths);
            const bool done = caughtUp(indexer, 30);
            const double elapsed = milliseconds(clock);
            const PictureIndexer::Progress p = indexer.progress();
            const bool right = done && p.unreadable == 0 && p.decoded == (cached ? 0 : pngs);
            if (!right) {
                std::fprintf(stderr, "indexing failed: %d done, %d unreadable, %d decoded\n",
                             p.done, p.unreadable, p.decoded);
            }
            (cached ? fromCache : perPicture).push_back(right ? elapsed / pngs : -1);
            if (!cached) {
                processor.push_back(double(processorNanoseconds(::getpid()) - processorBefore) /
                                    1e6 / pngs);
            }
        }
    }
    table.add("index 600 x 600 PNGs (PictureIndexer, 2 workers), per picture", pngs, perPicture,
              Unit::Milliseconds, {"100 a second =", 10, 1}, peakMegabytes());
    const double each = median(perPicture);
    if (each > 0) {
        table.note(formatted("indexing 600 x 600 PNGs: %.0f pictures a second (median of %.0f "
                             "runs of %.0f pictures, from an empty cache); ",
                             1000 / each, double(perPicture.size()), pngs) +
                   formatted("a second start takes them from the cache at %.3f ms a picture; ",
                             median(fromCache)) +
                   formatted("%.1f ms of processor time a picture (workers and window together): "
                             "%.0f a second on two cores of its own",
                             median(processor), 2000 / median(processor)));
    }
}

// Phone photos of pictures of the large set, as the quality test makes its queries: turned,
// scaled, off centre, lit differently, blurred, on a plain or wooden ground; JPEG quality 70.
std::vector<std::pair<QString, int>> queryPhotos(int runs, int indexed, const QString& folder) {
    std::vector<std::pair<QString, int>> photos;
    for (int q = 0; q < runs; ++q) {
        const int designs = std::max(1, indexed / largeSetVariants);
        const int design = int((std::uint64_t(q) * 7919u + 13u) % std::uint64_t(designs));
        const int truth = design * largeSetVariants; // the design in its own colours
        const cv::Mat rgb = generated::capPhoto(generated::capDesign(largeSetSeed, design),
                                                generated::randomPhotoSetup(largeSetSeed + q));
        const QImage image(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888);
        const QString path = QDir(folder).filePath(QStringLiteral("foto-%1.jpg").arg(q));
        QImageWriter writer(path, "jpg");
        writer.setQuality(70);
        if (writer.write(image)) {
            photos.emplace_back(path, truth);
        }
    }
    return photos;
}

int columnTitled(const QTableWidget& table, const QString& title) {
    for (int c = 0; c < table.columnCount(); ++c) {
        if (const QTableWidgetItem* item = table.horizontalHeaderItem(c);
            item && item->text() == title) {
            return c;
        }
    }
    return -1;
}

void measureSearch(Table& table, int runs, int indexed, const QString& keep,
                   const QString& folder) {
    const PictureSet set = pictureSet(QDir(keep).filePath(QStringLiteral("klein-%1").arg(indexed)),
                                      indexed, largeSetSide, largeSetSeed, largeSetVariants);
    table.note(set.made);
    if (set.paths.empty()) {
        return;
    }
    const QString file = QDir(folder).filePath(QStringLiteral("bilder-%1.csv").arg(indexed));
    writeGeneratedFile(file.toStdString(), indexed, collectionPaths(set.paths));
    Session session(file);
    // The large set's signatures are kept beside its pictures: a later run starts from them, as
    // a collector's second start of the program does.
    const QByteArray ownCache = qgetenv("XDG_CACHE_HOME");
    const QString cache = QDir(keep).filePath(QStringLiteral("cache-%1").arg(indexed));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    Clock clock;
    clock.start();
    pressF8(session);
    qputenv("XDG_CACHE_HOME", ownCache);
    const Similar& similar = *session.app().program().similar;
    SimilarWindow* window = similar.window();
    if (!window || !similar.pictures() || !caughtUp(*similar.pictures(), 120)) {
        table.addWithout("search by picture (\"Bild suchen...\")", indexed,
                         "the pictures were not indexed", {"", 300, 1}, Unit::Milliseconds);
        return;
    }
    const PictureIndexer& pictures = *similar.pictures();
    const PictureIndexer::Progress p = pictures.progress();
    table.note(
        formatted("the %.0f pictures indexed after F8 in %.1f s, %.0f of them decoded ", p.total,
                  milliseconds(clock) / 1000, p.decoded) +
        formatted("(the others from the cache of an earlier run), %.0f unreadable", p.unreadable));

    const auto photos = queryPhotos(runs, indexed, folder);
    const int snr = columnTitled(*window->table(), QStringLiteral("SNR"));
    const int knr = columnTitled(*window->table(), QStringLiteral("KNR"));
    std::vector<double> searches, alone;
    int designFirst = 0, ownAmongTen = 0;
    resetPeakResident();
    for (const auto& [photo, truth] : photos) {
        session.dialogs().path = photo;
        double elapsed = timed([&] {
            QTest::mouseClick(window->searchButton(), Qt::LeftButton);
            settleBoth(session);
        });
        const QTableWidget& rows = *window->table();
        if (rows.rowCount() == 0) {
            elapsed = -1;
        }
        // Which of the design's colourings, if any, the row shows.
        const auto colouring = [&](int row) {
            for (int v = 0; v < largeSetVariants && snr >= 0 && knr >= 0; ++v) {
                const CapRecord* record = session.app().program().collection.recordAt(truth + v);
                if (record && rows.item(row, snr)->text() == QString::number(record->setNumber()) &&
                    rows.item(row, knr)->text() == QString::number(record->capNumber())) {
                    return v;
                }
            }
            return -1;
        };
        designFirst += rows.rowCount() > 0 && colouring(0) >= 0;
        for (int row = 0; row < std::min(rows.rowCount(), largeSetVariants); ++row) {
            if (colouring(row) == 0) {
                ++ownAmongTen;
                break;
            }
        }
        searches.push_back(elapsed);
        const QImage decoded = QImage(photo).convertToFormat(QImage::Format_RGB888);
        if (const auto signature = scan::photoSignature(
                {decoded.constBits(), decoded.width(), decoded.height(), decoded.bytesPerLine()})) {
            alone.push_back(timed([&] { pictures.search(*signature, 50); }));
        }
    }
    table.add("search by picture (\"Bild suchen...\", JPEG phone photo) until shown", indexed,
              searches, Unit::Milliseconds, {"", 300, 1}, peakMegabytes(), "nothing found");
    table.add("of which the search among the signatures alone (50 nearest)", indexed, alone,
              Unit::Milliseconds, {"", 300, 1}, peakMegabytes());
    table.add("memory of the picture index, per picture", indexed,
              {double(pictures.memoryBytes()) / double(std::max<std::size_t>(pictures.size(), 1))},
              Unit::Bytes, {"", 200, 1}, peakMegabytes());
    table.note(formatted("the photo's design first in the window for %.0f of %.0f photos, ",
                         designFirst, double(photos.size())) +
               formatted("the picture photographed (its own colouring) among the first ten for "
                         "%.0f",
                         ownAmongTen));
}

} // namespace

void measureSimilarNames(Table& table, Session& session, int records, int runs) {
    const Similar& similar = *session.app().program().similar;
    session.app().toolkit().setText(Control::NameField, "Klost");
    session.focus(Control::NameField);
    // The first F8 builds the index of the names and asks for every record's picture.
    const double opened = timed([&] { pressF8(session); });
    SimilarWindow* window = similar.window();
    const Limit whole{"", 50, 1};
    if (!window || !window->isVisible()) {
        table.addWithout("keystroke in NameField, similar window open", records,
                         "F8 did not open the window", whole, Unit::Milliseconds);
        return;
    }
    // The generated records' pictures are not there: each is found missing, quickly, and the
    // keystrokes are timed once the workers have no more to do.
    Clock clock;
    clock.start();
    const bool idle = caughtUp(*similar.pictures(), 30);
    table.note(formatted("%.0f caps: the first F8 took %.1f ms (the name index built), the "
                         "pictures' workers then %.1f s more to find the pictures",
                         records, opened, milliseconds(clock) / 1000) +
               (idle ? "" : " and did not finish"));

    // Keystrokes are quick: three pairs a run, so that the medians stand on enough of them.
    const int pairs = 3 * runs;
    Keystrokes closed, open;
    resetPeakResident();
    for (int i = 0; i < pairs; ++i) {
        // In turns, closed and open: a machine that slows down or speeds up meanwhile does so
        // for both figures of a pair.
        window->hide();
        settleBoth(session);
        session.focus(Control::NameField);
        closed.add(timedBoth([&] {
            session.key(Control::NameField, Qt::Key_E);
            settleBoth(session);
        }));
        session.key(Control::NameField, Qt::Key_Backspace);
        settleBoth(session);

        pressF8(session);
        session.focus(Control::NameField);
        const QString before = window->status()->text();
        Timing with = timedBoth([&] {
            session.key(Control::NameField, Qt::Key_E);
            settleBoth(session);
            // Until the window shows the new list, should its turn of the loop not have come yet.
            Clock waited;
            waited.start();
            while (window->status()->text() == before && waited.elapsed() < 2000) {
                QCoreApplication::processEvents();
            }
            window->repaint();
        });
        if (window->status()->text() == before) {
            std::fprintf(stderr, "the similar window did not follow the keystroke\n");
            with = {-1, -1};
        }
        open.add(with);
        session.key(Control::NameField, Qt::Key_Backspace);
        settleBoth(session);
    }
    const double peak = peakMegabytes();
    const std::string each = formatted(" (%.0f keystrokes)", pairs);
    const auto share = [&](const std::string& what, const std::vector<double>& without,
                           const std::vector<double>& with) {
        const double difference = median(with) - median(without);
        if (median(with) < 0 || difference >= 0) {
            table.add(what, records, {median(with) < 0 ? -1 : difference}, Unit::Milliseconds,
                      {"", 30, 1}, peak);
        } else {
            table.addWithout(what, records,
                             formatted("none measurable: %.1f ms open, %.1f ms closed",
                                       median(with), median(without)),
                             {"", 30, 1}, Unit::Milliseconds);
        }
    };
    table.add("keystroke in NameField (1% match), similar window closed" + each, records,
              closed.wall, Unit::Milliseconds, whole, peak);
    table.add("keystroke in NameField (1% match), similar window open" + each, records, open.wall,
              Unit::Milliseconds, whole, peak);
    share("the similar window's share of it (open − closed, medians)", closed.wall, open.wall);
    table.add("the same keystroke, window closed: processor time of the main thread", records,
              closed.processor, Unit::Milliseconds, whole, peak);
    table.add("the same keystroke, window open: processor time of the main thread", records,
              open.processor, Unit::Milliseconds, whole, peak);
    share("the similar window's share of it in processor time (medians)", closed.processor,
          open.processor);
}

void measureSimilarPictures(Table& table, int runs, int indexed, int pngs, const QString& keep,
                            const QString& folder) {
    table.note("similar pictures: load average " + loadNow() + " before");
    measureIndexing(table, runs, pngs, keep, folder);
    measureSearch(table, runs, indexed, keep, folder);
    table.note("similar pictures: load average " + loadNow() + " after");
}

} // namespace dovra::bench
