// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordCommands.h"

#include "CollectionObserver.h"
#include "CommandTexts.h"
#include "ListCommands.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "UndoSteps.h"
#include "collection/NumberText.h"
#include "collection/TotalNumbers.h"

#include <new>
#include <optional>

namespace dovra {

namespace {

void showRecordCount(Program& program) {
    program.recordCount = program.collection.count();
    program.toolkit.setText(Control::TotalNumberField, textFromNumber(program.recordCount));
}

} // namespace

void addRecord(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    CapCollection& collection = program.collection;
    showStatus(program, texts::record::kCreating);
    const std::int32_t totalNumber = collection.count() + 1;
    program.history.beforeChange();
    // Behind the current record: the last one, or the one just previewed.
    CapRecord& record = collection.insertAfterCurrent();
    const std::int32_t position = collection.currentPosition();
    record.setSetNumber(numberFromText(tk.text(Control::SetNumberField)));
    const std::string capNumber = tk.text(Control::CapNumberField);
    record.setCapNumber(capNumber.empty() ? collection.countWithSetNumber(record.setNumber())
                                          : numberFromText(capNumber));
    record.setTotalNumber(totalNumber);
    // The five texts in one go: one copy, no garbage.
    CapFields typed;
    typed.name = tk.text(Control::NameField);
    typed.country = tk.text(Control::CountryBox);
    typed.foundDate = tk.text(Control::FoundDatePicker);
    typed.damage = tk.text(Control::DamageEditor);
    typed.imagePath = tk.text(Control::ImagePathField);
    record.setTexts(typed.texts());
    program.history.record<AddStep>(collection, position);
    reportInserted(program, position, 1);
    refreshList(program);
    program.modified = true;
    showRecordCount(program);
    showStatus(program, texts::record::kCreated);
}

void deleteRecord(Program& program) {
    showStatus(program, texts::record::kDeleting);
    if (program.toolkit.selectedRow(Control::RecordList) < 0) {
        enterNoticeMode(program, texts::record::kNoneSelected);
        return;
    }
    if (!program.toolkit.dialogs().askYesNo(texts::kProgramTitle.toString(),
                                            texts::record::kDeleteQuestion.toString())) {
        return;
    }
    if (!recordOfSelectedRow(program)) {
        return;
    }
    CapCollection& collection = program.collection;
    program.history.beforeChange();
    const std::int32_t position = collection.currentPosition();
    std::optional<TotalNumbers> totalsBefore;
    try {
        totalsBefore = TotalNumbers::of(collection);
    } catch (const std::bad_alloc&) {
        // Then the delete cannot be taken back, nor anything before it.
        program.history.clear();
    }
    // Kept aside rather than freed, so that the delete can be taken back.
    const CapCollection::Detached deleted = collection.detachAt(position);
    collection.renumberTotals();
    if (!totalsBefore || !program.history.record<DeleteStep>(collection, position, deleted,
                                                             std::move(*totalsBefore))) {
        collection.release(deleted);
    }
    reportRemoved(program, position, 1);
    refreshList(program);
    showRecordCount(program);
    program.modified = true;
    showStatus(program, texts::record::kDeleted);
}

void resetForm(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    showStatus(program, texts::record::kResetting);
    tk.selectEntry(Control::CountryBox, 0);
    for (const Control field :
         {Control::SetNumberField, Control::CapNumberField, Control::FoundDatePicker,
          Control::NameField, Control::ImagePathField, Control::DamageEditor}) {
        tk.setText(field, "");
    }
    showStatus(program, texts::record::kReset);
}

} // namespace dovra
