// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"
#include "Toolkit.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace dovra::toolkit {

// Everything the toolkit holds about one window: closing it drops this record and with it all
// that was said about its controls.
struct Toolkit::Window {
    // Declared before the window so that they go after it: the widgets' connections read them
    // until the widgets are gone.
    std::vector<std::unique_ptr<ControlAdapter>> controls;
    std::unique_ptr<QWidget> top;
    QWidget* area = nullptr; // where the controls go: below the menu bar
};

} // namespace dovra::toolkit
