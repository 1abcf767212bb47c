// SPDX-License-Identifier: GPL-3.0-or-later
#include "LongWorkDialog.h"

#include "LongWorkTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace dovra {

namespace {

// Often enough that the windows repaint and a click is answered at once, seldom enough that
// the turns cost nothing beside the work.
constexpr int turnEveryMilliseconds = 40;

} // namespace

// The label, bar and button are created without a parent and become the dialog's children through
// the layout set on it. started_ begins here, so showAfter counts from construction.
LongWorkDialog::LongWorkDialog(QWidget* parent, const QString& title, const QString& running,
                               int showAfter)
    : QDialog(parent), running_(new QLabel(running)), bar_(new QProgressBar),
      cancel_(new QPushButton(texts::longWork::cancel())), showAfter_(showAfter) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("LongWorkDialog"));
    setWindowModality(Qt::ApplicationModal);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    // Without this, Enter on the focused button would stop the work.
    cancel_->setAutoDefault(false);
    // Escape and the close box also end in reject, so every way of stopping goes through the
    // override below.
    connect(cancel_, &QPushButton::clicked, this, &LongWorkDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(running_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    started_.start();
}

LongWorkDialog::~LongWorkDialog() = default;

// Out-of-range input is clamped first, so 150 shows as 100 and -5 shows as 0.
bool LongWorkDialog::advance(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (!isVisible()) {
        // Until showAfter_ milliseconds have passed, the call returns at once and processes no
        // events, so no input is taken.
        if (started_.elapsed() < showAfter_) {
            return true;
        }
        bar_->setValue(percent);
        show();
        // With the timer invalidated, the first call after showing always processes events, which
        // lets the new window paint.
        lastTurn_.invalidate();
    }
    const bool moved = percent != shownPercent_;
    if (moved) {
        shownPercent_ = percent;
        bar_->setValue(percent);
    }
    // Events are processed on every change of percent, and otherwise at most once every 40 ms. A
    // run of calls at the same percent therefore turns the loop about 25 times a second.
    if (moved || !lastTurn_.isValid() || lastTurn_.elapsed() >= turnEveryMilliseconds) {
        lastTurn_.start();
        QCoreApplication::processEvents();
    }
    return !cancelled_;
}

// QDialog::reject is not called, so the window stays open; the work sees cancelled_ at its next
// advance and closes it. The button is disabled so that further clicks do nothing.
void LongWorkDialog::reject() {
    cancelled_ = true;
    cancel_->setEnabled(false);
}

} // namespace dovra
