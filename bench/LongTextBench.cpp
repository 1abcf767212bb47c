// SPDX-License-Identifier: GPL-3.0-or-later
// Records with very long texts, through the real main window (offscreen): how long selecting
// such a row takes (the click, the preview it runs, and painting the window), how long a repaint
// of the window takes, and opening the edit dialog on the record and closing it untouched.
//
//   long_text_bench [--megabytes 50] [--runs 5]

#include "app/App.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace dovra;

class BenchDialogs : public toolkit::Dialogs {
public:
    QString path;
    toolkit::FileChoice chooseFileAndFilter(const toolkit::FileDialogRequest&) override {
        return {path, 0};
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    bool choosePrinter(QPrinter&) override { return false; } // nothing here prints
};

// An even count averages the two middle values: 1, 2, 3, 4 give 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds that fn takes, median of runs.
template <class F> double timed(int runs, F&& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        fn();
        // Nanoseconds to milliseconds.
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::size_t megabytes = 50;
    int runs = 5;
    // Options are read in pairs, and an option without a value is ignored; atoi gives 0 for a
    // non-number, which the max raises to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0) {
            megabytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lang.txt"));
    {
        // With the default 50 that is 52,428,800 characters of country, and a tenth of that,
        // 5,242,880, of name.
        const std::string country(megabytes << 20, 'L');
        const std::string name((megabytes << 20) / 10, 'N');
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        // Two semicolon-separated records ending in CR LF: the first with the huge country, the
        // second with the huge name.
        const std::string lines = "1;1;1;Pils;01.02.2003;" + country + ";;\r\n" + "2;1;2;" + name +
                                  ";01.02.2003;Belgien;;\r\n";
        file.write(lines.data(), static_cast<qint64>(lines.size()));
    }

    BenchDialogs dialogs;
    // The Open command's file dialog will answer with the file just written.
    dialogs.path = path;
    App app(dialogs);
    QWidget* main = app.toolkit().window(WindowNumber::Main);
    QApplication::setActiveWindow(main);
    auto* list = qobject_cast<QTableView*>(app.toolkit().widget(Control::RecordList));
    // Opening happens once: the Open item is found by its number in the first menu of the main
    // window's menu bar.
    const double open = timed(1, [&] {
        for (QAction* action :
             app.toolkit().menuBar(WindowNumber::Main)->actions().front()->menu()->actions()) {
            if (action->data().toInt() == number(MenuItem::Open) && !action->isSeparator()) {
                action->trigger();
                break;
            }
        }
        app.handlePending();
    });

    const auto selectRow = [&](int row) {
        // The click lands on the middle of the row's column 3 cell.
        const QPoint at = list->visualRect(list->model()->index(row, 3)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        app.handlePending();
        // A synchronous repaint, so that painting is part of the measured time.
        main->repaint();
    };
    std::printf("| operation | median of %d runs |\n|---|---|\n", runs);
    std::printf("| open the file (%zu MB country, %.1f MB name) | %.1f ms |\n", megabytes,
                megabytes / 10.0, open);
    std::printf("| select the row with the %zu MB country | %.1f ms |\n", megabytes,
                timed(runs, [&] {
                    selectRow(1);
                    selectRow(0);
                }) / 2);
    std::printf("| select the row with the %.1f MB name | %.1f ms |\n", megabytes / 10.0,
                timed(runs, [&] {
                    selectRow(0);
                    selectRow(1);
                }) / 2);
    std::printf("| repaint the window | %.1f ms |\n", timed(runs, [&] { main->repaint(); }));
    std::printf("| edit dialog on the country row, closed untouched | %.1f ms |\n",
                timed(runs, [&] {
                    selectRow(0);
                    // Queued before the click, the timer fires once the click has opened the edit
                    // window, repaints it and closes it without a change.
                    QTimer::singleShot(0, [&] {
                        app.toolkit().window(WindowNumber::Edit)->repaint();
                        app.toolkit().window(WindowNumber::Edit)->close();
                    });
                    QTest::mouseClick(app.toolkit().widget(Control::EditButton), Qt::LeftButton);
                    app.handlePending();
                }));
    // The exit code is 1 when any step left the collection modified.
    return app.program().modified() ? 1 : 0;
}
