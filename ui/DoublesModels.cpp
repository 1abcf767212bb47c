// SPDX-License-Identifier: GPL-3.0-or-later
#include "DoublesModels.h"

#include "Columns.h"
#include "OverviewTexts.h"
#include "collection/NumberText.h"
#include "ui/toolkit/Text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dovra {

namespace {

// A cell's text: at most as much as a cell of the list shows, in one line.
QString cellText(const CapRecord& record, RecordColumn column) {
    // The text is cut to what a list cell shows before its line breaks are turned into the
    // one-line form.
    return toolkit::inOneLine(columnText(record, column, toolkit::shownTextLimit));
}

// The first eight bytes of a text as a number that orders as the bytes do, so that a sort by
// text mostly compares numbers it holds in one array rather than texts all over the collection.
std::uint64_t textPrefix(std::string_view text) {
    // The buffer starts as zeros, so a text shorter than eight bytes is padded with zero bytes. At
    // most eight bytes are copied.
    std::array<unsigned char, 8> bytes{};
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
    std::uint64_t prefix = 0;
    // The first byte ends up in the highest byte of the number, so numeric order follows byte
    // order. For example, "Ab" gives 0x4162000000000000.
    for (const unsigned char byte : bytes) {
        prefix = prefix << 8 | byte;
    }
    return prefix;
}

} // namespace

// Rows sort by the Count column, descending, until the user picks another column.
DoublesTableModel::DoublesTableModel(QObject* parent)
    : SortedTableModel(Count, Qt::DescendingOrder, parent) {}

// The reset tells every view that all rows changed. setRowCount gives the sorted base one row per
// group.
void DoublesTableModel::setDoubles(const CapCollection* collection, DoublesList doubles) {
    beginResetModel();
    collection_ = collection;
    doubles_ = std::move(doubles);
    setRowCount(doubles_.size());
    endResetModel();
}

// This is a linear scan over the shown rows, mapping each row to its group and comparing ids.
int DoublesTableModel::rowOf(PositionGroups::Id id) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (doubles_[groupAt(row)].id == id) {
            return row;
        }
    }
    return -1;
}

// The result is null when no collection is set or when the collection has no record at the group's
// first position.
const CapRecord* DoublesTableModel::firstRecord(std::size_t group) const {
    return collection_ ? collection_->recordAt(doubles_.first(group)) : nullptr;
}

// The caption is empty when no collection is set. Members whose record is missing are skipped, but
// they still count toward members.size().
QString DoublesTableModel::capsText(std::size_t group) const {
    if (!collection_) {
        return {};
    }
    const std::span<const std::int32_t> members = doubles_.members(group);
    QStringList caps;
    for (std::size_t i = 0; i < std::min(members.size(), namedCaps); ++i) {
        if (const CapRecord* record = collection_->recordAt(members[i])) {
            caps << QString::fromStdString(capCaption(record->setNumber(), record->capNumber()));
        }
    }
    QString text = caps.join(texts::overview::kCapsSeparator);
    // For example, 13 members give 10 captions followed by the "more" text with 3.
    if (members.size() > namedCaps) {
        text += texts::overview::kMoreCaps.toString().arg(members.size() - namedCaps);
    }
    return text;
}

// The table is flat: only the root has columns.
int DoublesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columns;
}

QVariant DoublesTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    // Alignment is answered before the record lookup, so the count column is right-aligned even
    // for a group with no first record.
    if (role == Qt::TextAlignmentRole && index.column() == Count) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    const std::size_t group = groupAt(index.row());
    const CapRecord* first = firstRecord(group);
    // Only the display role carries text. Every other role, and a group without a first record,
    // yields nothing.
    if (role != Qt::DisplayRole || !first) {
        return {};
    }
    switch (index.column()) {
    case Name:
        return cellText(*first, RecordColumn::Name);
    case Country:
        return cellText(*first, RecordColumn::Country);
    case Count:
        return numberText(doubles_[group].size);
    case Caps:
        return capsText(group);
    }
    return {};
}

QVariant DoublesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The Count column starts descending and every other column starts ascending.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
        return section == Count ? Qt::DescendingOrder : Qt::AscendingOrder; // the most first
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case Name:
        return columnTitle(RecordColumn::Name);
    case Country:
        return columnTitle(RecordColumn::Country);
    case Count:
        return texts::overview::kCountColumn.toString();
    case Caps:
        return texts::overview::kCapsColumn.toString();
    }
    return {};
}

// Rows holds group indices, which this sorts in place. Every sort is stable, so ties keep the
// order the rows arrived in.
void DoublesTableModel::order(std::vector<std::uint32_t>& rows, int column,
                              Qt::SortOrder order) const {
    const bool ascending = order == Qt::AscendingOrder;
    // Ascending by count uses plain size order. Descending keeps the incoming order.
    if (column == Count) {
        if (!ascending) {
            return; // the groups come so
        }
        std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
            return doubles_[a].size < doubles_[b].size;
        });
        return;
    }
    // Without a collection there are no records to take keys from, so the order stays as it is.
    if (!collection_) {
        return;
    }
    if (column == Caps) {
        // By the first cap's SNR, then its KNR.
        const auto cap = [&](std::uint32_t group) {
            const CapRecord* record = firstRecord(group);
            return std::pair(record->setNumber(), record->capNumber());
        };
        std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
            return ascending ? cap(a) < cap(b) : cap(b) < cap(a);
        });
        return;
    }
    // The Name and Country columns sort by the first record's text.
    const auto text = [&](std::uint32_t group) {
        const CapRecord* record = firstRecord(group);
        return column == Name ? record->name() : record->country();
    };
    // The prefixes are indexed by group, so every group index in rows must be below rows.size().
    // Each prefix is computed once rather than at every comparison.
    std::vector<std::uint64_t> prefixes(rows.size());
    for (const std::uint32_t group : rows) {
        prefixes[group] = textPrefix(text(group));
    }
    // Byte by byte, as the list sorts texts; equal prefixes compare the whole texts.
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        // Differing prefixes decide the order at once. Only texts whose first eight bytes agree
        // reach the full comparison.
        if (prefixes[a] != prefixes[b]) {
            return prefixes[a] < prefixes[b];
        }
        return text(a) < text(b);
    };
    // Descending swaps the arguments instead of negating the result, so equal texts keep their
    // incoming order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        return ascending ? before(a, b) : before(b, a);
    });
}

GroupRecordsModel::GroupRecordsModel(QObject* parent) : QAbstractTableModel(parent) {}

// The span is kept as a view, and the reset makes views reread all rows from it.
void GroupRecordsModel::setRecords(const CapCollection* collection,
                                   std::span<const std::int32_t> positions) {
    beginResetModel();
    collection_ = collection;
    positions_ = positions;
    endResetModel();
}

// A row outside the span, or a call before setRecords, yields null.
const CapRecord* GroupRecordsModel::recordAt(int row) const {
    if (!collection_ || row < 0 || static_cast<std::size_t>(row) >= positions_.size()) {
        return nullptr;
    }
    return collection_->recordAt(positions_[static_cast<std::size_t>(row)]);
}

int GroupRecordsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(positions_.size());
}

int GroupRecordsModel::columnCount(const QModelIndex& parent) const {
    // The table has one column per record column, including the picture's path.
    return parent.isValid() ? 0 : static_cast<int>(recordColumnCount);
}

QVariant GroupRecordsModel::data(const QModelIndex& index, int role) const {
    const CapRecord* record = index.isValid() ? recordAt(index.row()) : nullptr;
    // A missing record or a column past the last one yields nothing for every role.
    if (!record || index.column() >= columnCount()) {
        return {};
    }
    const auto column = static_cast<RecordColumn>(index.column());
    // Numeric record columns are right-aligned.
    if (role == Qt::TextAlignmentRole && recordColumn(column).numeric) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return cellText(*record, column);
}

// Only horizontal titles are shown, taken from the shared record column titles.
QVariant GroupRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return columnTitle(static_cast<RecordColumn>(section));
}

} // namespace dovra
