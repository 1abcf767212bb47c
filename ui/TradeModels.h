// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapCollection.h"
#include "collection/DoublesList.h"
#include "collection/TradeComparison.h"
#include "collection/TradeList.h"

#include <QAbstractTableModel>

namespace dovra {

// The two tables of the trade window, over the lists a comparison made: they read the texts
// when a cell is shown, so what they point to must stand until the next set.

// Name | Land | Anzahl: their caps I lack, as their list spells them, and how many of its lines
// name each.
class TheirCapsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Country, Count, columns };
    using QAbstractTableModel::QAbstractTableModel;

    void setCaps(const TradeList* list, const std::vector<TradeComparison::Missing>* missing);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TradeList* list_ = nullptr;
    const std::vector<TradeComparison::Missing>* missing_ = nullptr;
};

// Name | Land | Anzahl: my groups of doubles they lack, each by its first record.
class MyDoublesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Country, Count, columns };
    using QAbstractTableModel::QAbstractTableModel;

    void setGroups(const CapCollection* collection, const DoublesList* doubles,
                   const std::vector<std::size_t>* groups);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CapCollection* collection_ = nullptr;
    const DoublesList* doubles_ = nullptr;
    const std::vector<std::size_t>* groups_ = nullptr;
};

} // namespace dovra
