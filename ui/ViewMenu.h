// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QMenuBar;

namespace dovra {

// The menu "Ansicht": the views of the collection beside the main window. Its entries
// "Bilder..." (F7), "Ähnliche Kronkorken..." (F8) and "Übersicht..." (F9) open theirs from
// anywhere in the window.
class ViewMenu : public QObject {
    Q_OBJECT
public:
    // Appended to the menu bar, whose window owns the menu.
    explicit ViewMenu(QMenuBar* menuBar);

    QMenu* menu() const { return menu_; }
    QAction* overviewAction() const { return overview_; }
    QAction* picturesAction() const { return pictures_; }
    QAction* similarAction() const { return similar_; }

signals:
    void overviewRequested();
    void picturesRequested();
    void similarRequested();

private:
    // The window owns them, and may go first.
    QPointer<QMenu> menu_;
    QPointer<QAction> overview_;
    QPointer<QAction> pictures_;
    QPointer<QAction> similar_;
};

} // namespace dovra
