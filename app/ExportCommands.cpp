// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportCommands.h"

#include "CommandTexts.h"
#include "LongWork.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/AtomicFile.h"
#include "collection/Statistics.h"
#include "ui/ExportMenu.h"
#include "ui/FileErrorTexts.h"
#include "ui/ListPdf.h"
#include "ui/LongWorkTexts.h"
#include "ui/PageTexts.h"
#include "ui/toolkit/Text.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <functional>
#include <new>
#include <optional>

namespace dovra {

namespace {

// Builds the QString from the view's own length, so the view need not end in a null byte;
// std::ssize gives the signed count QString takes.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), std::ssize(text));
}

// What the filters let through, e.g. "Land: Irland · Name enthält: Pils"; empty without one.
QString shownRowsDescription(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    QStringList parts;
    // A negative entry means CountryBox has nothing chosen, and choosing the entry allCountries is
    // no filter either; both add no part.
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
    // With no filter set the list is empty and the join gives an empty string.
    return parts.join(texts::pages::kPartSeparator);
}

PrintHeading headingFor(std::size_t count, const QString& description) {
    // The date is today's, with day and month always two digits; count is the number of rows the
    // export or print holds.
    return {QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), description, count};
}

// Moves ProgressBar and the window of the long work with the rows done, a hundred steps for
// the whole export, and stops the work when the user asked to.
PrintProgress progressBar(Program& program, LongWorkDialog& work, std::size_t total) {
    // shown starts at -1, so the first call always sets the bar. With total 400, done 3 gives 0
    // percent and done 4 gives 1; with total 0 every call gives 100.
    return [&program, &work, total, shown = -1](std::size_t done) mutable {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            program.toolkit.setProgress(Control::ProgressBar, percent);
        }
        // Called on every call, also when the percent did not change.
        advanceOrStop(work, percent);
    };
}

// What went wrong, as the sentence the notice ends with; nothing when all was written.
using Failure = std::optional<std::string>;

Failure failureOf(const FileResult& result) {
    // An empty Failure means success; otherwise the error becomes the sentence the notice ends
    // with.
    return result ? Failure() : Failure(writeFailureReason(result.error()));
}

FileResult writeExport(Program& program, LongWorkDialog& work, const CapCollection& collection,
                       const ExportTarget& target, RowPositions rows, const PrintHeading& heading) {
    AtomicFile file(QFile::encodeName(target.path).toStdString(), AtomicFile::Temporary::Unnamed,
                    AtomicFile::Backup::None);
    // A file that cannot be opened is reported as is, before any row is written.
    if (const FileResult opened = file.open(); !opened) {
        return opened;
    }
    const PrintProgress progress = progressBar(program, work, rows.size());
    // The content holds heading and progress by reference; both live on this frame until write
    // returns.
    const FileResult written =
        exportWriter(target.type).write(file, {collection, rows, heading, progress});
    // Returning before commit means the target file is never made from a half-written export.
    if (!written) {
        return written;
    }
    // The last chance to stop: after this the file is there.
    progress(rows.size());
    // The commit's own result is the export's result, so a failed commit is reported like a failed
    // write.
    return file.commit();
}

// Qt's printer tells only that it failed. Into a file, the place is asked as an export opens
// its file, which leaves nothing behind; a printer that refused the pages has no file to ask.
Failure printFailure(const QPrinter& printer) {
    // Only output into a named PDF file has a place to ask; any other output gets the
    // refused-printer sentence.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) {
        return std::string(texts::exporting::kPrinterRefused);
    }
    AtomicFile place(QFile::encodeName(printer.outputFileName()).toStdString(),
                     AtomicFile::Temporary::Unnamed, AtomicFile::Backup::None);
    const FileResult opened = place.open();
    // If the place opens, it was writable and the only reason left is a plain I/O error; otherwise
    // the open's own error says why, e.g. a missing permission.
    return writeFailureReason(opened ? std::make_error_code(std::errc::io_error) : opened.error());
}

std::string notice(std::string_view what, const std::string& why) {
    // E.g. the failed-export sentence, one space, then the reason.
    return std::string(what) + ' ' + why;
}

std::string noMemory() {
    // The same reason text a write reports for running out of memory.
    return writeFailureReason(std::make_error_code(std::errc::not_enough_memory));
}

enum class Report { Export, Print };

// Runs the writing with "läuft..." in StatusText and the bar moving, then says how it went: done,
// stopped by the user, or in notice mode what failed and why, also when memory ran out on the
// way.
void runShowingProgress(Program& program, Report report,
                        const std::function<Failure(LongWorkDialog&)>& write) {
    const bool exporting = report == Report::Export;
    showStatus(program, exporting ? texts::exporting::kRunning : texts::exporting::kPrinting);
    Failure failure;
    bool stopped = false;
    {
        LongWorkDialog work(
            program.toolkit.window(WindowNumber::Main),
            exporting ? texts::longWork::exportTitle() : texts::longWork::printTitle(),
            fromUtf8(exporting ? texts::exporting::kRunning : texts::exporting::kPrinting));
        try {
            // WorkStopped leaves failure empty, so a stop is never also reported as a failure.
            failure = write(work);
        } catch (const std::bad_alloc&) {
            failure = noMemory();
        } catch (const WorkStopped&) {
            stopped = true;
        }
    }
    // The bar goes back to 0 on every outcome: done, stopped or failed.
    program.toolkit.setProgress(Control::ProgressBar, 0);
    if (stopped) {
        showStatus(program,
                   exporting ? texts::exporting::kStopped : texts::exporting::kPrintStopped);
        return;
    }
    if (failure) {
        enterNoticeMode(
            program, notice(exporting ? texts::exporting::kFailed : texts::exporting::kNotPrinted,
                            *failure));
        return;
    }
    showStatus(program, exporting ? texts::exporting::kDone : texts::exporting::kPrinted);
}

void exportRows(Program& program, const CapCollection& collection, RowPositions rows,
                const QString& description) {
    // The menu entries are already disabled while editing; this also holds off exportRecords and
    // exportRecordsOf, which come here from other lists.
    if (program.editing) {
        return;
    }
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Save;
    request.title = texts::exporting::kTitle.toString();
    request.filter = exportFilter();
    request.folder = QDir::homePath();
    const toolkit::FileChoice choice = program.toolkit.dialogs().chooseFileAndFilter(request);
    // An empty path is a cancelled dialog: nothing is written and no status is shown.
    if (choice.path.isEmpty()) {
        return;
    }
    const ExportTarget target = exportTargetFor(choice.path, choice.filter);
    // The lambda takes everything by reference; runShowingProgress calls it before returning, so
    // all of it is still alive.
    runShowingProgress(program, Report::Export, [&](LongWorkDialog& work) {
        return failureOf(writeExport(program, work, collection, target, rows,
                                     headingFor(rows.size(), description)));
    });
}

} // namespace

ExportTarget exportTargetFor(const QString& path, int chosenFilter) {
    // E.g. chosenFilter 0 with "liste.PDF": CSV's ".csv" does not match, the loop finds PdfList
    // first (comparison ignores case), and the path stays as it is. With -1 or 6 the first writer,
    // CSV, is the chosen one.
    const std::span<const ExportWriter> writers = exportWriters();
    const ExportWriter& chosen =
        chosenFilter >= 0 && static_cast<std::size_t>(chosenFilter) < writers.size()
            ? writers[static_cast<std::size_t>(chosenFilter)]
            : writers.front();
    const auto endsIn = [&path](const ExportWriter& writer) {
        return path.endsWith(writer.extension, Qt::CaseInsensitive);
    };
    if (endsIn(chosen)) {
        return {path, chosen.type};
    }
    for (const ExportWriter& writer : writers) {
        if (endsIn(writer)) {
            return {path, writer.type};
        }
    }
    // E.g. "liste" with filter 2 becomes "liste.pdf" as a picture board.
    return {path + chosen.extension.toString(), chosen.type};
}

void setUpExport(Program& program) {
    // The menu sits in the main window's menu bar; program.exportMenu owns it.
    program.exportMenu = std::make_unique<ExportMenu>(program.toolkit.menuBar(WindowNumber::Main));
    // The menu is also the context object, so the connections end when it is destroyed; the
    // lambdas hold program by reference.
    QObject::connect(program.exportMenu.get(), &ExportMenu::exportRequested,
                     program.exportMenu.get(), [&program] { exportShownRows(program); });
    QObject::connect(program.exportMenu.get(), &ExportMenu::printRequested,
                     program.exportMenu.get(), [&program] { printShownRows(program); });
    // Sets the entries' first state from program.editing.
    updateExportMenu(program);
}

void updateExportMenu(Program& program) {
    if (program.exportMenu) {
        // Until setUpExport has run there is no menu, and this does nothing.
        program.exportMenu->setEnabled(!program.editing);
    }
}

void exportShownRows(Program& program) {
    try {
        const toolkit::ListRows& rows = program.toolkit.rows(Control::RecordList);
        exportRows(program, program.collection,
                   RowPositions(std::span<const toolkit::ListRow>(rows), &toolkit::ListRow::data),
                   shownRowsDescription(program));
    } catch (const std::bad_alloc&) {
        // Catches memory running out while building the row positions, the description or the
        // dialog; running out during the writing is handled in runShowingProgress.
        enterNoticeMode(program, notice(texts::exporting::kFailed, noMemory()));
    }
}

void exportRecords(Program& program, std::span<const std::int32_t> positions,
                   const QString& description) {
    exportRows(program, program.collection, RowPositions(positions), description);
}

void exportRecordsOf(Program& program, const CapCollection& collection,
                     std::span<const std::int32_t> positions, const QString& description) {
    // Positions index `collection`, not program.collection.
    exportRows(program, collection, RowPositions(positions), description);
}

void printShownRows(Program& program) {
    if (program.editing) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The page frame is set before the dialog, so the user sees and may change it there.
    PageFrame::setUp(printer);
    printer.setDocName(texts::pages::kTitle.toString());
    // A dialog the user cancels prints nothing and shows no status.
    if (!program.toolkit.dialogs().choosePrinter(printer)) {
        return;
    }
    runShowingProgress(program, Report::Print, [&](LongWorkDialog& work) {
        // The rows are read after the print dialog closes, inside the work.
        const toolkit::ListRows& shown = program.toolkit.rows(Control::RecordList);
        const RowPositions rows(std::span<const toolkit::ListRow>(shown), &toolkit::ListRow::data);
        const PrintProgress progress = progressBar(program, work, rows.size());
        try {
            const bool printed =
                printRecordTable(printer, program.collection, rows,
                                 headingFor(rows.size(), shownRowsDescription(program)), progress);
            // printRecordTable only says yes or no; printFailure finds the reason.
            return printed ? Failure() : printFailure(printer);
        } catch (const WorkStopped&) {
            // A printer is told to drop the job; pages printed into a file are half a list,
            // which nobody asked for.
            printer.abort();
            if (printer.outputFormat() == QPrinter::PdfFormat &&
                !printer.outputFileName().isEmpty()) {
                QFile::remove(printer.outputFileName());
            }
            // Rethrown so runShowingProgress reports the print as stopped, not failed.
            throw;
        }
    });
}

} // namespace dovra
