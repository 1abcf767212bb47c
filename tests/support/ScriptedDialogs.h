// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/toolkit/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace dovra::test {

// Answers the program's dialogs from a script instead of a user, and remembers what was asked.
// A dialog nobody scripted an answer for fails the test and is cancelled.
class ScriptedDialogs : public toolkit::Dialogs {
public:
    struct Question {
        QString title;
        QString text;
    };

    // A path, and the entry of the dialog's filter list the user left chosen.
    void answerFile(const QString& path, int filter = 0) { files_.push_back({path, filter}); }
    void cancelFile() { files_.push_back({}); }
    void answerYesNo(bool yes) { answers_.push_back(yes); }
    // The print dialog: printing into a PDF file at the path, or cancelled.
    void answerPrintToFile(const QString& path) { prints_.push_back(path); }
    void cancelPrint() { prints_.push_back(QString()); }

    toolkit::FileChoice chooseFileAndFilter(const toolkit::FileDialogRequest& request) override;
    bool askYesNo(const QString& title, const QString& text) override;
    bool choosePrinter(QPrinter& printer) override;

    const std::vector<toolkit::FileDialogRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<Question>& questions() const { return questions_; }
    int printRequests() const { return printRequests_; }
    bool allAnswersUsed() const { return files_.empty() && answers_.empty() && prints_.empty(); }

    // Runs while a question is on screen, to look at the program as the user sees it then.
    std::function<void()> whileAsking;

private:
    std::deque<toolkit::FileChoice> files_;
    std::deque<bool> answers_;
    std::deque<QString> prints_;
    int printRequests_ = 0;
    std::vector<toolkit::FileDialogRequest> fileRequests_;
    std::vector<Question> questions_;
};

} // namespace dovra::test
