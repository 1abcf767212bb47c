#include "EditCommand.h"

#include "CommandTexts.h"
#include "ListCommands.h"
#include "PicturePreview.h"
#include "Program.h"
#include "ProgramStatus.h"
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
    EditWindowShown shown;
    openEditWindow(tk, *record, shown);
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

    const CapFields before = record->fields();
    readEditWindow(tk, shown, *record);
    if (!(*record == before)) {
        program.modified = true; // an edit is a change like any other: quitting offers to save it
    }
    refreshList(program);
    closeEditWindow(tk);
}

} // namespace dovra
