// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimilarWindow.h"

#include "SimilarTexts.h"
#include "Thumbnail.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>

namespace dovra {

namespace {

// Side of the square box thumbnails are decoded into; it is also the icon size, and rows are 4
// pixels taller so the icon fits.
constexpr int thumbnailSide = 40;

// Only enabled and selectable, so no cell can be edited; vertical centring is added to the given
// horizontal alignment so the text lines up with the icons in column 0.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

// The child widgets are created without a parent and are reparented to this window when the layout
// is set on it; Qt::Window gives the window its own frame even when it has a parent.
SimilarWindow::SimilarWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), status_(new QLabel), progress_(new QLabel),
      search_(new QPushButton(texts::similar::searchPicture())), table_(new QTableWidget) {
    setWindowTitle(texts::similar::title());
    setObjectName(QStringLiteral("SimilarWindow"));
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    table_->setObjectName(QStringLiteral("similar"));
    const QStringList columns = texts::similar::columns();
    table_->setColumnCount(static_cast<int>(columns.size()));
    table_->setHorizontalHeaderLabels(columns);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setIconSize(QSize(thumbnailSide, thumbnailSide));
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(thumbnailSide + 4);
    table_->horizontalHeader()->setStretchLastSection(false);
    // Only the Name column stretches to take the spare width; column 0 gets room for its icon plus
    // 60 pixels for the number beside it.
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->setColumnWidth(0, thumbnailSide + 60);
    // A table row's index is also its index into rows_, because fill writes the rows in the same
    // order and the table is never sorted.
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (row >= 0 && row < static_cast<int>(rows_.size())) {
            emit recordChosen(rows_[static_cast<std::size_t>(row)].position);
        }
    });
    progress_->setObjectName(QStringLiteral("progress"));
    connect(search_, &QPushButton::clicked, this, &SimilarWindow::pictureSearchRequested);
    auto* top = new QHBoxLayout;
    top->addWidget(status_, 1);
    top->addWidget(search_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addWidget(progress_);
    resize(720, 480);
    // Starting with nothing typed and no rows shows how to use the window.
    showRows(QString(), {});
}

SimilarWindow::~SimilarWindow() = default;

void SimilarWindow::showRows(const QString& typed, const std::vector<Row>& rows) {
    // Blank or whitespace-only input shows the usage text whatever rows arrive; e.g. "  " with
    // three rows still gives howToUse().
    fill(typed.trimmed().isEmpty() ? texts::similar::howToUse()
         : rows.empty()            ? texts::similar::noneSimilar()
                                   : texts::similar::found(static_cast<int>(rows.size()), typed),
         rows);
}

void SimilarWindow::showPictureRows(const QString& fileName, const std::vector<Row>& rows) {
    fill(rows.empty() ? texts::similar::noneByPicture(fileName)
                      : texts::similar::foundByPicture(static_cast<int>(rows.size()), fileName),
         rows);
}

void SimilarWindow::showNotice(const QString& notice) {
    fill(notice, {});
}

void SimilarWindow::showProgress(int done, int total, int unreadable) {
    // A total of 0 clears the progress line instead of showing "0 von 0".
    progress_->setText(total == 0 ? QString() : texts::similar::compared(done, total, unreadable));
}

void SimilarWindow::fill(const QString& status, const std::vector<Row>& rows) {
    // The generation is raised and published to latest_ before the table changes. A worker still
    // decoding older rows then stops at its next picture, and pictureLoaded drops any results
    // already queued for the old generation.
    rows_ = rows;
    latest_->store(++generation_);
    status_->setText(status);
    // Clears the old items but keeps the headers; setRowCount then fits the table to the new rows.
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<std::size_t>(r)];
        table_->setItem(r, 0, cell(row.setNumber, Qt::AlignRight));
        table_->setItem(r, 1, cell(row.capNumber, Qt::AlignRight));
        table_->setItem(r, 2, cell(row.name));
        table_->setItem(r, 3, cell(row.country));
        table_->setItem(r, 4, cell(row.foundDate));
        table_->setItem(r, 5, cell(texts::similar::percent(row.percent), Qt::AlignRight));
    }
    // Called only after the items exist, because pictureLoaded puts each icon on a row's column-0
    // item.
    loadPictures();
}

void SimilarWindow::loadPictures() {
    // Captured by value, so each queued result carries the generation it was decoded for.
    const int generation = generation_;
    QStringList paths;
    for (const Row& row : rows_) {
        // Rows without a picture still add an empty path, so index i stays equal to the table row.
        // loadThumbnail returns a null image for an empty path, and pictureLoaded ignores it.
        paths << row.picture;
    }
    if (paths.isEmpty()) {
        return;
    }
    // The window may be gone by the time a picture arrives: the pointer then tells.
    QPointer<SimilarWindow> self(this);
    const QSize box(thumbnailSide, thumbnailSide);
    // The worker holds its own copy of the shared pointer, so the atomic lives on even after the
    // window is destroyed.
    QThreadPool::globalInstance()->start([paths, box, generation, self, latest = latest_] {
        for (int i = 0; i < paths.size(); ++i) {
            if (latest->load() != generation) {
                return; // typing on made these rows old: no use decoding the rest
            }
            const QImage picture = loadThumbnail(paths[i], box);
            // Queued to the application object, so pictureLoaded runs on that object's thread, the
            // main one, and never on the pool thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, i, picture] {
                    if (self) {
                        self->pictureLoaded(generation, i, picture);
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

void SimilarWindow::pictureLoaded(int generation, int row, const QImage& picture) {
    if (generation != generation_ || picture.isNull()) {
        return; // rows shown anew meanwhile, or nothing to show
    }
    // item() gives null for a row the table no longer has, so the icon is only set when the cell
    // exists.
    if (QTableWidgetItem* item = table_->item(row, 0)) {
        item->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}

} // namespace dovra
