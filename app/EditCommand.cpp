// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditCommand.h"

#include "CollectionObserver.h"
#include "CommandTexts.h"
#include "ExportCommands.h"
#include "ListCommands.h"
#include "PicturePreview.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "UndoCommands.h"
#include "UndoSteps.h"
#include "ui/EditDialog.h"
#include "ui/toolkit/Text.h"

namespace dovra {

namespace {

void browseForEditPicture(Program& program) {
    const std::optional<QString> path = choosePictureFile(program, QString());
    if (path && !path->isEmpty()) {
        program.toolkit.setText(Control::EditImagePathField, toolkit::fromQString(*path));
    }
}

} // namespace

void editRecord(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    // Held by reference for as long as the window is open: no command that could remove the
    // record runs meanwhile, and a sort only moves rows.
    CapRecord* record = recordOfSelectedRow(program);
    if (!record) {
        enterNoticeMode(program, texts::edit::kNoneSelected);
        return;
    }
    const std::int32_t position = program.collection.currentPosition();
    EditWindowShown shown;
    openEditWindow(tk, *record, shown);
    // While the window is open the history cannot be used: a step taken back could take the
    // record away.
    program.editing = true;
    updateUndoMenu(program);
    updateExportMenu(program);
    for (;;) {
        const toolkit::Event event = tk.events().wait();
        if (event.kind == toolkit::Event::Kind::Close) {
            break; // from either window
        }
        if (event.kind == toolkit::Event::Kind::Control &&
            event.number == number(Control::EditBrowseButton)) {
            browseForEditPicture(program);
        }
        // Every other event is dropped: no other command runs while the record is open.
    }

    CapFields before = record->fields();
    CapFields after = readEditWindow(tk, shown, before);
    if (after != before) {
        // What was taken back goes before the record's texts take memory: an open taken back may
        // hold room behind them. A window closed unchanged keeps it all.
        program.history.beforeChange();
        record->assign(after);
        program.modified = true; // an edit is a change like any other: quitting offers to save it
        program.history.record<EditStep>(position, std::move(before), std::move(after));
        reportChanged(program, position);
    }
    refreshList(program);
    closeEditWindow(tk);
    program.editing = false;
    updateUndoMenu(program);
    updateExportMenu(program);
}

} // namespace dovra
