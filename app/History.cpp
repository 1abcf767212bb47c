// SPDX-License-Identifier: GPL-3.0-or-later
#include "History.h"

#include <algorithm>
#include <new>
#include <utility>

namespace dovra {

namespace {

// What a step costs besides what it holds: its object, its name and its place in the list.
constexpr std::size_t stepOverhead = 256;

} // namespace

History::History(StepTarget& target, std::size_t budget) : target_(target), budget_(budget) {
    steps_.reserve(128);
}

History::~History() = default;

bool History::perform(std::unique_ptr<Step> step) {
    dropUndone();
    try {
        step->redo(target_);
    } catch (const std::bad_alloc&) {
        // What the older steps hold may be what the change needs.
        clear();
        try {
            step->redo(target_);
        } catch (const std::bad_alloc&) {
            emit changed();
            return false;
        }
    }
    remember(std::move(step));
    emit changed();
    return true;
}

void History::remember(std::unique_ptr<Step> step) {
    const bool changesRecords = step->changesRecords();
    try {
        steps_.push_back(std::move(step));
    } catch (const std::bad_alloc&) {
        // The change stands but cannot be taken back, nor anything before it. The step goes
        // done: what it holds for an undo is let go.
        const bool wasModified = modified();
        steps_.clear();
        here_ = 0;
        saved_ = wasModified || changesRecords ? none : 0;
        return;
    }
    ++here_;
    keepWithinBudget();
}

QString History::undoName() const {
    return canUndo() ? steps_[here_ - 1]->name() : QString();
}

QString History::redoName() const {
    return canRedo() ? steps_[here_]->name() : QString();
}

QString History::nameAt(int index) const {
    return steps_.at(static_cast<std::size_t>(index))->name();
}

bool History::undo() {
    if (!canUndo()) {
        return false;
    }
    try {
        steps_[here_ - 1]->undo(target_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    --here_;
    emit changed();
    return true;
}

bool History::redo() {
    if (!canRedo()) {
        return false;
    }
    try {
        steps_[here_]->redo(target_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++here_;
    emit changed();
    return true;
}

bool History::withdrawLast() {
    if (!undo()) {
        return false;
    }
    dropUndone();
    emit changed();
    return true;
}

void History::markSaved() {
    saved_ = here_;
    emit changed();
}

void History::forgetSaved() {
    saved_ = none;
    emit changed();
}

bool History::modified() const {
    if (saved_ == none) {
        return true;
    }
    for (std::size_t i = std::min(saved_, here_); i < std::max(saved_, here_); ++i) {
        if (steps_[i]->changesRecords()) {
            return true;
        }
    }
    return false;
}

void History::clear() {
    saved_ = modified() ? none : 0;
    steps_.clear();
    here_ = 0;
    emit changed();
}

std::size_t History::bytes() const {
    std::size_t bytes = 0;
    for (const std::unique_ptr<Step>& step : steps_) {
        bytes += stepOverhead + step->bytes();
    }
    return bytes;
}

void History::forgetUndone() {
    if (canRedo()) {
        dropUndone();
        emit changed();
    }
}

void History::dropUndone() {
    if (saved_ != none && saved_ > here_) {
        saved_ = none; // the saved records lay on the way that goes now
    }
    // The newest first: each finds the collection as the one after it left it.
    while (steps_.size() > here_) {
        steps_.pop_back();
    }
}

void History::keepWithinBudget() {
    std::size_t total = bytes();
    std::size_t first = 0;
    while (total > budget_ && first + 1 < steps_.size()) {
        total -= stepOverhead + steps_[first]->bytes();
        ++first;
    }
    if (first == 0) {
        return;
    }
    // The oldest go first, each letting go of what it held.
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(first));
    here_ -= std::min(here_, first);
    saved_ = saved_ == none || saved_ < first ? none : saved_ - first;
}

} // namespace dovra
