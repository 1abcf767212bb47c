// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventQueue.h"

#include <QCoreApplication>

namespace dovra::toolkit {

// Each pass counts a turn and lets Qt deliver input, whose handlers queue events through push; the
// loop ends once one is queued.
Event EventQueue::wait() {
    while (events_.empty()) {
        ++turn_;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const Event event = events_.front();
    events_.pop_front();
    return event;
}

// Asks Qt only when nothing is queued yet, so queued events come out before newer input is
// delivered.
std::optional<Event> EventQueue::take() {
    if (events_.empty()) {
        ++turn_;
        QCoreApplication::processEvents();
    }
    if (events_.empty()) {
        return std::nullopt;
    }
    const Event event = events_.front();
    events_.pop_front();
    return event;
}

void EventQueue::push(const Event& event) {
    // Silences nest by counting, so events are dropped until the outermost one ends.
    if (silence_ == 0) {
        events_.push_back(event);
    }
}

} // namespace dovra::toolkit
