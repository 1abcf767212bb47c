// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportCommands.h"

#include "AtomicFileDevice.h"
#include "CommandTexts.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/AtomicFile.h"
#include "collection/CsvWriter.h"
#include "collection/Statistics.h"
#include "ui/ExportMenu.h"
#include "ui/ListPdf.h"
#include "ui/PictureBoardPdf.h"
#include "ui/toolkit/Text.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <functional>
#include <new>

namespace dovra {

namespace {

// Pictures go into the PDF at the resolution of a good print, no finer.
constexpr int pdfDotsPerInch = 300;

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), std::ssize(text));
}

// What the filters let through, e.g. "Land: Irland · Name enthält: Pils"; empty without one.
QString shownRowsDescription(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    QStringList parts;
    const int countryEntry = tk.currentEntry(Control::CountryBox);
    if (countryEntry >= 0) {
        const std::string country = tk.entryText(Control::CountryBox, countryEntry);
        if (country != allCountries) {
            parts << fromUtf8(texts::exporting::kCountryFilter) + toolkit::toQString(country);
        }
    }
    if (const std::string name = tk.text(Control::NameField); !name.empty()) {
        parts << fromUtf8(texts::exporting::kNameFilter) + toolkit::toQString(name);
    }
    if (const std::string set = tk.text(Control::SetNumberField); !set.empty()) {
        parts << fromUtf8(texts::exporting::kSetFilter) + toolkit::toQString(set);
    }
    return parts.join(QStringLiteral(" · "));
}

PrintHeading headingFor(std::size_t count, const QString& description) {
    return {QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), description, count};
}

// Moves ProgressBar with the rows done, a hundred steps for the whole export.
PrintProgress progressBar(Program& program, std::size_t total) {
    return [&program, total, shown = -1](std::size_t done) mutable {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            program.toolkit.setProgress(Control::ProgressBar, percent);
        }
    };
}

bool writePdf(AtomicFile& file, const CapCollection& collection, RowPositions rows, ExportType type,
              const PrintHeading& heading, const PrintProgress& progress) {
    AtomicFileDevice device(file);
    if (!device.open(QIODevice::WriteOnly)) {
        return false;
    }
    bool painted = false;
    {
        QPdfWriter writer(&device);
        writer.setResolution(pdfDotsPerInch);
        writer.setTitle(QStringLiteral("Kronkorken"));
        writer.setCreator(QStringLiteral("Dovra"));
        PageFrame::setUp(writer);
        painted =
            type == ExportType::PdfList
                ? printRecordTable(writer, collection, rows, heading, progress)
                : printPictureBoard(writer, collection, rows, heading, pdfDotsPerInch, progress);
    }
    device.close();
    return painted && device.intact();
}

bool writeExport(Program& program, const ExportTarget& target, RowPositions rows,
                 const PrintHeading& heading) {
    AtomicFile file(QFile::encodeName(target.path).toStdString(), AtomicFile::Temporary::Unnamed,
                    AtomicFile::Backup::None);
    if (!file.open()) {
        return false;
    }
    const PrintProgress progress = progressBar(program, rows.size());
    const bool written =
        target.type == ExportType::CsvTable
            ? writeCsvTable(
                  program.collection, rows,
                  [&file](std::string_view block) { return bool(file.write(block)); }, progress)
            : writePdf(file, program.collection, rows, target.type, heading, progress);
    return written && file.commit();
}

enum class Report { Export, Print };

// Runs the writing with "läuft..." in StatusText and the bar moving, then says how it went: done,
// or in notice mode what failed, also when memory ran out on the way.
void runShowingProgress(Program& program, Report report, const std::function<bool()>& write) {
    const bool exporting = report == Report::Export;
    showStatus(program, exporting ? texts::exporting::kRunning : texts::exporting::kPrinting);
    bool written = false;
    try {
        written = write();
    } catch (const std::bad_alloc&) {
        written = false;
    }
    program.toolkit.setProgress(Control::ProgressBar, 0);
    if (!written) {
        enterNoticeMode(program,
                        exporting ? texts::exporting::kFailed : texts::exporting::kNotPrinted);
        return;
    }
    showStatus(program, exporting ? texts::exporting::kDone : texts::exporting::kPrinted);
}

void exportRows(Program& program, RowPositions rows, const QString& description) {
    if (program.editing) {
        return;
    }
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Save;
    request.title = texts::exporting::kTitle.toString();
    request.filter = texts::exporting::kFilter.toString();
    request.folder = QDir::homePath();
    const toolkit::FileChoice choice = program.toolkit.dialogs().chooseFileAndFilter(request);
    if (choice.path.isEmpty()) {
        return;
    }
    const ExportTarget target = exportTargetFor(choice.path, choice.filter);
    runShowingProgress(program, Report::Export, [&] {
        return writeExport(program, target, rows, headingFor(rows.size(), description));
    });
}

} // namespace

ExportTarget exportTargetFor(const QString& path, int chosenFilter) {
    const auto chosen = chosenFilter == 1   ? ExportType::PdfList
                        : chosenFilter == 2 ? ExportType::PictureBoard
                                            : ExportType::CsvTable;
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        return {path, ExportType::CsvTable};
    }
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        return {path, chosen == ExportType::CsvTable ? ExportType::PdfList : chosen};
    }
    return {path +
                (chosen == ExportType::CsvTable ? QStringLiteral(".csv") : QStringLiteral(".pdf")),
            chosen};
}

void setUpExport(Program& program) {
    program.exportMenu = std::make_unique<ExportMenu>(program.toolkit.menuBar(WindowNumber::Main));
    QObject::connect(program.exportMenu.get(), &ExportMenu::exportRequested,
                     program.exportMenu.get(), [&program] { exportShownRows(program); });
    QObject::connect(program.exportMenu.get(), &ExportMenu::printRequested,
                     program.exportMenu.get(), [&program] { printShownRows(program); });
    updateExportMenu(program);
}

void updateExportMenu(Program& program) {
    if (program.exportMenu) {
        program.exportMenu->setEnabled(!program.editing);
    }
}

void exportShownRows(Program& program) {
    try {
        const toolkit::ListRows& rows = program.toolkit.rows(Control::RecordList);
        exportRows(program,
                   RowPositions(std::span<const toolkit::ListRow>(rows), &toolkit::ListRow::data),
                   shownRowsDescription(program));
    } catch (const std::bad_alloc&) {
        enterNoticeMode(program, texts::exporting::kFailed);
    }
}

void exportRecords(Program& program, std::span<const std::int32_t> positions,
                   const QString& description) {
    exportRows(program, RowPositions(positions), description);
}

void printShownRows(Program& program) {
    if (program.editing) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    PageFrame::setUp(printer);
    printer.setDocName(QStringLiteral("Kronkorken"));
    if (!program.toolkit.dialogs().choosePrinter(printer)) {
        return;
    }
    runShowingProgress(program, Report::Print, [&] {
        const toolkit::ListRows& shown = program.toolkit.rows(Control::RecordList);
        const RowPositions rows(std::span<const toolkit::ListRow>(shown), &toolkit::ListRow::data);
        return printRecordTable(printer, program.collection, rows,
                                headingFor(rows.size(), shownRowsDescription(program)),
                                progressBar(program, rows.size()));
    });
}

} // namespace dovra
