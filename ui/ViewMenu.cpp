// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewMenu.h"

#include "MenuTexts.h"
#include "PicturesTexts.h"
#include "SimilarTexts.h"

#include <QMenuBar>

namespace dovra {

ViewMenu::ViewMenu(QMenuBar* menuBar)
    : menu_(menuBar->addMenu(texts::menu::kView.toString())),
      overview_(menu_->addAction(texts::menu::kOverview.toString())) {
    overview_->setShortcut(QKeySequence(Qt::Key_F9));
    // Reading the collection changes nothing, so neither notice mode nor anything else greys it.
    connect(overview_, &QAction::triggered, this, &ViewMenu::overviewRequested);
    // Created with the menu as parent, so the menu deletes it along with itself. overview_ comes
    // from addAction, which also leaves the menu owning it.
    pictures_ = new QAction(texts::pictures::menuEntry(), menu_);
    pictures_->setShortcut(QKeySequence(Qt::Key_F7));
    // Inserted before the overview entry, as the similar entry is below, so the menu reads
    // pictures, similar, overview.
    menu_->insertAction(overview_, pictures_);
    connect(pictures_, &QAction::triggered, this, &ViewMenu::picturesRequested);
    similar_ = new QAction(texts::similar::menuEntry(), menu_);
    similar_->setShortcut(QKeySequence(Qt::Key_F8));
    menu_->insertAction(overview_, similar_);
    connect(similar_, &QAction::triggered, this, &ViewMenu::similarRequested);
}

} // namespace dovra
