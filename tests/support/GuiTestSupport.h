// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedDialogs.h"
#include "app/App.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace dovra::test {

// The real program with scripted dialogs: the main window as the user sees it, the real queue
// and dispatch. Input goes to the widgets with QTest; pump() then runs the loop over what it
// produced, as the event loop would.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Handles every waiting event; false when one of them ended the loop.
    bool pump() { return app->handlePending(); }
    // What answers the program's dialogs: the script, unless a test drives the real ones.
    virtual toolkit::Dialogs& programDialogs() { return dialogs; }

    template <class W = QWidget> W* widget(Control control) {
        return qobject_cast<W*>(app->toolkit().widget(control));
    }
    std::string text(Control control) { return app->toolkit().text(control); }
    QString shownText(Control control); // the text as the widget shows it

    void chooseMenu(MenuItem item);                  // as if picked from the menu "Datei"
    void click(Control control);                     // a left click in the middle of the control
    void type(Control control, const QString& keys); // focus, then keystrokes

    // Adds records straight into the collection and refreshes the list, for tests about what
    // comes after. Each is a line of a collection file, written in UTF-8.
    void addRecords(const std::vector<std::string>& records);

    // Opens a collection file through the menu, the dialog answered with the path.
    void openFile(const QString& path);
    // Saves through the menu, the dialog answered with the path.
    void saveFile(const QString& path);

    // A left click on the row as the user sees it, then the loop's turn.
    void clickRow(int row);
    // The centre of a row in the list's viewport.
    QPoint rowCentre(int row);

    // A click on a column title of RecordList.
    void clickColumnTitle(int column);

    // The names of the rows shown, top to bottom, in UTF-8.
    std::vector<std::string> shownNames();
    // The row data of every row shown, top to bottom.
    std::vector<std::int32_t> rowData();

    // The record at a collection position, looked at without making it current: what a test
    // reads must not change what the program does next.
    const CapRecord& record(std::int32_t position);

    // Selects all of a single-line field and types the value in its place, as a user would.
    void replaceText(Control field, const QString& value);

    ScriptedDialogs dialogs;
    std::unique_ptr<App> app;
};

// While it lives, a file may grow no further than a few bytes: a real write error, which root
// cannot get around either.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

// The address space this process takes now, for limits a little above it.
std::size_t virtualKilobytes();

void writeFile(const QString& path, const std::string& bytes);
std::string readFile(const QString& path); // "<missing>" when it cannot be read

// Windows-1252 bytes from a UTF-8 literal, for comparing with what the program holds.
std::string cp(const char* utf8);

// The control of the window that a screen reader knows by the name, as the window's widgets
// hold it, not as the window's code keeps it; fails the test when there is none.
QWidget* namedControl(const QWidget* window, const QString& accessibleName);
template <class W> W* namedControl(const QWidget* window, const QString& accessibleName) {
    W* control = qobject_cast<W*>(namedControl(window, accessibleName));
    EXPECT_NE(control, nullptr) << accessibleName.toStdString() << " is no "
                                << W::staticMetaObject.className();
    return control;
}

// Types characters one key event each, also those QTest has no key for.
void typeChars(QWidget* widget, const QString& characters);

// What the screen shows at the widget's place: its window's backing store, where the offscreen
// platform keeps what was painted.
QImage onScreen(QWidget* widget);

// Runs fn from the event loop once the program waits for input, e.g. inside a nested loop.
void whenIdle(std::function<void()> fn);
// Runs the steps one after another, each at a later turn of whatever loop is waiting, so the
// program handles what one step did before the next one starts.
void script(std::vector<std::function<void()>> steps);

} // namespace dovra::test
