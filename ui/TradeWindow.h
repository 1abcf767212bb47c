// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CollectionListener.h"
#include "collection/DoublesList.h"
#include "collection/TradeComparison.h"
#include "collection/TradeList.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace dovra {

class CapCollection;
class CollectionOverview;
class MyDoublesModel;
class TheirCapsModel;

// "Dovra – Tauschliste vergleichen": a partner's list beside my collection, what they have that
// I lack and what I have twice that they lack. It blocks no other window and follows the
// collection as a listener of it: a change empties the tables at once, as their rows point into
// the collection, and they are compared again (a fold and a lookup per record) once the loop
// runs, when every listener has heard of the change, or when the window is shown again.
class TradeWindow : public QWidget, public CollectionListener {
    Q_OBJECT
public:
    explicit TradeWindow(QWidget* parent = nullptr);
    ~TradeWindow() override;

    // Compares the list, read from the file of that name, with the collection whose counts
    // (the overview's, kept up change by change) tell my doubles. The caller makes the window a
    // listener of the collection; collection and counts must outlive it.
    void setTrade(const CollectionOverview* counts, TradeList list, const QString& fileName);
    void recordsInserted(std::span<const PositionRange> ranges) override;
    void recordsRemoved(std::span<const PositionRange> ranges) override;
    void recordsChanged(PositionRange range) override;

    const TradeList& list() const { return list_; }
    const TradeComparison& comparison() const { return comparison_; }

signals:
    // "Exportieren..." under "Fehlt mir": their caps I lack (comparison().missing of list()),
    // under the title.
    void exportMissingRequested(const QString& title);
    // "Exportieren..." under my doubles: the records of each group they lack, group after group
    // as the table shows them, each group's records in collection order.
    void exportDoublesRequested(const std::vector<std::int32_t>& positions, const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changed();
    void compare();
    void requestDoublesExport();

    const CollectionOverview* counts_ = nullptr;
    const CapCollection* collection_ = nullptr;
    TradeList list_;
    QString fileName_;
    DoublesList doubles_;
    TradeComparison comparison_;
    bool stale_ = false;
    bool comparing_ = false; // a comparison waits for the loop

    QLabel* source_;
    QLabel* missingCount_;
    TheirCapsModel* missingModel_;
    QTableView* missingTable_;
    QPushButton* exportMissing_;
    QLabel* doublesCount_;
    MyDoublesModel* doublesModel_;
    QTableView* doublesTable_;
    QPushButton* exportDoubles_;
};

} // namespace dovra
