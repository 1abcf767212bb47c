// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusArea.h"

#include "collection/Windows1252.h"
#include "ui/toolkit/Toolkit.h"

#include <array>

namespace dovra {

namespace {

constexpr ColourRef noticeColour{0xCC0000}; // blue

// Every control of the main window but StatusText and OkButton, in the order they change.
constexpr std::array noticeModeDisables{
    Control::RecordList,         Control::CountryCaption,   Control::CountryBox,
    Control::SetNumberCaption,   Control::SetNumberField,   Control::CapNumberCaption,
    Control::TotalNumberCaption, Control::CapNumberField,   Control::TotalNumberField,
    Control::FoundDateCaption,   Control::FoundDatePicker,  Control::DamageCaption,
    Control::DamageEditor,       Control::ImagePathCaption, Control::NameCaption,
    Control::NameField,          Control::ImagePathField,   Control::BrowseButton,
    Control::PictureView,        Control::ProgressBar,      Control::TotalLabel,
    Control::CountryLabel,       Control::SetLabel,         Control::AddButton,
    Control::DeleteButton,       Control::EditButton,       Control::QuitButton,
    Control::StatisticsFrame,    Control::StatisticsLine1,  Control::StatisticsLine2,
    Control::StatisticsLine3,    Control::StatisticsLine4,  Control::StatisticsLine5,
    Control::ResetButton,
};

// Switches every listed control together. StatusText and OkButton are not in the list, so the
// notice stays readable and OK stays usable.
void enableCommandControls(toolkit::Toolkit& tk, bool enabled) {
    for (const Control control : noticeModeDisables) {
        tk.enable(control, enabled);
    }
}

} // namespace

void showStatus(toolkit::Toolkit& tk, std::string_view text) {
    // The text is converted from UTF-8 to Windows-1252 before the toolkit receives it.
    tk.setText(Control::StatusText, windows1252FromUtf8(text));
    // Shown at once: a command that reports progress keeps the loop busy until it is done.
    tk.repaintNow({Control::StatusText});
}

ColourRef enterNoticeMode(toolkit::Toolkit& tk, std::string_view text) {
    // The colour is read before it is changed, so leaveNoticeMode can restore exactly the colour
    // that was there before.
    const ColourRef saved = tk.textColour(Control::StatusText);
    // The Notice font slot is rebuilt at size 10 in bold, then assigned to StatusText again so the
    // control picks up the new font.
    tk.makeFont(FontNumber::Notice, 10, true);
    tk.setFont(Control::StatusText, FontNumber::Notice);
    tk.setTextColour(Control::StatusText, noticeColour);
    showStatus(tk, text);
    enableCommandControls(tk, false);
    return saved;
}

void leaveNoticeMode(toolkit::Toolkit& tk, ColourRef savedTextColour) {
    // Rebuilds the same slot at size 8, not bold, and assigns it again, undoing what
    // enterNoticeMode changed.
    tk.makeFont(FontNumber::Notice, 8, false);
    tk.setFont(Control::StatusText, FontNumber::Notice);
    tk.setTextColour(Control::StatusText, savedTextColour);
    // The notice text is replaced with "Bereit." before the controls are enabled again.
    showStatus(tk, "Bereit.");
    enableCommandControls(tk, true);
}

} // namespace dovra
