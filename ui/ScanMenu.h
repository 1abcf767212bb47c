// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;

namespace dovra {

// "Scan einlesen..." (Ctrl+I) in the window's first menu, "Datei", before its separator: after
// "Drucken..." when that is there already.
class ScanMenu : public QObject {
    Q_OBJECT
public:
    explicit ScanMenu(QMenuBar* menuBar);

    void setEnabled(bool enabled);
    QAction* action() const { return action_; }

signals:
    void scanRequested();

private:
    QPointer<QAction> action_; // the menu owns it, and may go first
};

} // namespace dovra
