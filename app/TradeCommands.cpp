// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradeCommands.h"

#include "CommandTexts.h"
#include "ExportCommands.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/TradeList.h"
#include "ui/FileErrorTexts.h"
#include "ui/OverviewWindow.h"
#include "ui/TradeTexts.h"
#include "ui/TradeWindow.h"

#include <QDir>
#include <QFile>
#include <new>
#include <system_error>

namespace dovra {

namespace {

// Puts each problem into the notice's words; LineTooLong and OpenQuotation put the failing line's
// number into their text, and None gives an empty text.
QString problemText(const TradeListRead& read) {
    namespace trade = texts::trade;
    switch (read.problem) {
    case TradeListProblem::None:
        break;
    case TradeListProblem::NotAFile:
        return trade::kNotAFile.toString();
    case TradeListProblem::Unreadable:
        // read.error holds an errno value, told in the same words that other failed reads use.
        return QString::fromStdString(
            readFailureReason(std::error_code(read.error, std::generic_category())));
    case TradeListProblem::TooLarge:
        return trade::kTooLarge.toString();
    case TradeListProblem::Empty:
        return trade::kEmpty.toString();
    case TradeListProblem::NotText:
        return trade::kNotText.toString();
    case TradeListProblem::NoColumns:
        return trade::kNoColumns.toString();
    case TradeListProblem::NoNameColumn:
        return trade::kNoNameColumn.toString();
    case TradeListProblem::NoLandColumn:
        return trade::kNoLandColumn.toString();
    case TradeListProblem::LineTooLong:
        return trade::kLineTooLong.toString().arg(read.line);
    case TradeListProblem::OpenQuotation:
        return trade::kOpenQuotation.toString().arg(read.line);
    }
    // Reached for None and for any value the switch does not name, which gives an empty text.
    return {};
}

// Running out of memory while gathering the caps is told as a failed export, through notice mode.
void noMemory(Program& program) {
    enterNoticeMode(program,
                    std::string(texts::exporting::kFailed) + ' ' +
                        writeFailureReason(std::make_error_code(std::errc::not_enough_memory)));
}

// Their caps are no records of mine: they go to the writers as a collection of their own,
// which no history and no view knows of, so the export leaves my collection as it was.
void exportMissing(Program& program, const TradeWindow& window, const QString& title) {
    try {
        CapCollection caps;
        std::vector<std::int32_t> positions;
        const TradeList& list = window.list();
        // One record for each missing line, with only its name and country; records are appended
        // at the end, so positions run 0, 1, 2 in the same order as the lines.
        for (const TradeComparison::Missing& missing : window.comparison().missing) {
            CapFields fields;
            fields.name = list.name(missing.line);
            fields.country = list.country(missing.line);
            CapCollection::Detached record = caps.makeDetached(fields);
            caps.attachAt(caps.count(), record);
            positions.push_back(static_cast<std::int32_t>(positions.size()));
        }
        // Exports from caps, not from the program's collection, with the positions gathered above.
        exportRecordsOf(program, caps, positions, title);
    } catch (const std::bad_alloc&) {
        noMemory(program);
    }
}

// Made once and kept in `window`; the window is the context of both connections, so they go when
// it is destroyed.
TradeWindow& tradeWindow(Program& program, std::unique_ptr<TradeWindow>& window) {
    if (!window) {
        window = std::make_unique<TradeWindow>();
        TradeWindow* shown = window.get();
        QObject::connect(
            shown, &TradeWindow::exportMissingRequested, shown,
            [&program, shown](const QString& title) { exportMissing(program, *shown, title); });
        QObject::connect(
            shown, &TradeWindow::exportDoublesRequested, shown,
            [&program](const std::vector<std::int32_t>& positions, const QString& title) {
                exportRecords(program, positions, title);
            });
        // From here on the window learns of every change to the collection, also while hidden.
        program.collection.subscribe(shown);
    }
    return *window;
}

} // namespace

void compareTradeList(Program& program, OverviewWindow& overview,
                      std::unique_ptr<TradeWindow>& window) {
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Open;
    request.title = texts::trade::kOpenTitle.toString();
    request.filter = texts::trade::kOpenFilter.toString();
    request.folder = QDir::homePath();
    // An empty path means the dialog was cancelled: nothing is read and the overview keeps its
    // notice.
    const QString path = program.toolkit.dialogs().chooseFile(request);
    if (path.isEmpty()) {
        return;
    }
    TradeListRead read;
    try {
        // encodeName gives the path in the file system's own encoding.
        read = readTradeListFile(QFile::encodeName(path).toStdString());
    } catch (const std::bad_alloc&) {
        read.problem = TradeListProblem::TooLarge;
    }
    if (read.problem != TradeListProblem::None) {
        overview.showNotice(texts::trade::kNotRead.toString() + QLatin1Char(' ') +
                            problemText(read));
        return;
    }
    // A list that was read clears any notice left by an earlier failed one.
    overview.showNotice({});
    TradeWindow& shown = tradeWindow(program, window);
    // The list is moved into the window together with the overview's counts it is compared
    // against.
    shown.setTrade(overview.counts(), std::move(read.list), path);
    // show, raise and activateWindow bring the window to the front also when it was already open.
    shown.show();
    shown.raise();
    shown.activateWindow();
}

} // namespace dovra
