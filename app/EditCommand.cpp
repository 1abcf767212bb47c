// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditCommand.h"

#include "ChangeSteps.h"
#include "CommandTexts.h"
#include "ExportCommands.h"
#include "ScanCommands.h"
#include "ListCommands.h"
#include "PicturePreview.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "UndoCommands.h"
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
    // The position holds the record for as long as the window is open: no command that could
    // move it runs meanwhile, and a sort only moves rows.
    const std::int32_t position = positionOfSelectedRow(program);
    const CapRecord* record = program.collection.recordAt(position);
    if (!record) {
        enterNoticeMode(program, texts::edit::kNoneSelected);
        return;
    }
    EditWindowShown shown;
    openEditWindow(tk, *record, shown);
    // While the window is open the history cannot be used: a step taken back could take the
    // record away.
    program.editing = true;
    updateUndoMenu(program);
    updateExportMenu(program);
    updateScanMenu(program);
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
    // A window closed unchanged makes no step, and so keeps what can be brought back.
    const bool made = after == before || program.history.perform(std::make_unique<EditStep>(
                                             position, std::move(before), std::move(after)));
    refreshList(program);
    closeEditWindow(tk);
    program.editing = false;
    updateUndoMenu(program);
    updateExportMenu(program);
    updateScanMenu(program);
    if (!made) {
        enterNoticeMode(program, texts::history::kNoMemory);
    }
}

} // namespace dovra
