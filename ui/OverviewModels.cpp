// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewModels.h"

#include "Columns.h"
#include "OverviewTexts.h"
#include "collection/OverviewRules.h"
#include "ui/toolkit/Text.h"

#include <algorithm>
#include <numeric>

namespace dovra {

// Uses QString::number with no locale or digit grouping, so 12345 shows as 12345 in every table.
QString numberText(std::int64_t number) {
    return QString::number(number);
}

// Keeps the starting sort, which setRowCount applies to each new list of rows until a header click
// calls sort.
SortedTableModel::SortedTableModel(int sortColumn, Qt::SortOrder sortOrder, QObject* parent)
    : QAbstractTableModel(parent), sortColumn_(sortColumn), sortOrder_(sortOrder) {}

int SortedTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children. The count is that of shown_, which
    // setRowCount sizes.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

void SortedTableModel::setRowCount(std::size_t count) {
    shown_.resize(count);
    // Starts from the rows' own order. For counts 1, 5 and 5 sorted by Count descending, order()
    // turns 0, 1, 2 into 1, 2, 0.
    std::iota(shown_.begin(), shown_.end(), 0u);
    order(shown_, sortColumn_, sortOrder_);
}

void SortedTableModel::sort(int column, Qt::SortOrder order) {
    // A column outside the table, such as -1, is ignored and the rows keep their places.
    if (column < 0 || column >= columnCount()) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after layoutAboutToBeChanged, which is when views hand in the persistent indexes they
    // hold, such as the selection.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> rowsBefore;
    for (const QModelIndex& index : before) {
        // Each persistent index is noted by its row in the rows' own order, before shown_ is
        // rebuilt below.
        rowsBefore.push_back(rowAt(index.row()));
    }
    sortColumn_ = column;
    sortOrder_ = order;
    // The sort starts again from the rows' own order, so the stable sort breaks ties by that order
    // and not by the previous sort.
    std::iota(shown_.begin(), shown_.end(), 0u);
    this->order(shown_, sortColumn_, sortOrder_);
    // The inverse of shown_: placeOf[own row] is the place where that row is now shown. For
    // example, shown_ 1, 2, 0 gives placeOf 2, 0, 1.
    std::vector<int> placeOf(shown_.size());
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        placeOf[shown_[i]] = static_cast<int>(i);
    }
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Each persistent index moves to its row's new place in the same column, so a selected row
        // stays selected.
        after << index(placeOf[rowsBefore[static_cast<std::size_t>(i)]], before[i].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

CountTableModel::CountTableModel(QString labelTitle, int sortColumn, Qt::SortOrder sortOrder,
                                 QObject* parent)
    : SortedTableModel(sortColumn, sortOrder, parent), labelTitle_(std::move(labelTitle)) {}

void CountTableModel::setRows(std::vector<Row> rows, std::int64_t total) {
    beginResetModel();
    rows_ = std::move(rows);
    total_ = total;
    // Called inside the reset, as setRowCount requires, so views never see rows_ and shown_ of
    // different lengths.
    setRowCount(rows_.size());
    endResetModel();
}

int CountTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columns;
}

QVariant CountTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    // A shown place is mapped to the row in its own order through rowAt, so the sort affects only
    // the order of the rows, never the rows themselves.
    const Row& row = rows_[rowAt(index.row())];
    // Numbers are right-aligned. This is answered before the display-role check, which would
    // otherwise return nothing.
    if (role == Qt::TextAlignmentRole && index.column() != Label) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case Label:
        return label(row);
    case Count:
        return numberText(row.count);
    case Share:
        // The share is taken against total_ as setRows gave it, not against the sum of the rows.
        return QString::fromStdString(shareText(row.count, total_));
    }
    return {};
}

QVariant CountTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
        // A first click on a column sorts names A to Z and numbers from high to low.
        return section == Label ? Qt::AscendingOrder : Qt::DescendingOrder; // the most first
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case Label:
        return labelTitle_;
    case Count:
        return texts::overview::kCountColumn.toString();
    case Share:
        return texts::overview::kShareColumn.toString();
    }
    return {};
}

void CountTableModel::order(std::vector<std::uint32_t>& rows, int column,
                            Qt::SortOrder order) const {
    // Count and Share sort by the same count, since each share is of one total. Equal counts keep
    // their own order.
    if (column == Count || column == Share) {
        std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
            return order == Qt::AscendingOrder ? rows_[a].count < rows_[b].count
                                               : rows_[a].count > rows_[b].count;
        });
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        return order == Qt::AscendingOrder ? labelBefore(rows_[a], rows_[b])
                                           : labelBefore(rows_[b], rows_[a]);
    });
}

CountryTableModel::CountryTableModel(QObject* parent)
    : CountTableModel(columnTitle(RecordColumn::Country), Count, Qt::DescendingOrder, parent) {}

std::string_view CountryTableModel::country(const Row& row) const {
    const CapRecord* record =
        collection_ ? collection_->recordAt(static_cast<std::int32_t>(row.key)) : nullptr;
    return record ? record->country() : std::string_view();
}

QString CountryTableModel::label(const Row& row) const {
    const std::string_view text = country(row);
    if (text.empty()) {
        return texts::overview::kNoCountry.toString();
    }
    // The country is cut to toolkit::shownTextLimit chars of its bytes before toolkit::inOneLine.
    return toolkit::inOneLine(text.substr(0, toolkit::shownTextLimit));
}

bool CountryTableModel::labelBefore(const Row& a, const Row& b) const {
    // An empty country compares below every other, so rows without a country come first in
    // ascending order.
    return country(a) < country(b); // byte by byte, as the list sorts texts
}

YearTableModel::YearTableModel(QObject* parent)
    : CountTableModel(texts::overview::kYearColumn.toString(), Label, Qt::AscendingOrder, parent) {}

QString YearTableModel::label(const Row& row) const {
    return row.key == 0 ? texts::overview::kNoYear.toString() : numberText(row.key);
}

bool YearTableModel::labelBefore(const Row& a, const Row& b) const {
    // The caps without a year after the latest year.
    const auto place = [](const Row& row) { return row.key == 0 ? lastYear + 1 : row.key; };
    return place(a) < place(b);
}

} // namespace dovra
