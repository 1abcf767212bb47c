// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;

namespace dovra {

// "Exportieren..." and "Drucken..." (Ctrl+P) in the window's first menu, "Datei", before its
// separator. Found by its place, not its title, which may gain a mnemonic.
class ExportMenu : public QObject {
    Q_OBJECT
public:
    explicit ExportMenu(QMenuBar* menuBar);

    // Both entries at once: they are usable exactly when the program is free for a command.
    void setEnabled(bool enabled);

    QAction* exportAction() const { return export_; }

signals:
    void exportRequested();
    void printRequested();

private:
    // The menu owns them, and may go first.
    QPointer<QAction> export_;
    QPointer<QAction> print_;
};

} // namespace dovra
