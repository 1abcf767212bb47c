// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewCommands.h"

#include "ExportCommands.h"
#include "Program.h"
#include "TradeCommands.h"
#include "ui/OverviewWindow.h"
#include "ui/TradeWindow.h"
#include "ui/ViewMenu.h"

namespace dovra {

// Builds the "Ansicht" menu at once and the overview window only when first asked for. The menu's
// request calls show(), which makes the window on first use, links its export and trade-comparison
// requests to the program's commands, and subscribes it to the collection. discard() unsubscribes
// the trade window and the window before destroying them, so the collection keeps no pointer to
// either, and the destructor runs it. With menu_ as the connection's context, the connection ends
// when the menu is destroyed.
Overview::Overview(Program& program)
    : program_(program),
      menu_(std::make_unique<ViewMenu>(program.toolkit.menuBar(WindowNumber::Main))) {
    QObject::connect(menu_.get(), &ViewMenu::overviewRequested, menu_.get(), [this] { show(); });
}

Overview::~Overview() {
    discard();
}

void Overview::show() {
    if (!window_) {
        // Made once: later calls only show the existing window, which keeps its counts.
        window_ = std::make_unique<OverviewWindow>(program_.toolkit.dialogs());
        window_->setCollection(&program_.collection);
        // The trade list goes out as the list's export does, with its file types and rules.
        QObject::connect(window_.get(), &OverviewWindow::exportDoublesRequested, window_.get(),
                         [this](const std::vector<std::int32_t>& positions, const QString& title) {
                             exportRecords(program_, positions, title);
                         });
        QObject::connect(window_.get(), &OverviewWindow::compareTradeListRequested, window_.get(),
                         [this] { compareTradeList(program_, *window_, trade_); });
        // Subscribed only here, once, so a window that is closed rather than discarded goes on
        // hearing of every change.
        program_.collection.subscribe(window_.get());
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Overview::discard() {
    // Each is unsubscribed while it still exists; reset() alone would leave the collection holding
    // a pointer to a destroyed object.
    if (trade_) {
        program_.collection.unsubscribe(trade_.get());
    }
    trade_.reset();
    if (window_) {
        program_.collection.unsubscribe(window_.get());
    }
    window_.reset();
}

// Built once; replacing it would destroy the old Overview, whose destructor discards its windows.
void setUpOverview(Program& program) {
    program.overview = std::make_unique<Overview>(program);
}

} // namespace dovra
