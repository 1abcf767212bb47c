// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace dovra::toolkit {

namespace {

constexpr int captionIndent = 8; // from the frame's left edge to the caption's gap
constexpr int captionGap = 2;    // plain background either side of the caption

} // namespace

GroupFrame::GroupFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

// Draws the etched rectangle with the caption's area cut out of it, then the caption centred in
// that gap.
void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QString caption = title();
    // An empty caption gives a zero-wide area, so the top edge runs unbroken.
    const QRect captionArea(captionIndent, 0,
                            caption.isEmpty() ? 0
                                              : metrics.horizontalAdvance(caption) + 2 * captionGap,
                            metrics.height());
    // Half a text line down, so the top edge passes through the caption's middle: with a font 14
    // high the edge lies at y 7.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);

    // Saved and restored so the clip, which excludes the caption's area, does not also hide the
    // caption drawn afterwards.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(captionArea));
    qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
    painter.restore();
    if (!caption.isEmpty()) {
        style()->drawItemText(&painter, captionArea, Qt::AlignCenter, palette(), isEnabled(),
                              caption, QPalette::WindowText);
    }
}

} // namespace dovra::toolkit
