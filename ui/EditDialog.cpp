// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditDialog.h"

#include "AccessibleNames.h"
#include "collection/LineBreaks.h"
#include "collection/NumberText.h"
#include "ui/toolkit/Text.h"
#include "ui/toolkit/Toolkit.h"

namespace dovra {

using toolkit::ControlKind;
using toolkit::ControlSpec;

namespace {

// Every control below belongs to this one window.
constexpr WindowNumber editWindow = WindowNumber::Edit;

// The picture path field is narrower than the others so that the browse button fits beside it on
// the same row.
constexpr ControlSpec controls[] = {
    {Control::EditSetNumberField, editWindow, ControlKind::TextField, 0, 0, 250, 25, ""},
    {Control::EditCapNumberField, editWindow, ControlKind::TextField, 0, 27, 250, 25, ""},
    {Control::EditNameField, editWindow, ControlKind::TextField, 0, 54, 250, 25, ""},
    {Control::EditCountryField, editWindow, ControlKind::TextField, 0, 81, 250, 25, ""},
    {Control::EditFoundDatePicker, editWindow, ControlKind::DatePicker, 0, 108, 250, 25, ""},
    {Control::EditDamageField, editWindow, ControlKind::TextField, 0, 135, 250, 25, ""},
    {Control::EditImagePathField, editWindow, ControlKind::TextField, 0, 164, 190, 25, ""},
    {Control::EditBrowseButton, editWindow, ControlKind::PushButton, 195, 164, 50, 25, "..."},
};
// The edit window's controls are the last ones: a new control after them is one more here.
static_assert(toolkit::numberedInOrder(controls, Control::EditSetNumberField, Control::Last));

// This format both parses the stored find date and writes back a date the user changed.
const char* const dateFormat = "dd.MM.yyyy"; // how the main form writes a find date
// This mask is written into the date picker as its text before any date is set.
const char* const dateMask = "%dd.%mm.%yyyy";

// The damage text has lines; its field has one, where each break shows as in the list.

std::string damageInOneLine(const std::string& damage) {
    // The line breaks are replaced by the list's one-line form.
    const QString oneLine = toolkit::inOneLine(damage);
    return toolkit::fromQString(oneLine);
}

// This undoes damageInOneLine by turning each shownLineBreak into "\r\n" and appending the rest
// unchanged. For example, "a", shownLineBreak, "b" becomes "a\r\nb", and an empty text stays
// empty.
std::string damageFromOneLine(const std::string& oneLine) {
    std::string damage;
    std::size_t start = 0;
    for (std::size_t at; (at = oneLine.find(shownLineBreak, start)) != std::string::npos;) {
        damage.append(oneLine, start, at - start).append("\r\n");
        start = at + shownLineBreak.size();
    }
    return damage.append(oneLine, start);
}

} // namespace

// The window must exist before its controls are created, and the controls must exist before they
// are named and filled. The shown values are kept so that readEditWindow can tell what the user
// changed.
void openEditWindow(toolkit::Toolkit& tk, const CapRecord& record, EditWindowShown& shown) {
    toolkit::WindowSpec window;
    window.title = QStringLiteral("Ändern");
    window.client = QSize(250, 190);
    window.position = QPoint(65, 56);
    tk.openWindow(editWindow, window);
    for (const ControlSpec& entry : controls) {
        tk.createControl(entry);
    }
    nameEditWindowControls(tk);
    tk.setText(Control::EditSetNumberField, textFromNumber(record.setNumber()));
    tk.setText(Control::EditCapNumberField, textFromNumber(record.capNumber()));
    tk.setText(Control::EditNameField, record.name());
    tk.setText(Control::EditCountryField, record.country());
    tk.setText(Control::EditFoundDatePicker, dateMask);
    // A stored date that does not match dateFormat gives an invalid QDate. The picker then keeps
    // whatever date it already holds.
    const QDate found =
        QDate::fromString(toolkit::toQString(record.foundDate()), QLatin1String(dateFormat));
    if (found.isValid()) {
        tk.setDate(Control::EditFoundDatePicker, found);
    }
    // The date is read back from the picker rather than taken from found, so an untouched picker
    // compares equal later even when the stored date could not be parsed.
    shown.date = tk.date(Control::EditFoundDatePicker);
    // The one-line damage text is both shown and remembered. The comparison in readEditWindow is
    // made against this text, not the stored one.
    shown.damage = damageInOneLine(std::string(record.damage()));
    tk.setText(Control::EditDamageField, shown.damage);
    tk.setText(Control::EditImagePathField, record.imagePath());
}

// The fields are taken by value, so anything this window does not edit passes through unchanged.
CapFields readEditWindow(const toolkit::Toolkit& tk, const EditWindowShown& shown,
                         CapFields fields) {
    fields.setNumber = numberFromText(tk.text(Control::EditSetNumberField));
    fields.capNumber = numberFromText(tk.text(Control::EditCapNumberField));
    fields.name = tk.text(Control::EditNameField);
    fields.country = tk.text(Control::EditCountryField);
    // A date the user did not change never replaces what was stored, whatever form it had.
    const QDate date = tk.date(Control::EditFoundDatePicker);
    if (date != shown.date) {
        fields.foundDate = toolkit::fromQString(date.toString(QLatin1String(dateFormat)));
    }
    const std::string damage = tk.text(Control::EditDamageField);
    // The damage is rewritten only when its one-line text was edited. An unedited damage keeps its
    // stored line breaks, whatever form they have.
    if (damage != shown.damage) {
        fields.damage = damageFromOneLine(damage);
    }
    // The path and the other text fields are always taken from the window, changed or not.
    fields.imagePath = tk.text(Control::EditImagePathField);
    return fields;
}

// This closes the window opened by openEditWindow.
void closeEditWindow(toolkit::Toolkit& tk) {
    tk.closeWindow(editWindow);
}

} // namespace dovra
