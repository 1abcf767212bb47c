// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace dovra::toolkit {

class EventQueue;

// Turns focus changes, a drop-down list opening and closing, and Enter in a drop-down list into
// what the program sees of them. One watches every control of every window.
class InputWatcher : public QObject {
    Q_OBJECT
public:
    explicit InputWatcher(EventQueue& events) : events_(events) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A popup (a drop-down list's list) whose showing and hiding raise the owner's event.
    void watchPopup(QWidget* owner, QWidget* popup, int ownerNumber);

private:
    void raiseFor(QObject* watched);

    EventQueue& events_;
};

// The control number a widget was made for; -1 when it is none of ours.
int controlNumberOf(const QObject* object);
void markControlNumber(QObject* object, int number);

} // namespace dovra::toolkit
