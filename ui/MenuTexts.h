// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// The menus the main window gained beside its menu "Datei", whose texts are its own: what each
// menu and entry says, in one place.
namespace dovra::texts::menu {

inline constexpr QStringView kEdit = u"&Bearbeiten";
inline constexpr QStringView kUndo = u"Rückgängig";
inline constexpr QStringView kRedo = u"Wiederherstellen";
// Between an entry and the step it would take back or bring back: "Rückgängig: Löschen".
inline constexpr QStringView kStepSeparator = u": ";

inline constexpr QStringView kView = u"&Ansicht";
inline constexpr QStringView kOverview = u"Übersicht...";

// In the menu "Datei".
inline constexpr QStringView kExport = u"Exportieren...";
inline constexpr QStringView kPrint = u"Drucken...";
inline constexpr QStringView kScan = u"Scan einlesen...";

} // namespace dovra::texts::menu
