// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/AtomicFile.h"
#include "collection/CapCollection.h"
#include "ui/PrintPages.h"

#include <QString>
#include <QStringView>
#include <span>

namespace dovra {

// The file types "Exportieren..." offers.
enum class ExportType {
    CsvTable,
    PdfList,
    PictureBoard,
    PictureBoardWithBacks,
    HtmlCatalogue,
    HtmlCatalogueWithoutPictures
};

// What an export writes: the records at the positions, in their order, under the heading.
struct ExportContent {
    const CapCollection& collection;
    RowPositions rows;
    const PrintHeading& heading;
    const PrintProgress& progress;
};

// One type of export file: its entry in the dialog's list, the extension its files have, and
// the writer that fills an opened file, saying why when it could not.
struct ExportWriter {
    ExportType type;
    QStringView filter;    // e.g. "CSV-Tabelle (*.csv)"
    QStringView extension; // e.g. ".csv"
    FileResult (*write)(AtomicFile& file, const ExportContent& content);
};

// Every type, in the order of the dialog's list: a further format is one more entry here.
std::span<const ExportWriter> exportWriters();
const ExportWriter& exportWriter(ExportType type);
// The dialog's list of them, e.g. "CSV-Tabelle (*.csv)|*.csv|PDF-Liste (*.pdf)|*.pdf".
QString exportFilter();

} // namespace dovra
