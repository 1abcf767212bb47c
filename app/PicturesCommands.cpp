// SPDX-License-Identifier: GPL-3.0-or-later
#include "PicturesCommands.h"

#include "OverviewCommands.h"
#include "Program.h"
#include "picture/PictureSet.h"
#include "ui/PicturesWindow.h"
#include "ui/ViewMenu.h"
#include "ui/toolkit/Text.h"

namespace dovra {

Pictures::Pictures(Program& program) : program_(program) {}

Pictures::~Pictures() = default;

void Pictures::show() {
    // The window is made on the first request only and then kept, hidden or not, for later
    // requests.
    if (!window_) {
        window_ = std::make_unique<PicturesWindow>();
    }
    // Filled before it is shown, so the window never appears with the pictures of an earlier
    // selection.
    follow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Pictures::follow() {
    if (!window_) {
        return;
    }
    const toolkit::Toolkit& tk = program_.toolkit;
    const int row = tk.selectedRow(Control::RecordList);
    // The row's data is the record's position in the collection; a negative row or a position with
    // no record both end in the empty view below.
    const CapRecord* record =
        row < 0 ? nullptr : program_.collection.recordAt(tk.rowData(Control::RecordList, row));
    if (!record) {
        // An empty caption and an empty list clear whatever the window showed for the last record.
        window_->showPictures(QString(), {});
        return;
    }
    // For set 3, cap 12 and the name Krone, the caption reads "3/12  Krone", with two spaces
    // before the name.
    const QString caption = QStringLiteral("%1/%2  %3")
                                .arg(record->setNumber())
                                .arg(record->capNumber())
                                .arg(toolkit::toQString(record->name()));
    window_->showPictures(caption, picture::picturesOf(toolkit::toQString(record->imagePath())));
}

void setUpPictures(Program& program) {
    program.pictures = std::make_unique<Pictures>(program);
    // Both hooks below hold this raw pointer, which stays valid only while program.pictures keeps
    // the object.
    Pictures* pictures = program.pictures.get();
    ViewMenu& menu = program.overview->menu();
    // The menu is the connection's context object, so the connection ends when the menu is
    // destroyed.
    QObject::connect(&menu, &ViewMenu::picturesRequested, &menu, [pictures] { pictures->show(); });
    // A hidden window waits: showing it brings it up to date.
    program.toolkit.setSelectionHook(Control::RecordList, [pictures] {
        // The window is null until the first show, so it must be checked before isVisible.
        if (pictures->window() && pictures->window()->isVisible()) {
            pictures->follow();
        }
    });
}

} // namespace dovra
