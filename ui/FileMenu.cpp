// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace dovra {

// Null for a null bar or a bar with no entries. Also null when the first entry has no submenu.
QMenu* fileMenuOf(QMenuBar* menuBar) {
    const QList<QAction*> menus = menuBar ? menuBar->actions() : QList<QAction*>();
    return menus.isEmpty() ? nullptr : menus.front()->menu();
}

// The menu must not be null. With no separator, before stays null and insertAction appends the
// entry at the end.
void addBeforeSeparator(QMenu* menu, QAction* entry) {
    QAction* before = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            before = action;
            break;
        }
    }
    menu->insertAction(before, entry);
}

} // namespace dovra
