// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportMenu.h"

#include "MenuTexts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace dovra {

ExportMenu::ExportMenu(QMenuBar* menuBar) {
    const QList<QAction*> menus = menuBar ? menuBar->actions() : QList<QAction*>();
    QMenu* file = menus.isEmpty() ? nullptr : menus.front()->menu();
    if (!file) {
        return;
    }
    QAction* before = nullptr;
    for (QAction* action : file->actions()) {
        if (action->isSeparator()) {
            before = action;
            break;
        }
    }
    export_ = new QAction(texts::menu::kExport.toString(), file);
    print_ = new QAction(texts::menu::kPrint.toString(), file);
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file->insertAction(before, export_);
    file->insertAction(before, print_);
    connect(export_, &QAction::triggered, this, &ExportMenu::exportRequested);
    connect(print_, &QAction::triggered, this, &ExportMenu::printRequested);
}

void ExportMenu::setEnabled(bool enabled) {
    for (QAction* action : {export_.data(), print_.data()}) {
        if (action) {
            action->setEnabled(enabled);
        }
    }
}

} // namespace dovra
