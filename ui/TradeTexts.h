// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuTexts.h"

#include <QStringView>

// What the comparison of trade lists says: the overview's button and its open dialog, the
// window's tables, buttons and notices, and the names screen readers give its controls. Titles
// of record columns are the record columns' own (RecordColumns.h).
namespace dovra::texts::trade {

// In the overview's tab "Doppelte", and the open dialog it brings up.
inline constexpr QStringView kCompare = u"Tauschliste vergleichen...";
inline constexpr QStringView kOpenTitle = u"Tauschliste vergleichen";
inline constexpr QStringView kOpenFilter =
    u"CSV-Tabelle (*.csv *.txt)|*.csv *.txt|Alle Dateien (*)|*";

inline constexpr QStringView kWindowTitle = u"Dovra – Tauschliste vergleichen";
// The file the list came from and how many caps it names.
inline constexpr QStringView kListFrom = u"Tauschliste: %1 – %2 Zeilen";
inline constexpr QStringView kMissing = u"Fehlt mir: %1 Kronkorken";
inline constexpr QStringView kDoublesTheyLack =
    u"Habe ich doppelt, fehlt ihnen: %1 Kronkorken in %2 Gruppen";
inline constexpr QStringView kCountColumn = u"Anzahl";
// In place of both counts when the memory does not suffice for the comparison.
inline constexpr QStringView kNoMemory = u"Für den Vergleich reicht der Speicher nicht.";
inline constexpr QStringView kExport = menu::kExport; // the same export as the menu's
// Printed under an export's title.
inline constexpr QStringView kMissingExport = u"Tauschliste %1 – fehlt mir: %2 Kronkorken";
inline constexpr QStringView kDoublesExport =
    u"Tauschliste %1 – habe ich doppelt, fehlt ihnen: %2 Kronkorken in %3 Gruppen";

// Why a file is no trade list, after kNotRead.
inline constexpr QStringView kNotRead = u"Die Tauschliste wurde nicht gelesen.";
inline constexpr QStringView kNotAFile = u"Die Datei ist keine gewöhnliche Datei.";
inline constexpr QStringView kTooLarge = u"Die Datei ist zu groß für eine Tauschliste.";
inline constexpr QStringView kEmpty = u"Die Datei ist leer.";
inline constexpr QStringView kNotText = u"Die Datei ist keine Textdatei.";
inline constexpr QStringView kNoColumns = u"Die Datei hat keine Spalten „Name“ und „Land“.";
inline constexpr QStringView kNoNameColumn = u"Die Datei hat keine Spalte „Name“.";
inline constexpr QStringView kNoLandColumn = u"Die Datei hat keine Spalte „Land“.";
inline constexpr QStringView kLineTooLong = u"Zeile %1 der Datei ist zu lang.";
inline constexpr QStringView kOpenQuotation =
    u"Die Datei endet mitten in einem Feld in Anführungszeichen, das in Zeile %1 beginnt.";

// For screen readers: each control's name, and what it holds or does.
namespace names {
inline constexpr QStringView kCompare = u"Tauschliste vergleichen";
inline constexpr QStringView kCompareDoes =
    u"Öffnet die Liste eines Tauschpartners und vergleicht sie mit der Sammlung.";
inline constexpr QStringView kSource = u"Verglichene Tauschliste";
inline constexpr QStringView kMissingCount = u"Anzahl der Kronkorken, die mir fehlen";
inline constexpr QStringView kDoublesCount = u"Anzahl meiner Doppelten, die ihnen fehlen";
inline constexpr QStringView kMissingTable = u"Fehlt mir";
inline constexpr QStringView kMissingTableHolds =
    u"Kronkorken der Tauschliste, die in der Sammlung fehlen: Name, Land, Anzahl auf der Liste";
inline constexpr QStringView kDoublesTable = u"Habe ich doppelt, fehlt ihnen";
inline constexpr QStringView kDoublesTableHolds =
    u"Doppelte der Sammlung, die auf der Tauschliste fehlen: Name, Land, Anzahl";
inline constexpr QStringView kExportMissing = u"Fehlende exportieren";
inline constexpr QStringView kExportMissingDoes =
    u"Schreibt die Kronkorken, die mir fehlen, in eine Datei.";
inline constexpr QStringView kExportDoubles = u"Doppelte für den Tausch exportieren";
inline constexpr QStringView kExportDoublesDoes =
    u"Schreibt meine Doppelten, die dem Tauschpartner fehlen, in eine Datei.";
} // namespace names

} // namespace dovra::texts::trade
