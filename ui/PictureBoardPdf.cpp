// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureBoardPdf.h"

#include "collection/NumberText.h"
#include "picture/DefaultPicture.h"
#include "picture/PictureFile.h"
#include "picture/PictureSet.h"
#include "ui/toolkit/Text.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace dovra {

namespace {

// perPage is 70 cells, so row 70 of a print, counted from 0, is the first cell of page 2.
constexpr int boardColumns = 7;
constexpr int boardRows = 10;
constexpr int perPage = boardColumns * boardRows;
constexpr double captionPoints = 6.5;
constexpr double paddingPoints = 2;

} // namespace

bool printPictureBoard(QPagedPaintDevice& device, const CapCollection& collection,
                       RowPositions rows, const PrintHeading& heading, int dotsPerInch,
                       const PrintProgress& progress, BoardSides sides) {
    const PageFrame frame(device);
    const QRectF body = frame.body();
    const double cellWidth = body.width() / boardColumns;
    const double cellHeight = body.height() / boardRows;
    const double padding = frame.points(paddingPoints);
    const QFont captionFont = frame.font(captionPoints);
    const QFontMetricsF caption(captionFont, &device);
    // Two caption lines: set and cap number, then the name.
    const double captionHeight = 2 * caption.lineSpacing();
    const bool backs = sides == BoardSides::FrontsAndBacks;
    // The area under which the caption stands, and the box each picture of a cell fills.
    const QSizeF area(cellWidth - 2 * padding, cellHeight - 2 * padding - captionHeight);
    // With backs, the two boxes and one padding fill the area: an area 70 units wide with padding
    // 2 gives two boxes 34 units wide.
    const QSizeF box = backs ? QSizeF((area.width() - padding) / 2, area.height()) : area;
    // The pixels the box holds at the wanted resolution: what a picture is decoded into.
    const double pixelsPerUnit = dotsPerInch / static_cast<double>(device.logicalDpiX());
    const QSize boxPixels(std::max(1, static_cast<int>(std::floor(box.width() * pixelsPerUnit))),
                          std::max(1, static_cast<int>(std::floor(box.height() * pixelsPerUnit))));
    const QImage fallback = picture::defaultPicture();

    QPainter painter;
    // Centred in the box whose top left corner is given, as large as the box allows.
    const auto drawPicture = [&](const QString& path, double left, double top) {
        QImage picture = picture::loadPictureWithin(path, boxPixels);
        if (picture.isNull()) {
            // A missing or unreadable file prints the default picture, scaled like any other.
            picture = fallback;
        }
        // The picture is fitted to the box with its own aspect, and the spare width or height is
        // split evenly on both sides.
        const QSizeF shown = QSizeF(picture.size()).scaled(box, Qt::KeepAspectRatio);
        const QPointF corner(left + (box.width() - shown.width()) / 2,
                             top + (box.height() - shown.height()) / 2);
        painter.drawImage(QRectF(corner, shown), picture);
    };
    // Nothing has been painted when begin fails, so false is returned before any page.
    if (!painter.begin(&device)) {
        return false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The page count is rounded up and is at least 1, so an empty print still has one page with
    // heading and foot. For example, 71 rows give (71 + 69) / 70 = 2 pages.
    const int pages = std::max<int>(1, static_cast<int>((rows.size() + perPage - 1) / perPage));
    std::size_t row = 0;
    // turned stays true unless a page turn fails, and it decides the result together with
    // painter.end().
    bool turned = true;
    const auto startPage = [&](int page) {
        // The device already stands on page 1, so only later pages ask it for a new page.
        if (page > 1 && !device.newPage()) {
            return false;
        }
        frame.paintHeading(painter, heading);
        frame.paintFoot(painter, page, pages);
        return true;
    };
    if (!startPage(1)) {
        return false;
    }
    collection.forEachAt(rows, [&](const CapRecord* record) {
        // row counts records that are null too, so a null record keeps its cell empty and the
        // records after it stay in their places.
        const int onPage = static_cast<int>(row % perPage);
        if (row > 0 && onPage == 0) {
            turned = startPage(static_cast<int>(row / perPage) + 1);
            if (!turned) {
                return false;
            }
        }
        ++row;
        if (!record) {
            return true;
        }
        // For example, onPage 23 lies in column 23 % 7 = 2 and row 23 / 7 = 3.
        const QRectF cell(body.left() + (onPage % boardColumns) * cellWidth,
                          body.top() + (onPage / boardColumns) * cellHeight, cellWidth, cellHeight);
        const QString first = toolkit::toQString(record->imagePath());
        drawPicture(first, cell.left() + padding, cell.top() + padding);
        if (backs) {
            // The second of the cap's pictures, whatever number and type it was found under.
            const QStringList pictures = picture::picturesOf(first);
            if (pictures.size() > 1) {
                drawPicture(pictures[1], cell.left() + 2 * padding + box.width(),
                            cell.top() + padding);
            }
        }

        // The font is set for every record because paintHeading and paintFoot change the painter's
        // font when a page starts.
        painter.setFont(captionFont);
        const QRectF captionArea(cell.left() + padding, cell.top() + padding + area.height(),
                                 area.width(), captionHeight);
        const QString numbers =
            QString::fromStdString(capCaption(record->setNumber(), record->capNumber()));
        // The name is cut to 512 characters and put on one line before it is elided to the cell's
        // width.
        const QString name = toolkit::inOneLine(record->name().substr(0, 512));
        painter.drawText(captionArea, Qt::AlignHCenter | Qt::AlignTop,
                         caption.elidedText(numbers, Qt::ElideRight, captionArea.width()) +
                             QLatin1Char('\n') +
                             caption.elidedText(name, Qt::ElideRight, captionArea.width()));
        // Progress is reported at every eighth row, counted after the increment. A null record
        // returns early and sends no report.
        if (progress && row % 8 == 0) {
            progress(row);
        }
        return true;
    });
    // painter.end() runs even when a page turn failed.
    return painter.end() && turned;
}

} // namespace dovra
