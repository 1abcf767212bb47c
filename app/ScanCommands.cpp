// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanCommands.h"

#include "CapPictures.h"
#include "ChangeSteps.h"
#include "CommandTexts.h"
#include "ListCommands.h"
#include "LongWork.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/NewFile.h"
#include "collection/NumberText.h"
#include "collection/Statistics.h"
#include "picture/PictureSet.h"
#include "scan/CapCrop.h"
#include "scan/CapFinder.h"
#include "ui/FileErrorTexts.h"
#include "ui/LongWorkTexts.h"
#include "ui/ScanDialog.h"
#include "ui/ScanDialogTexts.h"
#include "ui/ScanMenu.h"
#include "ui/ScanReader.h"
#include "ui/toolkit/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>
#include <optional>

namespace dovra {

namespace {

namespace say = texts::scanning;

// How far down the list the dialog looks to say beforehand which rows have no first picture:
// more outlines than this do not fit on any tray.
constexpr int rowsLookedAt = 10000;

scan::ScanImage imageOf(const QImage& image) {
    return {image.constBits(), image.width(), image.height(), image.bytesPerLine()};
}

QString qs(std::string_view windows1252) {
    return toolkit::toQString(windows1252);
}

// The list's rows as the dialog needs to know them.
ShownRows shownRows(Program& program) {
    const toolkit::Toolkit& tk = program.toolkit;
    ShownRows rows;
    rows.count = tk.rowCount(Control::RecordList);
    const int looked = std::min(rows.count, rowsLookedAt);
    rows.haveFirstPicture.reserve(static_cast<std::size_t>(looked));
    for (int row = 0; row < looked; ++row) {
        const CapRecord* record = program.collection.recordAt(tk.rowData(Control::RecordList, row));
        rows.haveFirstPicture.push_back(record && !record->imagePath().empty());
    }
    return rows;
}

// One picture to write: the name it should get without its ".png", and for a row the record.
struct Crop {
    std::string stem;
    std::int32_t position = -1; // the record's for pictures of rows; -1 for new records
    CapFields fields;           // a new record's, its picture set once written
};

QString pictureStem(const QString& folder, std::int32_t set, std::int32_t cap) {
    return QDir(folder).filePath(QStringLiteral("%1-%2").arg(set).arg(cap));
}

std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// New records in reading order: the set of SetNumberField, or the next free one; cap numbers
// after the largest one that set has; name, country and found date from the form.
std::vector<Crop> newRecordCrops(Program& program, std::size_t count, const QString& folder) {
    const toolkit::Toolkit& tk = program.toolkit;
    const CapCollection& collection = program.collection;
    const std::string typedSet = tk.text(Control::SetNumberField);
    const bool newSet = typedSet.empty();
    const std::int32_t typed = newSet ? 0 : numberFromText(typedSet);
    // One walk: the largest set for a new one, or the typed set's last cap. A new set has no
    // caps yet.
    std::int32_t largestSet = 0;
    std::int32_t lastCap = 0;
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        const CapRecord* record = collection.recordAt(i);
        largestSet = std::max(largestSet, record->setNumber());
        if (!newSet && record->setNumber() == typed) {
            lastCap = std::max(lastCap, record->capNumber());
        }
    }
    const std::int32_t set = newSet ? largestSet + 1 : typed;
    const std::string country = tk.text(Control::CountryBox);
    std::vector<Crop> crops(count);
    for (std::size_t i = 0; i < count; ++i) {
        CapFields& fields = crops[i].fields;
        fields.setNumber = set;
        fields.capNumber = lastCap + 1 + static_cast<std::int32_t>(i);
        fields.totalNumber = collection.count() + 1 + static_cast<std::int32_t>(i);
        fields.name = tk.text(Control::NameField);
        fields.country = country == allCountries ? std::string() : country;
        fields.foundDate = tk.text(Control::FoundDatePicker);
        crops[i].stem = fileName(pictureStem(folder, fields.setNumber, fields.capNumber));
    }
    return crops;
}

// The list's rows, top to bottom, as far as there are outlines; for backs only the rows whose
// record has a first picture, beside which the back goes as its next numbered picture.
std::vector<Crop> rowCrops(Program& program, std::size_t outlines, ScanUse use,
                           const QString& folder) {
    const toolkit::Toolkit& tk = program.toolkit;
    const int rows = std::min<int>(static_cast<int>(outlines), tk.rowCount(Control::RecordList));
    std::vector<Crop> crops(static_cast<std::size_t>(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row) {
        Crop& crop = crops[static_cast<std::size_t>(row)];
        crop.position = tk.rowData(Control::RecordList, row);
        const CapRecord* record = program.collection.recordAt(crop.position);
        if (!record) {
            crop.position = -1;
            continue;
        }
        if (use == ScanUse::FirstPictures) {
            crop.stem = fileName(pictureStem(folder, record->setNumber(), record->capNumber()));
            continue;
        }
        const QString first = qs(record->imagePath());
        const int number = first.isEmpty() ? 0 : picture::freePictureNumber(first);
        if (number > 0) {
            const QString back = picture::numberedPicture(picture::asPng(first), number);
            crop.stem = fileName(back.chopped(4)); // without ".png"
        }
    }
    return crops;
}

// Removes what an import wrote, when the import does not go through.
void removeAll(const std::vector<std::string>& written) {
    for (const std::string& path : written) {
        QFile::remove(QFile::decodeName(path.c_str()));
    }
}

void notTaken(Program& program, const std::string& why) {
    program.toolkit.setProgress(Control::ProgressBar, 0);
    enterNoticeMode(program, std::string(say::kNotTaken) + ' ' + why);
}

// Writes the pictures and makes the records' change one step; a failure anywhere leaves
// nothing written and nothing changed.
void take(Program& program, const QImage& image, const ScanDialog& dialog) {
    showStatus(program, say::kWriting);
    // Asked for a moment ago in the scan's dialog: the window shows at once.
    LongWorkDialog work(program.toolkit.window(WindowNumber::Main), texts::longWork::scanTitle(),
                        QString::fromUtf8(say::kWriting.data(), std::ssize(say::kWriting)), 0);
    const auto progress = [&](int percent) {
        program.toolkit.setProgress(Control::ProgressBar, percent);
        advanceOrStop(work, percent);
    };
    const std::vector<scan::CapCircle>& outlines = dialog.outlines();
    const ScanUse use = dialog.use();
    std::vector<Crop> crops = use == ScanUse::NewRecords
                                  ? newRecordCrops(program, outlines.size(), dialog.folder())
                                  : rowCrops(program, outlines.size(), use, dialog.folder());
    std::vector<std::string> written;
    std::vector<CapFields> added;
    std::vector<ScanStep::Change> changed;
    const scan::ScanImage scan = imageOf(image);
    try {
        std::vector<bool> wanted;
        for (const Crop& crop : crops) {
            wanted.push_back(!crop.stem.empty());
        }
        progress(0);
        // Packing takes nearly all the time, writing the files little.
        const auto packed = [&](std::size_t done) {
            progress(static_cast<int>(done * 90 / crops.size()));
        };
        const std::vector<QByteArray> pngs = capPictures(scan, outlines, wanted, packed);
        for (std::size_t i = 0; i < crops.size(); ++i) {
            Crop& crop = crops[i];
            if (crop.stem.empty()) {
                continue;
            }
            const QByteArray& png = pngs[i];
            const NewFile made =
                writeNewFile(crop.stem, ".png", std::string_view(png.constData(), png.size()));
            if (!made.result) {
                removeAll(written);
                const bool allTaken = made.result.error() == std::errc::file_exists;
                notTaken(program, allTaken ? std::string(say::kAllNamesTaken)
                                           : writeFailureReason(made.result.error()));
                return;
            }
            written.push_back(made.path);
            progress(static_cast<int>(90 + (i + 1) * 10 / crops.size()));
            const std::string path = toolkit::fromQString(QFile::decodeName(made.path.c_str()));
            if (use == ScanUse::NewRecords) {
                crop.fields.imagePath = path;
                added.push_back(std::move(crop.fields));
            } else if (use == ScanUse::FirstPictures) {
                CapFields before = program.collection.recordAt(crop.position)->fields();
                CapFields after = before;
                after.imagePath = path;
                changed.push_back({crop.position, std::move(before), std::move(after)});
            }
        }
        // The last moment to stop: after this the caps are in the collection.
        progress(100);
    } catch (const std::bad_alloc&) {
        removeAll(written);
        notTaken(program, writeFailureReason(std::make_error_code(std::errc::not_enough_memory)));
        return;
    } catch (const WorkStopped&) {
        removeAll(written);
        program.toolkit.setProgress(Control::ProgressBar, 0);
        showStatus(program, say::kCancelled);
        return;
    }
    work.hide();
    program.toolkit.setProgress(Control::ProgressBar, 0);
    // Backs change no record: the files beside the first pictures are the whole change.
    if (!added.empty() || !changed.empty()) {
        if (!program.history.perform(std::make_unique<ScanStep>(
                program.collection, std::move(added), std::move(changed)))) {
            removeAll(written);
            enterNoticeMode(program, texts::history::kNoMemory);
            return;
        }
        refreshList(program);
        program.recordCount = program.collection.count();
        program.toolkit.setText(Control::TotalNumberField, textFromNumber(program.recordCount));
    }
    showStatus(program, std::to_string(written.size()) + std::string(say::kTaken));
}

} // namespace

void importScan(Program& program) {
    if (program.editing) {
        return;
    }
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Open;
    request.title = say::kTitle.toString();
    request.filter = say::kFilter.toString();
    request.folder = QDir::homePath();
    const QString path = program.toolkit.dialogs().chooseFile(request);
    if (path.isEmpty()) {
        return;
    }
    showStatus(program, say::kReading);
    try {
        const ScanReading reading = readScan(path);
        if (reading.problem != ScanProblem::None) {
            enterNoticeMode(program, scanProblemText(reading, path).toStdString());
            return;
        }
        ScanDialog dialog(reading.image, scan::findCaps(imageOf(reading.image)),
                          QFileInfo(path).dir().filePath(texts::scanDialog::defaultFolderName()),
                          shownRows(program), program.toolkit.dialogs(),
                          program.toolkit.window(WindowNumber::Main));
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialog.exec() != QDialog::Accepted) {
            showStatus(program, say::kCancelled);
            return;
        }
        take(program, reading.image, dialog);
    } catch (const std::bad_alloc&) {
        notTaken(program, writeFailureReason(std::make_error_code(std::errc::not_enough_memory)));
    }
}

void updateScanMenu(Program& program) {
    if (program.scanMenu) {
        program.scanMenu->setEnabled(!program.editing);
    }
}

void setUpScan(Program& program) {
    program.scanMenu = std::make_unique<ScanMenu>(program.toolkit.menuBar(WindowNumber::Main));
    QObject::connect(program.scanMenu.get(), &ScanMenu::scanRequested, program.scanMenu.get(),
                     [&program] { importScan(program); });
}

} // namespace dovra
