// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewMenu.h"

#include "PicturesTexts.h"

#include <QMenuBar>

namespace dovra {

ViewMenu::ViewMenu(QMenuBar* menuBar)
    : menu_(menuBar->addMenu(QStringLiteral("&Ansicht"))),
      overview_(menu_->addAction(QStringLiteral("Übersicht..."))) {
    overview_->setShortcut(QKeySequence(Qt::Key_F9));
    // Reading the collection changes nothing, so neither notice mode nor anything else greys it.
    connect(overview_, &QAction::triggered, this, &ViewMenu::overviewRequested);
    pictures_ = new QAction(texts::pictures::menuEntry(), menu_);
    pictures_->setShortcut(QKeySequence(Qt::Key_F7));
    menu_->insertAction(overview_, pictures_);
    connect(pictures_, &QAction::triggered, this, &ViewMenu::picturesRequested);
}

} // namespace dovra
