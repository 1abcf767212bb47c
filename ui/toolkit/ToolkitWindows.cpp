// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputWatcher.h"
#include "Toolkit.h"
#include "WindowRecord.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

namespace dovra::toolkit {

namespace {

// Windows never close by themselves: their close box only asks, through the queue.
class CloseAsker : public QObject {
    Q_OBJECT
public:
    // The asker is parented to the window, so it is destroyed with it and filters only that
    // window's events.
    CloseAsker(QWidget* top, EventQueue& events, int number)
        : QObject(top), events_(events), number_(number) {
        top->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::Close) {
            return false;
        }
        // Ignoring the close keeps the window open. Returning true stops Qt from handling the
        // close any further, and the queue gets the window's number instead.
        event->ignore();
        events_.push({Event::Kind::Close, number_});
        return true;
    }

private:
    EventQueue& events_;
    int number_;
};

// The outer size is known once the window is shown. A window larger than the screen (a small
// screen, a large scale factor) is made to fit it first, so that no part of it lies beyond the
// screen's edges; then it is centred.
void centre(QWidget& top, bool resizable) {
    const QScreen* screen = top.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    QSize outer = top.frameGeometry().size();
    // Fits only when the outer size exceeds the screen in either direction. With 1280x720
    // available and an outer size of 1300x700, the bound is 1280x700.
    if (!available.isEmpty() && outer != outer.boundedTo(available.size())) {
        // Frame is the decoration around the client size. With an outer size of 1300x700 and a
        // client of 1290x670, the frame is 10x30, so the new client size is 1270x670.
        const QSize frame = outer - top.size();
        outer = outer.boundedTo(available.size());
        if (resizable) {
            top.resize(outer - frame);
        } else {
            top.setFixedSize(outer - frame);
        }
    }
    // Centring example: available x 0, width 1280, outer width 800 gives x = 240.
    top.move(available.x() + (available.width() - outer.width()) / 2,
             available.y() + (available.height() - outer.height()) / 2);
}

} // namespace

Toolkit::Toolkit(Dialogs& dialogs)
    : dialogs_(dialogs), watcher_(std::make_unique<InputWatcher>(events_)) {}

// The windows are cleared in the body, before any member is destroyed, so that their widgets and
// adapters go while the event queue they report to still exists.
Toolkit::~Toolkit() {
    windows_.clear();
}

void Toolkit::openWindow(WindowNumber number, const WindowSpec& wanted) {
    const int n = static_cast<int>(number);
    auto record = std::make_unique<Window>();
    // With CustomizeWindowHint only the listed buttons appear, so a window never has a maximise
    // box, and has a minimise box only on request.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (wanted.minimiseBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    // Only the main window is a QMainWindow, which is what attachMenu and menuBar look for; its
    // controls go into a central widget below the menu bar.
    if (number == WindowNumber::Main) {
        auto main = std::make_unique<QMainWindow>();
        record->area = new QWidget(main.get());
        main->setCentralWidget(record->area);
        record->top = std::move(main);
    } else {
        record->top = std::make_unique<QWidget>();
        record->area = record->top.get();
    }
    QWidget& top = *record->top;
    new CloseAsker(&top, events_, n);
    top.setWindowFlags(flags);
    top.setWindowTitle(wanted.title);
    // Closing a window never quits the application; closes arrive only as queued events.
    top.setAttribute(Qt::WA_QuitOnClose, false);
    if (wanted.resizable) {
        top.resize(wanted.client);
    } else {
        top.setFixedSize(wanted.client);
    }
    top.move(wanted.position);
    // Shown before centring, since the outer size with the frame is known only once the window is
    // shown.
    top.show();
    if (wanted.centred) {
        centre(top, wanted.resizable);
    }
    windows_[number] = std::move(record);
}

void Toolkit::closeWindow(WindowNumber number) {
    const auto found = windows_.find(number);
    if (found == windows_.end()) {
        return;
    }
    for (const std::unique_ptr<ControlAdapter>& control : found->second->controls) {
        // A slot is cleared only if it still holds this window's adapter; a later control with the
        // same number in another window may have taken it.
        ControlAdapter*& listed = controls_[static_cast<std::size_t>(control->number())];
        if (listed == control.get()) {
            listed = nullptr;
        }
    }
    // The Silence lasts through the erase, while the widgets are destroyed and the focus moves.
    EventQueue::Silence silence(events_); // focus moving away is no user action
    windows_.erase(found);
}

void Toolkit::createControl(const ControlSpec& wanted) {
    const auto found = windows_.find(wanted.window);
    if (found == windows_.end()) {
        return;
    }
    Window& record = *found->second;
    record.controls.push_back(makeControl(wanted, record.area, events_, *watcher_));
    // The slot for this number is overwritten; an earlier adapter with the same number stays owned
    // by its own window.
    controls_[static_cast<std::size_t>(number(wanted.number))] = record.controls.back().get();
}

void Toolkit::attachMenu(WindowNumber number, const QString& title,
                         const std::vector<MenuEntry>& entries) {
    // Only the main window can take menus. Each call adds one more menu to its bar.
    auto* main = qobject_cast<QMainWindow*>(window(number));
    if (!main) {
        return;
    }
    QMenu* menu = main->menuBar()->addMenu(title);
    for (const MenuEntry& entry : entries) {
        // A negative item number marks a separator.
        if (entry.item < 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setData(entry.item);
        action->setShortcut(entry.shortcut);
        const int item = entry.item;
        // The item number is copied into the lambda. The menu is the connection's context, so the
        // connection ends with it.
        QObject::connect(action, &QAction::triggered, menu, [this, item] {
            events_.push({Event::Kind::Menu, item});
        });
    }
    // The menu bar takes its height from the client area, now rather than at the next turn.
    main->menuBar()->show();
    main->layout()->activate();
}

// Gives nullptr for any window that is not the main window, and for a window that is not open.
QMenuBar* Toolkit::menuBar(WindowNumber number) const {
    auto* main = qobject_cast<QMainWindow*>(window(number));
    return main ? main->menuBar() : nullptr;
}

QWidget* Toolkit::window(WindowNumber number) const {
    const auto found = windows_.find(number);
    return found == windows_.end() ? nullptr : found->second->top.get();
}

} // namespace dovra::toolkit

#include "ToolkitWindows.moc"
