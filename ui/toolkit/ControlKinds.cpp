// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlKinds.h"

#include "InputWatcher.h"
#include "RecordList.h"
#include "Text.h"
#include "TextField.h"
#include "Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace dovra::toolkit {

namespace {

constexpr int fieldHeight = 20;

} // namespace

ListViewControl::ListViewControl(const Making& making)
    : ControlAdapter(new RecordListView(dovra::number(making.wanted.number), making.events,
                                        new RecordListModel(making.parent), making.parent),
                     making),
      view_(static_cast<RecordListView*>(widget())),
      model_(static_cast<RecordListModel*>(view_->model())) {} // the view raises its own events

DropDownListControl::DropDownListControl(const Making& making)
    : ControlAdapter(new QComboBox(making.parent), making), box_(static_cast<QComboBox*>(widget())),
      field_(new TextField(box_)) {
    box_->setEditable(true);
    box_->setLineEdit(field_);
    // Qt picks the entry whose text equals the typed text when the focus leaves; here only an
    // entry chosen from the list selects, and typed text is never compared.
    QObject::disconnect(field_, &QLineEdit::editingFinished, box_, nullptr);
    box_->setInsertPolicy(QComboBox::NoInsert);
    box_->setCompleter(nullptr);
    box_->setDuplicatesEnabled(true);
    FieldValidator::guard(field_, FieldValidator::Accepts::Text);
    // The given height is the height with the list dropped down; closed, the box is as high as
    // the single-line fields around it, so it never covers the one below.
    const int closedHeight = std::min(box_->sizeHint().height(), fieldHeight);
    const int rowHeight = box_->fontMetrics().height() + 2;
    box_->setMaxVisibleItems(std::max(1, (making.wanted.height - closedHeight) / rowHeight));
    closedHeight_ = closedHeight;
}

void DropDownListControl::watch(InputWatcher& watcher) {
    raiseOn(box_, &QComboBox::activated);
    raiseOn(field_, &QLineEdit::textEdited);
    // The list shows a long entry cut; the text part takes it whole.
    const auto takeWholeEntry = [this](int index) {
        if (index >= 0 && index < static_cast<int>(entries_.size()) &&
            entries_[static_cast<std::size_t>(index)].size() > shownTextLimit) {
            field_->setProgramText(entries_[static_cast<std::size_t>(index)]);
        }
    };
    QObject::connect(box_, &QComboBox::currentIndexChanged, box_, takeWholeEntry);
    QObject::connect(box_, &QComboBox::activated, box_, takeWholeEntry);
    watcher.watchPopup(box_, box_->view()->parentWidget(), number());
    box_->installEventFilter(&watcher);
}

std::string DropDownListControl::text() const {
    return field_->programText();
}

void DropDownListControl::setText(std::string_view text) {
    field_->setProgramText(text);
}

int DropDownListControl::currentEntry() const {
    return box_->currentIndex();
}

void DropDownListControl::selectEntry(int entry) {
    box_->setCurrentIndex(entry);
}

void DropDownListControl::addEntry(int index, std::string_view text) {
    const int count = static_cast<int>(entries_.size());
    const int at = index < 0 || index > count ? count : index;
    // Before the box's own entry, which may move the selection and so ask for an entry's text.
    entries_.insert(entries_.begin() + at, std::string(text));
    box_->insertItem(at, toQString(text.substr(0, shownTextLimit)));
}

void DropDownListControl::removeEntriesFrom(int index) {
    const int count = static_cast<int>(entries_.size());
    if (index < 0 || index >= count) {
        return;
    }
    for (int entry = count - 1; entry >= index; --entry) {
        box_->removeItem(entry);
    }
    entries_.resize(static_cast<std::size_t>(index));
}

DatePickerControl::DatePickerControl(const Making& making)
    : ControlAdapter(new DatePicker(making.parent), making),
      picker_(static_cast<DatePicker*>(widget())) {}

void DatePickerControl::watch(InputWatcher& watcher) {
    raiseOn(picker_, &QDateEdit::dateChanged);
    picker_->installEventFilter(&watcher);
}

std::string DatePickerControl::text() const {
    return fromQString(picker_->text());
}

void DatePickerControl::setText(std::string_view text) {
    picker_->setMask(toQString(text));
}

QDate DatePickerControl::date() const {
    return picker_->date();
}

void DatePickerControl::setDate(const QDate& date) {
    picker_->setDate(date);
}

PictureViewControl::PictureViewControl(const Making& making)
    : ControlAdapter(new PictureView(making.parent), making),
      view_(static_cast<PictureView*>(widget())) {}

void PictureViewControl::show(const QImage& picture) {
    if (picture.isNull()) {
        view_->clearPicture();
    } else {
        view_->setPicture(picture);
    }
}

ProgressBarControl::ProgressBarControl(const Making& making)
    : ControlAdapter(new ProgressBar(making.parent), making),
      bar_(static_cast<ProgressBar*>(widget())) {
    bar_->setRange(0, 100);
    bar_->setValue(0);
}

int ProgressBarControl::value() const {
    return bar_->value();
}

void ProgressBarControl::setValue(int value) {
    bar_->showValue(value);
}

} // namespace dovra::toolkit
