// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportWriters.h"

#include "AtomicFileDevice.h"
#include "CommandTexts.h"
#include "collection/CsvWriter.h"
#include "ui/CatalogueHtml.h"
#include "ui/ListPdf.h"
#include "ui/PageTexts.h"
#include "ui/PictureBoardPdf.h"

#include <QPdfWriter>
#include <array>
#include <cerrno>

namespace dovra {

namespace {

// Pictures go into the PDF at the resolution of a good print, no finer.
constexpr int pdfDotsPerInch = 300;

// Each block goes through file.write; a false there stops the table.
FileResult writeCsv(AtomicFile& file, const ExportContent& content) {
    const bool written = writeCsvTable(
        content.collection, content.rows,
        [&file](std::string_view block) { return bool(file.write(block)); }, content.progress);
    if (written) {
        return {};
    }
    // A file that recorded no error of its own is reported as a plain I/O error.
    return FileResult::failed(file.error() ? file.error().value() : EIO);
}

// The PDF's pages through the file as a device. The painting says only whether it went
// through; why it did not is the device's to tell.
template <class Print> FileResult writePdf(AtomicFile& file, Print print) {
    AtomicFileDevice device(file);
    // A device that will not open is a plain I/O error; nothing is painted.
    if (!device.open(QIODevice::WriteOnly)) {
        return FileResult::failed(EIO);
    }
    bool painted = false;
    {
        // The writer lives only in this block, so it is destroyed while the device is still open,
        // before close.
        QPdfWriter writer(&device);
        writer.setResolution(pdfDotsPerInch);
        writer.setTitle(texts::pages::kTitle.toString());
        writer.setCreator(texts::kProgramTitle.toString());
        PageFrame::setUp(writer);
        painted = print(writer);
    }
    device.close();
    // The device's error outranks the painting's answer, since only the device says why.
    if (!device.intact()) {
        return FileResult::failed(device.error().value());
    }
    // Painting that failed over an intact device has no reason to give, so EIO.
    return painted ? FileResult() : FileResult::failed(EIO);
}

FileResult writeListPdf(AtomicFile& file, const ExportContent& content) {
    return writePdf(file, [&](QPdfWriter& writer) {
        return printRecordTable(writer, content.collection, content.rows, content.heading,
                                content.progress);
    });
}

template <BoardSides sides>
FileResult writePictureBoard(AtomicFile& file, const ExportContent& content) {
    return writePdf(file, [&](QPdfWriter& writer) {
        // The same dots per inch as the writer's resolution, so pictures are placed at the
        // resolution of the page.
        return printPictureBoard(writer, content.collection, content.rows, content.heading,
                                 pdfDotsPerInch, content.progress, sides);
    });
}

template <CataloguePictures pictures>
FileResult writeHtmlCatalogue(AtomicFile& file, const ExportContent& content) {
    const bool written = writeCatalogue(
        [&file](std::string_view bytes) { return bool(file.write(bytes)); }, content.collection,
        content.rows, content.heading, pictures, content.progress);
    if (written) {
        return {};
    }
    // As for CSV: the file's error if it has one, else EIO.
    return FileResult::failed(file.error() ? file.error().value() : EIO);
}

// The order is the dialog's list and the index exportTargetFor gets. Three entries share ".pdf"
// and two ".html", so a name ending in ".pdf" under another chosen type becomes PdfList, the first
// with it.
constexpr std::array writers{
    ExportWriter{ExportType::CsvTable, texts::exporting::kCsvTable, u".csv", &writeCsv},
    ExportWriter{ExportType::PdfList, texts::exporting::kPdfList, u".pdf", &writeListPdf},
    ExportWriter{ExportType::PictureBoard, texts::exporting::kPictureBoard, u".pdf",
                 &writePictureBoard<BoardSides::Fronts>},
    ExportWriter{ExportType::PictureBoardWithBacks, texts::exporting::kPictureBoardWithBacks,
                 u".pdf", &writePictureBoard<BoardSides::FrontsAndBacks>},
    ExportWriter{ExportType::HtmlCatalogue, texts::exporting::kHtmlCatalogue, u".html",
                 &writeHtmlCatalogue<CataloguePictures::Thumbnails>},
    ExportWriter{ExportType::HtmlCatalogueWithoutPictures,
                 texts::exporting::kHtmlCatalogueWithoutPictures, u".html",
                 &writeHtmlCatalogue<CataloguePictures::None>},
};

} // namespace

std::span<const ExportWriter> exportWriters() {
    return writers;
}

const ExportWriter& exportWriter(ExportType type) {
    for (const ExportWriter& writer : writers) {
        if (writer.type == type) {
            return writer;
        }
    }
    // A type not in the table gets the CSV writer.
    return writers.front();
}

QString exportFilter() {
    QStringList entries;
    for (const ExportWriter& writer : writers) {
        // Each writer adds two entries, its label then "*" and its extension: six writers give
        // twelve entries.
        entries << writer.filter.toString() << QLatin1Char('*') + writer.extension.toString();
    }
    return entries.join(QLatin1Char('|'));
}

} // namespace dovra
