// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradeModels.h"

#include "OverviewModels.h"
#include "TradeTexts.h"
#include "collection/RecordColumns.h"
#include "ui/toolkit/Text.h"

namespace dovra {

namespace {

// A text of a record or of their list in one line and no longer than a cell shows; Qt's item
// views show it as plain text, so markup in it stays characters.
QString cellText(std::string_view text) {
    // The text is cut to shownTextLimit before it is folded to one line; substr on a string_view
    // only narrows the view and copies nothing.
    return toolkit::inOneLine(text.substr(0, toolkit::shownTextLimit));
}

// Both models share these headers, for horizontal display only. The Name and Land titles come from
// the record columns, so they read the same as in the collection's own list.
QVariant header(int section, Qt::Orientation orientation, int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case 0:
        return toolkit::toQString(recordColumn(RecordColumn::Name).title);
    case 1:
        return toolkit::toQString(recordColumn(RecordColumn::Country).title);
    case 2:
        return texts::trade::kCountColumn.toString();
    default:
        return {};
    }
}

// Only the count column is right-aligned; an empty QVariant leaves the other columns at the view's
// default.
QVariant alignment(int column) {
    return column == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
}

} // namespace

void TheirCapsModel::setCaps(const TradeList* list,
                             const std::vector<TradeComparison::Missing>* missing) {
    // The pointer swap sits between beginResetModel and endResetModel, so attached views drop
    // cached rows and ask for rowCount again.
    beginResetModel();
    list_ = list;
    missing_ = missing;
    endResetModel();
}

int TheirCapsModel::rowCount(const QModelIndex& parent) const {
    // With no list set yet, missing_ is null and the table has zero rows.
    return parent.isValid() || !missing_ ? 0 : static_cast<int>(missing_->size());
}

int TheirCapsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

QVariant TheirCapsModel::data(const QModelIndex& index, int role) const {
    // The row check also covers a null missing_, because rowCount is then 0 and every row fails
    // it.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return alignment(index.column());
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Each entry names a line of the trade list, and the name and country are read from that line.
    const TradeComparison::Missing& cap = (*missing_)[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case Name:
        return cellText(list_->name(cap.line));
    case Country:
        return cellText(list_->country(cap.line));
    case Count:
        return numberText(cap.count);
    default:
        return {};
    }
}

QVariant TheirCapsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return header(section, orientation, role);
}

// Same reset bracket as setCaps; the three pointers must stay valid until the next call.
void MyDoublesModel::setGroups(const CapCollection* collection, const DoublesList* doubles,
                               const std::vector<std::size_t>* groups) {
    beginResetModel();
    collection_ = collection;
    doubles_ = doubles;
    groups_ = groups;
    endResetModel();
}

int MyDoublesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !groups_ ? 0 : static_cast<int>(groups_->size());
}

int MyDoublesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

QVariant MyDoublesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return alignment(index.column());
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // groups_ holds indices into doubles_; a row's group is shown through the first record of that
    // group.
    const std::size_t group = (*groups_)[static_cast<std::size_t>(index.row())];
    const CapRecord* first = collection_->recordAt(doubles_->first(group));
    // A record that can no longer be found gives an empty cell instead of a dereference.
    if (!first) {
        return {};
    }
    switch (index.column()) {
    case Name:
        return cellText(first->name());
    case Country:
        return cellText(first->country());
    case Count:
        // The count is the number of records in the group, not the number of rows.
        return numberText((*doubles_)[group].size);
    default:
        return {};
    }
}

QVariant MyDoublesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return header(section, orientation, role);
}

} // namespace dovra
