// SPDX-License-Identifier: GPL-3.0-or-later
// The history on its own, with steps that only log what is done to them: a change made by its
// step, its memory budget, the place of the last save through the steps it drops, and a step
// that cannot be done.
#include "app/History.h"

#include "support/StepTargetStub.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace dovra::test {
namespace {

struct Log {
    std::vector<std::string> done;
    std::vector<std::string> gone;
};

class LoggedStep : public Step {
public:
    LoggedStep(Log& log, std::string name, std::size_t bytes, bool changesRecords = true)
        : log_(log), name_(std::move(name)), bytes_(bytes), changesRecords_(changesRecords) {}
    ~LoggedStep() override { log_.gone.push_back(name_); }
    QString name() const override { return QString::fromStdString(name_); }
    bool changesRecords() const override { return changesRecords_; }
    void undo(StepTarget&) override {
        if (failUndo) {
            throw std::bad_alloc();
        }
        log_.done.push_back("undo " + name_);
    }
    void redo(StepTarget&) override {
        if (failRedos > 0) {
            --failRedos;
            throw std::bad_alloc();
        }
        log_.done.push_back("redo " + name_);
    }
    std::size_t bytes() const override { return bytes_; }

    bool failUndo = false;
    int failRedos = 0; // how many redos in a row need memory they cannot have

private:
    Log& log_;
    std::string name_;
    std::size_t bytes_;
    bool changesRecords_;
};

class HistoryTest : public testing::Test {
protected:
    History& history(std::size_t budget) {
        history_ = std::make_unique<History>(target, budget);
        QObject::connect(history_.get(), &History::changed, [this] { ++changes; });
        return *history_;
    }
    LoggedStep* add(History& h, const char* name, std::size_t bytes = 0, bool changesRecords = true,
                    int failRedos = 0) {
        auto step = std::make_unique<LoggedStep>(log, name, bytes, changesRecords);
        step->failRedos = failRedos;
        LoggedStep* kept = step.get();
        return h.perform(std::move(step)) ? kept : nullptr;
    }
    std::vector<std::string> names(const History& h) {
        std::vector<std::string> all;
        for (int i = 0; i < h.count(); ++i) {
            all.push_back(h.nameAt(i).toStdString());
        }
        return all;
    }

    StepTargetStub target;
    Log log;
    int changes = 0; // how often the history said it changed
    std::unique_ptr<History> history_;
};

// A change is made by its step: the history runs redo() when it is handed over, and again each
// time it is brought back; the menu hears of every move.
TEST_F(HistoryTest, AStepIsMadeByItsRedoAndGoesBackAndForthInOrder) {
    History& h = history(History::defaultBudget);
    add(h, "a");
    add(h, "b");
    EXPECT_EQ(log.done, (std::vector<std::string>{"redo a", "redo b"}));
    EXPECT_TRUE(h.undo());
    EXPECT_TRUE(h.undo());
    EXPECT_FALSE(h.undo());
    EXPECT_TRUE(h.redo());
    EXPECT_EQ(log.done,
              (std::vector<std::string>{"redo a", "redo b", "undo b", "undo a", "redo a"}));
    EXPECT_EQ(h.undoName(), QStringLiteral("a"));
    EXPECT_EQ(h.redoName(), QStringLiteral("b"));
    EXPECT_EQ(changes, 5) << "two changes, three moves";
}

// Over the budget the oldest steps go first, never the newest; what is dropped is let go, and
// the steps kept keep their order and place.
TEST_F(HistoryTest, TheOldestStepsGoWhenTheBudgetIsSpent) {
    // Each step costs its bytes and a little for itself: three of 1,000 fit into 3,800.
    History& h = history(3800);
    for (const char* name : {"a", "b", "c"}) {
        add(h, name, 1000);
    }
    EXPECT_EQ(names(h), (std::vector<std::string>{"a", "b", "c"}));
    add(h, "d", 1000);
    EXPECT_EQ(names(h), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(log.gone, std::vector<std::string>{"a"});
    EXPECT_LE(h.bytes(), 3800u);
    add(h, "huge", 100'000);
    EXPECT_EQ(names(h), std::vector<std::string>{"huge"}) << "the newest stays, whatever it holds";
    EXPECT_TRUE(h.undo());
    EXPECT_EQ(log.done.back(), "undo huge");
    EXPECT_FALSE(h.canUndo());
}

// At least a hundred plain steps fit the program's budget.
TEST_F(HistoryTest, TheProgramsBudgetHoldsAHundredStepsAtLeast) {
    History& h = history(History::defaultBudget);
    for (int i = 0; i < 150; ++i) {
        add(h, "step", 200);
    }
    EXPECT_EQ(h.count(), 150);
}

// The saved place is kept through steps dropped from below, and lost with the steps it stood
// among; what lies between here and there decides whether records changed.
TEST_F(HistoryTest, TheSavedPlaceSurvivesDroppedStepsOrIsGoneWithThem) {
    History& h = history(4 * 1256);
    EXPECT_FALSE(h.modified()) << "the start is as good as saved";
    add(h, "a", 1000);
    add(h, "b", 1000);
    h.markSaved();
    add(h, "open", 1000, false);
    EXPECT_FALSE(h.modified()) << "only an open since the save";
    add(h, "c", 1000);
    EXPECT_TRUE(h.modified());
    add(h, "d", 1000); // "a" goes: the saved place stays where it was, after "b"
    EXPECT_EQ(names(h), (std::vector<std::string>{"b", "open", "c", "d"}));
    h.undo();
    h.undo();
    EXPECT_FALSE(h.modified());
    h.undo();
    EXPECT_FALSE(h.modified()) << "back at the save";
    h.undo();
    EXPECT_TRUE(h.modified());
    h.redo();
    add(h, "e", 1000); // ends "open", "c" and "d"; the saved place, after "b", stays
    EXPECT_EQ(names(h), (std::vector<std::string>{"b", "e"}));
    EXPECT_TRUE(h.modified());
    h.undo();
    EXPECT_FALSE(h.modified()) << "back at the save";
    h.redo();
    add(h, "f", 10'000); // only "f" fits: the saved place goes with the others
    EXPECT_TRUE(h.modified());
    h.undo();
    EXPECT_TRUE(h.modified()) << "no way back to the saved records";
    h.markSaved();
    EXPECT_FALSE(h.modified());
    h.forgetSaved();
    EXPECT_TRUE(h.modified()) << "changes made where the history could not see them";
}

// A new change ends the steps taken back, and with them what they held; a saved place among
// them goes too.
TEST_F(HistoryTest, ANewChangeEndsTheStepsTakenBack) {
    History& h = history(History::defaultBudget);
    add(h, "a");
    add(h, "b", 0, false);
    add(h, "c", 0, false);
    h.markSaved();
    h.undo();
    h.undo();
    EXPECT_FALSE(h.modified()) << "only opens between here and the save";
    add(h, "d", 0, false);
    std::sort(log.gone.begin(), log.gone.end());
    EXPECT_EQ(log.gone, (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(names(h), (std::vector<std::string>{"a", "d"}));
    EXPECT_TRUE(h.modified()) << "the saved records cannot come back";
}

// A step that needs memory it cannot have is not taken back, and stays where it was.
TEST_F(HistoryTest, AStepThatCannotBeDoneStaysWhereItWas) {
    History& h = history(History::defaultBudget);
    add(h, "a");
    LoggedStep* b = add(h, "b");
    log.done.clear();
    b->failUndo = true;
    EXPECT_FALSE(h.undo());
    EXPECT_EQ(h.undoName(), QStringLiteral("b"));
    EXPECT_FALSE(h.canRedo());
    EXPECT_TRUE(log.done.empty()) << "and nothing was redone on the way back";
    b->failUndo = false;
    EXPECT_TRUE(h.undo());
    EXPECT_EQ(log.done, std::vector<std::string>{"undo b"});
}

// A change that wants memory the history holds gets it: the history lets go of its steps and
// the change is tried once more. One that cannot be made at all leaves nothing behind, and the
// flag of unsaved changes as it was.
TEST_F(HistoryTest, AChangeShortOfMemoryFirstEmptiesTheHistory) {
    History& h = history(History::defaultBudget);
    add(h, "a");
    h.markSaved();
    ASSERT_NE(add(h, "b", 0, true, 1), nullptr) << "made on the second try";
    EXPECT_EQ(names(h), std::vector<std::string>{"b"});
    EXPECT_EQ(log.gone, std::vector<std::string>{"a"});
    EXPECT_TRUE(h.modified());
    EXPECT_TRUE(h.undo());
    EXPECT_FALSE(h.modified()) << "the saved place survived, just before b";

    History& fresh = history(History::defaultBudget);
    add(fresh, "c", 0, false);
    EXPECT_EQ(add(fresh, "never", 0, true, 2), nullptr);
    EXPECT_EQ(fresh.count(), 0);
    EXPECT_FALSE(fresh.modified()) << "nothing was changed";
}

// A change whose command could not finish is taken back and forgotten.
TEST_F(HistoryTest, AWithdrawnChangeLeavesNoTrace) {
    History& h = history(History::defaultBudget);
    add(h, "a");
    h.markSaved();
    add(h, "b");
    EXPECT_TRUE(h.withdrawLast());
    EXPECT_EQ(names(h), std::vector<std::string>{"a"});
    EXPECT_FALSE(h.canRedo());
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(log.done.back(), "undo b");
}

} // namespace
} // namespace dovra::test
