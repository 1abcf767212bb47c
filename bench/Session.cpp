// SPDX-License-Identifier: GPL-3.0-or-later
#include "Session.h"

#include "ui/ExportMenu.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTableView>
#include <QTest>

namespace dovra::bench {

// Printing goes into a PDF file at the current path. Returning true lets the caller print as if
// the user had confirmed the dialog.
bool BenchDialogs::choosePrinter(QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

// dialogs_ is declared before app_, so it is built before app_ receives it. The path is set before
// Open is triggered, so Open's file dialog returns it. handlePending finishes the load before the
// constructor returns.
Session::Session(const QString& file) : app_(dialogs_) {
    dialogs_.path = file;
    choose(MenuItem::Open);
    app_.handlePending();
}

Session::Session() : app_(dialogs_) {}

void Session::choose(MenuItem item) {
    QMenuBar* bar = app_.toolkit().menuBar(WindowNumber::Main);
    // Only the window's own entries carry an item number; the commands added beside them
    // ("Exportieren...", "Drucken...") carry none, which would read as Open's 0.
    for (QAction* action : bar->actions().front()->menu()->actions()) {
        // There is no break, so every entry carrying the matching number is triggered.
        if (action->data().isValid() && action->data().toInt() == number(item)) {
            action->trigger();
        }
    }
}

void Session::exportTo(const QString& path, int fileType) {
    dialogs_.path = path;
    dialogs_.filter = fileType;
    app_.program().exportMenu->exportAction()->trigger();
    // Reset afterwards so that later file dialogs, such as Open's, get type index 0 again.
    dialogs_.filter = 0;
}

void Session::settle() {
    app_.handlePending();
    // repaint paints at once instead of scheduling an update, so the painting falls within the
    // caller's timing.
    app_.toolkit().window(WindowNumber::Main)->repaint();
}

void Session::focus(Control control) {
    widget(control)->setFocus(Qt::MouseFocusReason);
    settle();
}

void Session::key(Control control, Qt::Key key) {
    QTest::keyClick(widget(control), key);
}

void Session::clickTitle(int column) {
    QHeaderView* header = list()->horizontalHeader();
    // 10 px right of the section's left edge, at half the header's height: inside that column's
    // title as long as the section is visible and wider than 10 px.
    const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void Session::pressRow(int row) {
    // Clicks the centre of the row's cell in column 3.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list()->visualRect(list()->model()->index(row, 3)).center());
}

void Session::press(Control control) {
    QTest::mousePress(widget(control), Qt::LeftButton, Qt::NoModifier,
                      widget(control)->rect().center());
    // Only press settles; release leaves handling the event to the caller.
    settle();
}

void Session::release(Control control) {
    QTest::mouseRelease(widget(control), Qt::LeftButton, Qt::NoModifier,
                        widget(control)->rect().center());
}

void Session::ctrlKey(Qt::Key key) {
    QWidget* main = app_.toolkit().window(WindowNumber::Main);
    // The main window is made active first. The key goes to its focus widget, or to the window
    // itself when nothing in it has focus.
    QApplication::setActiveWindow(main);
    QTest::keyClick(main->focusWidget() ? main->focusWidget() : main, key, Qt::ControlModifier);
}

int Session::rows() {
    return app_.toolkit().rowCount(Control::RecordList);
}

bool Session::pictureShown() {
    return !app_.toolkit().picture(PictureNumber::Preview).isNull();
}

bool Session::inNoticeMode() {
    // Notice mode is read from the add button alone: it counts as on whenever that button is
    // disabled.
    return !widget(Control::AddButton)->isEnabled();
}

QTableView* Session::list() {
    return static_cast<QTableView*>(widget(Control::RecordList));
}

} // namespace dovra::bench
