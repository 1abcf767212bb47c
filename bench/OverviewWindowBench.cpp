// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewWindowBench.h"

#include "Processes.h"
#include "Session.h"
#include "app/OverviewCommands.h"
#include "ui/OverviewWindow.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dovra::bench {

namespace {

// Dereferenced without a check: the session's program must have an overview.
Overview& overviewOf(Session& session) {
    return *session.app().program().overview;
}

// Until the main window and the overview, when open, show what was done.
void settleBoth(Session& session) {
    session.settle();
    // Only a visible overview is repainted, so a closed one adds no painting to the time.
    if (OverviewWindow* window = overviewOf(session).window(); window && window->isVisible()) {
        window->repaint();
    }
}

void pressF9(Session& session) {
    QWidget* main = session.app().toolkit().window(WindowNumber::Main);
    QApplication::setActiveWindow(main);
    // The key goes to the focused widget, or the main window when none has focus, as a real
    // keystroke would.
    QWidget* target = main->focusWidget();
    QTest::keyClick(target ? target : main, Qt::Key_F9);
}

// One add or delete, as measureEditing does them; milliseconds from the button's release
// until both windows show the result.
double timedCommand(Session& session, Control button) {
    if (button == Control::DeleteButton) {
        // Delete needs a selected row; row 5 is pressed and settled before the timing starts.
        session.pressRow(5);
        session.settle();
    }
    session.press(button);
    Clock clock;
    clock.start();
    // The press comes before the clock starts, so only the release and what follows are measured.
    session.release(button);
    settleBoth(session);
    return milliseconds(clock);
}

} // namespace

void measureOverview(Table& table, Session& session, int records, int runs) {
    Overview& overview = overviewOf(session);
    std::vector<double> open;
    resetPeakResident();
    for (int i = 0; i < runs; ++i) {
        // Discarded before each run so that every F9 builds the overview afresh.
        overview.discard();
        open.push_back(timed([&] {
            pressF9(session);
            settleBoth(session);
        }));
        if (!overview.window() || !overview.window()->isVisible()) {
            std::fprintf(stderr, "F9 did not open the overview\n");
            // A run after which the overview is not showing counts as failed.
            open.back() = -1;
        }
    }
    const double openPeak = peakResidentKilobytes(::getpid()) / 1024.0;
    table.add("open the overview (F9) until idle, every tab counted", records, open,
              Unit::Milliseconds, {"", 1000, 1}, openPeak);

    // Closed and open alternately, so that both meet the same collection and the same caches.
    for (const auto& [button, what] : {std::pair{Control::AddButton, "add one record"},
                                       std::pair{Control::DeleteButton, "delete one record"}}) {
        std::vector<double> without, with;
        for (int i = 0; i < runs; ++i) {
            overview.window()->close();
            without.push_back(timedCommand(session, button));
            overview.show();
            settleBoth(session);
            with.push_back(timedCommand(session, button));
        }
        const double base = median(without);
        std::vector<double> extra;
        for (const double ms : with) {
            // The extra time is a run minus the median with the overview closed, at least 0, and
            // -1 when either failed: 130 ms against 100 ms gives 30.
            extra.push_back(ms < 0 || base < 0 ? -1 : std::max(0.0, ms - base));
        }
        const double peak = peakResidentKilobytes(::getpid()) / 1024.0;
        // The limit for a command with the overview open is the closed median plus 50 ms.
        table.add(std::string(what) + " with the overview open", records, with, Unit::Milliseconds,
                  {"the same with it closed + 50 ms", base + 50, 1}, peak);
        table.add(std::string(what) + ": extra for the open overview", records, extra,
                  Unit::Milliseconds, {"", 50, 1}, peak);
    }
}

} // namespace dovra::bench
