// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewCharts.h"

#include "OverviewTexts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QSet>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace dovra {

namespace {

// The axis takes each category name once and drops a repeated one, which would put every bar
// after it under the wrong name. Cut names can repeat, and so can a country that spells one
// of the window's own labels, so a repeated name gets invisible zero-width spaces added.
QStringList shownLabels(const QStringList& labels) {
    QStringList shown;
    QSet<QString> seen;
    for (QString label : labels) {
        if (label.size() > CountChart::labelLength) {
            label = label.left(CountChart::labelLength - 1) + QStringLiteral("…");
        }
        while (seen.contains(label)) {
            label += QChar(0x200B);
        }
        seen.insert(label);
        shown << label;
    }
    return shown;
}

// Ticks of 1, 2 or 5 times a power of ten, at most about five of them up to the highest count:
// whole numbers, so no two ticks carry the same label.
qreal tickStep(qreal highest) {
    qreal step = 1;
    for (qreal power = 1;; power *= 10) {
        for (const qreal factor : {1, 2, 5}) {
            step = factor * power;
            if (highest / step <= 5) {
                return step;
            }
        }
    }
}

} // namespace

CountChart::CountChart(Bars bars, const QString& title, QWidget* parent)
    : QChartView(parent), bars_(bars), chart_(new QChart),
      series_(bars == Bars::Horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                       : new QBarSeries),
      set_(new QBarSet(texts::overview::kBars.toString())), categories_(new QBarCategoryAxis),
      counts_(new QValueAxis) {
    setChart(chart_); // the view owns the chart, the chart its series and axes
    chart_->setTitle(title);
    chart_->legend()->hide();
    chart_->setAnimationOptions(QChart::NoAnimation);
    series_->append(set_);
    chart_->addSeries(series_);
    counts_->setLabelFormat(QStringLiteral("%d"));
    counts_->setTickType(QValueAxis::TicksDynamic);
    counts_->setTickAnchor(0);
    counts_->setRange(0, 1);
    if (bars == Bars::Horizontal) {
        chart_->addAxis(categories_, Qt::AlignLeft);
        chart_->addAxis(counts_, Qt::AlignBottom);
    } else {
        chart_->addAxis(categories_, Qt::AlignBottom);
        chart_->addAxis(counts_, Qt::AlignLeft);
    }
    series_->attachAxis(categories_);
    series_->attachAxis(counts_);
    // Thirty country names or fifty years at the chart's usual size: the axis cuts a name to
    // "..." as soon as it is wider than its bar, so the names are smaller than the window's
    // text, never cut by the axis (shownLabels cuts the long ones), and years stand upright.
    QFont labelFont = categories_->labelsFont();
    labelFont.setPointSizeF(std::max<qreal>(6, labelFont.pointSizeF() * 0.8));
    categories_->setLabelsFont(labelFont);
    categories_->setTruncateLabels(false);
    if (bars == Bars::Vertical) {
        categories_->setLabelsAngle(-90);
    }
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(420, 320);
}

void CountChart::setBars(const QStringList& labels, QList<qreal> values) {
    QStringList shown = shownLabels(labels);
    if (bars_ == Bars::Horizontal) {
        // Horizontal bars go upwards from the axis's first category.
        std::reverse(shown.begin(), shown.end());
        std::reverse(values.begin(), values.end());
    }
    if (shown == categories_->categories() && set_->count() == values.size()) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (set_->at(i) != values[i]) {
                set_->replace(i, values[i]);
            }
        }
    } else {
        set_->remove(0, set_->count());
        categories_->clear();
        categories_->append(shown);
        set_->append(values);
    }
    const qreal highest = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
    const qreal step = tickStep(highest);
    counts_->setTickInterval(step);
    counts_->setRange(0, std::max<qreal>(std::ceil(highest / step), 1) * step);
}

QStringList CountChart::labels() const {
    QStringList labels = categories_->categories();
    if (bars_ == Bars::Horizontal) {
        std::reverse(labels.begin(), labels.end());
    }
    return labels;
}

QList<qreal> CountChart::values() const {
    QList<qreal> values;
    for (int i = 0; i < set_->count(); ++i) {
        values << set_->at(i);
    }
    if (bars_ == Bars::Horizontal) {
        std::reverse(values.begin(), values.end());
    }
    return values;
}

QColor CountChart::barColour() const {
    return set_->color();
}

QImage CountChart::picture(qreal scale) const {
    // The chart lays itself out when the event loop next runs; a save may come before that.
    chart_->layout()->activate();
    const QSize shown = viewport()->size();
    QImage image(shown * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The scene drawn anew at the larger size, not a screenshot blown up. render() is not
    // const, though drawing changes nothing of the view.
    const_cast<CountChart*>(this)->QGraphicsView::render(&painter, QRectF(image.rect()),
                                                         QRect(QPoint(0, 0), shown));
    return image;
}

} // namespace dovra
