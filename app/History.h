// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Steps.h"

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

namespace dovra {

// The changes that can be taken back and brought back, and the place of the last save among
// them. A change is handed over as its step and made here, by the step's redo(), so that every
// change has one body that runs the first time as it runs again later.
//
// A plain list and a place in it rather than a QUndoStack: the history holds at most `budget`
// bytes, the oldest steps going first (the newest stays, whatever it holds), and a QUndoStack can
// drop its oldest steps only by count. Nothing here throws: a change made that could not be
// recorded for want of memory empties the history, as its older steps would otherwise act on
// the wrong records.
class History : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t defaultBudget = std::size_t{64} << 20;

    explicit History(StepTarget& target, std::size_t budget = defaultBudget);
    ~History() override;
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Makes the change: the steps taken back go first for good (the change may reuse what they
    // hold), then the step's redo() runs and the step is kept. Where it cannot run for want of
    // memory, the history lets go of everything it holds and tries once more. False when the
    // change could not be made: then nothing changed.
    bool perform(std::unique_ptr<Step> step);
    // Lets go of the steps taken back now, before a change that needs much memory to prepare
    // (an open reads its file aside first): perform() would drop them anyway.
    void forgetUndone();

    bool canUndo() const { return here_ > 0; }
    bool canRedo() const { return here_ < steps_.size(); }
    // What the menu names, e.g. "Löschen"; empty when there is none.
    QString undoName() const;
    QString redoName() const;
    // Take back or bring back one step; false when there was none or it needed memory that
    // could not be had (then nothing changed).
    bool undo();
    bool redo();
    // Takes the last change back and forgets it, as if it had never been made: for a change
    // whose command could not finish. False when it could not be taken back.
    bool withdrawLast();

    // The collection as it stands now is the one in the file just saved.
    void markSaved();
    // There is no way back to the records of the last save: changes were made outside the
    // history's knowledge.
    void forgetSaved();
    // Whether the records differ from those of the last save (or of the start): some step
    // between here and there changes records, or there is no way back to it.
    bool modified() const;

    // Empties the history; whether the records differ from the saved ones stays as it was.
    void clear();

    std::size_t bytes() const;
    int count() const { return static_cast<int>(steps_.size()); }
    // The name of the step at the index, oldest first.
    QString nameAt(int index) const;

signals:
    // The steps, the place or the saved place changed: the menu follows.
    void changed();

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    void dropUndone();
    void keepWithinBudget();
    void remember(std::unique_ptr<Step> step);

    StepTarget& target_;
    std::size_t budget_;
    std::vector<std::unique_ptr<Step>> steps_;
    std::size_t here_ = 0;  // steps_[0, here_) stand done
    std::size_t saved_ = 0; // the place of the last save; none when it is gone
};

} // namespace dovra
