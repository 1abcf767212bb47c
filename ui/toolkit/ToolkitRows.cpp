// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlKinds.h"
#include "RecordList.h"
#include "Toolkit.h"

#include <QHeaderView>

namespace dovra::toolkit {

// Does nothing unless the control is a list view. The model takes all titles together with
// cellText first, so that the view has its columns; only then does entry i of columns give the
// width of view column i.
void Toolkit::setListColumns(Control list, const std::vector<ListColumn>& columns,
                             CellText cellText) {
    auto* c = controlOf<ListViewControl>(list);
    if (!c) {
        return;
    }
    QStringList titles;
    for (const ListColumn& column : columns) {
        titles << column.title;
    }
    c->model().setColumns(titles, cellText);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        c->view().setColumnWidth(static_cast<int>(i), columns[i].width);
    }
}

// Gives -1 when the control is not a list view, the same value used for no selection.
int Toolkit::selectedRow(Control list) const {
    const auto* c = controlOf<ListViewControl>(list);
    return c ? c->view().selectedRow() : -1;
}

int Toolkit::rowCount(Control list) const {
    const auto* c = controlOf<ListViewControl>(list);
    return c ? c->model().rowCount() : 0;
}

// Each row-changing call holds a Silence for its whole run, so the resets and selection changes
// the model causes here are not queued as user actions.
void Toolkit::setRowRecord(Control list, RowRecord rowRecord) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<ListViewControl>(list)) {
        c->model().setRowRecord(std::move(rowRecord));
    }
}

void Toolkit::setRows(Control list, std::size_t expected, const RowFill& fill) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<ListViewControl>(list)) {
        c->model().setRows(expected, fill);
    }
}

void Toolkit::clearRows(Control list) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<ListViewControl>(list)) {
        c->model().clearRows();
    }
}

void Toolkit::setRowsInOrder(Control list, std::int32_t count) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<ListViewControl>(list)) {
        c->model().setRowsInOrder(count);
    }
}

std::string Toolkit::cellText(Control list, int row, int column) const {
    const auto* c = controlOf<ListViewControl>(list);
    return c ? c->model().cellText(row, column) : std::string();
}

std::int32_t Toolkit::rowData(Control list, int row) const {
    const auto* c = controlOf<ListViewControl>(list);
    return c ? c->model().rowData(row) : -1;
}

// The static empty set lets a reference be returned even for a control that is not a list; a
// reference into a real model lasts only as long as that control.
const ListRows& Toolkit::rows(Control list) const {
    static const ListRows none;
    const auto* c = controlOf<ListViewControl>(list);
    return c ? c->model().rows() : none;
}

void Toolkit::permuteRows(Control list, std::span<const std::uint32_t> order) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<ListViewControl>(list)) {
        c->model().permuteRows(order);
    }
}

// Rows outside the model are ignored: with three rows, row 3 or -1 does nothing. This call is not
// silenced, so the selection hook runs.
void Toolkit::selectRow(Control list, int row) {
    if (auto* c = controlOf<ListViewControl>(list); c && row >= 0 && row < c->model().rowCount()) {
        c->view().selectRow(row);
        c->view().scrollTo(c->model().index(row, 0));
    }
}

// Each call adds one more connection, and earlier hooks keep running. The header is the
// connection's context, so the hook goes with the view.
void Toolkit::setHeaderClickHook(Control list, std::function<void(int column)> hook) {
    if (auto* c = controlOf<ListViewControl>(list)) {
        QHeaderView* header = c->view().horizontalHeader();
        QObject::connect(header, &QHeaderView::sectionClicked, header, std::move(hook));
    }
}

// Besides selection changes, a model reset or changed data can alter the selected row's content
// without a selection signal, so the hook is called for all three. It binds the selection model
// the view has now.
void Toolkit::setSelectionHook(Control list, std::function<void()> hook) {
    if (auto* c = controlOf<ListViewControl>(list)) {
        QTableView& view = c->view();
        QAbstractItemModel* model = view.model();
        QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view,
                         [hook] { hook(); });
        QObject::connect(model, &QAbstractItemModel::modelReset, &view, [hook] { hook(); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &view, [hook] { hook(); });
    }
}

} // namespace dovra::toolkit
