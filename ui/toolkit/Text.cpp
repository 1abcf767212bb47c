// SPDX-License-Identifier: GPL-3.0-or-later
#include "Text.h"

#include "collection/LineBreaks.h"
#include "collection/Windows1252.h"

#include <QList>

namespace dovra::toolkit {

// Sizes the string once to the byte count and fills it in place, which works because each byte
// yields exactly one UTF-16 unit; an empty view gives an empty string.
QString toQString(std::string_view windows1252) {
    QString text(static_cast<qsizetype>(windows1252.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : windows1252) {
        // Every Windows-1252 character lies in the basic plane, so one QChar each.
        *out++ =
            QChar(static_cast<char16_t>(unicodeFromWindows1252(static_cast<unsigned char>(byte))));
    }
    return text;
}

std::string fromQString(const QString& text) {
    std::string bytes;
    // The byte count can never exceed the QChar count, because a character outside the basic plane
    // takes two QChars but becomes at most one byte, so this reserve is always enough.
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t character : text.toUcs4()) {
        const auto byte = windows1252FromUnicode(character);
        // A character with no Windows-1252 byte becomes '?', so the result always has one byte per
        // character.
        bytes.push_back(static_cast<char>(byte ? *byte : '?'));
    }
    return bytes;
}

bool isWindows1252(const QString& text) {
    for (const char32_t character : text.toUcs4()) {
        if (!windows1252FromUnicode(character)) {
            return false;
        }
    }
    return true;
}

} // namespace dovra::toolkit

namespace dovra::toolkit {

namespace {

// Each run between breaks is converted on its own, and forEachLine puts one separator where a
// break was.
QString joinedAtBreaks(std::string_view text, const QString& separator) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    forEachLine(
        text, [&](std::string_view run) { result += toQString(run); },
        [&] { result += separator; });
    return result;
}

} // namespace

QString withLineBreaks(std::string_view windows1252) {
    return joinedAtBreaks(windows1252, QStringLiteral("\n"));
}

QString inOneLine(std::string_view windows1252) {
    // A text with no CR or LF skips the line walk and is converted in one pass.
    if (windows1252.find_first_of("\r\n") == std::string_view::npos) {
        return toQString(windows1252);
    }
    // shownLineBreak is held as Windows-1252 bytes, so it goes through the same conversion as the
    // text.
    return joinedAtBreaks(windows1252, toQString(shownLineBreak));
}

} // namespace dovra::toolkit
