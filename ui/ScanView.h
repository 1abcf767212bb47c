// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <vector>

namespace dovra {

// The scan fitted to the widget with an outline round every cap, numbered in reading order. A
// click into an outline takes it out (it stays drawn, dashed and without a number) and a click
// on a taken-out one brings it back; a drag on free space, or from inside a taken-out outline,
// draws a new outline from its centre out to its edge. Outlines are kept in the scan's own pixels,
// whatever size the widget has.
class ScanView : public QWidget {
    Q_OBJECT
public:
    ScanView(const QImage& scan, std::vector<scan::CapCircle> found, QWidget* parent = nullptr);

    // The outlines that are in, in reading order, in the scan's pixels.
    const std::vector<scan::CapCircle>& outlines() const { return ordered_; }
    // Where the scan point lies in the widget now, for a test's clicks and drags.
    QPoint toWidget(double x, double y) const;

    QSize sizeHint() const override;

signals:
    void outlinesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Outline {
        scan::CapCircle circle;
        bool in = true;
        int number = 0; // in reading order among those in, from 1; 0 while taken out
    };

    double scale() const; // widget pixels per scan pixel
    QPointF origin() const;
    QPointF toScan(QPointF point) const;
    int outlineAt(QPointF point) const; // -1: free space
    void renumber();

    QPixmap shown_;  // the scan, made small enough to paint quickly
    QSize scanSize_; // of the scan itself
    std::vector<Outline> outlines_;
    std::vector<scan::CapCircle> ordered_;
    QPointF pressed_;
    int pressedOutline_ = -1;
    bool pressing_ = false;
    bool drawing_ = false;
    double drawnRadius_ = 0; // widget pixels
};

} // namespace dovra
