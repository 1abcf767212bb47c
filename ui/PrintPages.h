// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace dovra {

// What stands above the rows on every printed page.
struct PrintHeading {
    QString date; // as printed, e.g. "12.05.2025"
    QString
        description; // what the rows are, e.g. "Land: Irland · Name enthält: Pils"; may be empty
    std::size_t count = 0;
};

// Told now and then how many rows are done, out of as many as the print has: a print in two
// passes counts each row half in each. It may throw to stop the print; the printing gives up
// as it does when memory runs out.
using PrintProgress = std::function<void(std::size_t done)>;

// The page both printed layouts share: A4 portrait with margins, the heading on top, "Seite N
// von M" at the foot, one embedded font. Lengths are in the device's own units, so the same
// layout serves a PDF file and a printer of any resolution.
class PageFrame {
public:
    // A4 portrait with the margins, on a PDF writer or a printer before painting starts.
    static void setUp(QPagedPaintDevice& device);

    explicit PageFrame(QPaintDevice& device);

    double points(double points) const { return points * dotsPerPoint_; }
    // The one face every printed text is in, so that the file embeds one font.
    QFont font(double points, bool bold = false) const;
    QPaintDevice& device() const { return device_; }

    // Where rows go: below the heading, above the foot.
    QRectF body() const { return body_; }

    void paintHeading(QPainter& painter, const PrintHeading& heading) const;
    void paintFoot(QPainter& painter, int page, int pages) const;

private:
    QPaintDevice& device_;
    double dotsPerPoint_;
    QRectF page_;
    QRectF body_;
};

} // namespace dovra
