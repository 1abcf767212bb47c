// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/App.h"

#include <QString>
#include <Qt>

class QTableView;
class QWidget;

namespace dovra::bench {

// Answers every file dialog with the path and file type set last, every question with "Ja",
// and every print dialog with printing into a PDF file at that path.
class BenchDialogs : public toolkit::Dialogs {
public:
    QString path;
    int filter = 0;
    toolkit::FileChoice chooseFileAndFilter(const toolkit::FileDialogRequest&) override {
        return {path, filter};
    }
    bool askYesNo(const QString&, const QString&) override { return true; }
    bool choosePrinter(QPrinter& printer) override;
};

// One program with a collection loaded, driven the way a person drives it: through the real
// main window's widgets and menu, with scripted dialogs.
class Session {
public:
    explicit Session(const QString& file);
    // The program as it starts, with nothing opened.
    Session();

    App& app() { return app_; }
    BenchDialogs& dialogs() { return dialogs_; }
    QWidget* widget(Control control) { return app_.toolkit().widget(control); }

    void choose(MenuItem item);
    // "Exportieren...", its dialog answered with the path and the file type at that index of
    // its list. It writes the file before it returns; settle() shows what came of it.
    void exportTo(const QString& path, int fileType);
    // Until what the user did is handled and the window shows it.
    void settle();
    void focus(Control control);
    void key(Control control, Qt::Key key);
    void clickTitle(int column);
    void pressRow(int row);
    void press(Control control);
    void release(Control control);
    // A key with Ctrl in the main window, where its focus is, as Ctrl+Z; not yet handled.
    void ctrlKey(Qt::Key key);
    int rows();
    // Whether the preview shows a picture; it shows none when the file was refused.
    bool pictureShown();
    // Whether a notice holds the window, as after a command that failed.
    bool inNoticeMode();

private:
    QTableView* list();

    BenchDialogs dialogs_;
    App app_;
};

} // namespace dovra::bench
