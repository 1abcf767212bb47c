// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <string_view>

// What the commands tell the user, gathered per subsystem so that a wording is changed, and
// checked against its neighbours, in one place. The same words may differ by a full stop
// between commands; each keeps its own exactly.
namespace dovra::texts {

inline constexpr QStringView kProgramTitle = u"Dovra";
inline constexpr std::string_view kClosing = "Programm wird geschlossen...";

namespace record {
inline constexpr std::string_view kCreating = "Datensatz wird erstellt...";
inline constexpr std::string_view kCreated =
    "Datensatz erstellt.\n\rDatensatz in Statistik aufgenommen.\r\nBereit";
inline constexpr std::string_view kDeleting = "Datensatz wird gelöscht...";
inline constexpr std::string_view kNoneSelected = "Keinen Eintrag ausgewählt";
inline constexpr QStringView kDeleteQuestion =
    u"Soll der ausgewählte Datensatz wirklich gelöscht werden?";
inline constexpr std::string_view kDeleted = "Datensatz gelöscht.\r\nBereit";
inline constexpr std::string_view kResetting = "Parameter werden gelöscht...";
inline constexpr std::string_view kReset = "Alle Parameter gelöscht.\r\nBereit";
} // namespace record

namespace edit {
inline constexpr std::string_view kNoneSelected = "Keinen Eintrag ausgewählt.";
} // namespace edit

namespace picture {
inline constexpr QStringView kChooseTitle = u"Bild laden";
inline constexpr QStringView kChooseFilter = u"Pünngs (*.png)|*.png";
// The place Windows proposed; here there is no drive C:, so only the name is kept.
inline constexpr QStringView kProposedName = u"autoexec.bat";
inline constexpr std::string_view kUnstorableName =
    "Der Dateiname enthält Zeichen, die in der Sammlung nicht gespeichert werden können.";
inline constexpr std::string_view kLoading = "Bild wird geladen...";
inline constexpr std::string_view kLoaded = "Bild geladen.\r\nBereit.";
} // namespace picture

namespace file {
inline constexpr QStringView kOpenTitle = u"Öffnen";
inline constexpr QStringView kOpenFilter =
    u"Microsoft Excel-Datenbankdatei (*.csv)|*.csv; Alle Dateien (*.*)|*.*";
inline constexpr QStringView kSaveTitle = u"Speichern";
inline constexpr QStringView kSaveFilter = u"Microsoft Excel-Datenbankdatei (*.csv)|*.csv";
inline constexpr std::string_view kNotOpened = "Die Datei konnte nicht korrekt geöffnet werden.";
inline constexpr std::string_view kTooLarge = "Die Datei ist zu groß, um sie zu öffnen.";
inline constexpr std::string_view kOpened = "Datei geöffnet.\r\nBereit.";
inline constexpr std::string_view kNotSaved = "Die Datei konnte nicht korrekt gespeichert werden.";
inline constexpr std::string_view kSaved = "Datei gespeichert.\r\nBereit.";
inline constexpr QStringView kSaveQuestion = u"Abspeichern?";
} // namespace file

namespace exporting {
inline constexpr QStringView kTitle = u"Exportieren";
// The types' entries in the dialog's list.
inline constexpr QStringView kCsvTable = u"CSV-Tabelle (*.csv)";
inline constexpr QStringView kPdfList = u"PDF-Liste (*.pdf)";
inline constexpr QStringView kPictureBoard = u"PDF-Bildtafel (*.pdf)";
inline constexpr QStringView kPictureBoardWithBacks = u"PDF-Bildtafel mit Rückseiten (*.pdf)";
inline constexpr QStringView kHtmlCatalogue = u"HTML-Katalog (*.html)";
inline constexpr QStringView kHtmlCatalogueWithoutPictures = u"HTML-Katalog ohne Bilder (*.html)";
inline constexpr std::string_view kRunning = "Export läuft...";
inline constexpr std::string_view kDone = "Export abgeschlossen.\r\nBereit.";
inline constexpr std::string_view kStopped = "Export abgebrochen.\r\nBereit.";
inline constexpr std::string_view kFailed = "Die Datei konnte nicht korrekt exportiert werden.";
inline constexpr std::string_view kPrinting = "Druck läuft...";
inline constexpr std::string_view kPrinted = "Druck abgeschlossen.\r\nBereit.";
inline constexpr std::string_view kPrintStopped = "Druck abgebrochen.\r\nBereit.";
inline constexpr std::string_view kNotPrinted = "Die Liste konnte nicht korrekt gedruckt werden.";
// Why, when the pages went to a printer rather than a file.
inline constexpr std::string_view kPrinterRefused = "Der Drucker hat den Auftrag nicht angenommen.";
// What the rows of a filtered list are, before the filter's value.
inline constexpr std::string_view kSetFilter = "Satz: ";
inline constexpr std::string_view kNameFilter = "Name enthält: ";
inline constexpr std::string_view kCountryFilter = "Land: ";
} // namespace exporting

namespace scanning {
inline constexpr QStringView kTitle = u"Scan einlesen";
inline constexpr QStringView kFilter =
    u"Bilder (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)|*.png;*.jpg;"
    u"*.jpeg;*.bmp;*.tif;*.tiff|Alle Dateien (*)|*";
inline constexpr std::string_view kReading = "Scan wird gelesen...";
inline constexpr std::string_view kWriting = "Bilder werden geschrieben...";
// Behind the number of caps: "70 Kronkorken aus dem Scan übernommen.\r\nBereit."
inline constexpr std::string_view kTaken = " Kronkorken aus dem Scan übernommen.\r\nBereit.";
inline constexpr std::string_view kCancelled = "Scan nicht übernommen.\r\nBereit.";
// Before the reason: nothing was written, no record changed.
inline constexpr std::string_view kNotTaken = "Der Scan wurde nicht übernommen.";
inline constexpr std::string_view kAllNamesTaken =
    "Alle Namen für dieses Bild sind schon vergeben.";
} // namespace scanning

namespace sort {
inline constexpr std::string_view kTooLarge = "Die Liste ist zu groß, um sie zu sortieren.";
} // namespace sort

namespace history {
// Behind the name of the step, e.g. "Löschen rückgängig gemacht.\r\nBereit."
inline constexpr std::string_view kUndone = " rückgängig gemacht.\r\nBereit.";
inline constexpr std::string_view kRedone = " wiederhergestellt.\r\nBereit.";
inline constexpr std::string_view kNoMemory = "Für diesen Schritt ist nicht genug Speicher frei.";
// The steps as the menu "Bearbeiten" names them.
inline constexpr std::string_view kAdd = "Hinzufügen";
inline constexpr std::string_view kDelete = "Löschen";
inline constexpr std::string_view kEdit = "Ändern";
inline constexpr std::string_view kOpen = "Öffnen";
inline constexpr std::string_view kScan = "Scan einlesen";
} // namespace history

} // namespace dovra::texts
