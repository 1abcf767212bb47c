// SPDX-License-Identifier: GPL-3.0-or-later
#include "History.h"

#include <QSignalBlocker>
#include <QUndoCommand>
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace dovra {

namespace {

// What a step costs besides what it holds: its command, its text and its own object.
constexpr std::size_t stepOverhead = 256;

} // namespace

// A step on the QUndoStack. Steps are handed over done, so the redo that a push runs is skipped;
// a skipped undo or redo also puts the stack's place back after a step that could not be done.
class History::Command : public QUndoCommand {
public:
    Command(Program& program, std::shared_ptr<Step> step)
        : QUndoCommand(step->name()), program_(program), step_(std::move(step)) {}

    void undo() override {
        run(skipUndo_, [this] { step_->undo(program_); });
    }
    void redo() override {
        run(skipRedo_, [this] { step_->redo(program_); });
    }

    const std::shared_ptr<Step>& step() const { return step_; }
    void skipNextUndo() { skipUndo_ = true; }
    void skipNextRedo() { skipRedo_ = true; }
    bool failed() const { return failed_; }

private:
    // No exception may pass through the stack's own code.
    template <class Do> void run(bool& skip, Do&& work) {
        failed_ = false;
        if (std::exchange(skip, false)) {
            return;
        }
        try {
            work();
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    }

    Program& program_;
    std::shared_ptr<Step> step_;
    bool skipUndo_ = false;
    bool skipRedo_ = true; // the step is done when it comes
    bool failed_ = false;
};

History::History(Program& program, std::size_t budget) : program_(program), budget_(budget) {}

History::~History() {
    // Its steps go with the stack, which tells nobody any more.
    stack_.blockSignals(true);
}

History::Command* History::commandAt(int index) const {
    // Only Commands are ever pushed.
    return static_cast<Command*>(const_cast<QUndoCommand*>(stack_.command(index)));
}

void History::beforeChange() {
    if (stack_.canRedo()) {
        keepOnly(0, stack_.index());
    }
}

void History::add(std::unique_ptr<Step> step) {
    try {
        beforeChange();
        stack_.push(new Command(program_, std::shared_ptr<Step>(std::move(step))));
        keepWithinBudget();
    } catch (const std::bad_alloc&) {
        clear();
    }
}

void History::clear() {
    stack_.clear();
}

bool History::undo() {
    if (!stack_.canUndo()) {
        return false;
    }
    Command* command = commandAt(stack_.index() - 1);
    stack_.undo();
    if (command->failed()) {
        command->skipNextRedo();
        stack_.redo();
        return false;
    }
    return true;
}

bool History::redo() {
    if (!stack_.canRedo()) {
        return false;
    }
    Command* command = commandAt(stack_.index());
    stack_.redo();
    if (command->failed()) {
        command->skipNextUndo();
        stack_.undo();
        return false;
    }
    return true;
}

bool History::changedSinceSave() const {
    const int saved = stack_.cleanIndex();
    if (saved < 0) {
        return true;
    }
    const int here = stack_.index();
    for (int i = std::min(saved, here); i < std::max(saved, here); ++i) {
        if (commandAt(i)->step()->changesRecords()) {
            return true;
        }
    }
    return false;
}

std::size_t History::bytes() const {
    std::size_t bytes = 0;
    for (int i = 0; i < stack_.count(); ++i) {
        bytes += stepOverhead + commandAt(i)->step()->bytes();
    }
    return bytes;
}

void History::keepOnly(int first, int last) {
    const int here = stack_.index();
    const int saved = stack_.cleanIndex();
    {
        // The rebuild pushes every kept step again; the menu hears of the result once, not of
        // each push.
        const QSignalBlocker quiet(&stack_);
        rebuild(first, last, here, saved);
    }
    emit stack_.indexChanged(stack_.index());
}

void History::rebuild(int first, int last, int here, int saved) {
    try {
        std::vector<std::shared_ptr<Step>> kept;
        kept.reserve(static_cast<std::size_t>(last - first));
        for (int i = first; i < last; ++i) {
            kept.push_back(commandAt(i)->step());
        }
        // The others go with their commands, their held records let go.
        stack_.clear();
        bool savedKept = false;
        for (int i = first;; ++i) {
            if (i == saved) {
                stack_.setClean();
                savedKept = true;
            }
            if (i == last) {
                break;
            }
            stack_.push(new Command(program_, kept[static_cast<std::size_t>(i - first)]));
        }
        if (!savedKept) {
            stack_.resetClean();
        }
        // Back to the same place among the kept steps, taking nothing back on the way.
        const int place = std::clamp(here - first, 0, last - first);
        while (stack_.index() > place) {
            commandAt(stack_.index() - 1)->skipNextUndo();
            stack_.undo();
        }
    } catch (const std::bad_alloc&) {
        clear();
    }
}

void History::keepWithinBudget() {
    std::vector<std::size_t> sizes;
    sizes.reserve(static_cast<std::size_t>(stack_.count()));
    std::size_t total = 0;
    for (int i = 0; i < stack_.count(); ++i) {
        sizes.push_back(stepOverhead + commandAt(i)->step()->bytes());
        total += sizes.back();
    }
    int first = 0;
    while (total > budget_ && first < stack_.count() - 1) {
        total -= sizes[static_cast<std::size_t>(first)];
        ++first;
    }
    if (first > 0) {
        keepOnly(first, stack_.count());
    }
}

} // namespace dovra
