// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CollectionOverview.h"
#include "collection/DoublesList.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace dovra {

// The tables of the overview window, each over a list the counts made. They read the records'
// texts when a cell is shown, so the collection must still stand as the lists were made from
// it; the window refreshes them after each change.

// Plain decimal, as every number of the overview's tables is shown.
QString numberText(std::int64_t number);

// A table whose rows come in an order of their own and can be shown sorted by any column.
// Sorting keeps rows with equal values in their own order, and a selected row stays selected.
class SortedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SortedTableModel(int sortColumn, Qt::SortOrder sortOrder, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    void sort(int column, Qt::SortOrder order) override;

protected:
    // Call between beginResetModel and endResetModel: rows 0 to count - 1 in their own order,
    // shown as the last sort asked.
    void setRowCount(std::size_t count);
    // The row, in the rows' own order, shown at a place of the table.
    std::uint32_t rowAt(int place) const { return shown_[static_cast<std::size_t>(place)]; }
    // Puts the rows, which arrive in their own order, in the order of a sort by the column.
    virtual void order(std::vector<std::uint32_t>& rows, int column, Qt::SortOrder order) const = 0;

private:
    std::vector<std::uint32_t> shown_; // the rows in the order shown
    int sortColumn_;
    Qt::SortOrder sortOrder_;
};

// A table of things counted: a name, how many, and their share of the whole.
class CountTableModel : public SortedTableModel {
    Q_OBJECT
public:
    enum Column { Label, Count, Share, columns };

    struct Row {
        std::int64_t key = 0; // what the label is made from
        std::int32_t count = 0;
    };

    CountTableModel(QString labelTitle, int sortColumn, Qt::SortOrder sortOrder, QObject* parent);

    // The rows in their own order, and the total their shares are of.
    void setRows(std::vector<Row> rows, std::int64_t total);
    const std::vector<Row>& rows() const { return rows_; } // in their own order
    std::int64_t total() const { return total_; }
    // The text the label column shows for a row.
    virtual QString label(const Row& row) const = 0;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // Whether row a's label comes before row b's when sorted by the label.
    virtual bool labelBefore(const Row& a, const Row& b) const = 0;
    void order(std::vector<std::uint32_t>& rows, int column, Qt::SortOrder order) const override;

private:
    QString labelTitle_;
    std::vector<Row> rows_;
    std::int64_t total_ = 0;
};

// Land | Anzahl | Anteil, most first: a row's key is the position of the country's first record.
class CountryTableModel : public CountTableModel {
    Q_OBJECT
public:
    explicit CountryTableModel(QObject* parent = nullptr);
    void setCollection(const CapCollection* collection) { collection_ = collection; }
    QString label(const Row& row) const override;

protected:
    bool labelBefore(const Row& a, const Row& b) const override;

private:
    std::string_view country(const Row& row) const;
    const CapCollection* collection_ = nullptr;
};

// Jahr | Anzahl | Anteil in year order: a row's key is its year, 0 for the caps without one,
// which come last.
class YearTableModel : public CountTableModel {
    Q_OBJECT
public:
    explicit YearTableModel(QObject* parent = nullptr);
    QString label(const Row& row) const override;

protected:
    bool labelBefore(const Row& a, const Row& b) const override;
};

} // namespace dovra
