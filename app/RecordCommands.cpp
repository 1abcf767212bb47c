// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordCommands.h"

#include "ChangeSteps.h"
#include "CommandTexts.h"
#include "ListCommands.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/NumberText.h"

#include <memory>
#include <utility>

namespace dovra {

namespace {

// Keeps Program::recordCount and TotalNumberField equal to the collection's count after an add or
// a delete.
void showRecordCount(Program& program) {
    program.recordCount = program.collection.count();
    program.toolkit.setText(Control::TotalNumberField, textFromNumber(program.recordCount));
}

} // namespace

void addRecord(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    CapCollection& collection = program.collection;
    showStatus(program, texts::record::kCreating);
    // Behind the record the preview showed last, else at the end.
    const std::int32_t position =
        program.previewed >= 0 ? program.previewed + 1 : collection.count();
    CapFields typed;
    typed.setNumber = numberFromText(tk.text(Control::SetNumberField));
    const std::string capNumber = tk.text(Control::CapNumberField);
    // An empty cap number counts the records that already have this set: set 4 with 3 records
    // gives cap 4, even if their cap numbers have gaps.
    typed.capNumber = capNumber.empty() ? collection.countWithSetNumber(typed.setNumber) + 1
                                        : numberFromText(capNumber);
    // One past the current count, so with 20 records the new one gets total number 21.
    typed.totalNumber = collection.count() + 1;
    typed.name = tk.text(Control::NameField);
    typed.country = tk.text(Control::CountryBox);
    typed.foundDate = tk.text(Control::FoundDatePicker);
    typed.damage = tk.text(Control::DamageEditor);
    typed.imagePath = tk.text(Control::ImagePathField);
    // If the history cannot take the step, the collection is left unchanged and the form keeps
    // what was typed.
    if (!program.history.perform(
            std::make_unique<AddStep>(collection, position, std::move(typed)))) {
        enterNoticeMode(program, texts::history::kNoMemory);
        return;
    }
    // The list is refreshed first, then the count and the status, and only after the step has gone
    // through.
    refreshList(program);
    showRecordCount(program);
    showStatus(program, texts::record::kCreated);
}

void deleteRecord(Program& program) {
    showStatus(program, texts::record::kDeleting);
    // The missing selection is reported before any question is asked.
    if (program.toolkit.selectedRow(Control::RecordList) < 0) {
        enterNoticeMode(program, texts::record::kNoneSelected);
        return;
    }
    if (!program.toolkit.dialogs().askYesNo(texts::kProgramTitle.toString(),
                                            texts::record::kDeleteQuestion.toString())) {
        return;
    }
    // A row that maps to no position ends the command silently, after the user has already said
    // yes.
    const std::int32_t position = positionOfSelectedRow(program);
    if (position < 0) {
        return;
    }
    // Kept aside rather than freed, so that the delete can be taken back.
    if (!program.history.perform(std::make_unique<DeleteStep>(program.collection, position))) {
        enterNoticeMode(program, texts::history::kNoMemory);
        return;
    }
    refreshList(program);
    showRecordCount(program);
    showStatus(program, texts::record::kDeleted);
}

void resetForm(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    showStatus(program, texts::record::kResetting);
    // CountryBox is reset by selecting its first entry, since its entries must stay in place.
    tk.selectEntry(Control::CountryBox, 0);
    for (const Control field :
         {Control::SetNumberField, Control::CapNumberField, Control::FoundDatePicker,
          Control::NameField, Control::ImagePathField, Control::DamageEditor}) {
        // Every text field, the date and the damage editor get the empty text.
        tk.setText(field, "");
    }
    showStatus(program, texts::record::kReset);
}

} // namespace dovra
