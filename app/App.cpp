// SPDX-License-Identifier: GPL-3.0-or-later
#include "App.h"

#include "ColumnSort.h"
#include "CommandTexts.h"
#include "EditCommand.h"
#include "ExportCommands.h"
#include "FileCommands.h"
#include "ListCommands.h"
#include "OverviewCommands.h"
#include "PicturePreview.h"
#include "ProgramStatus.h"
#include "RecordCommands.h"
#include "ScanCommands.h"
#include "UndoCommands.h"
#include "collection/Statistics.h"
#include "picture/DefaultPicture.h"
#include "ui/MainWindow.h"
#include "ui/toolkit/WindowSystem.h"

namespace dovra {

using toolkit::Event;

// Builds the main window and the program's state in order; nothing in it handles an event, since
// the loop only starts in run().
App::App(toolkit::Dialogs& dialogs) : program_(dialogs) {
    toolkit::initialiseWindowSystem();
    program_.toolkit.picture(PictureNumber::Preview) = picture::defaultPicture();
    buildMainWindow(program_.toolkit);
    // A row's data is its record's position in the collection.
    program_.toolkit.setRowRecord(Control::RecordList, [this](std::int32_t position) {
        return program_.collection.recordAt(position);
    });
    program_.countryEntries.insert(std::string(allCountries));
    refreshStatistics(program_);
    program_.toolkit.setText(Control::TotalNumberField, "1");
    installColumnSort(program_);
    setUpUndo(program_);
    setUpOverview(program_);
    setUpPictures(program_);
    setUpSimilar(program_);
    setUpExport(program_);
    setUpScan(program_);
}

int App::run() {
    // Each wait blocks until an event arrives. The loop ends on the first event for which handle()
    // returns false, then shutdown runs once, and the exit code is always 0.
    while (handle(program_.toolkit.events().wait())) {
    }
    shutdown();
    return 0;
}

bool App::handle(const Event& event) {
    // This is stored before dispatch so that a control or menu item can replace it with Close. The
    // return reads it after dispatch, which is how QuitButton and MenuItem::Quit end the loop.
    lastEvent_ = event.kind;
    switch (event.kind) {
    case Event::Kind::Control:
        dispatchControl(static_cast<Control>(event.number));
        break;
    case Event::Kind::Menu:
        dispatchMenu(static_cast<MenuItem>(event.number));
        break;
    case Event::Kind::Close:
        // A window close needs no action, because lastEvent_ already holds Close.
        break;
    }
    return lastEvent_ != Event::Kind::Close;
}

bool App::handlePending() {
    // take() does not wait, so the loop ends once the queue is empty. An event that ends the loop
    // stops it at once and leaves any later events queued.
    while (const auto event = program_.toolkit.events().take()) {
        if (!handle(*event)) {
            return false;
        }
    }
    return true;
}

void App::dispatchControl(Control control) {
    switch (control) {
    case Control::RecordList:
        previewSelectedRow(program_);
        break;
    case Control::CountryBox:
    case Control::SetNumberField:
    case Control::NameField:
        handleFilterEvent(program_);
        break;
    case Control::BrowseButton:
        browseForPicture(program_);
        break;
    case Control::AddButton:
        addRecord(program_);
        break;
    case Control::DeleteButton:
        deleteRecord(program_);
        break;
    case Control::EditButton:
        editRecord(program_);
        break;
    case Control::QuitButton:
        lastEvent_ = Event::Kind::Close;
        break;
    case Control::OkButton:
        leaveNoticeMode(program_);
        break;
    case Control::ResetButton:
        resetForm(program_);
        break;
    // Any other control is ignored here.
    default:
        break;
    }
}

void App::dispatchMenu(MenuItem item) {
    switch (item) {
    case MenuItem::Open:
        openCollectionFile(program_);
        break;
    case MenuItem::Save:
        saveCollectionFile(program_);
        break;
    case MenuItem::Quit:
        // Ends the program the way QuitButton does.
        lastEvent_ = Event::Kind::Close;
        break;
    }
}

void App::shutdown() {
    // The status is shown first, and the save prompt comes while the windows are still open. The
    // overview, pictures and similar are released before the edit window and then the main window
    // close.
    showStatus(program_, texts::kClosing);
    savePrompt(program_);
    program_.overview->discard();
    program_.pictures.reset();
    program_.similar.reset();
    program_.toolkit.closeWindow(WindowNumber::Edit);
    program_.toolkit.closeWindow(WindowNumber::Main);
}

} // namespace dovra
