// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimilarCommands.h"

#include "PictureIndexer.h"
#include "Program.h"
#include "collection/NameIndex.h"
#include "collection/Statistics.h"
#include "scan/CapSignature.h"
#include "ui/ScanReader.h"
#include "ui/SimilarTexts.h"
#include "ui/SimilarWindow.h"
#include "ui/ViewMenu.h"
#include "ui/toolkit/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <unordered_map>

namespace dovra {

namespace {

constexpr std::size_t shownRows = 50;

// The signatures are derived data: kept where the system keeps caches, never among settings.
std::string signatureCacheFile() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(base)) {
        base = QDir::home().filePath(QStringLiteral(".cache"));
    }
    return QFile::encodeName(QDir(base).filePath(QStringLiteral("dovra/signaturen"))).toStdString();
}

SimilarWindow::Row rowOf(const CapRecord& record, std::int32_t position, int percent) {
    return {position,
            QString::number(record.setNumber()),
            QString::number(record.capNumber()),
            toolkit::toQString(record.name()),
            toolkit::toQString(record.country()),
            toolkit::toQString(record.foundDate()),
            percent,
            toolkit::toQString(record.imagePath())};
}

} // namespace

Similar::Similar(Program& program) : program_(program) {
    follow_.setSingleShot(true);
    follow_.setInterval(0);
    QObject::connect(&follow_, &QTimer::timeout, [this] { follow(); });
}

Similar::~Similar() {
    if (index_) {
        program_.collection.unsubscribe(this);
        program_.collection.unsubscribe(index_.get());
    }
}

void Similar::show() {
    if (!index_) {
        index_ = std::make_unique<NameIndex>(program_.collection);
        pictures_ = std::make_unique<PictureIndexer>(signatureCacheFile());
        QObject::connect(pictures_.get(), &PictureIndexer::progressed, pictures_.get(), [this] {
            if (window_) {
                const PictureIndexer::Progress p = pictures_->progress();
                window_->showProgress(p.done, p.total, p.unreadable);
                pictureIndexed(p.done == p.total);
            }
        });
        relist_.setSingleShot(true);
        relist_.setInterval(1000);
        QObject::connect(&relist_, &QTimer::timeout, [this] { followSoon(); });
        wantPictures({0, program_.collection.count()});
        // The index first: it has caught up by the time this asks it.
        program_.collection.subscribe(index_.get());
        program_.collection.subscribe(this);
    }
    if (!window_) {
        window_ = std::make_unique<SimilarWindow>();
        QObject::connect(window_.get(), &SimilarWindow::recordChosen, window_.get(),
                         [this](std::int32_t position) { choose(position); });
        QObject::connect(window_.get(), &SimilarWindow::pictureSearchRequested, window_.get(),
                         [this] { askForPicture(); });
        const PictureIndexer::Progress p = pictures_->progress();
        window_->showProgress(p.done, p.total, p.unreadable);
    }
    follow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Similar::followName() {
    ++pictureReading_; // a photo still being read is no longer the question
    pictureFile_.clear();
    pictureSignature_.reset();
    followSoon();
}

void Similar::followSoon() {
    if (window_ && window_->isVisible()) {
        follow_.start();
    }
}

void Similar::follow() {
    follow_.stop();
    if (!window_ || !index_) {
        return;
    }
    if (!pictureFile_.isEmpty()) {
        // The photo was read once; a change to the collection only lists its records anew.
        if (pictureSignature_) {
            listPicture();
        }
        return;
    }
    const toolkit::Toolkit& tk = program_.toolkit;
    const std::string name = tk.text(Control::NameField);
    std::string country = tk.text(Control::CountryBox);
    if (country == allCountries) {
        country.clear();
    }
    std::vector<SimilarWindow::Row> rows;
    for (const NameIndex::Similar& found : index_->similar(name, country)) {
        const CapRecord* record = program_.collection.recordAt(found.position);
        if (!record) {
            continue;
        }
        rows.push_back(rowOf(*record, found.position, found.percent));
    }
    window_->showRows(toolkit::toQString(name), rows);
}

// The record's row in RecordList, where the list shows it: selected as a click would.
void Similar::choose(std::int32_t position) {
    toolkit::Toolkit& tk = program_.toolkit;
    const int rows = tk.rowCount(Control::RecordList);
    for (int row = 0; row < rows; ++row) {
        if (tk.rowData(Control::RecordList, row) == position) {
            tk.selectRow(Control::RecordList, row);
            return;
        }
    }
}

void Similar::askForPicture() {
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Open;
    request.title = texts::similar::searchPictureTitle();
    request.filter = texts::similar::searchPictureFilter();
    request.folder = QDir::homePath();
    const QString path = program_.toolkit.dialogs().chooseFile(request);
    if (!path.isEmpty()) {
        searchPicture(path);
    }
}

void Similar::followPicture() {
    if (!window_ || !window_->isVisible()) {
        return;
    }
    // Typing a path in passes through names of no file; only a picture that is there counts.
    const QString path = toolkit::toQString(program_.toolkit.text(Control::ImagePathField));
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        searchPicture(path);
    }
}

// What a photo gave: its signature, or why there is none. Made on a worker, since a photo of
// 50 megapixels takes a moment to decode.
struct PhotoReading {
    ScanReading scan; // its problem only; the pixels are not kept
    std::optional<scan::CapSignature> signature;
};

namespace {

PhotoReading readPhoto(const QString& path) {
    PhotoReading photo;
    ScanReading reading = readScan(path);
    if (reading.problem != ScanProblem::None) {
        photo.scan = std::move(reading);
        return photo;
    }
    const scan::ScanImage view{reading.image.constBits(), reading.image.width(),
                               reading.image.height(), reading.image.bytesPerLine()};
    // A photo shows the cap on its ground; a picture cut out close, as the collection's are,
    // shows none, and the cap fills its square. Anything else without a cap on it is no cap.
    photo.signature = scan::photoSignature(view);
    const int shorter = std::min(view.width, view.height);
    const int longer = std::max(view.width, view.height);
    if (!photo.signature && longer * 10 <= shorter * 11) {
        photo.signature = scan::storedSignature(view);
    }
    return photo;
}

} // namespace

void Similar::searchPicture(const QString& path) {
    if (!window_ || !pictures_) {
        return;
    }
    pictureFile_ = QFileInfo(path).fileName();
    pictureSignature_.reset();
    const int reading = ++pictureReading_;
    window_->showNotice(texts::similar::readingPicture(pictureFile_));
    // The window may be gone, or another picture or name asked for, by the time this is read.
    QPointer<SimilarWindow> shown(window_.get());
    QThreadPool::globalInstance()->start([this, path, reading, shown] {
        auto photo = std::make_shared<PhotoReading>(readPhoto(path));
        QMetaObject::invokeMethod(
            shown.data() ? static_cast<QObject*>(shown.data()) : QCoreApplication::instance(),
            [this, path, reading, shown, photo] {
                if (shown && reading == pictureReading_) {
                    pictureRead(path, *photo);
                }
            },
            Qt::QueuedConnection);
    });
}

void Similar::pictureRead(const QString& path, const PhotoReading& photo) {
    if (photo.scan.problem != ScanProblem::None) {
        window_->showNotice(scanProblemText(photo.scan, path));
        return;
    }
    if (!photo.signature) {
        window_->showNotice(texts::similar::noCapOnPicture(pictureFile_));
        return;
    }
    pictureSignature_ = photo.signature;
    listPicture();
}

// A photo searched while pictures are still being compared is answered again as they arrive:
// at most once a second, and once more when the last is in.
void Similar::pictureIndexed(bool caughtUp) {
    if (!pictureSignature_) {
        return;
    }
    if (caughtUp) {
        relist_.stop();
        followSoon();
    } else if (!relist_.isActive()) {
        relist_.start();
    }
}

void Similar::listPicture() {
    const std::vector<PictureIndexer::Found> found =
        pictures_->search(*pictureSignature_, shownRows);
    std::unordered_map<std::string_view, std::size_t> rank;
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Nothing alike at all is no answer to "do I have this one?".
        if (found[i].similarity > 0) {
            rank.emplace(found[i].path, i);
        }
    }
    // The records that show those pictures, the likest picture first, each picture's records
    // in the collection's order.
    std::vector<std::pair<std::size_t, std::int32_t>> holders;
    const CapCollection& collection = program_.collection;
    for (std::int32_t position = 0; position < collection.count(); ++position) {
        if (const auto at = rank.find(collection.recordAt(position)->imagePath());
            at != rank.end()) {
            holders.emplace_back(at->second, position);
        }
    }
    std::stable_sort(holders.begin(), holders.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SimilarWindow::Row> rows;
    for (const auto& [index, position] : holders) {
        if (rows.size() == shownRows) {
            break;
        }
        rows.push_back(rowOf(*collection.recordAt(position), position, found[index].similarity));
    }
    window_->showPictureRows(pictureFile_, rows);
}

void Similar::wantPictures(PositionRange range) {
    if (!pictures_) {
        return;
    }
    std::vector<std::string> paths;
    for (std::int32_t p = range.position; p < range.position + range.count; ++p) {
        if (const CapRecord* record = program_.collection.recordAt(p)) {
            paths.emplace_back(record->imagePath());
        }
    }
    pictures_->want(paths);
}

void Similar::recordsInserted(std::span<const PositionRange> ranges) {
    for (const PositionRange& range : ranges) {
        wantPictures(range);
    }
    followSoon();
}

void Similar::recordsRemoved(std::span<const PositionRange>) {
    followSoon();
}

void Similar::recordsChanged(PositionRange range) {
    wantPictures(range);
    followSoon();
}

void setUpSimilar(Program& program) {
    program.similar = std::make_unique<Similar>(program);
    Similar* similar = program.similar.get();
    ViewMenu& menu = program.overview->menu();
    QObject::connect(&menu, &ViewMenu::similarRequested, &menu, [similar] { similar->show(); });
    // Typing a name or choosing a country asks by the name again.
    for (const Control field : {Control::NameField, Control::CountryBox}) {
        program.toolkit.setTextChangeHook(field, [similar] { similar->followName(); });
    }
    program.toolkit.setTextChangeHook(Control::ImagePathField,
                                      [similar] { similar->followPicture(); });
}

} // namespace dovra
