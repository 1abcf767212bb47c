// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleNames.h"

#include "ui/toolkit/Toolkit.h"

namespace dovra {

namespace {

// Pairs a control with the words a screen reader should announce for it; the text is kept as UTF-8
// bytes so the German umlauts survive until it is turned into a QString.
struct Named {
    Control control;
    const char* name; // UTF-8
};

// Hands each pair to the toolkit in the order listed, converting the UTF-8 bytes to QString one
// entry at a time; an empty list sets nothing.
void name(toolkit::Toolkit& tk, std::initializer_list<Named> names) {
    for (const Named& entry : names) {
        tk.setAccessibleName(entry.control, QString::fromUtf8(entry.name));
    }
}

} // namespace

void nameMainWindowControls(toolkit::Toolkit& tk) {
    // Each pair is a field first and the caption control that labels it second; being static
    // constexpr, the table is built once and never copied per call.
    static constexpr std::pair<Control, Control> captions[] = {
        {Control::CountryBox, Control::CountryCaption},
        {Control::SetNumberField, Control::SetNumberCaption},
        {Control::CapNumberField, Control::CapNumberCaption},
        {Control::TotalNumberField, Control::TotalNumberCaption},
        {Control::FoundDatePicker, Control::FoundDateCaption},
        {Control::DamageEditor, Control::DamageCaption},
        {Control::ImagePathField, Control::ImagePathCaption},
        {Control::NameField, Control::NameCaption},
    };
    // Ties every field to its caption before the explicit names below are set, so each field is
    // linked to the text shown beside it as well as given a spoken name.
    for (const auto& [field, caption] : captions) {
        tk.setCaption(field, caption);
    }
    // The captions end in a colon; the names are the captions' words. A drop-down list would
    // otherwise be announced by the entry it shows, a picture not at all.
    name(tk, {
                 {Control::RecordList, "Liste der Kronkorken"},
                 {Control::CountryBox, "Land"},
                 {Control::SetNumberField, "Satznummer"},
                 {Control::CapNumberField, "Kronkorkennummer"},
                 {Control::TotalNumberField, "Gesamtnummer"},
                 {Control::FoundDatePicker, "Funddatum"},
                 {Control::DamageEditor, "Beschädigungen"},
                 {Control::NameField, "Name"},
                 {Control::ImagePathField, "Bild"},
                 {Control::BrowseButton, "Bilddatei auswählen"},
                 {Control::PictureView, "Bild"},
                 {Control::ProgressBar, "Fortschritt"},
                 {Control::TotalLabel, "Anzahl der Kronkorken"},
                 {Control::CountryLabel, "Anzahl der Länder"},
                 {Control::SetLabel, "Anzahl der Sätze"},
                 {Control::StatisticsLine1, "Gesamtanzahl"},
                 {Control::StatisticsLine2, "Anzahl Länder"},
                 {Control::StatisticsLine3, "Anzahl Sätze"},
                 {Control::StatisticsLine4, "Anzahl Beschädigte"},
                 {Control::StatisticsLine5, "Größter Satz"},
                 {Control::StatusText, "Meldung"},
             });
}

// Sets names only, with no setCaption step, and the words match those given to the corresponding
// main-window fields, so the same data is announced alike in both windows.
void nameEditWindowControls(toolkit::Toolkit& tk) {
    name(tk, {
                 {Control::EditSetNumberField, "Satznummer"},
                 {Control::EditCapNumberField, "Kronkorkennummer"},
                 {Control::EditNameField, "Name"},
                 {Control::EditCountryField, "Land"},
                 {Control::EditFoundDatePicker, "Funddatum"},
                 {Control::EditDamageField, "Beschädigungen"},
                 {Control::EditImagePathField, "Bild"},
                 {Control::EditBrowseButton, "Bilddatei auswählen"},
             });
}

} // namespace dovra
