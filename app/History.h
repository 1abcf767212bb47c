// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUndoStack>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace dovra {

struct Program;

// One change to the collection as a step of the history: made already when it is handed over,
// then taken back and brought back as often as the user likes.
class Step {
public:
    virtual ~Step() = default;
    // What the menu says it takes back or brings back, e.g. "Löschen".
    virtual QString name() const = 0;
    // False for an open: it leaves the collection's file as it was, so it sets no modified flag.
    virtual bool changesRecords() const { return true; }
    // Each is done in full or not at all: std::bad_alloc leaves everything as it was.
    virtual void undo(Program& program) = 0;
    virtual void redo(Program& program) = 0;
    // The memory the step holds while it stands done, beyond what the collection holds anyway.
    virtual std::size_t bytes() const = 0;
};

// The steps that can be taken back and brought back. A QUndoStack gives the order, the texts
// and the saved state; on top of it the history holds at most `budget` bytes, the oldest steps
// going first (the newest stays, whatever it holds). Nothing here throws: where a step cannot be
// kept for want of memory, the history is emptied, as a change it did not record would leave
// its older steps acting on the wrong records.
class History {
public:
    static constexpr std::size_t defaultBudget = std::size_t{64} << 20;

    explicit History(Program& program, std::size_t budget = defaultBudget);
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // A change is about to be made: the steps taken back go for good, since the change may
    // reuse what they hold.
    void beforeChange();
    // The change just made, as a step.
    void add(std::unique_ptr<Step> step);
    // The same, the step made here from the arguments. False when it could not be made: then
    // what the arguments hold is still the caller's; once made, the step has it, kept or not.
    template <class StepKind, class... Arguments> bool record(Arguments&&... arguments) {
        std::unique_ptr<Step> step;
        try {
            step = std::make_unique<StepKind>(std::forward<Arguments>(arguments)...);
        } catch (const std::bad_alloc&) {
            clear();
            return false;
        }
        add(std::move(step));
        return true;
    }
    // Empties the history: a change was made that it could not record.
    void clear();

    bool canUndo() const { return stack_.canUndo(); }
    bool canRedo() const { return stack_.canRedo(); }
    QString undoName() const { return stack_.undoText(); }
    QString redoName() const { return stack_.redoText(); }
    // Take back or bring back one step; false when there was none or it needed memory that
    // could not be had (then nothing changed).
    bool undo();
    bool redo();

    // The collection as it stands now is the one in the file just saved.
    void markSaved() { stack_.setClean(); }
    // Whether records differ from those of the last save (or of the start): some step between
    // here and there changes records, or there is no way back to it.
    bool changedSinceSave() const;

    std::size_t bytes() const;
    int count() const { return stack_.count(); }
    const QUndoStack& stack() const { return stack_; }

private:
    class Command;
    Command* commandAt(int index) const;
    // Keeps the steps [first, last) and forgets the others, with the place and the saved state
    // where they were.
    void keepOnly(int first, int last);
    void rebuild(int first, int last, int here, int saved);
    void keepWithinBudget();

    Program& program_;
    std::size_t budget_;
    QUndoStack stack_;
};

} // namespace dovra
