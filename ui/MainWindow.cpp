// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "AccessibleNames.h"
#include "Columns.h"
#include "collection/Statistics.h"
#include "ui/toolkit/Toolkit.h"

#include <string>

namespace dovra {

using toolkit::ControlKind;
using toolkit::ControlSpec;
using Kind = ControlKind;

namespace {

// The one window number shared by the window, its menu and every control in the table below.
constexpr WindowNumber mainWindow = WindowNumber::Main;

// Number order is creation order, which is also the Tab order.
constexpr ControlSpec controls[] = {
    {Control::RecordList, mainWindow, Kind::ListView, 5, 5, 755, 335, ""},
    {Control::CountryCaption, mainWindow, Kind::RightLabel, 225, 430, 100, 15, "Land:"},
    {Control::CountryBox, mainWindow, Kind::DropDownList, 330, 425, 130, 100, ""},
    {Control::SetNumberCaption, mainWindow, Kind::RightLabel, 225, 350, 100, 15, "Satznummer:"},
    {Control::SetNumberField, mainWindow, Kind::DigitsField, 330, 345, 130, 20, ""},
    {Control::CapNumberCaption, mainWindow, Kind::RightLabel, 225, 370, 100, 15,
     "Kronkorkennummer:"},
    {Control::TotalNumberCaption, mainWindow, Kind::RightLabel, 225, 390, 100, 15, "Gesamtnummer:"},
    {Control::CapNumberField, mainWindow, Kind::DigitsField, 330, 365, 130, 20, ""},
    {Control::TotalNumberField, mainWindow, Kind::ReadOnlyField, 330, 385, 130, 20, ""},
    {Control::FoundDateCaption, mainWindow, Kind::RightLabel, 225, 450, 100, 15, "Funddatum:"},
    {Control::FoundDatePicker, mainWindow, Kind::DatePicker, 330, 445, 130, 20, ""},
    {Control::DamageCaption, mainWindow, Kind::RightLabel, 225, 470, 100, 15, "Beschädigungen:"},
    {Control::DamageEditor, mainWindow, Kind::TextEditor, 330, 465, 130, 70, ""},
    {Control::ImagePathCaption, mainWindow, Kind::RightLabel, 225, 540, 100, 15, "Bild:"},
    {Control::NameCaption, mainWindow, Kind::RightLabel, 225, 410, 100, 15, "Name:"},
    {Control::NameField, mainWindow, Kind::TextField, 330, 405, 130, 20, ""},
    {Control::ImagePathField, mainWindow, Kind::TextField, 330, 535, 90, 20, ""},
    {Control::BrowseButton, mainWindow, Kind::PushButton, 420, 535, 40, 20, "..."},
    {Control::PictureView, mainWindow, Kind::PictureView, 5, 345, 205, 205, ""},
    {Control::ProgressBar, mainWindow, Kind::ProgressBar, 5, 570, 365, 20, ""},
    {Control::TotalLabel, mainWindow, Kind::CentredLabel, 375, 570, 125, 20, "Gesamt:"},
    {Control::CountryLabel, mainWindow, Kind::CentredLabel, 505, 570, 125, 20, "Länder:"},
    {Control::SetLabel, mainWindow, Kind::CentredLabel, 635, 570, 125, 20, "Sätze:"},
    {Control::AddButton, mainWindow, Kind::DefaultButton, 670, 345, 90, 20, "Hinzufügen"},
    {Control::DeleteButton, mainWindow, Kind::PushButton, 670, 370, 90, 20, "Löschen"},
    {Control::EditButton, mainWindow, Kind::PushButton, 670, 395, 90, 20, "Ändern"},
    {Control::QuitButton, mainWindow, Kind::PushButton, 670, 450, 90, 20, "Beenden"},
    {Control::StatisticsFrame, mainWindow, Kind::GroupFrame, 465, 345, 190, 125, "Statistik"},
    {Control::StatisticsLine1, mainWindow, Kind::RightLabel, 475, 365, 175, 15, "Gesamtanzahl:"},
    {Control::StatisticsLine2, mainWindow, Kind::RightLabel, 475, 385, 175, 15, "Anzahl Länder:"},
    {Control::StatisticsLine3, mainWindow, Kind::RightLabel, 475, 405, 175, 15, "Anzahl Sätze:"},
    {Control::StatisticsLine4, mainWindow, Kind::RightLabel, 475, 425, 175, 15,
     "Anzahl Beschädigte:"},
    {Control::StatisticsLine5, mainWindow, Kind::RightLabel, 475, 445, 175, 15, "Größter Satz:"},
    {Control::StatusText, mainWindow, Kind::WrappingLabel, 470, 480, 290, 50, startupStatusText},
    {Control::OkButton, mainWindow, Kind::PushButton, 670, 535, 90, 20, "OK"},
    {Control::ResetButton, mainWindow, Kind::PushButton, 670, 420, 90, 20, "Zurücksetzen"},
};
// The build stops unless toolkit::numberedInOrder accepts the table from RecordList to
// ResetButton. A new control therefore has to be placed in the table where its number falls, and
// that place also sets its creation and Tab order.
static_assert(toolkit::numberedInOrder(controls, Control::RecordList, Control::ResetButton));

} // namespace

// Builds in a fixed order: the window first, then its menu, then each control in table order, and
// finally the accessible names once every control exists.
void buildMainWindow(toolkit::Toolkit& tk) {
    toolkit::WindowSpec window;
    window.title = QStringLiteral("Dovra");
    // The table reaches x = 5 + 755 = 760 (RecordList) and y = 570 + 20 = 590 (the bottom label
    // row). A client area of 769 by 610 leaves a margin of 9 on the right and 20 below.
    window.client = QSize(769, 610);
    window.centred = true;
    window.resizable = true;
    window.minimiseBox = true;
    tk.openWindow(mainWindow, window);
    // Alt+D opens the menu; its entries have the shortcuts every desktop program has.
    tk.attachMenu(mainWindow, QStringLiteral("&Datei"),
                  {{number(MenuItem::Open), QStringLiteral("Öffnen"), Qt::CTRL | Qt::Key_O},
                   {number(MenuItem::Save), QStringLiteral("Speichern"), Qt::CTRL | Qt::Key_S},
                   {-1, {}},
                   {number(MenuItem::Quit), QStringLiteral("Beenden"), Qt::CTRL | Qt::Key_Q}});
    // Some controls need setup that only works once they exist, so it is done right after each one
    // is created rather than in a pass of its own.
    for (const ControlSpec& entry : controls) {
        tk.createControl(entry);
        switch (entry.number) {
        case Control::RecordList:
            // The seven columns are added as soon as the list exists, before any row can be
            // filled.
            setUpListColumns(tk);
            break;
        case Control::CountryBox:
            // The "all countries" entry is put at index 0 and selected, so the list starts with no
            // country filter.
            tk.addEntry(Control::CountryBox, 0, allCountries);
            tk.selectEntry(Control::CountryBox, 0);
            break;
        case Control::FoundDatePicker:
            // The text given to the picker is its display pattern: day, month and four-digit year,
            // separated by dots.
            tk.setText(Control::FoundDatePicker, "%dd.%mm.%yyyy");
            break;
        case Control::PictureView:
            // The preview picture is bound to the view at creation, so the view has a picture
            // before any record is shown.
            tk.showPicture(Control::PictureView, PictureNumber::Preview);
            break;
        default:
            break;
        }
    }
    // Runs last, because it names controls from the whole table.
    nameMainWindowControls(tk);
}

} // namespace dovra
