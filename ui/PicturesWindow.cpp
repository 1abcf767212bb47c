// SPDX-License-Identifier: GPL-3.0-or-later
#include "PicturesWindow.h"

#include "PicturesTexts.h"
#include "Thumbnail.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>

namespace dovra {

namespace {

// The gap in pixels between cells, also used by load to work out each cell's share of the row.
constexpr int cellGap = 8;

} // namespace

PicturesWindow::PicturesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), caption_(new QLabel), row_(new QHBoxLayout) {
    setWindowTitle(texts::pictures::title());
    setObjectName(QStringLiteral("PicturesWindow"));
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setWordWrap(true);
    row_->setSpacing(cellGap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addLayout(row_, 1);
    // Each resize restarts the single-shot timer, so a dragged edge loads the pictures once, 120
    // ms after the last resize.
    reload_.setSingleShot(true);
    reload_.setInterval(120);
    connect(&reload_, &QTimer::timeout, this, &PicturesWindow::load);
    resize(640, 360);
    // cells_ is still empty here, so the early return in showPictures is skipped and the caption
    // reads noneSelected from the start.
    showPictures(QString(), {});
}

PicturesWindow::~PicturesWindow() = default;

void PicturesWindow::showPictures(const QString& caption, const QStringList& paths) {
    // The early return needs cells, so a cap without pictures sets its caption again each time it
    // is shown.
    if (!cells_.empty() && caption == caption_->text() && paths == paths_) {
        return; // the same cap again, as after a sort that left it selected
    }
    paths_ = paths;
    caption_->setText(caption.isEmpty() ? texts::pictures::noneSelected()
                      : paths.isEmpty()
                          ? caption + QStringLiteral("\n") + texts::pictures::noPicture()
                          : caption);
    // The old cells leave the layout and are deleted before the new ones are added.
    for (QLabel* cell : cells_) {
        row_->removeWidget(cell);
        delete cell;
    }
    cells_.clear();
    for (int i = 0; i < paths.size(); ++i) {
        auto* cell = new QLabel;
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumSize(32, 32);
        // The Ignored policy keeps a loaded pixmap from growing its cell, and stretch 1 gives each
        // cell an equal share of the row.
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        cell->setFrameShape(QFrame::StyledPanel);
        cell->setToolTip(paths[i]);
        cell->setAccessibleName(
            texts::pictures::pictureName(i + 1, static_cast<int>(paths.size())));
        cell->setObjectName(QStringLiteral("picture%1").arg(i + 1));
        row_->addWidget(cell, 1);
        cells_.push_back(cell);
    }
    load();
}

void PicturesWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!cells_.empty()) {
        reload_.start();
    }
}

void PicturesWindow::load() {
    // Stopping the timer keeps a pending resize from loading the pictures a second time. The
    // generation goes up even without cells, so pictures from an earlier load are dropped.
    reload_.stop();
    const int generation = ++generation_;
    if (cells_.empty()) {
        return;
    }
    // Each cell's share of the row, as the layout will give it.
    const int count = static_cast<int>(cells_.size());
    const QRect room = contentsRect();
    // For example, a content width of 640 with 2 cells gives (640 − 3 × 8) / 2 = 308 pixels per
    // cell. 32 is the least.
    const int width = std::max(32, (room.width() - (count + 1) * cellGap) / count);
    const int height = std::max(32, room.height() - caption_->sizeHint().height() - 3 * cellGap);
    const QSize box(width, height);
    // The worker gets its own copy of the paths, since paths_ may be replaced while it runs.
    const QStringList paths = paths_;
    // The window may be gone by the time a picture arrives: the pointer then tells.
    QPointer<PicturesWindow> self(this);
    // Pictures are decoded one after another on a pool thread. Each one is sent back through a
    // queued call to the application object, so the labels are only changed on that object's
    // thread.
    QThreadPool::globalInstance()->start([paths, box, generation, self] {
        for (int i = 0; i < paths.size(); ++i) {
            QImage picture = loadThumbnail(paths[i], box);
            // A small picture is shown as large as its cell allows too.
            if (!picture.isNull() && picture.width() < box.width() &&
                picture.height() < box.height()) {
                picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, i, picture] {
                    // self becomes null once the window is destroyed, and the picture is then
                    // dropped.
                    if (self) {
                        self->loaded(generation, i, picture);
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

void PicturesWindow::loaded(int generation, int index, const QImage& picture) {
    // The index check covers a load whose cells were replaced by fewer.
    if (generation != generation_ || index >= static_cast<int>(cells_.size())) {
        return; // asked for again meanwhile
    }
    QLabel* cell = cells_[static_cast<std::size_t>(index)];
    if (picture.isNull()) {
        // The label shows either a pixmap or a text, so the old pixmap is cleared before the text
        // is set.
        cell->setPixmap({});
        cell->setText(texts::pictures::unreadable());
    } else {
        cell->setText(QString());
        cell->setPixmap(QPixmap::fromImage(picture));
    }
}

} // namespace dovra
