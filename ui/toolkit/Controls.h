// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Toolkit.h"

#include <QObject>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace dovra::toolkit {

class InputWatcher;

// One control as the toolkit handles it: everything that differs between kinds lives in the
// kind's own adapter, so a new kind is one new class and one line in makeControl. Every kind has
// a text, which for a kind without one reads as nothing; what only some kinds have belongs to
// those kinds (ControlKinds.h).
class ControlAdapter {
public:
    virtual ~ControlAdapter() = default;
    ControlAdapter(const ControlAdapter&) = delete;
    ControlAdapter& operator=(const ControlAdapter&) = delete;

    QWidget* widget() const { return widget_; }
    int number() const { return number_; }

    virtual std::string text() const { return {}; }
    virtual void setText(std::string_view /*text*/) {}

    // The program reads back what it set.
    ColourRef colour = defaultColour;

    // What making a control needs besides its widget.
    struct Making {
        const ControlSpec& wanted;
        QWidget* parent;
        EventQueue& events;
    };

    // The height it takes of the height it was given.
    virtual int shownHeight(int wanted) const { return wanted; }
    // Starts passing on what the user does with it, once it is shown.
    virtual void watch(InputWatcher& /*watcher*/) {}

protected:
    ControlAdapter(QWidget* widget, const Making& making);
    // The control's event follows every emission of the signal: for the user's own changes.
    void raiseOn(auto* sender, auto signal) const {
        // No pointer to the adapter: the connection lives as long as the widget, whichever of
        // the two a window's record lets go of first.
        QObject::connect(sender, signal, widget_, [&events = events_, n = number_] {
            events.push({Event::Kind::Control, n});
        });
    }

private:
    QWidget* widget_;
    int number_;
    EventQueue& events_;
};

// Makes the control's widget inside parent, shows it and starts passing on what the user does
// with it.
std::unique_ptr<ControlAdapter> makeControl(const ControlSpec& wanted, QWidget* parent,
                                            EventQueue& events, InputWatcher& watcher);

} // namespace dovra::toolkit
