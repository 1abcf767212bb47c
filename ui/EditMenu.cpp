// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditMenu.h"

#include "MenuTexts.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>

namespace dovra {

namespace {

QString entryText(QStringView command, const QString& stepName) {
    QString text = command.toString();
    if (!stepName.isEmpty()) {
        text += texts::menu::kStepSeparator;
        text += stepName;
    }
    return text;
}

// What a widget that takes typing has of its own to take back and bring back.
struct Typing {
    bool takesTyping = false;
    bool canUndo = false;
    bool canRedo = false;
};

Typing typingOf(QObject* object) {
    QLineEdit* line = qobject_cast<QLineEdit*>(object);
    if (auto* box = qobject_cast<QComboBox*>(object)) {
        line = box->lineEdit();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) {
        line = spin->findChild<QLineEdit*>();
    }
    if (line) {
        return {!line->isReadOnly(), line->isUndoAvailable(), line->isRedoAvailable()};
    }
    if (auto* editor = qobject_cast<QPlainTextEdit*>(object)) {
        const QTextDocument* text = editor->document();
        return {!editor->isReadOnly(), text->isUndoAvailable(), text->isRedoAvailable()};
    }
    return {};
}

bool matches(const QKeyEvent* key, const QList<QKeySequence>& shortcuts) {
    const QKeySequence pressed(key->keyCombination());
    return std::any_of(shortcuts.begin(), shortcuts.end(),
                       [&](const QKeySequence& shortcut) { return shortcut == pressed; });
}

} // namespace

EditMenu::EditMenu(QMenuBar* menuBar, QWidget* window)
    : window_(window), menu_(menuBar->addMenu(texts::menu::kEdit.toString())),
      undo_(menu_->addAction(texts::menu::kUndo.toString())),
      redo_(menu_->addAction(texts::menu::kRedo.toString())) {
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    setUndo({}, false);
    setRedo({}, false);
    connect(undo_, &QAction::triggered, this, &EditMenu::undoRequested);
    connect(redo_, &QAction::triggered, this, &EditMenu::redoRequested);
    qApp->installEventFilter(this);
}

EditMenu::~EditMenu() {
    qApp->removeEventFilter(this);
}

void EditMenu::setUndo(const QString& stepName, bool enabled) {
    if (undo_) {
        undo_->setText(entryText(texts::menu::kUndo, stepName));
        undo_->setEnabled(enabled && !stepName.isEmpty());
    }
}

void EditMenu::setRedo(const QString& stepName, bool enabled) {
    if (redo_) {
        redo_->setText(entryText(texts::menu::kRedo, stepName));
        redo_->setEnabled(enabled && !stepName.isEmpty());
    }
}

// Before a key becomes a shortcut, the widget with the focus (and then each of its parents) is
// asked whether it wants the key itself. Text fields want Ctrl+Z and Ctrl+Y always; here they are
// told no when they have nothing to take back or bring back, so that the key reaches the menu.
bool EditMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !undo_ || !redo_ || widget->window() != window_) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = matches(key, undo_->shortcuts());
    const bool redo = matches(key, redo_->shortcuts());
    if (!undo && !redo) {
        return false;
    }
    const Typing typing = typingOf(watched);
    if (!typing.takesTyping || (undo ? typing.canUndo : typing.canRedo)) {
        return false;
    }
    event->ignore();
    return true;
}

} // namespace dovra
