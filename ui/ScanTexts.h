// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// What reading a scanned tray of caps says, and what its window says: one catalogue, a section
// for each.
namespace dovra::scantexts {

// Why a scan gives no picture. %1 is the file's name, without its folder.
namespace reading {

inline constexpr QStringView kNotFound = u"Die Datei „%1“ gibt es nicht.";
inline constexpr QStringView kNotAFile =
    u"„%1“ ist keine Bilddatei, sondern ein Ordner, ein Gerät oder eine Pipe.";
// Followed by the reason (FileErrorTexts.h).
inline constexpr QStringView kUnreadable = u"Die Datei „%1“ konnte nicht gelesen werden.";
inline constexpr QStringView kNotAPicture =
    u"Die Datei „%1“ ist kein Bild, das Dovra lesen kann. Lesbar sind PNG, JPEG, BMP und TIFF.";
inline constexpr QStringView kCutShort =
    u"Das Bild „%1“ ist unvollständig, die Datei endet zu früh. Vielleicht wurde sie nicht "
    u"fertig gespeichert oder kopiert.";
// %2 the picture's megapixels as its file states them, %3 the most a scan may have.
inline constexpr QStringView kTooLarge =
    u"Das Bild „%1“ ist mit %2 Megapixeln zu groß. Ein Scan darf höchstens %3 Megapixel haben.";
inline constexpr QStringView kNoMemory =
    u"Für das Bild „%1“ ist nicht genug Arbeitsspeicher frei. Andere Programme zu schließen "
    u"kann helfen.";
inline constexpr QStringView kDamaged = u"Das Bild „%1“ ist beschädigt und lässt sich nicht lesen.";

} // namespace reading

} // namespace dovra::scantexts
