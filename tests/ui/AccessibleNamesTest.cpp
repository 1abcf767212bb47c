// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

namespace dovra::test {
namespace {

// name is compared with the result of toStdString, so it must hold the UTF-8 bytes of the expected
// text.
struct Expected {
    Control control;
    const char* name; // UTF-8
};

// What a screen reader says for each control, whatever the control holds at the moment.
const Expected mainWindowNames[] = {
    {Control::RecordList, "Liste der Kronkorken"},
    {Control::CountryCaption, "Land:"},
    {Control::CountryBox, "Land"},
    {Control::SetNumberCaption, "Satznummer:"},
    {Control::SetNumberField, "Satznummer"},
    {Control::CapNumberCaption, "Kronkorkennummer:"},
    {Control::TotalNumberCaption, "Gesamtnummer:"},
    {Control::CapNumberField, "Kronkorkennummer"},
    {Control::TotalNumberField, "Gesamtnummer"},
    {Control::FoundDateCaption, "Funddatum:"},
    {Control::FoundDatePicker, "Funddatum"},
    {Control::DamageCaption, "Beschädigungen:"},
    {Control::DamageEditor, "Beschädigungen"},
    {Control::ImagePathCaption, "Bild:"},
    {Control::NameCaption, "Name:"},
    {Control::NameField, "Name"},
    {Control::ImagePathField, "Bild"},
    {Control::BrowseButton, "Bilddatei auswählen"},
    {Control::PictureView, "Bild"},
    {Control::ProgressBar, "Fortschritt"},
    {Control::TotalLabel, "Anzahl der Kronkorken"},
    {Control::CountryLabel, "Anzahl der Länder"},
    {Control::SetLabel, "Anzahl der Sätze"},
    {Control::AddButton, "Hinzufügen"},
    {Control::DeleteButton, "Löschen"},
    {Control::EditButton, "Ändern"},
    {Control::QuitButton, "Beenden"},
    {Control::StatisticsFrame, "Statistik"},
    {Control::StatisticsLine1, "Gesamtanzahl"},
    {Control::StatisticsLine2, "Anzahl Länder"},
    {Control::StatisticsLine3, "Anzahl Sätze"},
    {Control::StatisticsLine4, "Anzahl Beschädigte"},
    {Control::StatisticsLine5, "Größter Satz"},
    {Control::StatusText, "Meldung"},
    {Control::OkButton, "OK"},
    {Control::ResetButton, "Zurücksetzen"},
};

// The edit window's fields carry the main form's caption texts without their colons.
const Expected editWindowNames[] = {
    {Control::EditSetNumberField, "Satznummer"},
    {Control::EditCapNumberField, "Kronkorkennummer"},
    {Control::EditNameField, "Name"},
    {Control::EditCountryField, "Land"},
    {Control::EditFoundDatePicker, "Funddatum"},
    {Control::EditDamageField, "Beschädigungen"},
    {Control::EditImagePathField, "Bild"},
    {Control::EditBrowseButton, "Bilddatei auswählen"},
};

// A missing widget gives null instead of a query, so the ASSERT_NE in expectNames reports the
// control rather than crashing.
QAccessibleInterface* accessible(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

class AccessibleNamesTest : public ProgramTest {
protected:
    // Each control is announced by its expected name, and never by what it holds: the name is
    // neither its value nor its text.
    void expectNames(std::span<const Expected> table) {
        // Each entry is checked under a trace giving the control's number, so a failure names the
        // control. The ASSERT_NE ends the loop at the first control without an interface, and the
        // later entries go unchecked.
        for (const Expected& entry : table) {
            SCOPED_TRACE(number(entry.control));
            QAccessibleInterface* face = accessible(widget(entry.control));
            ASSERT_NE(face, nullptr);
            const QString name = face->text(QAccessible::Name);
            EXPECT_EQ(name.toStdString(), entry.name);
            EXPECT_FALSE(name.isEmpty());
            // Qt's list interface answers every kind of text with its name.
            const QString value = face->text(QAccessible::Value);
            // Only a non-empty value can be mistaken for the name.
            if (!value.isEmpty() && face->role() != QAccessible::Table) {
                EXPECT_NE(name.toStdString(), value.toStdString()) << "announced by its value";
            }
        }
    }

    // Fills the form and adds the cap, so every field, counter and status text holds a value.
    void addACap() {
        type(Control::SetNumberField, QStringLiteral("7"));
        type(Control::CapNumberField, QStringLiteral("12"));
        type(Control::NameField, QStringLiteral("Pils"));
        // Selecting the box's editable text first makes the typed country replace what the box
        // shows instead of adding to it.
        widget<QComboBox>(Control::CountryBox)->lineEdit()->selectAll();
        type(Control::CountryBox, QStringLiteral("Belgien"));
        type(Control::DamageEditor, QStringLiteral("Delle"));
        type(Control::ImagePathField, QStringLiteral("pils.png"));
        pump();
        click(Control::AddButton);
        pump();
        // An ASSERT in a helper returns only from the helper; the calling test goes on and may
        // report further failures.
        ASSERT_EQ(app->program().collection.count(), 1);
    }
};

// The names are checked on the empty form and again after addACap has filled every field, so a
// name taken from a control's content fails the second pass.
TEST_F(AccessibleNamesTest, EveryControlOfTheMainWindowIsNamedBeforeAndAfterItHoldsValues) {
    // The count keeps the table from silently leaving out a control.
    ASSERT_EQ(std::size(mainWindowNames), 36U) << "controls 0 to 35";
    expectNames(mainWindowNames);
    addACap();
    expectNames(mainWindowNames);
}

// The list is opened through the accessibility action, not by a click. hidePopup closes it again
// afterwards.
TEST_F(AccessibleNamesTest, TheCountryListOpensThroughItsInterface) {
    auto* box = widget<QComboBox>(Control::CountryBox);
    QAccessibleActionInterface* actions = accessible(box)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
}

// Each field is paired with its caption. The field's Label relations must include the caption
// widget itself.
TEST_F(AccessibleNamesTest, EachCaptionLabelsItsField) {
    const std::pair<Control, Control> captions[] = {
        {Control::CountryBox, Control::CountryCaption},
        {Control::SetNumberField, Control::SetNumberCaption},
        {Control::CapNumberField, Control::CapNumberCaption},
        {Control::TotalNumberField, Control::TotalNumberCaption},
        {Control::FoundDatePicker, Control::FoundDateCaption},
        {Control::DamageEditor, Control::DamageCaption},
        {Control::ImagePathField, Control::ImagePathCaption},
        {Control::NameField, Control::NameCaption},
    };
    for (const auto& [field, caption] : captions) {
        SCOPED_TRACE(number(field));
        const auto labels = accessible(widget(field))->relations(QAccessible::Label);
        const bool found = std::any_of(labels.begin(), labels.end(), [&](const auto& relation) {
            // relation.first is the interface of the related object; its object() is compared with
            // the caption widget.
            return relation.first->object() == widget(caption);
        });
        EXPECT_TRUE(found) << "not labelled by its caption";
    }
}

TEST_F(AccessibleNamesTest, FiguresAndMessagesFollowAsDescription) {
    addACap();
    // Without this check, both the description and the shown text could be stale and still be
    // equal.
    ASSERT_EQ(shownText(Control::TotalLabel), QStringLiteral("Gesamt: 1")) << "refreshed";
    for (const Control control :
         {Control::TotalLabel, Control::CountryLabel, Control::SetLabel, Control::StatisticsLine1,
          Control::StatisticsLine2, Control::StatisticsLine3, Control::StatisticsLine4,
          Control::StatisticsLine5, Control::StatusText}) {
        SCOPED_TRACE(number(control));
        // A figure's or message's description must be exactly its visible text, after it has
        // changed.
        EXPECT_EQ(accessible(widget(control))->text(QAccessible::Description).toStdString(),
                  shownText(control).toStdString());
    }
    EXPECT_TRUE(shownText(Control::StatusText).contains(QStringLiteral("Datensatz erstellt")));
}

TEST_F(AccessibleNamesTest, EveryControlOfTheEditWindowIsNamedAfterTheMainFormsCaptions) {
    addRecords({"2;3;2;Export;05.04.2008;Dänemark;Delle;a.png"});
    clickRow(0);
    click(Control::EditButton);
    bool looked = false;
    // The first step checks the names while the edit window is open, and the second closes the
    // window. looked proves that the first step ran.
    script({[&] {
                looked = true;
                expectNames(editWindowNames);
            },
            [&] { app->toolkit().window(WindowNumber::Edit)->close(); }});
    EXPECT_TRUE(pump());
    EXPECT_TRUE(looked) << "the edit window was never open";
}

} // namespace
} // namespace dovra::test
