// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

namespace dovra {

class OverviewWindow;
class TradeWindow;
class ViewMenu;
struct Program;

// The overview beside the main window: the menu "Ansicht" that opens it, and the window itself,
// made when first opened. From then on the window hears of every change to the collection, also
// while closed, so that opening it again shows the counts at once.
class Overview final {
public:
    explicit Overview(Program& program);
    ~Overview();
    Overview(const Overview&) = delete;
    Overview& operator=(const Overview&) = delete;

    // Opens the window, or brings it to the front when it is open.
    void show();
    // Closes the window and the trade window and forgets their counts: the next open counts
    // afresh.
    void discard();

    ViewMenu& menu() const { return *menu_; }
    // Null until first opened.
    OverviewWindow* window() const { return window_.get(); }
    // Null until a trade list was first compared.
    TradeWindow* tradeWindow() const { return trade_.get(); }

private:
    Program& program_;
    std::unique_ptr<ViewMenu> menu_;
    std::unique_ptr<OverviewWindow> window_;
    std::unique_ptr<TradeWindow> trade_; // "Dovra – Tauschliste vergleichen"
};

// The menu "Ansicht" in the main window, right of "Bearbeiten".
void setUpOverview(Program& program);

} // namespace dovra
