// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

namespace dovra::toolkit {

// A group frame as the window system draws one: an etched rectangle whose top edge runs through
// the middle of the caption, which interrupts it near the left corner. Qt's styles draw the
// caption above a frame that starts lower, which moves the frame's edge away from where the
// layout puts it.
class GroupFrame : public QGroupBox {
    Q_OBJECT
public:
    GroupFrame(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dovra::toolkit
