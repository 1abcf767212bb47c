// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace dovra {

// A line break inside a text is CR LF, LF CR, a lone CR or a lone LF: every place that reads or
// shows a text's lines counts them by these rules, so a text shows the lines it will be saved
// with. The length of the break that starts at text[at]: 2 for a pair, 1 for a lone one, 0 when
// text[at] begins none.
constexpr std::size_t lineBreakLength(std::string_view text, std::size_t at) {
    if (at >= text.size() || (text[at] != '\r' && text[at] != '\n')) {
        return 0;
    }
    const char partner = text[at] == '\r' ? '\n' : '\r';
    return at + 1 < text.size() && text[at + 1] == partner ? 2 : 1;
}

// Calls onText(run) for each run of text between breaks, in order, and onBreak() between them.
template <class OnText, class OnBreak>
void forEachLine(std::string_view text, OnText&& onText, OnBreak&& onBreak) {
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = lineBreakLength(text, at); length > 0) {
            onText(text.substr(start, at - start));
            onBreak();
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    onText(text.substr(start));
}

// How a line break shows where a text has one line to show it in (a list cell, a field): the
// user still sees where the lines were. The pilcrow is byte 0xB6 in Windows-1252.
inline constexpr std::string_view shownLineBreak = " \xB6 ";

} // namespace dovra
