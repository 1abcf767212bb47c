// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChartView>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractBarSeries;
class QBarCategoryAxis;
class QBarSet;
class QValueAxis;

namespace dovra {

// A bar chart of counts, one bar per named category. The numbers are also in a table beside it,
// where screen readers read them.
class CountChart : public QChartView {
    Q_OBJECT
public:
    enum class Bars { Horizontal, Vertical };
    // Longer category names are cut to this many characters, ending in "…".
    static constexpr int labelLength = 40;

    CountChart(Bars bars, const QString& title, QWidget* parent = nullptr);

    // The first bar goes at the top of horizontal bars and at the left of vertical ones.
    void setBars(const QStringList& labels, QList<qreal> values);
    // As shown: labels cut to length and made unique.
    QStringList labels() const;
    QList<qreal> values() const;
    QColor barColour() const;

    // The chart as shown in the view, drawn anew at `scale` times its size on the screen.
    QImage picture(qreal scale) const;

private:
    Bars bars_;
    QChart* chart_;
    QAbstractBarSeries* series_;
    QBarSet* set_;
    QBarCategoryAxis* categories_;
    QValueAxis* counts_;
};

} // namespace dovra
