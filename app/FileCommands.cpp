// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCommands.h"

#include "ChangeSteps.h"
#include "CommandTexts.h"
#include "ListCommands.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/AtomicFile.h"
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"
#include "collection/Statistics.h"
#include "ui/StatisticsView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace dovra {

namespace {

// While a file loads, the counters are shown at most this often: often enough to watch them grow,
// rarely enough that showing them costs nothing next to reading.
constexpr qint64 statisticsInterval = 40; // ms

QString chooseCollectionFile(Program& program, toolkit::FileDialogRequest::Kind kind) {
    toolkit::FileDialogRequest request;
    request.kind = kind;
    if (kind == toolkit::FileDialogRequest::Kind::Open) {
        request.title = texts::file::kOpenTitle.toString();
        request.filter = texts::file::kOpenFilter.toString();
    } else {
        request.title = texts::file::kSaveTitle.toString();
        request.filter = texts::file::kSaveFilter.toString();
    }
    request.folder = QDir::homePath();
    return program.toolkit.dialogs().chooseFile(request);
}

void showLoadedStatistics(Program& program, const StatisticsFigures& figures,
                          std::int32_t countryEntryCount) {
    showStatistics(program.toolkit, figures, countryEntryCount);
    program.toolkit.repaintNow({Control::StatisticsLine1, Control::StatisticsLine2,
                                Control::StatisticsLine3, Control::StatisticsLine4,
                                Control::StatisticsLine5, Control::TotalLabel,
                                Control::CountryLabel, Control::SetLabel});
}

// Opened for reading only and without waiting, so that a FIFO cannot hold the program up: only a
// regular file is read. A missing file is created empty, as the open command always has done.
// Returns the descriptor and the size the file has now, or -1.
int openRegularFile(const QString& path, std::uint64_t& size) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // A device is not even opened: opening some of them already does something.
    if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return -1;
    }
    const int descriptor =
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_CREAT, 0666);
    if (descriptor < 0) {
        return -1;
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return descriptor;
}

// What an open read from its file, aside from the collection: the records, the countries new to
// CountryBox in the order of their first lines, and the statistics of the collection the two
// will make together.
struct OpenRead {
    CapCollection records;
    std::vector<std::string> newCountries;
};

// Reads the file's lines, up to the size the file had when it was opened, beside the collection:
// only a file read whole joins it, so one too large for the memory costs nothing.
OpenRead readOpenedFile(Program& program, int descriptor, std::uint64_t size,
                        StatisticsTally& tally) {
    toolkit::Toolkit& tk = program.toolkit;
    bool first = true;
    QElapsedTimer sinceShown;
    sinceShown.start();
    std::uint32_t lines = 0;
    int shownProgress = tk.progress(Control::ProgressBar);
    // The first count of bytes that shows `percent`, so that the bar moves exactly where the
    // division would move it.
    const auto firstByteOf = [size](int percent) -> std::uint64_t {
        const auto times = static_cast<std::uint64_t>(percent);
        return size / 100 * times + (size % 100 * times + 99) / 100; // no overflow
    };
    std::uint64_t nextProgressAt = 0;
    OpenRead read;
    // The countries the statistics count while the file loads: those of CountryBox and the new
    // ones found so far, which join CountryBox with the records.
    const std::int32_t entriesBefore = countCountryEntries(tk.entryTexts(Control::CountryBox));
    std::int32_t newEntries = 0;
    // CountryBox's countries and those found since, in one set: a file of a million lines asks
    // once per line, so each asks one set.
    std::unordered_set<std::string> known = program.countryEntries;
    CollectionReadCallbacks callbacks;
    callbacks.record = [&](const RecordLine& fields, std::uint64_t consumed) {
        const bool damaged = !fields.texts[TextField::Damage].empty();
        if (first) {
            tally.addAtFront(fields.setNumber, fields.capNumber, damaged);
            first = false;
        } else {
            tally.addAtEnd(fields.setNumber, fields.capNumber, damaged);
        }
        // The bar moves a hundred times per file: a million lines compare with the byte where
        // it moves next instead of each dividing.
        if (consumed >= nextProgressAt) {
            const int progress = size > 0 ? static_cast<int>(consumed * 100 / size) : 0;
            if (progress != shownProgress) {
                tk.setProgress(Control::ProgressBar, progress);
                shownProgress = progress;
            }
            nextProgressAt = firstByteOf(progress + 1);
        }
        if (++lines % 1024 == 0 && sinceShown.elapsed() >= statisticsInterval) {
            showLoadedStatistics(program, tally.figures(), entriesBefore + newEntries);
            sinceShown.restart();
        }
    };
    std::string name; // one buffer for every lookup
    callbacks.country = [&](std::string_view country) {
        name.assign(country);
        if (!known.contains(name)) {
            known.insert(name);
            read.newCountries.push_back(name);
            newEntries += countCountryEntries({name});
        }
    };
    read.records = readCollectionAside(descriptor, size, callbacks);
    return read;
}

} // namespace

void openCollectionFile(Program& program) {
    toolkit::Toolkit& tk = program.toolkit;
    const QString path = chooseCollectionFile(program, toolkit::FileDialogRequest::Kind::Open);
    std::uint64_t size = 0;
    const int descriptor = path.isEmpty() ? -1 : openRegularFile(path, size);
    if (descriptor < 0) {
        enterNoticeMode(program, texts::file::kNotOpened);
        return;
    }
    CapCollection& collection = program.collection;
    collection.compactTexts(); // an open is when the garbage of edits goes
    const std::int32_t previewedBefore = program.previewed;
    // What was taken back goes before the file is read: it may hold as much memory again.
    program.history.forgetUndone();
    bool joined = false;
    try {
        StatisticsTally tally(computeStatistics(collection));
        OpenRead read = readOpenedFile(program, descriptor, size, tally);
        if (read.records.count() > 0) {
            joined = program.history.perform(
                std::make_unique<OpenStep>(std::move(read.records), std::move(read.newCountries)));
            if (!joined) {
                throw std::bad_alloc();
            }
        }
        refreshList(program, &tally.figures());
    } catch (const std::bad_alloc&) {
        // A file too large for the memory there is: everything goes back to how it was, so no
        // unsaved record is lost to the attempt.
        ::close(descriptor);
        if (joined) {
            // Taking it back needs no more memory than the open had taken.
            program.history.withdrawLast();
        }
        try {
            refreshList(program);
        } catch (const std::bad_alloc&) {
            tk.clearRows(Control::RecordList); // no row may show a record that is gone
        }
        program.previewed = previewedBefore;
        tk.setProgress(Control::ProgressBar, 0);
        enterNoticeMode(program, texts::file::kTooLarge);
        return;
    }
    ::close(descriptor);
    showStatus(program, texts::file::kOpened);
    tk.setProgress(Control::ProgressBar, 0);
}

bool saveCollectionFile(Program& program) {
    const QString path = chooseCollectionFile(program, toolkit::FileDialogRequest::Kind::Save);
    AtomicFile file(QFile::encodeName(path).toStdString());
    if (path.isEmpty() || !file.open()) {
        enterNoticeMode(program, texts::file::kNotSaved);
        return false;
    }
    CapCollection& collection = program.collection;
    // Like every pass over the whole collection, a save that opened its file puts the add's
    // place at the end, also when the write then fails.
    program.previewed = -1;
    collection.compactTexts(); // a save is when the garbage of edits goes
    const bool written = writeCollection(
        collection, [&](std::string_view block) { return bool(file.write(block)); });
    if (!written || !file.commit()) {
        enterNoticeMode(program, texts::file::kNotSaved);
        return false;
    }
    program.history.markSaved();
    showStatus(program, texts::file::kSaved);
    return true;
}

void savePrompt(Program& program) {
    while (program.modified() &&
           program.toolkit.dialogs().askYesNo(texts::kProgramTitle.toString(),
                                              texts::file::kSaveQuestion.toString())) {
        if (saveCollectionFile(program)) {
            break;
        }
    }
}

} // namespace dovra
