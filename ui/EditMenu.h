// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenuBar;
class QWidget;

namespace dovra {

// The menu "Bearbeiten": taking changes to the collection back and bringing them back again.
// Its shortcuts, Ctrl+Z for the one and Ctrl+Y or Ctrl+Shift+Z for the other, reach it from
// anywhere in its window, except that a text field with typing of its own to take back or bring
// back gets them first, as every field does; once the field has none left, they act on the
// collection.
class EditMenu : public QObject {
    Q_OBJECT
public:
    // Appended to the menu bar of the window, which owns the menu.
    EditMenu(QMenuBar* menuBar, QWidget* window);
    ~EditMenu() override;

    // What each entry would do, e.g. "Löschen"; an empty name, or not enabled, greys it.
    void setUndo(const QString& stepName, bool enabled);
    void setRedo(const QString& stepName, bool enabled);

signals:
    void undoRequested();
    void redoRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window owns them, and may go first.
    QPointer<QWidget> window_;
    QPointer<QMenu> menu_;
    QPointer<QAction> undo_;
    QPointer<QAction> redo_;
};

} // namespace dovra
