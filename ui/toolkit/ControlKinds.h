// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Controls.h"

#include <QDate>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QImage;

namespace dovra::toolkit {

class DatePicker;
class PictureView;
class ProgressBar;
class RecordListModel;
class RecordListView;
class TextField;

// The kinds of control that have operations of their own. The toolkit finds the one a number
// names by a checked cast; kindName is what a call on another kind says it expected.

// Its rows live in the model; the view knows which one is selected.
class ListViewControl : public ControlAdapter {
public:
    static constexpr const char* kindName = "Listenansicht";
    explicit ListViewControl(const Making& making);

    RecordListView& view() const { return *view_; }
    RecordListModel& model() const { return *model_; }

private:
    RecordListView* view_;
    RecordListModel* model_;
};

// Editable; the entries stay in the order they were added and are kept whole here, while the
// list shows a long one cut.
class DropDownListControl : public ControlAdapter {
public:
    static constexpr const char* kindName = "Klappliste";
    explicit DropDownListControl(const Making& making);
    int shownHeight(int /*wanted*/) const override { return closedHeight_; }
    void watch(InputWatcher& watcher) override;
    std::string text() const override;
    void setText(std::string_view text) override;

    int currentEntry() const; // -1 when none is
    void selectEntry(int entry);
    const std::vector<std::string>& entries() const { return entries_; }
    // A new entry at index, at the end when index is out of range.
    void addEntry(int index, std::string_view text);
    void removeEntriesFrom(int index); // every entry from index on

private:
    QComboBox* box_;
    TextField* field_;
    std::vector<std::string> entries_;
    int closedHeight_ = 0;
};

class DatePickerControl : public ControlAdapter {
public:
    static constexpr const char* kindName = "Datumsauswahl";
    explicit DatePickerControl(const Making& making);
    void watch(InputWatcher& watcher) override;
    std::string text() const override;
    // The text a picker is given is its display mask.
    void setText(std::string_view text) override;

    QDate date() const;
    void setDate(const QDate& date);

private:
    DatePicker* picker_;
};

class PictureViewControl : public ControlAdapter {
public:
    static constexpr const char* kindName = "Bildanzeige";
    explicit PictureViewControl(const Making& making);

    void show(const QImage& picture); // a null picture shows as none

private:
    PictureView* view_;
};

// Its value runs from 0 to 100.
class ProgressBarControl : public ControlAdapter {
public:
    static constexpr const char* kindName = "Fortschrittsanzeige";
    explicit ProgressBarControl(const Making& making);

    int value() const;
    // Shown at once, also while a handler keeps the loop busy.
    void setValue(int value);

private:
    ProgressBar* bar_;
};

} // namespace dovra::toolkit

namespace dovra::toolkit {

// Stops the program: a call meant for one kind of control was made on a control of another.
[[noreturn]] void stopAtWrongKind(Control control, const char* expected,
                                  const std::source_location& call);

template <class Kind> Kind* Toolkit::controlOf(Control number, std::source_location call) const {
    ControlAdapter* found = control(number);
    if (!found) {
        return nullptr;
    }
    auto* ofKind = dynamic_cast<Kind*>(found);
    if (!ofKind) {
        stopAtWrongKind(number, Kind::kindName, call);
    }
    return ofKind;
}

} // namespace dovra::toolkit
