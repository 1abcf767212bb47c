// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// These tests drive the found-date pickers of the main window and of the edit dialog with real
// clicks and key presses. They check the date each picker ends up holding, where the focus goes,
// and the text that an add, an edit or a save stores. The fixture's enter helper reaches a picker
// either by a click on its first section or by Tab from the nearest earlier tab stop, so a case
// can try both ways in. Dialog cases run as script steps while the edit window waits, and pump
// lets queued events finish before the stored record is read. PrintTo lets GoogleTest print a
// QDate in ISO form in failure messages.
inline void PrintTo(const QDate& date, std::ostream* out) {
    *out << date.toString(Qt::ISODate).toStdString();
}

namespace dovra::test {
namespace {

class DatePickerTest : public ProgramTest {
protected:
    QDateEdit* picker(Control control) { return widget<QDateEdit>(control); }

    // Puts the focus into the picker the way a user does: a click on its day, or Tab from the
    // control before it.
    void enter(Control control, bool byTab) {
        QDateEdit* edit = picker(control);
        if (!byTab) {
            // The QDateEdit's own line edit receives the click, because the picker widget itself
            // does not place the cursor in a section.
            auto* line = edit->findChild<QLineEdit*>();
            // An x of 3 pixels lands near the left edge, on the first section, which is the day in
            // this day-first format; half the height keeps the click inside the line.
            QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(3, line->height() / 2));
            return;
        }
        // Walks back through the focus chain to the nearest widget that Tab can reach, skipping
        // labels and other widgets whose policy lacks the TabFocus bit.
        QWidget* before = edit->previousInFocusChain();
        while (before->focusPolicy() == Qt::NoFocus || !(before->focusPolicy() & Qt::TabFocus)) {
            before = before->previousInFocusChain();
        }
        // Focus is set on that earlier widget directly, so that the following Tab enters the
        // picker the way a user moving forward would.
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
};

TEST_F(DatePickerTest, TypedDigitsAndPointsFillDayMonthAndYear) {
    struct Case {
        const char* name;
        bool byTab;
        QString keys;
        QDate expected;
    };
    // The year is kept from the date the picker held, so "17.09" typed over 11.12.2026 gives
    // 17.09.2026. In "28021999" each two-digit day and month fills its section and moves on
    // without a point.
    const Case cases[] = {
        {"two digits each, clicked", false, QStringLiteral("03.05.2019"), QDate(2019, 5, 3)},
        {"two digits each, by Tab", true, QStringLiteral("03.05.2019"), QDate(2019, 5, 3)},
        {"one digit each", false, QStringLiteral("3.5.2019"), QDate(2019, 5, 3)},
        {"no points at all", true, QStringLiteral("28021999"), QDate(1999, 2, 28)},
        {"day and month only", false, QStringLiteral("17.09"), QDate(2026, 9, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same date and an empty DamageEditor. A case that types no year
        // then keeps 2026, and any character that slips past the picker shows up in DamageEditor.
        picker(Control::FoundDatePicker)->setDate(QDate(2026, 12, 11));
        app->toolkit().setText(Control::DamageEditor, "");
        enter(Control::FoundDatePicker, c.byTab);
        // An ASSERT stops this case when the focus is elsewhere, since the keys that follow would
        // land in another widget.
        ASSERT_EQ(QApplication::focusWidget(), picker(Control::FoundDatePicker));
        QTest::keyClicks(QApplication::focusWidget(), c.keys);
        EXPECT_EQ(QApplication::focusWidget(), picker(Control::FoundDatePicker)) << "still inside";
        EXPECT_EQ(picker(Control::FoundDatePicker)->date(), c.expected);
        // DamageEditor is the next tab stop after the picker, as the Tab check below shows, so it
        // is where overflowing keys would end up.
        EXPECT_EQ(text(Control::DamageEditor), "") << "nothing typed lands behind the picker";

        // Tab must leave the picker for DamageEditor without carrying any typed character with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget(Control::DamageEditor)) << "Tab leaves";
        EXPECT_EQ(text(Control::DamageEditor), "");
        EXPECT_TRUE(pump());
    }
}

TEST_F(DatePickerTest, ATypedDateIsWhatAnAddStores) {
    picker(Control::FoundDatePicker)->setDate(QDate(2026, 12, 11));
    // The set number is typed and pumped before the picker is entered, so that its focus change
    // and refresh are finished first.
    type(Control::SetNumberField, QStringLiteral("7"));
    EXPECT_TRUE(pump());
    enter(Control::FoundDatePicker, true);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("03.05.2019"));
    click(Control::AddButton);
    EXPECT_TRUE(pump());
    ASSERT_EQ(app->program().collection.count(), 1);
    // The stored text is the picker's day-first form with a two-digit day and month, not the "3.5"
    // style a user might type.
    EXPECT_EQ(app->program().collection.recordAt(0)->foundDate(), "03.05.2019");
}

TEST_F(DatePickerTest, TheEditDialogsPickerTakesATypedDateToo) {
    addRecords({"1;1;1;Pils;05.04.2008;Belgien;;"});
    clickRow(0);
    click(Control::EditButton);
    // The first step makes the edit window active so that focus and key events reach its controls.
    // The second step closes the window, and closing is what writes the fields back to the record.
    script({[&] {
                QApplication::setActiveWindow(app->toolkit().window(WindowNumber::Edit));
                enter(Control::EditFoundDatePicker, true);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("03.05.2019"));
                EXPECT_EQ(picker(Control::EditFoundDatePicker)->date(), QDate(2019, 5, 3));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), widget(Control::EditDamageField));
                EXPECT_EQ(text(Control::EditDamageField), "");
            },
            [&] { app->toolkit().window(WindowNumber::Edit)->close(); }});
    EXPECT_TRUE(pump());
    // After the close the record holds the typed date and an empty damage text, which shows that
    // Tab moved on without typing into the damage field.
    EXPECT_EQ(app->program().collection.recordAt(0)->foundDate(), "03.05.2019");
    EXPECT_EQ(app->program().collection.recordAt(0)->damage(), "");
}

// With all of the date selected, however it came to be selected, a typed date replaces all of
// it: day first, whichever part held the cursor.
TEST_F(DatePickerTest, AWholeSelectedDateIsReplacedByTheTypedOne) {
    using Select = std::function<void(Control)>;
    const auto pickerLine = [](QDateEdit* edit) { return edit->findChild<QLineEdit*>(); };
    // Gives the point at a given share of the line edit's width, at half its height. With a
    // 100-pixel line and 0.55 that is x = 55.
    const auto centreOf = [&](QDateEdit* edit, double share) {
        QLineEdit* line = pickerLine(edit);
        return QPoint(static_cast<int>(line->width() * share), line->height() / 2);
    };
    const struct {
        const char* how;
        Select select;
    } selections[] = {
        {"a click on the year, then Ctrl+A",
         [&](Control control) {
             QDateEdit* edit = picker(control);
             // 55 percent across lands past the day and month, in the part this case calls the
             // year.
             QTest::mouseClick(pickerLine(edit), Qt::LeftButton, {}, centreOf(edit, 0.55));
             QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
         }},
        {"Tab into it, then Ctrl+A",
         [&](Control control) {
             enter(control, true);
             QTest::keyClick(picker(control), Qt::Key_A, Qt::ControlModifier);
         }},
        {"a drag over all of it",
         [&](Control control) {
             QLineEdit* line = pickerLine(picker(control));
             const QPoint from(1, line->height() / 2);
             const QPoint to(line->width() - 2, line->height() / 2);
             QTest::mousePress(line, Qt::LeftButton, {}, from);
             // The move event is built by hand so that it carries the held left button. The line
             // edit then sees a drag from pixel 1 to two pixels short of the right end.
             QMouseEvent move(QEvent::MouseMove, to, line->mapToGlobal(to), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(line, &move);
             QTest::mouseRelease(line, Qt::LeftButton, {}, to);
         }},
        {"Shift+End from the day",
         [&](Control control) {
             QDateEdit* edit = picker(control);
             // Home and then Shift+End select from the first section to the last, whatever section
             // the click left the cursor in.
             QTest::mouseClick(pickerLine(edit), Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
             QTest::keyClick(edit, Qt::Key_Home);
             QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
         }},
    };
    // The same date typed three ways: with two-digit parts, with a one-digit month, and with no
    // points.
    const QString typings[] = {QStringLiteral("14.06.2025"), QStringLiteral("14.6.2025"),
                               QStringLiteral("14062025")};
    addRecords({"1;1;1;Pils;05.04.2008;Belgien;;"});
    for (const Control control : {Control::FoundDatePicker, Control::EditFoundDatePicker}) {
        const bool inDialog = control == Control::EditFoundDatePicker;
        for (const auto& selection : selections) {
            for (const QString& typed : typings) {
                SCOPED_TRACE(std::string(inDialog ? "edit dialog: " : "main window: ") +
                             selection.how + ", typed " + typed.toStdString());
                const auto typeDate = [&] {
                    QDateEdit* edit = picker(control);
                    // Each part of 03.11.2019 differs from 14.06.2025, so a section that the
                    // typing misses shows up in the date comparison.
                    edit->setDate(QDate(2019, 11, 3));
                    selection.select(control);
                    // The whole text must be selected before typing. An ASSERT inside this lambda
                    // leaves only the lambda, and the date check that follows is skipped.
                    ASSERT_EQ(pickerLine(edit)->selectedText(), edit->text());
                    QTest::keyClicks(edit, typed);
                    EXPECT_EQ(edit->date(), QDate(2025, 6, 14)) << edit->text().toStdString();
                };
                // The main window's picker is checked right away. The dialog's picker needs the
                // edit window opened for row 0 each time, and then a look at what closing stored.
                if (!inDialog) {
                    typeDate();
                    continue;
                }
                clickRow(0);
                click(Control::EditButton);
                script({[&] {
                            QApplication::setActiveWindow(
                                app->toolkit().window(WindowNumber::Edit));
                            typeDate();
                        },
                        [&] { app->toolkit().window(WindowNumber::Edit)->close(); }});
                EXPECT_TRUE(pump());
                // Every selection and typing in the dialog leaves the same stored text, because
                // the record is written on each close.
                EXPECT_EQ(app->program().collection.recordAt(0)->foundDate(), "14.06.2025");
            }
        }
    }
}

// The short date after ResetButton is the German window system's, whatever this machine's
// locale says, and it is the text an add and a save take.
TEST_F(DatePickerTest, TheShortDateAfterResetIsDayPointMonthPointFourDigitYear) {
    // Reset puts the picker into the short-date form whose text the checks below compare.
    click(Control::ResetButton);
    EXPECT_TRUE(pump());
    picker(Control::FoundDatePicker)->setDate(QDate(2026, 12, 11));
    // text() reads the control through the toolkit, and text() on the widget reads it directly.
    // Both give a leading zero and a four-digit year.
    EXPECT_EQ(text(Control::FoundDatePicker), "11.12.2026");
    picker(Control::FoundDatePicker)->setDate(QDate(1999, 2, 3));
    EXPECT_EQ(picker(Control::FoundDatePicker)->text(), QStringLiteral("03.02.1999"));

    type(Control::NameField, QStringLiteral("Pils"));
    EXPECT_TRUE(pump());
    click(Control::AddButton);
    EXPECT_TRUE(pump());
    ASSERT_EQ(app->program().collection.count(), 1);
    EXPECT_EQ(app->program().collection.recordAt(0)->foundDate(), "03.02.1999");

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("s.csv"));
    saveFile(file);
    // The date stands between semicolons as its own field in the saved line. The file's content is
    // printed when it is not found.
    EXPECT_NE(readFile(file).find(";03.02.1999;"), std::string::npos) << readFile(file);
}

} // namespace
} // namespace dovra::test
