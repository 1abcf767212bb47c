// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportMenu.h"

#include "FileMenu.h"
#include "MenuTexts.h"

#include <QAction>
#include <QMenu>

namespace dovra {

// When the bar has no first menu, the constructor returns early and leaves both pointers null, so
// setEnabled does nothing and exportAction gives null; otherwise the file menu is each action's
// parent and owns it.
ExportMenu::ExportMenu(QMenuBar* menuBar) {
    QMenu* file = fileMenuOf(menuBar);
    if (!file) {
        return;
    }
    export_ = new QAction(texts::menu::kExport.toString(), file);
    print_ = new QAction(texts::menu::kPrint.toString(), file);
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Each entry goes before the first separator, so Exportieren ends up directly above Drucken at
    // the end of the first group.
    addBeforeSeparator(file, export_);
    addBeforeSeparator(file, print_);
    connect(export_, &QAction::triggered, this, &ExportMenu::exportRequested);
    connect(print_, &QAction::triggered, this, &ExportMenu::printRequested);
}

void ExportMenu::setEnabled(bool enabled) {
    // Either pointer may be null, after an early return or once the menu is gone.
    for (QAction* action : {export_.data(), print_.data()}) {
        if (action) {
            action->setEnabled(enabled);
        }
    }
}

} // namespace dovra
