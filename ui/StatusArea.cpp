#include "StatusArea.h"

#include "collection/Windows1252.h"
#include "ui/toolkit/Toolkit.h"

namespace dovra {

namespace {

constexpr int noticeColour = 0xCC0000; // 0x00BBGGRR: blue

// Every control but StatusText and OkButton.
void enableCommandControls(toolkit::Toolkit& tk, bool enabled) {
    for (int n = number(Control::RecordList); n <= number(Control::StatisticsLine5); ++n) {
        tk.enable(static_cast<Control>(n), enabled);
    }
    tk.enable(Control::ResetButton, enabled);
}

} // namespace

void showStatus(toolkit::Toolkit& tk, std::string_view text) {
    tk.setText(Control::StatusText, windows1252FromUtf8(text));
    // Shown at once: a command that reports progress keeps the loop busy until it is done.
    tk.repaintNow({Control::StatusText});
}

std::int32_t enterNoticeMode(toolkit::Toolkit& tk, std::string_view text) {
    const std::int32_t saved = tk.textColour(Control::StatusText);
    tk.makeFont(noticeFont, 10, true);
    tk.setFont(Control::StatusText, noticeFont);
    tk.setTextColour(Control::StatusText, noticeColour);
    showStatus(tk, text);
    enableCommandControls(tk, false);
    return saved;
}

void leaveNoticeMode(toolkit::Toolkit& tk, std::int32_t savedTextColour) {
    tk.makeFont(noticeFont, 8, false);
    tk.setFont(Control::StatusText, noticeFont);
    tk.setTextColour(Control::StatusText, savedTextColour);
    showStatus(tk, "Bereit.");
    enableCommandControls(tk, true);
}

} // namespace dovra
