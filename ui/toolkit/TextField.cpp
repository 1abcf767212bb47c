// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextField.h"

#include "Text.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <climits>

namespace dovra::toolkit {

namespace {

// Keys that only move the cursor or the focus: they change no text, so they leave a cut text cut.
bool changesNoText(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

} // namespace

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    // Qt keeps 32,767 characters by default; a record's texts have no limit.
    setMaxLength(INT_MAX);
    // Anything else that changes the text (a drop-down list putting in an entry) ends the cut.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (cut_ && text != shown_) {
            cut_ = false;
            whole_.clear();
            shown_.clear();
        }
    });
}

void TextField::setProgramText(std::string_view windows1252) {
    const bool cut = windows1252.size() > shownTextLimit;
    const QString shown = toQString(windows1252.substr(0, shownTextLimit));
    cut_ = false;
    setText(shown);
    if (cut) {
        whole_.assign(windows1252);
        shown_ = shown;
        cut_ = true;
    }
}

std::string TextField::programText() const {
    return cut_ ? whole_ : fromQString(text());
}

void TextField::takeWholeText() {
    if (!cut_ || isReadOnly()) {
        return;
    }
    // The end of the shown part is the end the user sees: a cursor or a selection reaching it
    // reaches the end of the whole text.
    const qsizetype shownEnd = shown_.size();
    const int wholeEnd = static_cast<int>(whole_.size());
    const auto mapped = [&](int position) { return position >= shownEnd ? wholeEnd : position; };
    const int cursor = cursorPosition();
    const bool selected = hasSelectedText();
    const int start = selectionStart();
    const int end = selectionEnd();
    const QString whole = toQString(whole_);
    cut_ = false;
    whole_.clear();
    shown_.clear();
    setText(whole);
    if (!selected) {
        setCursorPosition(mapped(cursor));
    } else if (cursor == start) {
        setSelection(mapped(end), start - mapped(end));
    } else {
        setSelection(start, mapped(end) - start);
    }
}

void TextField::keyPressEvent(QKeyEvent* event) {
    if (!changesNoText(event)) {
        takeWholeText();
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::inputMethodEvent(QInputMethodEvent* event) {
    takeWholeText();
    QLineEdit::inputMethodEvent(event);
}

void TextField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        takeWholeText(); // the release pastes the selection
    }
    QLineEdit::mousePressEvent(event);
}

void TextField::contextMenuEvent(QContextMenuEvent* event) {
    takeWholeText(); // its entries cut, paste, delete and undo
    QLineEdit::contextMenuEvent(event);
}

void TextField::dragEnterEvent(QDragEnterEvent* event) {
    takeWholeText(); // so the drop lands where the user aims in the text the drop goes into
    QLineEdit::dragEnterEvent(event);
}

void TextField::dropEvent(QDropEvent* event) {
    takeWholeText();
    QLineEdit::dropEvent(event);
}

} // namespace dovra::toolkit
