// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimilarCommands.h"

#include "Program.h"
#include "collection/NameIndex.h"
#include "collection/Statistics.h"
#include "ui/SimilarWindow.h"
#include "ui/ViewMenu.h"
#include "ui/toolkit/Text.h"

namespace dovra {

Similar::Similar(Program& program) : program_(program) {
    follow_.setSingleShot(true);
    follow_.setInterval(0);
    QObject::connect(&follow_, &QTimer::timeout, [this] { follow(); });
}

Similar::~Similar() {
    if (index_) {
        program_.collection.unsubscribe(this);
        program_.collection.unsubscribe(index_.get());
    }
}

void Similar::show() {
    if (!index_) {
        index_ = std::make_unique<NameIndex>(program_.collection);
        // The index first: it has caught up by the time this asks it.
        program_.collection.subscribe(index_.get());
        program_.collection.subscribe(this);
    }
    if (!window_) {
        window_ = std::make_unique<SimilarWindow>();
        QObject::connect(window_.get(), &SimilarWindow::recordChosen, window_.get(),
                         [this](std::int32_t position) { choose(position); });
    }
    follow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Similar::followSoon() {
    if (window_ && window_->isVisible()) {
        follow_.start();
    }
}

void Similar::follow() {
    follow_.stop();
    if (!window_ || !index_) {
        return;
    }
    const toolkit::Toolkit& tk = program_.toolkit;
    const std::string name = tk.text(Control::NameField);
    std::string country = tk.text(Control::CountryBox);
    if (country == allCountries) {
        country.clear();
    }
    std::vector<SimilarWindow::Row> rows;
    for (const NameIndex::Similar& found : index_->similar(name, country)) {
        const CapRecord* record = program_.collection.recordAt(found.position);
        if (!record) {
            continue;
        }
        rows.push_back({found.position, QString::number(record->setNumber()),
                        QString::number(record->capNumber()), toolkit::toQString(record->name()),
                        toolkit::toQString(record->country()),
                        toolkit::toQString(record->foundDate()), found.percent,
                        toolkit::toQString(record->imagePath())});
    }
    window_->showRows(toolkit::toQString(name), rows);
}

// The record's row in RecordList, where the list shows it: selected as a click would.
void Similar::choose(std::int32_t position) {
    toolkit::Toolkit& tk = program_.toolkit;
    const int rows = tk.rowCount(Control::RecordList);
    for (int row = 0; row < rows; ++row) {
        if (tk.rowData(Control::RecordList, row) == position) {
            tk.selectRow(Control::RecordList, row);
            return;
        }
    }
}

void Similar::recordsInserted(std::span<const PositionRange>) {
    followSoon();
}

void Similar::recordsRemoved(std::span<const PositionRange>) {
    followSoon();
}

void Similar::recordsChanged(PositionRange) {
    followSoon();
}

void setUpSimilar(Program& program) {
    program.similar = std::make_unique<Similar>(program);
    Similar* similar = program.similar.get();
    ViewMenu& menu = program.overview->menu();
    QObject::connect(&menu, &ViewMenu::similarRequested, &menu, [similar] { similar->show(); });
    for (const Control field : {Control::NameField, Control::CountryBox}) {
        program.toolkit.setTextChangeHook(field, [similar] { similar->followSoon(); });
    }
}

} // namespace dovra
