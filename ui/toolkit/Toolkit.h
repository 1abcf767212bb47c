// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"
#include "EventQueue.h"
#include "Numbers.h"
#include "RecordList.h"

#include <QDate>
#include <QImage>
#include <QKeySequence>
#include <QPoint>
#include <QSize>
#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QMenuBar;
class QWidget;

namespace dovra::toolkit {

class ControlAdapter;
class InputWatcher;

enum class ControlKind {
    ListView,
    DropDownList,  // editable, entries kept in insertion order
    TextField,     // single line
    DigitsField,   // single line, digits 0 to 9 only
    ReadOnlyField, // single line, the user cannot change it
    DatePicker,
    TextEditor, // multi-line
    PictureView,
    ProgressBar,
    PushButton,
    DefaultButton, // drawn as the window's default button
    RightLabel,
    CentredLabel, // with a sunken border
    WrappingLabel,
    GroupFrame,
};

struct ControlSpec {
    Control number;
    WindowNumber window;
    ControlKind kind;
    int x, y, width, height;
    std::string_view text; // UTF-8; a caption, a button text or a frame's caption
};

// Whether a window's table makes the controls first to last, each once and in ascending order:
// they are made in number order, which is their Tab order.
constexpr bool numberedInOrder(std::span<const ControlSpec> controls, Control first, Control last) {
    int expected = number(first);
    for (const ControlSpec& control : controls) {
        if (number(control.number) != expected++) {
            return false;
        }
    }
    return expected == number(last) + 1;
}

struct WindowSpec {
    QString title;
    QSize client;
    bool centred = false; // on the screen; otherwise the outer corner goes to position
    QPoint position;
    bool resizable = false; // a sizing border
    bool minimiseBox = false;
};

struct MenuEntry {
    int item = -1; // -1: a separator line
    QString text;
    QKeySequence shortcut = {}; // none when empty
};

struct ListColumn {
    QString title;
    int width = 0;
};

// The thin layer between the program and Qt: every window, control, menu item, font and picture
// is addressed by its number, and every user action on them arrives as an event in one queue.
class Toolkit {
public:
    explicit Toolkit(Dialogs& dialogs);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    EventQueue& events() { return events_; }
    Dialogs& dialogs() { return dialogs_; }

    // Windows and what they hold. A control goes into a window that is open.
    void openWindow(WindowNumber window, const WindowSpec& wanted);
    void closeWindow(WindowNumber window); // its controls go with it, and all said about them
    // A menu of numbered items: choosing one raises its menu event.
    void attachMenu(WindowNumber window, const QString& title,
                    const std::vector<MenuEntry>& entries);
    // The window's menu bar, nullptr for a window without one. Menus beyond the numbered ones
    // go here as ordinary Qt menus and actions, which raise no events of their own.
    QMenuBar* menuBar(WindowNumber window) const;
    void createControl(const ControlSpec& wanted);

    // The control operations the program uses. Texts are Windows-1252. A control whose window
    // is closed reads as none (no text, no row, no entry, no date, -1 for a value), and what is
    // set on it goes nowhere.
    void setText(Control control, std::string_view text);
    std::string text(Control control) const;
    void enable(Control control, bool enabled);

    // From here down to showPicture, each call belongs to one kind of control. One made on a
    // control of another kind is a fault of the program, which stops there with a message that
    // names the call and the control.

    // A drop-down list's entries, whole, in the order they were added, and the one chosen.
    int currentEntry(Control box) const; // -1 when none is
    void selectEntry(Control box, int entry);
    int entryCount(Control box) const;
    void addEntry(Control box, int index, std::string_view text); // at the end for -1
    // Takes back the entries from that index on: for a command that cannot finish.
    void removeEntriesFrom(Control box, int index);
    std::string entryText(Control box, int entry) const;
    const std::vector<std::string>& entryTexts(Control box) const;

    // The date a date picker holds.
    QDate date(Control picker) const;
    void setDate(Control picker, const QDate& date);

    // A progress bar's value, 0 to 100. A new one is on the screen before setProgress returns.
    int progress(Control bar) const;
    void setProgress(Control bar, int value);

    // A list view's columns and rows.
    void setListColumns(Control list, const std::vector<ListColumn>& columns, CellText cellText);
    int selectedRow(Control list) const; // -1 when none is
    int rowCount(Control list) const;
    void setRowRecord(Control list, RowRecord rowRecord); // where rows find their records
    // Replaces every row with the rows fill adds, none selected. fill gets room for expected
    // rows, the most there can be, in memory the list kept from earlier rows where it is
    // enough.
    void setRows(Control list, std::size_t expected, const RowFill& fill);
    void clearRows(Control list);
    // Rows 0 to count - 1 showing the records at positions 0 to count - 1, made only when asked
    // for: what setRows does with those rows, without touching 4 bytes a row.
    void setRowsInOrder(Control list, std::int32_t count);
    std::string cellText(Control list, int row, int column) const; // whole
    std::int32_t rowData(Control list, int row) const;
    const ListRows& rows(Control list) const;
    void permuteRows(Control list, std::span<const std::uint32_t> order);
    // Selects the row and scrolls it into sight, as a click on it would: the list raises its
    // event.
    void selectRow(Control list, int row);
    // Runs inside the wait that delivers a click on a column title, before any event of it.
    void setHeaderClickHook(Control list, std::function<void(int column)> hook);
    // Called whenever the list's selected row may stand for another record: the selection
    // moved or went, the rows were replaced or sorted. Raises no program event, so a view beside
    // the window can follow the selection without changing what the program's loop sees.
    void setSelectionHook(Control list, std::function<void()> hook);
    // Called whenever the text of a field or of a drop-down list's text part changed, by the
    // user or by the program. Raises no program event either, so a view beside the window can
    // follow the form.
    void setTextChangeHook(Control field, std::function<void()> hook);

    // A picture view shows one of the pictures below; a released picture shows as none.
    void showPicture(Control view, PictureNumber number);

    // A font in the application's face, made anew with each call.
    void makeFont(FontNumber font, int points, bool bold);
    void setFont(Control control, FontNumber font);
    // What was set last, defaultColour when nothing was.
    ColourRef textColour(Control control) const;
    void setTextColour(Control control, ColourRef colour);

    // Pictures by number. A null picture is no picture.
    QImage& picture(PictureNumber number) { return pictures_[number]; }

    // What a screen reader announces for a control. A label named so says what it shows, and
    // its text follows as the description.
    void setAccessibleName(Control control, const QString& name);
    // The caption becomes the field's label: a screen reader reads it with the field, and the
    // caption's shortcut, if it has one, focuses the field.
    void setCaption(Control field, Control caption);

    // Repaints controls now, for progress shown while a handler keeps the loop busy. Controls
    // of one window go to the screen together, in one paint and one image.
    void repaintNow(std::initializer_list<Control> controls);

    QWidget* widget(Control control) const;
    QWidget* window(WindowNumber window) const;
    int controlNumberOf(const QWidget* widget) const; // -1 when it is none of ours

private:
    struct Window;
    // nullptr for a number no open window holds.
    ControlAdapter* control(Control control) const;
    // The same for a control of one kind; the program stops when it is of another.
    template <class Kind>
    Kind* controlOf(Control control,
                    std::source_location call = std::source_location::current()) const;

    Dialogs& dialogs_;
    EventQueue events_;
    std::map<WindowNumber, std::unique_ptr<Window>> windows_;
    std::array<ControlAdapter*, controlCount> controls_{}; // owned by their window's record
    std::map<FontNumber, std::unique_ptr<QFont>> fonts_;
    std::map<PictureNumber, QImage> pictures_;
    std::unique_ptr<InputWatcher> watcher_;
};

} // namespace dovra::toolkit
