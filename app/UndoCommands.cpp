// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoCommands.h"

#include "CommandTexts.h"
#include "ListCommands.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/NumberText.h"
#include "ui/EditMenu.h"
#include "ui/toolkit/Text.h"

#include <QObject>

namespace dovra {

namespace {

// Notice mode or an open edit window blocks the history; updateUndoMenu greys its entries by the
// same test, so the menu and the commands agree.
bool historyUsable(const Program& program) {
    return !program.noticeShown && !program.editing;
}

// After a step: the list with the filters as they stand, the statistics with it, and the record
// count.
void showStep(Program& program, const QString& stepName, std::string_view done) {
    // The list first, then the count read from the collection as the step left it.
    refreshList(program);
    program.recordCount = program.collection.count();
    program.toolkit.setText(Control::TotalNumberField, textFromNumber(program.recordCount));
    showStatus(program, stepName.toStdString() + std::string(done));
}

enum class Direction { Back, Forward };

void moveInHistory(Program& program, Direction direction) {
    History& history = program.history;
    const bool back = direction == Direction::Back;
    // Nothing happens while the history is blocked or when there is no step in that direction.
    if (!historyUsable(program) || !(back ? history.canUndo() : history.canRedo())) {
        return;
    }
    // The name is read before the move, since afterwards undoName or redoName would name a
    // different step.
    const QString name = back ? history.undoName() : history.redoName();
    // A false result is told as lack of memory, and no status line follows.
    if (!(back ? history.undo() : history.redo())) {
        enterNoticeMode(program, texts::history::kNoMemory);
        return;
    }
    showStep(program, name, back ? texts::history::kUndone : texts::history::kRedone);
}

} // namespace

void setUpUndo(Program& program) {
    QWidget* window = program.toolkit.window(WindowNumber::Main);
    program.editMenu =
        std::make_unique<EditMenu>(program.toolkit.menuBar(WindowNumber::Main), window);
    // The edit menu is the context, so these connections go with it.
    QObject::connect(program.editMenu.get(), &EditMenu::undoRequested, program.editMenu.get(),
                     [&program] { undoChange(program); });
    QObject::connect(program.editMenu.get(), &EditMenu::redoRequested, program.editMenu.get(),
                     [&program] { redoChange(program); });
    QObject::connect(&program.history, &History::changed, program.editMenu.get(),
                     [&program] { updateUndoMenu(program); });
    // Sets the entries once at start, before the history has signalled any change.
    updateUndoMenu(program);
}

void updateUndoMenu(Program& program) {
    // Called before setUpUndo has made the menu, it does nothing.
    if (!program.editMenu) {
        return;
    }
    const bool usable = historyUsable(program);
    const History& history = program.history;
    program.editMenu->setUndo(history.undoName(), usable && history.canUndo());
    program.editMenu->setRedo(history.redoName(), usable && history.canRedo());
}

void undoChange(Program& program) {
    moveInHistory(program, Direction::Back);
}

void redoChange(Program& program) {
    moveInHistory(program, Direction::Forward);
}

} // namespace dovra
