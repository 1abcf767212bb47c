// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListPdf.h"

#include "Columns.h"
#include "ui/toolkit/Text.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace dovra {

namespace {

constexpr double cellPoints = 8;
constexpr double paddingPoints = 2;
// The share of the width each column takes, left to right.
constexpr std::array<double, columnCount> columnShares = {0.08, 0.08, 0.08, 0.24, 0.14, 0.12, 0.26};

// A cell's text as printed: every line break a line break of the layout.
QString printedText(const CapRecord& record, int column, std::size_t byteLimit) {
    QString text = toolkit::withLineBreaks(cellText(record, column, byteLimit));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

class Table {
public:
    explicit Table(const PageFrame& frame)
        : frame_(frame), font_(frame.font(cellPoints)), titleFont_(frame.font(cellPoints, true)),
          metrics_(font_, &frame.device()), padding_(frame.points(paddingPoints)),
          lineHeight_(metrics_.lineSpacing()) {
        double x = frame.body().left();
        for (int k = 0; k < columnCount; ++k) {
            const double width = frame.body().width() * columnShares[static_cast<std::size_t>(k)];
            cells_[static_cast<std::size_t>(k)] = {x, width};
            x += width;
        }
        titleHeight_ = lineHeight_ + 2 * padding_;
        // A row is at most a page's room under the titles; what goes beyond is not printed.
        maxLines_ =
            std::max(1, static_cast<int>((frame.body().height() - titleHeight_ - 2 * padding_) /
                                         lineHeight_));
        // No text is laid out beyond what its lines can show, however long it is.
        byteLimit_ = static_cast<std::size_t>(maxLines_) * 400;
    }

    // The lines of the row's tallest cell, at most maxLines_.
    int linesOf(const CapRecord& record) const {
        int lines = 1;
        for (int k = 0; k < columnCount; ++k) {
            lines = std::max(lines, layOut(printedText(record, k, byteLimit_), k, nullptr));
        }
        return lines;
    }
    double rowHeight(int lines) const { return lines * lineHeight_ + 2 * padding_; }
    double titleHeight() const { return titleHeight_; }

    void paintTitles(QPainter& painter, double top) const {
        painter.setFont(titleFont_);
        for (int k = 0; k < columnCount; ++k) {
            const QRectF cell = cellRect(k, top, titleHeight_);
            painter.drawText(cell.adjusted(padding_, padding_, -padding_, -padding_),
                             Qt::AlignLeft | Qt::AlignVCenter, columnTitle(columnRule(k).column));
        }
        paintGrid(painter, top, titleHeight_);
    }

    void paintRow(QPainter& painter, const CapRecord& record, double top, int lines) const {
        painter.setFont(font_);
        const double height = rowHeight(lines);
        for (int k = 0; k < columnCount; ++k) {
            const QString text = printedText(record, k, byteLimit_);
            const QRectF cell = cellRect(k, top, height);
            painter.save();
            painter.setClipRect(cell);
            layOut(text, k, &painter, QPointF(cell.left() + padding_, top + padding_));
            painter.restore();
        }
        paintGrid(painter, top, height);
    }

private:
    struct Cell {
        double left;
        double width;
    };

    QRectF cellRect(int k, double top, double height) const {
        const Cell& cell = cells_[static_cast<std::size_t>(k)];
        return {cell.left, top, cell.width, height};
    }

    // The lines the text takes in column k, painted at `at` when a painter is given. A text
    // that fits one line is measured only: most cells are short, and a table of a hundred
    // thousand rows measures each twice.
    int layOut(const QString& text, int k, QPainter* painter, QPointF at = {}) const {
        const double width = cells_[static_cast<std::size_t>(k)].width - 2 * padding_;
        if (!text.contains(QChar::LineSeparator) && metrics_.horizontalAdvance(text) <= width) {
            if (painter) {
                painter->drawText(QPointF(at.x(), at.y() + metrics_.ascent()), text);
            }
            return 1;
        }
        QTextLayout layout(text, font_, &frame_.device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        while (lines < maxLines_) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            line.setPosition(QPointF(0, lines * lineHeight_));
            ++lines;
        }
        layout.endLayout();
        if (painter) {
            layout.draw(painter, at);
        }
        return std::max(lines, 1);
    }

    void paintGrid(QPainter& painter, double top, double height) const {
        painter.setPen(QPen(Qt::gray, frame_.points(0.5)));
        const QRectF& body = frame_.body();
        painter.drawRect(QRectF(body.left(), top, body.width(), height));
        for (int k = 1; k < columnCount; ++k) {
            const double x = cells_[static_cast<std::size_t>(k)].left;
            painter.drawLine(QPointF(x, top), QPointF(x, top + height));
        }
        painter.setPen(Qt::black);
    }

    const PageFrame& frame_;
    QFont font_;
    QFont titleFont_;
    QFontMetricsF metrics_;
    double padding_;
    double lineHeight_;
    double titleHeight_ = 0;
    int maxLines_ = 1;
    std::size_t byteLimit_ = 0;
    std::array<Cell, columnCount> cells_{};
};

} // namespace

bool printRecordTable(QPagedPaintDevice& device, const CapCollection& collection, RowPositions rows,
                      const PrintHeading& heading, const PrintProgress& progress) {
    const PageFrame frame(device);
    const Table table(frame);
    const double bottom = frame.body().bottom();

    // First the lines of every row and where the pages start, then the pages. Counting takes
    // a tenth to a fifth of the time, more for long names that wrap: an eighth of the bar.
    const auto done = [](std::size_t counted, std::size_t painted) {
        return (counted + 7 * painted) / 8;
    };
    std::vector<std::uint16_t> lines;
    lines.reserve(rows.size());
    std::vector<std::size_t> pageStarts{0};
    double y = frame.body().top() + table.titleHeight();
    collection.forEachAt(rows, [&](const CapRecord* record) {
        const int n = record ? table.linesOf(*record) : 1;
        lines.push_back(static_cast<std::uint16_t>(n));
        if (y + table.rowHeight(n) > bottom && lines.size() - 1 > pageStarts.back()) {
            pageStarts.push_back(lines.size() - 1);
            y = frame.body().top() + table.titleHeight();
        }
        y += table.rowHeight(n);
        if (progress && lines.size() % 256 == 0) {
            progress(done(lines.size(), 0));
        }
        return true;
    });

    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const int pages = static_cast<int>(pageStarts.size());
    int page = 0;
    std::size_t row = 0;
    bool turned = true;
    const auto startPage = [&] {
        if (page > 0 && !device.newPage()) {
            return false;
        }
        ++page;
        frame.paintHeading(painter, heading);
        frame.paintFoot(painter, page, pages);
        table.paintTitles(painter, frame.body().top());
        y = frame.body().top() + table.titleHeight();
        return true;
    };
    if (!startPage()) {
        return false;
    }
    collection.forEachAt(rows, [&](const CapRecord* record) {
        if (page < pages && row == pageStarts[static_cast<std::size_t>(page)]) {
            turned = startPage();
            if (!turned) {
                return false;
            }
        }
        if (record) {
            table.paintRow(painter, *record, y, lines[row]);
        }
        y += table.rowHeight(lines[row]);
        ++row;
        if (progress && row % 256 == 0) {
            progress(done(rows.size(), row));
        }
        return true;
    });
    return painter.end() && turned;
}

} // namespace dovra
