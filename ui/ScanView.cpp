// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanView.h"

#include "scan/CapFinder.h"
#include "scan/ScanShrink.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace dovra {

namespace {

// Painting a 35-megapixel scan at every repaint would make each click wait; this is as sharp
// as any screen shows the whole scan.
constexpr int shownLongSide = 2048;
// A press that moves less than this is a click.
constexpr double dragStart = 5;
// The smallest outline a drag draws, in widget pixels: less is a slip of the hand.
constexpr double smallestDrawn = 4;
// No cap outgrows the scan, and a cut-out square must stay one the import can hold: a drag
// further out draws the largest outline allowed, in scan pixels.
constexpr double largestDrawnOnScan = 15000;

// Qt's smooth scaling first copies a scan of RGB888 whole at four bytes a pixel, more than
// the scan itself, and takes seconds; the scan's own shrink averages straight from its rows.
QImage shownCopy(const QImage& scan) {
    if (std::max(scan.width(), scan.height()) <= shownLongSide) {
        return scan;
    }
    const QSize size = scan.size().scaled(shownLongSide, shownLongSide, Qt::KeepAspectRatio);
    if (scan.format() == QImage::Format_RGB888) {
        QImage shrunk(size, QImage::Format_RGB888);
        if (!shrunk.isNull() &&
            scan::shrinkScan({scan.constBits(), scan.width(), scan.height(), scan.bytesPerLine()},
                             shrunk.bits(), size.width(), size.height(), shrunk.bytesPerLine())) {
            return shrunk;
        }
    }
    return scan.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ScanView::ScanView(const QImage& scan, std::vector<scan::CapCircle> found, QWidget* parent)
    : QWidget(parent), scanSize_(scan.size()) {
    shown_ = QPixmap::fromImage(shownCopy(scan));
    for (const scan::CapCircle& circle : found) {
        outlines_.push_back({circle});
    }
    renumber();
    setMouseTracking(false);
    setMinimumSize(240, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize ScanView::sizeHint() const {
    return QSize(560, 720);
}

double ScanView::scale() const {
    if (scanSize_.isEmpty()) {
        return 1;
    }
    return std::min(static_cast<double>(width()) / scanSize_.width(),
                    static_cast<double>(height()) / scanSize_.height());
}

QPointF ScanView::origin() const {
    const double s = scale();
    return {(width() - scanSize_.width() * s) / 2, (height() - scanSize_.height() * s) / 2};
}

QPointF ScanView::toScan(QPointF point) const {
    return (point - origin()) / scale();
}

QPoint ScanView::toWidget(double x, double y) const {
    return (origin() + QPointF(x, y) * scale()).toPoint();
}

int ScanView::outlineAt(QPointF point) const {
    const QPointF at = toScan(point);
    int best = -1;
    double bestDistance = 0;
    for (std::size_t i = 0; i < outlines_.size(); ++i) {
        const scan::CapCircle& c = outlines_[i].circle;
        const double distance = std::hypot(at.x() - c.x, at.y() - c.y);
        // Where outlines overlap, the one whose centre is nearest is meant.
        if (distance <= c.radius && (best < 0 || distance < bestDistance)) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

void ScanView::renumber() {
    ordered_.clear();
    for (const Outline& outline : outlines_) {
        if (outline.in) {
            ordered_.push_back(outline.circle);
        }
    }
    scan::sortInReadingOrder(ordered_);
    for (Outline& outline : outlines_) {
        outline.number = 0;
        if (!outline.in) {
            continue;
        }
        const auto same = [&](const scan::CapCircle& c) {
            return c.x == outline.circle.x && c.y == outline.circle.y &&
                   c.radius == outline.circle.radius;
        };
        outline.number = static_cast<int>(std::find_if(ordered_.begin(), ordered_.end(), same) -
                                          ordered_.begin()) +
                         1;
    }
}

void ScanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const double s = scale();
    const QPointF o = origin();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(o, QSizeF(scanSize_) * s), shown_, shown_.rect());
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (const Outline& outline : outlines_) {
        const QPointF centre = o + QPointF(outline.circle.x, outline.circle.y) * s;
        const double r = outline.circle.radius * s;
        // Dark under light, so an outline shows on white caps and on black ones alike.
        const QColor colour = outline.in ? QColor(0, 200, 60) : QColor(160, 160, 160);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 4));
        painter.drawEllipse(centre, r, r);
        painter.setPen(QPen(colour, 2, outline.in ? Qt::SolidLine : Qt::DashLine));
        painter.drawEllipse(centre, r, r);
        if (outline.number > 0) {
            const QString number = QString::number(outline.number);
            const QRectF box = painter.fontMetrics().boundingRect(number).adjusted(-3, -1, 3, 1);
            QRectF label(QPointF(), box.size());
            label.moveCenter(centre);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 170));
            painter.drawRoundedRect(label, 3, 3);
            painter.setPen(Qt::white);
            painter.drawText(label, Qt::AlignCenter, number);
        }
    }
    if (drawing_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 200, 60), 2, Qt::DotLine));
        painter.drawEllipse(pressed_, drawnRadius_, drawnRadius_);
    }
}

void ScanView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressing_ = true;
    drawing_ = false;
    pressed_ = event->position();
    pressedOutline_ = outlineAt(pressed_);
}

void ScanView::mouseMoveEvent(QMouseEvent* event) {
    // An outline that is in is only clicked; one taken out may be drawn over anew.
    if (!pressing_ ||
        (pressedOutline_ >= 0 && outlines_[static_cast<std::size_t>(pressedOutline_)].in)) {
        return;
    }
    const QPointF d = event->position() - pressed_;
    const double distance = std::hypot(d.x(), d.y());
    if (drawing_ || distance >= dragStart) {
        drawing_ = true;
        drawnRadius_ = distance;
        update();
    }
}

void ScanView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressing_) {
        return;
    }
    pressing_ = false;
    if (drawing_) {
        drawing_ = false;
        const QPointF d = event->position() - pressed_;
        const double radius = std::hypot(d.x(), d.y());
        const QPointF centre = toScan(pressed_);
        const bool onScan = centre.x() >= 0 && centre.y() >= 0 && centre.x() < scanSize_.width() &&
                            centre.y() < scanSize_.height();
        if (radius >= smallestDrawn && onScan) {
            const double largest =
                std::min(largestDrawnOnScan, std::max(scanSize_.width(), scanSize_.height()) / 2.0);
            outlines_.push_back({{centre.x(), centre.y(), std::min(radius / scale(), largest)}});
        }
    } else if (pressedOutline_ >= 0 && outlineAt(event->position()) == pressedOutline_) {
        Outline& outline = outlines_[static_cast<std::size_t>(pressedOutline_)];
        outline.in = !outline.in;
    } else {
        return;
    }
    renumber();
    update();
    emit outlinesChanged();
}

} // namespace dovra
