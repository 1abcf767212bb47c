// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintPages.h"

#include "PageTexts.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace dovra {

namespace {

// 15 mm on each side, given to QPageLayout in millimetres.
constexpr double marginMillimetres = 15;
constexpr double titlePoints = 14;
constexpr double linePoints = 9;
constexpr double gapPoints = 6; // between heading and rows, rows and foot

} // namespace

void PageFrame::setUp(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(marginMillimetres, marginMillimetres, marginMillimetres, marginMillimetres),
        QPageLayout::Millimeter));
}

PageFrame::PageFrame(QPaintDevice& device)
    : device_(device), dotsPerPoint_(device.logicalDpiY() / 72.0),
      page_(0, 0, device.width(), device.height()) {
    const double title = QFontMetricsF(font(titlePoints, true), &device_).height();
    const double line = QFontMetricsF(font(linePoints), &device_).height();
    // The space above the body is the bold title line, the description line and a gap. The space
    // below is one foot line and a gap.
    const double top = title + line + points(gapPoints);
    const double foot = line + points(gapPoints);
    body_ = page_.adjusted(0, top, 0, -foot);
}

QFont PageFrame::font(double size, bool bold) const {
    // The style hint lets the font matching pick a sans-serif face when this family is not
    // installed.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

void PageFrame::paintHeading(QPainter& painter, const PrintHeading& heading) const {
    const QFont title = font(titlePoints, true);
    const double titleHeight = QFontMetricsF(title, &device_).height();
    const QRectF titleLine(page_.left(), page_.top(), page_.width(), titleHeight);
    painter.setFont(title);
    painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter, texts::pages::kTitle.toString());
    painter.setFont(font(linePoints));
    // The date stands on the title line, right-aligned, in the smaller line font.
    painter.drawText(titleLine, Qt::AlignRight | Qt::AlignVCenter, heading.date);

    QString second = heading.description;
    // The separator is only added after a description: an empty description with 12 rows gives "12
    // Kronkorken", and "Land: Irland" gives "Land: Irland · 12 Kronkorken".
    if (!second.isEmpty()) {
        second += texts::pages::kPartSeparator;
    }
    second += texts::pages::kCount.toString().arg(heading.count);
    // These metrics are for the line font set above, not the title font.
    const QFontMetricsF metrics(painter.font(), &device_);
    const QRectF secondLine(page_.left(), titleLine.bottom(), page_.width(), metrics.height());
    // A description longer than the page's width is cut off with an ellipsis, so the line never
    // wraps into the body.
    painter.drawText(secondLine, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(second, Qt::ElideRight, secondLine.width()));
}

void PageFrame::paintFoot(QPainter& painter, int page, int pages) const {
    painter.setFont(font(linePoints));
    const double height = QFontMetricsF(painter.font(), &device_).height();
    // The foot takes one line at the bottom of the page, e.g. "Seite 2 von 5" for page 2 of 5.
    painter.drawText(QRectF(page_.left(), page_.bottom() - height, page_.width(), height),
                     Qt::AlignHCenter | Qt::AlignVCenter,
                     texts::pages::kPageOfPages.toString().arg(page).arg(pages));
}

} // namespace dovra
