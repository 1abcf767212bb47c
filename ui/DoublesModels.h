// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OverviewModels.h"
#include "collection/DoublesList.h"

#include <cstdint>
#include <span>

namespace dovra {

// Name | Land | Anzahl | Kronkorken: the groups of doubles, the largest first. A group shows
// its first record's name and country and the SNR/KNR of its records in collection order.
class DoublesTableModel : public SortedTableModel {
    Q_OBJECT
public:
    enum Column { Name, Country, Count, Caps, columns };
    // How many records the caps column names before it says how many more there are.
    static constexpr std::size_t namedCaps = 10;

    explicit DoublesTableModel(QObject* parent = nullptr);

    void setDoubles(const CapCollection* collection, DoublesList doubles);
    const DoublesList& doubles() const { return doubles_; }
    // The group, as an index into doubles(), that a row shows; the row of a group by its id,
    // -1 when no row shows it.
    std::size_t groupAt(int row) const { return rowAt(row); }
    int rowOf(PositionGroups::Id id) const;
    // What the caps column shows for a group.
    QString capsText(std::size_t group) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    void order(std::vector<std::uint32_t>& rows, int column, Qt::SortOrder order) const override;

private:
    const CapRecord* firstRecord(std::size_t group) const;

    const CapCollection* collection_ = nullptr;
    DoublesList doubles_;
};

// The records of one group in collection order, in the record columns (RecordColumns.h), from
// SNR to the picture's path.
class GroupRecordsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GroupRecordsModel(QObject* parent = nullptr);

    // The positions must stay valid until the next call: they live in the doubles list shown.
    void setRecords(const CapCollection* collection, std::span<const std::int32_t> positions);
    const CapRecord* recordAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CapCollection* collection_ = nullptr;
    std::span<const std::int32_t> positions_;
};

} // namespace dovra
