// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace dovra {

// The small window that long work shows beside the main one: what runs, how far it has come,
// and "Abbrechen" (Escape, or the close box, does the same). It appears only once the work has
// run a moment, so a quick export does not flash a window; once it shows it blocks the other
// windows, and while the work advances the windows repaint and the button is heard; before
// that no input is taken at all, as for every other command.
class LongWorkDialog : public QDialog {
    Q_OBJECT
public:
    // `showAfter` milliseconds: how long the work runs before the window shows. Work the user
    // has just asked for in a dialog of its own shows at once.
    LongWorkDialog(QWidget* parent, const QString& title, const QString& running,
                   int showAfter = 300);
    ~LongWorkDialog() override;

    // The work is that many percent done; false once the user asked to stop it.
    bool advance(int percent);
    bool cancelled() const { return cancelled_; }

    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }

public slots:
    void reject() override; // asked to stop: the work ends at its next step, then the window

private:
    QLabel* running_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    int showAfter_;
    QElapsedTimer started_;
    QElapsedTimer lastTurn_;
    int shownPercent_ = -1;
    bool cancelled_ = false;
};

} // namespace dovra
