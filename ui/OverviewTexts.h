// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuTexts.h"

#include <QStringView>

// What the overview window says: its tabs, charts, tables, buttons and notices, and the names
// screen readers give its controls. Titles of record columns are the record columns' own
// (RecordColumns.h).
namespace dovra::texts::overview {

inline constexpr QStringView kWindowTitle = u"Dovra – Übersicht";
inline constexpr QStringView kCountriesTab = u"Länder";
inline constexpr QStringView kYearsTab = u"Fundjahre";
inline constexpr QStringView kDoublesTab = u"Doppelte";

// The charts and the tables beside them.
inline constexpr QStringView kCountryChart = u"Kronkorken je Land";
inline constexpr QStringView kYearChart = u"Kronkorken je Fundjahr";
inline constexpr QStringView kBars = u"Kronkorken";
// The bar of the countries the chart does not name one by one.
inline constexpr QStringView kOtherCountries = u"übrige (%1 Länder)";
inline constexpr QStringView kYearColumn = u"Jahr";
inline constexpr QStringView kCountColumn = u"Anzahl";
inline constexpr QStringView kShareColumn = u"Anteil";
// The caps whose country is empty, and those whose find date names no year.
inline constexpr QStringView kNoCountry = u"(ohne Land)";
inline constexpr QStringView kNoYear = u"ohne Datum";

// Saving a chart as a picture.
inline constexpr QStringView kSaveChart = u"Bild speichern...";
inline constexpr QStringView kSaveChartTitle = u"Bild speichern";
inline constexpr QStringView kPictureFilter = u"PNG-Bild (*.png)|*.png";
inline constexpr QStringView kCountryPictureName = u"Länder.png";
inline constexpr QStringView kYearPictureName = u"Fundjahre.png";
inline constexpr QStringView kChartSaved = u"Bild gespeichert: %1";
// Followed by why (FileErrorTexts.h).
inline constexpr QStringView kChartNotSaved = u"Das Bild konnte nicht gespeichert werden.";

// The doubles.
inline constexpr QStringView kCapsColumn = u"Kronkorken";
inline constexpr QStringView kCapsSeparator = u", ";
inline constexpr QStringView kMoreCaps = u" … und %1 weitere";
inline constexpr QStringView kNoPicture = u"Kein Bild";
inline constexpr QStringView kExportDoubles = menu::kExport; // the same export as the menu's
inline constexpr QStringView kTradeList = u"Tauschliste – Doppelte: %1 Kronkorken in %2 Gruppen";

// For screen readers: each control's name, and what it holds or does.
namespace names {
inline constexpr QStringView kTabs = u"Übersicht";
inline constexpr QStringView kInTable = u"Die Zahlen stehen auch in der Tabelle daneben.";
inline constexpr QStringView kCountryChart = u"Balkendiagramm der Kronkorken je Land";
inline constexpr QStringView kCountryTable = u"Kronkorken je Land";
inline constexpr QStringView kCountryTableHolds =
    u"Land, Anzahl und Anteil, nach jeder Spalte sortierbar";
inline constexpr QStringView kSaveCountryChart = u"Bild der Länder speichern";
inline constexpr QStringView kSaveCountryChartDoes =
    u"Speichert das Balkendiagramm der Länder als PNG-Bild.";
inline constexpr QStringView kYearChart = u"Balkendiagramm der Kronkorken je Fundjahr";
inline constexpr QStringView kYearTable = u"Kronkorken je Fundjahr";
inline constexpr QStringView kYearTableHolds =
    u"Jahr, Anzahl und Anteil, nach jeder Spalte sortierbar";
inline constexpr QStringView kSaveYearChart = u"Bild der Fundjahre speichern";
inline constexpr QStringView kSaveYearChartDoes =
    u"Speichert das Balkendiagramm der Fundjahre als PNG-Bild.";
inline constexpr QStringView kDoublesTable = u"Doppelte Kronkorken";
inline constexpr QStringView kDoublesTableHolds =
    u"Gruppen gleicher Kronkorken: Name, Land, Anzahl und ihre Nummern";
inline constexpr QStringView kRecordsTable = u"Kronkorken der gewählten Gruppe";
inline constexpr QStringView kRecordsTableHolds = u"Alle Angaben zu jedem Kronkorken der Gruppe";
inline constexpr QStringView kPicture = u"Bild des gewählten Kronkorkens";
inline constexpr QStringView kExport = u"Doppelte exportieren";
inline constexpr QStringView kExportDoes =
    u"Schreibt die Liste der Doppelten als Tauschliste in eine Datei.";
inline constexpr QStringView kNotice = u"Meldung";
} // namespace names

} // namespace dovra::texts::overview
