// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapRecord.h"
#include "collection/LargeArrays.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace dovra::toolkit {

class EventQueue;

// A row of the record list: its row data, the position in the whole collection of the record it
// shows. The record is looked up and its texts are made when the row is painted, so a list of a
// million rows costs four bytes a row.
struct ListRow {
    std::int32_t data = 0;
};
// A million rows are 4 MB, made anew after every open: in huge pages, that is two faults.
using ListRows = LargeVector<ListRow>;
// The record at a row's data, or null when there is none; supplied by whoever holds the records.
using RowRecord = std::function<const CapRecord*(std::int32_t data)>;

// Adds rows at the end of a list being made, in memory the list kept from rows it showed before.
class RowBuilder {
public:
    void add(std::int32_t data) { rows_.push_back({data}); }

private:
    friend class RecordListModel;
    explicit RowBuilder(ListRows& rows) : rows_(rows) {}
    ListRows& rows_;
};
// Makes a whole list of rows: called once per list, never once per row.
using RowFill = std::function<void(RowBuilder& rows)>;

// The texts of a row's cells, in Windows-1252, at most the first `limit` characters of each;
// supplied by whoever decides what the columns show.
using CellText = std::string (*)(const CapRecord& record, int column, std::size_t limit);

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordListModel(QObject* parent);
    void setColumns(QStringList titles, CellText cellText);
    void setRowRecord(RowRecord rowRecord);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces every row at once with the rows fill adds; no row is selected afterwards. Room
    // for `expected` rows is there before fill starts. When fill throws, the rows stay as they
    // were.
    void setRows(std::size_t expected, const RowFill& fill);
    void clearRows();
    // The same for rows 0 to count - 1 with the row data 0 to count - 1, without making them:
    // after an open of a million caps, that is 4 MB of fresh memory less. They are made only
    // when someone asks for them all.
    void setRowsInOrder(std::int32_t count);
    // Row i takes the contents of the row that was at order[i]; the selection stays where it is.
    void permuteRows(std::span<const std::uint32_t> order);
    const ListRows& rows() const; // throws std::bad_alloc when rows in order cannot be made
    std::int32_t rowData(int row) const {
        return inOrder_ >= 0 ? row : rows_[static_cast<std::size_t>(row)].data;
    }
    std::string cellText(int row, int column) const; // whole

private:
    void replaceRows(ListRows rows, std::int32_t inOrder);
    // Empty, with the room of the rows shown before the last change: rows made in it touch no
    // fresh memory, which on these machines costs more than making the rows.
    ListRows takeSpareRows() const;
    void keepAsSpare(ListRows rows) const;
    const CapRecord* recordOfRow(int row) const;

    // Rows in order that are not made yet count here; -1 when rows_ holds the rows.
    mutable std::int32_t inOrder_ = -1;
    mutable ListRows rows_;
    mutable ListRows spare_; // always empty
    QStringList titles_;
    CellText cellText_;
    RowRecord rowRecord_;
};

// The list view: whole rows, at most one selected and still shown selected without the focus,
// grid lines, no row header, one fixed row height so a million rows are never measured. Clicks,
// double clicks and right clicks (also on empty space), a row becoming selected and the start
// of a drag each raise the list's control event.
class RecordListView : public QTableView {
    Q_OBJECT
public:
    RecordListView(int controlNumber, EventQueue& events, RecordListModel* model, QWidget* parent);
    int selectedRow() const;

protected:
    bool viewportEvent(QEvent* event) override;
    // Home and End go to the first and the last row, as in every list.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void raiseEvent(); // the list's control event, into the queue

    int controlNumber_;
    EventQueue& events_;
    QPoint pressPosition_;
    bool dragPossible_ = false;
};

} // namespace dovra::toolkit
