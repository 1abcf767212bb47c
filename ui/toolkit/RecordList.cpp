// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordList.h"

#include "EventQueue.h"
#include "Text.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace dovra::toolkit {

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

// A reset makes the view read the headers and every cell again.
void RecordListModel::setColumns(QStringList titles, CellText cellText) {
    beginResetModel();
    titles_ = std::move(titles);
    cellText_ = cellText;
    endResetModel();
}

void RecordListModel::setRowRecord(RowRecord rowRecord) {
    beginResetModel();
    rowRecord_ = std::move(rowRecord);
    endResetModel();
}

// Goes through rowData for the shown row, then rowRecord_; null while no row-to-record function is
// set.
const CapRecord* RecordListModel::recordOfRow(int row) const {
    return rowRecord_ ? rowRecord_(rowData(row)) : nullptr;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // In in-order mode the row count is known without any row being built.
    return inOrder_ >= 0 ? inOrder_ : static_cast<int>(rows_.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const CapRecord* record = recordOfRow(index.row());
    if (!record || !cellText_) {
        return QString();
    }
    // Passes shownTextLimit to the cell-text function; cellText below passes npos for the whole
    // text.
    return inOneLine(cellText_(*record, index.column(), shownTextLimit));
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size()) {
        return titles_[section];
    }
    return {};
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Fills the spare storage, not the shown rows. If fill throws, the storage goes back to spare, the
// rows shown stay as they were and the exception passes on.
void RecordListModel::setRows(std::size_t expected, const RowFill& fill) {
    ListRows rows = takeSpareRows();
    try {
        if (rows.capacity() < expected) {
            // Room for the rows added one by one later too, so that each add reuses it.
            rows.reserve(expected + expected / 16);
        }
        RowBuilder builder(rows);
        fill(builder);
    } catch (...) {
        keepAsSpare(std::move(rows));
        throw;
    }
    // -1 marks rows held explicitly, not in order.
    replaceRows(std::move(rows), -1);
}

void RecordListModel::clearRows() {
    replaceRows(ListRows(), -1);
}

// Stores only the count; a negative count shows as zero rows. The rows 0 to count-1 are built when
// rows() is first called.
void RecordListModel::setRowsInOrder(std::int32_t count) {
    replaceRows(ListRows(), std::max(count, 0));
}

// The swap happens inside the reset so the view never sees a half-changed model; the old rows
// become the spare afterwards.
void RecordListModel::replaceRows(ListRows rows, std::int32_t inOrder) {
    beginResetModel();
    rows_.swap(rows);
    inOrder_ = inOrder;
    endResetModel();
    keepAsSpare(std::move(rows));
}

// Builds the in-order rows in place of the count, so a count of 3 becomes rows 0, 1 and 2. What
// the view shows stays the same, so no reset is signalled.
const ListRows& RecordListModel::rows() const {
    if (inOrder_ >= 0) {
        // In the room of the rows shown before, as a list refresh makes them.
        ListRows made = takeSpareRows();
        made.reserve(static_cast<std::size_t>(inOrder_));
        for (std::int32_t data = 0; data < inOrder_; ++data) {
            made.push_back({data});
        }
        rows_.swap(made);
        inOrder_ = -1;
    }
    return rows_;
}

// Clearing empties the rows and keeps their storage for the next fill. Only one spare is kept, so
// a spare held before is freed.
void RecordListModel::keepAsSpare(ListRows rows) const {
    rows.clear();
    spare_ = std::move(rows);
}

// Leaves no spare behind, so two callers never share one storage.
ListRows RecordListModel::takeSpareRows() const {
    ListRows spare;
    spare.swap(spare_);
    return spare;
}

// Each entry of order is the index of a current row; order {2, 0, 1} puts the third row first. The
// new count is order's size.
void RecordListModel::permuteRows(std::span<const std::uint32_t> order) {
    const ListRows& rows = this->rows();
    ListRows permuted = takeSpareRows();
    permuted.reserve(rows.size());
    for (const std::uint32_t from : order) {
        // Reads through rows, which is rows_ itself, so all reading is done before the swap below.
        permuted.push_back(rows[from]);
    }
    rows_.swap(permuted);
    keepAsSpare(std::move(permuted));
    if (!rows_.empty()) {
        // Signals changed data over every cell instead of a reset.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

std::string RecordListModel::cellText(int row, int column) const {
    const CapRecord* record = recordOfRow(row);
    // No limit: the whole text, for the program to read.
    return record && cellText_ ? cellText_(*record, column, std::string::npos) : std::string();
}

RecordListView::RecordListView(int controlNumber, EventQueue& events, RecordListModel* model,
                               QWidget* parent)
    : QTableView(parent), controlNumber_(controlNumber), events_(events) {
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A font 13 high gives rows 17 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // The selected row stays highlighted when the list does not have the focus.
    QPalette colours = palette();
    // Copies the Active highlight colours into the Inactive group.
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Only a new selection raises the event here; a selection that was only cleared
                // does not.
                if (!selected.isEmpty()) {
                    raiseEvent();
                }
            });
}

int RecordListView::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    // -1 when no row is selected.
    return rows.isEmpty() ? -1 : rows.front().row();
}

QModelIndex RecordListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model()->rowCount();
    // Home and End jump to the first and last row and keep the current column, or column 0 when
    // there is none. An empty list goes to Qt's own handling.
    if (rows > 0 && (action == MoveHome || action == MoveEnd)) {
        const int column = std::max(0, currentIndex().column());
        return model()->index(action == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void RecordListView::raiseEvent() {
    events_.push(Event{Event::Kind::Control, controlNumber_});
}

bool RecordListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) {
            break;
        }
        const bool onRow = indexAt(mouse->position().toPoint()).isValid();
        pressPosition_ = mouse->position().toPoint();
        dragPossible_ = onRow && mouse->button() == Qt::LeftButton;
        if (!onRow) {
            // A click on empty space leaves no row selected, as list views do.
            clearSelection();
        }
        // Qt handles the press first, so the selection has already changed when the event is
        // raised.
        const bool handled = QTableView::viewportEvent(event);
        raiseEvent();
        return handled;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            const bool handled = QTableView::viewportEvent(event);
            raiseEvent();
            return handled;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag starts once the pointer has moved at least the drag distance from the press in
        // Manhattan measure: with a distance of 10, a move from (10,10) to (16,14) starts it.
        if (dragPossible_ && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - pressPosition_).manhattanLength() >=
                QApplication::startDragDistance()) {
            dragPossible_ = false; // one drag start per press
            raiseEvent();
        }
        if (mouse->buttons() & (Qt::LeftButton | Qt::RightButton)) {
            // Dragging over other rows does not move the selection: it starts a drag.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // A release ends any possible drag, so the next drag needs a new press on a row.
        dragPossible_ = false;
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

} // namespace dovra::toolkit
