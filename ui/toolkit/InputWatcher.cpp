// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputWatcher.h"

#include "EventQueue.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace dovra::toolkit {

namespace {

const char* const controlProperty = "dovraControl";
const char* const popupProperty = "dovraPopup";
const char* const popupOwnerProperty = "dovraPopupOf";

// The focus moving from control to control counts; a control's own popup (a drop-down list, a
// calendar) taking it for a while does not, nor does another window becoming active, nor the
// menu bar while the keyboard walks its menus: the control that had the focus has it again for
// the command chosen there.
bool movedBetweenControls(QObject* watched, Qt::FocusReason reason) {
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::MenuBarFocusReason) {
        return false;
    }
    const auto* popup = watched->property(popupProperty).value<QWidget*>();
    return !(popup && popup->isVisible());
}

} // namespace

int controlNumberOf(const QObject* object) {
    const QVariant value = object ? object->property(controlProperty) : QVariant();
    return value.isValid() ? value.toInt() : -1;
}

void markControlNumber(QObject* object, int number) {
    object->setProperty(controlProperty, number);
}

bool InputWatcher::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (movedBetweenControls(watched, static_cast<QFocusEvent*>(event)->reason())) {
            raiseFor(watched);
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (const QVariant owner = watched->property(popupOwnerProperty); owner.isValid()) {
            events_.push({Event::Kind::Control, owner.toInt()});
        }
        break;
    case QEvent::KeyPress: {
        // Enter in a drop-down list's text neither picks nor adds an entry.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (qobject_cast<QComboBox*>(watched) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void InputWatcher::watchPopup(QWidget* owner, QWidget* popup, int ownerNumber) {
    popup->setProperty(popupOwnerProperty, ownerNumber);
    owner->setProperty(popupProperty, QVariant::fromValue(popup));
    popup->installEventFilter(this);
}

void InputWatcher::raiseFor(QObject* watched) {
    if (const int number = controlNumberOf(watched); number >= 0) {
        events_.push({Event::Kind::Control, number});
    }
}

} // namespace dovra::toolkit
