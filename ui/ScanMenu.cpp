// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanMenu.h"

#include "FileMenu.h"
#include "MenuTexts.h"

#include <QAction>
#include <QMenu>

namespace dovra {

// Without a file menu action_ stays null, so setEnabled() does nothing and action() returns null.
ScanMenu::ScanMenu(QMenuBar* menuBar) {
    QMenu* file = fileMenuOf(menuBar);
    if (!file) {
        return;
    }
    action_ = new QAction(texts::menu::kScan.toString(), file);
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    addBeforeSeparator(file, action_);
    connect(action_, &QAction::triggered, this, &ScanMenu::scanRequested);
}

void ScanMenu::setEnabled(bool enabled) {
    // The QPointer is also null once the menu has deleted the action.
    if (action_) {
        action_->setEnabled(enabled);
    }
}

} // namespace dovra
