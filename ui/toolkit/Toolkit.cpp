// SPDX-License-Identifier: GPL-3.0-or-later
#include "Toolkit.h"

#include "ControlKinds.h"
#include "InputWatcher.h"
#include "Text.h"
#include "Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <vector>

namespace dovra::toolkit {

namespace {

// The value packs red in the low byte, green in the next and blue in the third; the top byte is
// ignored. For example, 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
QColor fromColourRef(ColourRef colour) {
    const std::int32_t bgr = colour.value;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

// A number outside 0 to controlCount - 1 gives nullptr instead of indexing past controls_. In
// range, the slot is nullptr while no open window holds the control.
ControlAdapter* Toolkit::control(Control control) const {
    const int n = number(control);
    return n >= 0 && n < controlCount ? controls_[static_cast<std::size_t>(n)] : nullptr;
}

void Toolkit::setText(Control control, std::string_view text) {
    // As in enable, the change is the program's and not the user's, so the silence is held until
    // the adapter has finished.
    EventQueue::Silence silence(events_);
    if (ControlAdapter* c = this->control(control)) {
        c->setText(text);
    }
}

std::string Toolkit::text(Control control) const {
    const ControlAdapter* c = this->control(control);
    return c ? c->text() : std::string();
}

void Toolkit::enable(Control control, bool enabled) {
    EventQueue::Silence silence(events_); // focus moving off a disabled control is no user action
    if (QWidget* w = widget(control)) {
        w->setEnabled(enabled);
    }
}

// qFatal ends the program. The message takes the calling function from the source_location and
// names the control by its number.
void stopAtWrongKind(Control control, const char* expected, const std::source_location& call) {
    qFatal("%s: Steuerelement %d ist keine %s.", call.function_name(), number(control), expected);
}

int Toolkit::currentEntry(Control box) const {
    const auto* c = controlOf<DropDownListControl>(box);
    return c ? c->currentEntry() : -1;
}

void Toolkit::selectEntry(Control box, int entry) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<DropDownListControl>(box)) {
        c->selectEntry(entry);
    }
}

// Counts through entryTexts, so a control whose window is closed counts 0.
int Toolkit::entryCount(Control box) const {
    return static_cast<int>(entryTexts(box).size());
}

void Toolkit::addEntry(Control box, int index, std::string_view text) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<DropDownListControl>(box)) {
        c->addEntry(index, text);
    }
}

void Toolkit::removeEntriesFrom(Control box, int index) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<DropDownListControl>(box)) {
        c->removeEntriesFrom(index);
    }
}

std::string Toolkit::entryText(Control box, int entry) const {
    const std::vector<std::string>& entries = entryTexts(box);
    // Any index outside the list, including -1, gives an empty string.
    return entry >= 0 && entry < static_cast<int>(entries.size()) ? entries[entry] : std::string();
}

const std::vector<std::string>& Toolkit::entryTexts(Control box) const {
    // Static, so the reference returned for a closed window stays valid after the call.
    static const std::vector<std::string> none;
    const auto* c = controlOf<DropDownListControl>(box);
    return c ? c->entries() : none;
}

QDate Toolkit::date(Control picker) const {
    const auto* c = controlOf<DatePickerControl>(picker);
    return c ? c->date() : QDate();
}

void Toolkit::setDate(Control picker, const QDate& date) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<DatePickerControl>(picker)) {
        c->setDate(date);
    }
}

int Toolkit::progress(Control bar) const {
    const auto* c = controlOf<ProgressBarControl>(bar);
    return c ? c->value() : -1;
}

void Toolkit::setProgress(Control bar, int value) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<ProgressBarControl>(bar)) {
        c->setValue(value);
    }
}

// Starts from the application font and clears italic, underline and strike-out, so only the size
// and the weight come from the call. Assigning to fonts_[font] replaces any earlier font of that
// number.
void Toolkit::makeFont(FontNumber font, int points, bool bold) {
    auto made = std::make_unique<QFont>(QApplication::font());
    made->setPointSize(points);
    made->setBold(bold);
    made->setItalic(false);
    made->setUnderline(false);
    made->setStrikeOut(false);
    fonts_[font] = std::move(made);
}

// A font number that makeFont never made leaves the control's font as it is.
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
    // defaultColour takes the application palette's colour for this widget's class, so setting it
    // undoes an earlier colour. Only the Active and Inactive groups change, so the colour of
    // disabled text is left alone.
    const QColor shown = colour == defaultColour
                             ? QApplication::palette(w).color(QPalette::WindowText)
                             : fromColourRef(colour);
    colours.setColor(QPalette::Active, QPalette::WindowText, shown);
    colours.setColor(QPalette::Inactive, QPalette::WindowText, shown);
    w->setPalette(colours);
}

void Toolkit::showPicture(Control view, PictureNumber number) {
    EventQueue::Silence silence(events_);
    if (auto* c = controlOf<PictureViewControl>(view)) {
        const auto found = pictures_.find(number);
        c->show(found != pictures_.end() ? found->second : QImage());
    }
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
        // Marks the widget as waiting to be painted, so its window's repaint includes it even when
        // it is not the window's last control.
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

void Toolkit::setTextChangeHook(Control field, std::function<void()> hook) {
    QWidget* w = widget(field);
    auto* line = qobject_cast<QLineEdit*>(w);
    // A drop-down list's text part is its line edit; a box without one leaves line null, and then
    // nothing is connected.
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        line = box->lineEdit();
    }
    if (line) {
        // The hook is captured by value, and line is the connection's context, so the connection
        // ends with the widget. Each call adds another connection, and earlier hooks keep running.
        QObject::connect(line, &QLineEdit::textChanged, line, [hook] { hook(); });
    }
}

QWidget* Toolkit::widget(Control control) const {
    const ControlAdapter* c = this->control(control);
    return c ? c->widget() : nullptr;
}

int Toolkit::controlNumberOf(const QWidget* widget) const {
    // The namespace qualification calls the free function of the same name instead of this member.
    return toolkit::controlNumberOf(widget);
}

} // namespace dovra::toolkit
