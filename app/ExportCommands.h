// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExportWriters.h"

#include <QString>
#include <cstdint>
#include <span>

namespace dovra {

struct Program;

// The file an export writes and its type, from the entry chosen in the dialog's list
// (exportWriters()). A name ending in the chosen type's extension is of that type; one ending in
// another type's extension is of the first type with it (".csv" a CSV table, ".pdf" the PDF
// list); any other name gets the chosen type's extension.
struct ExportTarget {
    QString path;
    ExportType type = ExportType::CsvTable;
};
ExportTarget exportTargetFor(const QString& path, int chosenFilter);

// "Exportieren..." and "Drucken..." in the menu "Datei", wired to the commands below.
void setUpExport(Program& program);
// The entries are usable unless the edit window holds the program: a command run inside its
// loop would put a dialog over the record being edited. Notice mode leaves them usable, as it
// leaves "Öffnen" and "Speichern".
void updateExportMenu(Program& program);

// Menu "Exportieren...": the rows RecordList shows, in their order, into a file the user
// chooses, as a CSV table, a PDF list or a PDF picture board. Changes no record, no flag.
void exportShownRows(Program& program);
// Menu "Drucken...": the rows RecordList shows as the PDF list's pages, on the printer the user
// chooses in Qt's print dialog.
void printShownRows(Program& program);
// The records at the positions, in that order, into a file the user chooses, as the menu's
// export does: for lists other than RecordList. The description says what they are; it is
// printed under the title.
void exportRecords(Program& program, std::span<const std::int32_t> positions,
                   const QString& description);
// The same for records of a collection that is not the user's, such as caps of another
// collector's list: the records at the positions of `collection`.
void exportRecordsOf(Program& program, const CapCollection& collection,
                     std::span<const std::int32_t> positions, const QString& description);

} // namespace dovra
