// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

namespace dovra::test {
namespace {

using toolkit::Event;

// What the user's actions turn into, counted straight off the queue before anything handles it.
class ControlEventsTest : public ProgramTest {
protected:
    // Drains the toolkit's event queue into a vector in arrival order, stopping at the first empty
    // take(). Tests also call it and drop the result, to clear events left by setup before the
    // action under test.
    std::vector<Event> takeAll() {
        std::vector<Event> events;
        while (const auto event = app->toolkit().events().take()) {
            events.push_back(*event);
        }
        return events;
    }
    // The event a control raises carries kind Control and the control's number, so a comparison
    // checks both what happened and where.
    static Event control(Control c) { return {Event::Kind::Control, number(c)}; }
    using Events = std::vector<Event>;

    // Qt item views take mouse input on their viewport, so clicks and moves are sent there rather
    // than to the table itself.
    QWidget* listViewport() { return widget<QTableView>(Control::RecordList)->viewport(); }
};

// Each change of text and each gain or loss of focus is one event, with no coalescing.
TEST_F(ControlEventsTest, TextFieldsRaiseOneEventPerChangeAndPerFocusChange) {
    widget(Control::NameField)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(takeAll(), Events{control(Control::NameField)}) << "receiving the focus";
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("ab"));
    // Two keystrokes give two events, not one for the finished text.
    EXPECT_EQ(takeAll(), Events(2, control(Control::NameField))) << "one per keystroke";
    QTest::keyClick(widget(Control::NameField), Qt::Key_Backspace);
    QTest::keyClick(widget(Control::NameField), Qt::Key_Z, Qt::ControlModifier); // undo
    // Backspace and the undo each change the text, so each raises its own event.
    EXPECT_EQ(takeAll(), Events(2, control(Control::NameField)));
    QTest::keyClick(widget(Control::NameField), Qt::Key_Tab);
    // The order matters: the field losing the focus reports before the next field in the tab order
    // reports gaining it.
    EXPECT_EQ(takeAll(), (Events{control(Control::NameField), control(Control::ImagePathField)}))
        << "losing the focus, and the next field receiving it";
}

// Keys a field rejects must not reach the queue, so listeners never see a change that did not
// happen.
TEST_F(ControlEventsTest, RefusedKeystrokesRaiseNothing) {
    widget(Control::SetNumberField)->setFocus();
    // Clears the focus event, so only what the typing raises is checked.
    takeAll();
    QTest::keyClicks(widget(Control::SetNumberField), QStringLiteral("a-."));
    EXPECT_TRUE(takeAll().empty());
    widget(Control::NameField)->setFocus();
    takeAll();
    typeChars(widget(Control::NameField), QStringLiteral(";\u0142"));
    EXPECT_TRUE(takeAll().empty()) << "\";\" and characters outside Windows-1252 never arrive";
    // The field stays empty, which shows the characters were refused rather than accepted
    // silently.
    EXPECT_EQ(text(Control::NameField), "");
}

// Changes made through the toolkit's own setters, and focus moves they cause, must not come back
// to the program as user events.
TEST_F(ControlEventsTest, WhatTheProgramDoesRaisesNothing) {
    toolkit::Toolkit& tk = app->toolkit();
    tk.setText(Control::NameField, "x");
    tk.setText(Control::SetNumberField, "7");
    tk.addEntry(Control::CountryBox, -1, "Belgien");
    tk.selectEntry(Control::CountryBox, 1);
    tk.setText(Control::DamageEditor, "d");
    tk.setText(Control::FoundDatePicker, "");
    tk.setProgress(Control::ProgressBar, 50);
    addRecords({"1;1;1;Pils;;Belgien;;"});
    widget(Control::NameField)->setFocus();
    // Drains the events the setup raised, such as the focus event, so the check below sees only
    // what enable() causes.
    takeAll();
    // Disabling the focused field makes Qt move the focus elsewhere, a focus change the user did
    // not make.
    tk.enable(Control::NameField, false); // the focus moves away
    tk.enable(Control::NameField, true);
    EXPECT_TRUE(takeAll().empty());
}

// The country box reports choosing, typing, opening and closing its list, and focus, each as one
// event.
TEST_F(ControlEventsTest, CountryBoxChoosingTypingOpeningClosingAndFocus) {
    app->toolkit().addEntry(Control::CountryBox, -1, "Belgien");
    auto* box = widget<QComboBox>(Control::CountryBox);
    box->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(takeAll(), Events{control(Control::CountryBox)});
    QTest::keyClick(box, Qt::Key_Down); // chooses the next entry by keyboard
    // The Down key moves the box from its first entry to the added one at index 1.
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(takeAll(), Events{control(Control::CountryBox)});
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_EQ(takeAll(), Events{control(Control::CountryBox)});
    box->showPopup();
    // Opening the list raises an event of its own, though the focus stays on the box.
    EXPECT_EQ(takeAll(), Events{control(Control::CountryBox)}) << "opening, without a focus change";
    box->hidePopup();
    EXPECT_EQ(takeAll(), Events{control(Control::CountryBox)}) << "closing";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(takeAll().empty()) << "Enter neither picks nor adds an entry";
    // Still the two entries: the typed "x" did not become a new entry.
    EXPECT_EQ(box->count(), 2);
}

// Clicks, keyboard selection and drags in the record list, counted per action.
TEST_F(ControlEventsTest, RecordListClicksSelectionsAndDrags) {
    addRecords({"1;1;1;A;;;;", "2;1;2;B;;;;", "3;1;3;C;;;;"});
    QWidget* viewport = listViewport();
    // Adding the records may raise events; they are dropped so the counts below start from
    // nothing.
    takeAll();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(0));
    // The selection change comes first, then the click, so a first click on a row gives two
    // events.
    EXPECT_EQ(takeAll().size(), 2u) << "a click on a row not selected: selection change and click";
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(takeAll().size(), 1u) << "a click on the selected row";
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(0));
    EXPECT_EQ(takeAll().size(), 1u) << "a right click";
    // Qt turns the second press of a double click into the double click itself.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(takeAll().size(), 2u) << "a double click: its first click and the double click";

    QTest::keyClick(widget(Control::RecordList), Qt::Key_Down);
    EXPECT_EQ(takeAll(), Events{control(Control::RecordList)}) << "a row selected by keyboard";
    // Down from row 0 selects row 1.
    EXPECT_EQ(app->toolkit().selectedRow(Control::RecordList), 1);

    // A point 5 pixels above the viewport's bottom, below the three rows, so the click hits no
    // row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 5));
    EXPECT_EQ(takeAll(), Events{control(Control::RecordList)}) << "a click on empty space";
    EXPECT_EQ(app->toolkit().selectedRow(Control::RecordList), -1)
        << "which leaves no row selected";

    // Pressing on row 2 selects it; its events are dropped so only the drag is counted.
    QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(2));
    takeAll();
    // Built by hand so that the buttons state says the left button is held during the move.
    QMouseEvent move(QEvent::MouseMove, rowCentre(0), viewport->mapToGlobal(rowCentre(0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The same move sent twice: the second must not raise another drag start.
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(takeAll(), Events{control(Control::RecordList)}) << "one drag start";
    EXPECT_EQ(app->toolkit().selectedRow(Control::RecordList), 2)
        << "dragging does not move the selection";
    // Releases the button so the view is not left in the middle of a drag.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(0));
}

TEST_F(ControlEventsTest, ButtonsMenuAndCloseBoxes) {
    click(Control::AddButton);
    EXPECT_EQ(takeAll(), Events{control(Control::AddButton)});
    // The first menu's second entry, which the event identifies as Save.
    app->toolkit().menuBar(WindowNumber::Main)->actions()[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(takeAll(), Events{(Event{Event::Kind::Menu, number(MenuItem::Save)})});
    // The close box raises a Close event carrying the window's number.
    app->toolkit().window(WindowNumber::Main)->close();
    EXPECT_EQ(takeAll(), Events{(Event{Event::Kind::Close, number(WindowNumber::Main)})});
}

// Menus beyond "Datei" are ordinary Qt in the same menu bar: their actions run by their shortcut
// and raise no program event, while "Datei" raises its numbered events as before.
TEST_F(ControlEventsTest, MenusBesideDateiAreOrdinaryQtAndRaiseNoEvents) {
    QMenuBar* bar = app->toolkit().menuBar(WindowNumber::Main);
    ASSERT_NE(bar, nullptr);
    // The added menu sits in the same bar as "Datei" but is built with plain Qt calls.
    QAction* action = bar->addMenu(QStringLiteral("Weiteres"))->addAction(QStringLiteral("Etwas"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    int triggered = 0;
    // The counter's connection has the bar as context, so it ends when the bar does.
    QObject::connect(action, &QAction::triggered, bar, [&triggered] { ++triggered; });
    widget(Control::NameField)->setFocus();
    takeAll();
    // Ctrl+J is pressed while the name field has the focus.
    QTest::keyClick(widget(Control::NameField), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(takeAll().empty());
    EXPECT_EQ(text(Control::NameField), "") << "the shortcut is no keystroke for the field";

    chooseMenu(MenuItem::Open);
    EXPECT_EQ(takeAll(), Events{(Event{Event::Kind::Menu, number(MenuItem::Open)})});
    // With no edit window open, asking for its menu bar yields nullptr.
    EXPECT_EQ(app->toolkit().menuBar(WindowNumber::Edit), nullptr) << "no window, no menu bar";
}

// A click on a column title calls the hook registered with the toolkit instead of queueing an
// event.
TEST_F(ControlEventsTest, HeaderClicksRunTheHookInsideTheWait) {
    std::vector<int> columns;
    app->toolkit().setHeaderClickHook(Control::RecordList,
                                      [&](int column) { columns.push_back(column); });
    auto* header = widget<QTableView>(Control::RecordList)->horizontalHeader();
    // Ten pixels into column 3's title, halfway down the header, so the click lands on column 3.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 10, header->height() / 2));
    EXPECT_EQ(columns, std::vector<int>{3});
    EXPECT_TRUE(takeAll().empty()) << "a header click is no event";
}

} // namespace
} // namespace dovra::test
