// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace dovra::test {

// The request is recorded before the script is checked, so fileRequests() also lists a dialog
// nobody answered. Answers come out in the order answerFile and cancelFile queued them. An empty
// queue fails the test and returns a default FileChoice, the same value cancelFile queues.
toolkit::FileChoice
ScriptedDialogs::chooseFileAndFilter(const toolkit::FileDialogRequest& request) {
    fileRequests_.push_back(request);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
        return {};
    }
    const toolkit::FileChoice answer = files_.front();
    files_.pop_front();
    return answer;
}

// printRequests_ counts every call, whether answered or not. An empty queued path comes from
// cancelPrint: the printer is left untouched and false is returned as for a cancelled dialog.
bool ScriptedDialogs::choosePrinter(QPrinter& printer) {
    ++printRequests_;
    if (prints_.empty()) {
        ADD_FAILURE() << "unexpected print dialog";
        return false;
    }
    const QString path = prints_.front();
    prints_.pop_front();
    if (path.isEmpty()) {
        return false;
    }
    // What the print dialog does when the user picks printing into a file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

// The question is stored and whileAsking runs before any answer is looked up, so the hook sees the
// question on screen even when no answer was scripted.
bool ScriptedDialogs::askYesNo(const QString& title, const QString& text) {
    questions_.push_back({title, text});
    if (whileAsking) {
        whileAsking();
    }
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace dovra::test
