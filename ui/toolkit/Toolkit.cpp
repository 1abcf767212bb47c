#include "Toolkit.h"

#include "Controls.h"
#include "InputWatcher.h"
#include "Text.h"
#include "Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <algorithm>
#include <vector>

namespace dovra::toolkit {

namespace {

QColor fromColourRef(ColourRef colour) {
    const std::int32_t bgr = colour.value;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

ControlAdapter* Toolkit::control(Control control) const {
    const int n = number(control);
    return n >= 0 && n < controlCount ? controls_[static_cast<std::size_t>(n)] : nullptr;
}

void Toolkit::setListColumns(Control list, const std::vector<ListColumn>& columns,
                             CellText cellText) {
    RecordListView* view = listView(list);
    QStringList titles;
    for (const ListColumn& column : columns) {
        titles << column.title;
    }
    static_cast<RecordListModel*>(view->model())->setColumns(titles, cellText);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        view->setColumnWidth(static_cast<int>(i), columns[i].width);
    }
}

void Toolkit::setText(Control control, std::string_view text) {
    EventQueue::Silence silence(events_);
    if (ControlAdapter* c = this->control(control)) {
        c->setText(text);
    }
}

std::string Toolkit::text(Control control) const {
    const ControlAdapter* c = this->control(control);
    return c ? c->text() : std::string();
}

int Toolkit::state(Control control) const {
    const ControlAdapter* c = this->control(control);
    return c ? c->state() : -1;
}

void Toolkit::setState(Control control, int state) {
    EventQueue::Silence silence(events_);
    if (ControlAdapter* c = this->control(control)) {
        c->setState(state);
    }
}

int Toolkit::entryCount(Control control) const {
    const ControlAdapter* c = this->control(control);
    return c ? c->entryCount() : 0;
}

void Toolkit::addEntry(Control control, int index, std::string_view text) {
    EventQueue::Silence silence(events_);
    if (ControlAdapter* c = this->control(control)) {
        c->addEntry(index, text);
    }
}

void Toolkit::removeEntriesFrom(Control control, int index) {
    EventQueue::Silence silence(events_);
    if (ControlAdapter* c = this->control(control)) {
        c->removeEntriesFrom(index);
    }
}

std::string Toolkit::entryText(Control control, int entry) const {
    const std::vector<std::string>& mirror = entryTexts(control);
    return entry >= 0 && entry < static_cast<int>(mirror.size()) ? mirror[entry] : std::string();
}

const std::vector<std::string>& Toolkit::entryTexts(Control control) const {
    static const std::vector<std::string> none;
    const ControlAdapter* c = this->control(control);
    const std::vector<std::string>* entries = c ? c->entries() : nullptr;
    return entries ? *entries : none;
}

void Toolkit::enable(Control control, bool enabled) {
    EventQueue::Silence silence(events_); // focus moving off a disabled control is no user action
    if (QWidget* w = widget(control)) {
        w->setEnabled(enabled);
    }
}

QDate Toolkit::date(Control picker) const {
    const auto* edit = qobject_cast<const QDateEdit*>(widget(picker));
    return edit ? edit->date() : QDate();
}

void Toolkit::setDate(Control picker, const QDate& date) {
    EventQueue::Silence silence(events_);
    if (auto* edit = qobject_cast<QDateEdit*>(widget(picker))) {
        edit->setDate(date);
    }
}

RecordListView* Toolkit::listView(Control list) const {
    return qobject_cast<RecordListView*>(widget(list));
}

void Toolkit::setRowRecord(Control list, RowRecord rowRecord) {
    EventQueue::Silence silence(events_);
    static_cast<RecordListModel*>(listView(list)->model())->setRowRecord(std::move(rowRecord));
}

void Toolkit::setRows(Control list, ListRows rows) {
    EventQueue::Silence silence(events_);
    static_cast<RecordListModel*>(listView(list)->model())->setRows(std::move(rows));
}

void Toolkit::setRowsInOrder(Control list, std::int32_t count) {
    EventQueue::Silence silence(events_);
    static_cast<RecordListModel*>(listView(list)->model())->setRowsInOrder(count);
}

ListRows Toolkit::takeSpareRows(Control list) {
    return static_cast<RecordListModel*>(listView(list)->model())->takeSpareRows();
}

std::string Toolkit::entryText(Control list, int row, int column) const {
    return static_cast<const RecordListModel*>(listView(list)->model())->cellText(row, column);
}

std::int32_t Toolkit::entryData(Control list, int row) const {
    return static_cast<const RecordListModel*>(listView(list)->model())->rowData(row);
}

const ListRows& Toolkit::rows(Control list) const {
    return static_cast<const RecordListModel*>(listView(list)->model())->rows();
}

void Toolkit::permuteRows(Control list, std::span<const std::uint32_t> order) {
    EventQueue::Silence silence(events_);
    static_cast<RecordListModel*>(listView(list)->model())->permuteRows(order);
}

void Toolkit::setHeaderClickHook(Control list, std::function<void(int column)> hook) {
    QHeaderView* header = listView(list)->horizontalHeader();
    QObject::connect(header, &QHeaderView::sectionClicked, header, std::move(hook));
}

void Toolkit::makeFont(FontNumber font, int points, bool bold) {
    auto made = std::make_unique<QFont>(QApplication::font());
    made->setPointSize(points);
    made->setBold(bold);
    made->setItalic(false);
    made->setUnderline(false);
    made->setStrikeOut(false);
    fonts_[font] = std::move(made);
}

void Toolkit::setFont(Control control, FontNumber font) {
    const auto found = fonts_.find(font);
    if (QWidget* w = widget(control); w && found != fonts_.end()) {
        w->setFont(*found->second);
    }
}

ColourRef Toolkit::textColour(Control control) const {
    const ControlAdapter* c = this->control(control);
    return c ? c->colour : defaultColour;
}

void Toolkit::setTextColour(Control control, ColourRef colour) {
    ControlAdapter* c = this->control(control);
    if (!c) {
        return;
    }
    c->colour = colour;
    QWidget* w = c->widget();
    QPalette colours = w->palette();
    const QColor shown = colour == defaultColour
                             ? QApplication::palette(w).color(QPalette::WindowText)
                             : fromColourRef(colour);
    colours.setColor(QPalette::Active, QPalette::WindowText, shown);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, shown);
    w->setPalette(colours);
}

void Toolkit::showPicture(Control view, PictureNumber number) {
    setState(view, static_cast<int>(number));
}

void Toolkit::repaintNow(std::initializer_list<Control> controls) {
    // Painting one widget at once paints everything of its window waiting to be painted: the
    // others are only marked, and each window is painted through its last control.
    std::vector<QWidget*> last;
    for (const Control control : controls) {
        QWidget* w = widget(control);
        if (!w) {
            continue;
        }
        w->update();
        const auto sameWindow = std::find_if(last.begin(), last.end(), [w](const QWidget* other) {
            return other->window() == w->window();
        });
        if (sameWindow != last.end()) {
            *sameWindow = w;
        } else {
            last.push_back(w);
        }
    }
    for (QWidget* w : last) {
        w->repaint();
    }
}

QWidget* Toolkit::widget(Control control) const {
    const ControlAdapter* c = this->control(control);
    return c ? c->widget() : nullptr;
}

int Toolkit::controlNumberOf(const QWidget* widget) const {
    return toolkit::controlNumberOf(widget);
}

} // namespace dovra::toolkit
