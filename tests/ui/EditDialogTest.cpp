// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace dovra::test {
namespace {

// Tests for the edit window. Its size and layout are checked, along with what closing writes back,
// how its fields read numbers, dates, line breaks and refused characters, and what Browse does. It
// also checks that the main window's commands are ignored while it is open. SetUp adds three
// records whose found dates are a real date, an empty text and a text that is no date, and then
// marks the history as saved so modified() reports only what a test changes. The edit() helper
// clicks EditButton, appends a close step, runs everything through script and then checks that the
// window is gone.
class EditDialogTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        addRecords({"1;1;1;Pils;05.04.2008;Belgien;;a.png", "2;3;2;Export;;Dänemark;Delle;",
                    "3;1;3;Alt;irgendwann;Belgien;;"});
        app->program().history.markSaved();
    }
    // Opens the edit window for the selected row, runs the steps inside its loop and closes it
    // with its close box at the end.
    void edit(std::vector<std::function<void()>> steps) {
        click(Control::EditButton);
        // The close step goes last so that every step of the test runs while the window is open,
        // and closing writes the fields back.
        steps.push_back([this] { editWindow()->close(); });
        script(std::move(steps));
        EXPECT_TRUE(pump());
        EXPECT_EQ(editWindow(), nullptr) << "closed";
    }
    QWidget* editWindow() { return app->toolkit().window(WindowNumber::Edit); }
};

TEST_F(EditDialogTest, NoSelectedRowIsANotice) {
    click(Control::EditButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(editWindow(), nullptr);
    // With no row selected the click only posts a status notice and opens no window.
    EXPECT_EQ(text(Control::StatusText), "Keinen Eintrag ausgew\xE4hlt.");
    EXPECT_FALSE(widget(Control::EditButton)->isEnabled());
}

TEST_F(EditDialogTest, TheWindowAndItsFields) {
    clickRow(1);
    bool looked = false;
    edit({[&] {
        QWidget* window = editWindow();
        ASSERT_NE(window, nullptr);
        looked = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Ändern"));
        EXPECT_EQ(window->size(), QSize(250, 190));
        // A fixed window has equal minimum and maximum sizes.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "no sizing border";
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(65, 56));
        EXPECT_EQ(window->parentWidget(), nullptr) << "no owner";
        const struct {
            Control control;
            QRect geometry;
            const char* text;
        } fields[] = {
            {Control::EditSetNumberField, {0, 0, 250, 25}, "2"},
            {Control::EditCapNumberField, {0, 27, 250, 25}, "3"},
            {Control::EditNameField, {0, 54, 250, 25}, "Export"},
            {Control::EditCountryField, {0, 81, 250, 25}, "Dänemark"},
            {Control::EditFoundDatePicker, {0, 108, 250, 25}, nullptr},
            {Control::EditDamageField, {0, 135, 250, 25}, "Delle"},
            {Control::EditImagePathField, {0, 164, 190, 25}, ""},
            {Control::EditBrowseButton, {195, 164, 50, 25}, "..."},
        };
        // The picker's entry has no text and checks only window and geometry, because its text
        // depends on the date format.
        for (const auto& f : fields) {
            SCOPED_TRACE(number(f.control));
            EXPECT_EQ(widget(f.control)->window(), window);
            EXPECT_EQ(widget(f.control)->geometry(), f.geometry);
            if (f.text) {
                EXPECT_EQ(shownText(f.control), QString::fromUtf8(f.text));
            }
        }
    }});
    EXPECT_TRUE(looked);
}

TEST_F(EditDialogTest, ClosingUntouchedWritesBackTheSameRecord) {
    const CapFields before = record(0).fields();
    clickRow(0);
    edit({});
    EXPECT_EQ(record(0).fields(), before);
    // Writing back identical fields does not count as a change, so quitting would not ask to save.
    EXPECT_FALSE(app->program().modified()) << "nothing changed, nothing to save";
}

TEST_F(EditDialogTest, ANameChangeShowsInTheListAndCountsAsAChange) {
    clickRow(0);
    const std::string status = text(Control::StatusText);
    edit({[&] { replaceText(Control::EditNameField, QStringLiteral("Pilsner Urquell")); }});
    // The refresh after the edit leaves no preview place and no selected row, while the status
    // text is left as it was.
    EXPECT_EQ(app->program().previewed, -1) << "the refresh put the add's place at the end";
    EXPECT_EQ(record(0).name(), "Pilsner Urquell");
    EXPECT_EQ(shownNames()[0], "Pilsner Urquell");
    EXPECT_EQ(app->toolkit().selectedRow(Control::RecordList), -1);
    EXPECT_EQ(text(Control::TotalNumberField), "1");
    EXPECT_EQ(text(Control::StatusText), status);
    EXPECT_TRUE(app->program().modified()) << "quitting will offer to save the edit";
}

TEST_F(EditDialogTest, NumbersAreReadByTheSharedRule) {
    // Only the leading number counts: "12abc" reads as 12, a blank and a plus sign before digits
    // are allowed, and text without digits or an empty field reads as 0.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"-7", -7}, {"12abc", 12}, {"abc", 0}, {"", 0}, {" +4", 4}};
    for (const auto& [typed, expected] : cases) {
        clickRow(0);
        // typed is copied into the lambda's own capture, because a structured binding cannot be
        // captured directly in C++17.
        edit({[&, typed = typed] {
            replaceText(Control::EditSetNumberField, QString::fromUtf8(typed));
            replaceText(Control::EditCapNumberField, QString::fromUtf8(typed));
        }});
        EXPECT_EQ(record(0).setNumber(), expected) << typed;
        EXPECT_EQ(record(0).capNumber(), expected) << typed;
        // The running number keeps its value whatever is typed into the two number fields.
        EXPECT_EQ(record(0).totalNumber(), 1) << "the running number is not touched";
    }
}

TEST_F(EditDialogTest, AnUntouchedDateNeverReplacesTheStoredOne) {
    // A date the picker cannot show must not be replaced by the picker's default when the user did
    // not touch it, and the same holds for an empty date.
    for (std::int32_t row : {0, 1, 2}) { // a date, an empty text, a text that is no date
        const std::string stored(record(row).foundDate());
        clickRow(row);
        edit({});
        EXPECT_EQ(record(row).foundDate(), stored);
    }
    clickRow(0);
    edit({[&] {
        EXPECT_EQ(widget<QDateEdit>(Control::EditFoundDatePicker)->date(), QDate(2008, 4, 5));
        widget<QDateEdit>(Control::EditFoundDatePicker)->setFocus();
        // The focus starts in the day section, so Up turns 05.04.2008 into 06.04.2008, and this
        // touched date is what gets stored.
        QTest::keyClick(widget(Control::EditFoundDatePicker), Qt::Key_Up); // the day, one up
    }});
    EXPECT_EQ(record(0).foundDate(), "06.04.2008");
}

TEST_F(EditDialogTest, DamageWithLineBreaksInOneLine) {
    // The record mixes a CRLF break with a bare LF so that both kinds reach the field.
    app->program().collection.recordForBuilding(1)->setDamage("Delle\r\nRost\nKratzer");
    clickRow(1);
    edit({[&] {
        // In the single-line field every break shows as " ¶ ".
        EXPECT_EQ(shownText(Control::EditDamageField), QStringLiteral("Delle ¶ Rost ¶ Kratzer"));
    }});
    EXPECT_EQ(record(1).damage(), "Delle\r\nRost\nKratzer") << "untouched, given back unchanged";
    clickRow(1);
    edit({[&] {
        auto* field = widget<QLineEdit>(Control::EditDamageField);
        field->setFocus();
        // end(false) moves the cursor to the end without selecting, so the "!" is appended.
        field->end(false);
        typeChars(field, QStringLiteral("!"));
    }});
    // Once edited, every " ¶ " becomes CRLF again, so the bare LF comes back as CRLF.
    EXPECT_EQ(record(1).damage(), "Delle\r\nRost\r\nKratzer!");
}

TEST_F(EditDialogTest, FieldsRefuseWhatARecordCannotHold) {
    clickRow(0);
    edit({[&] {
        widget(Control::EditNameField)->setFocus();
        widget<QLineEdit>(Control::EditNameField)->end(false);
        // The field refuses the semicolon and the ł and lets only the x through.
        typeChars(widget(Control::EditNameField), QStringLiteral(";\u0142x"));
    }});
    EXPECT_EQ(record(0).name(), "Pilsx");
}

TEST_F(EditDialogTest, BrowseFillsThePathFieldOnly) {
    clickRow(0);
    // The fake dialogs answer in queue order: the first Browse is cancelled and the second returns
    // the path.
    dialogs.cancelFile();
    dialogs.answerFile(QStringLiteral("/bilder/neu.png"));
    const QImage before = app->toolkit().picture(PictureNumber::Preview);
    edit({[&] { QTest::mouseClick(widget(Control::EditBrowseButton), Qt::LeftButton); },
          [&] {
              EXPECT_EQ(shownText(Control::EditImagePathField), QStringLiteral("a.png"))
                  << "cancel keeps it";
          },
          [&] { QTest::mouseClick(widget(Control::EditBrowseButton), Qt::LeftButton); }});
    EXPECT_EQ(record(0).imagePath(), "/bilder/neu.png");
    // Browse only fills in the path; the preview picture stays as it was.
    EXPECT_EQ(app->toolkit().picture(PictureNumber::Preview), before) << "no picture is loaded";
    ASSERT_EQ(dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(dialogs.fileRequests()[0].title, QStringLiteral("Bild laden"));
    EXPECT_EQ(dialogs.fileRequests()[0].filter, QStringLiteral("Pünngs (*.png)|*.png"));
    // The request starts with no file name, even though the record has a path.
    EXPECT_EQ(dialogs.fileRequests()[0].fileName, QString());
}

TEST_F(EditDialogTest, TheMainWindowsCloseBoxClosesOnlyTheDialog) {
    clickRow(0);
    click(Control::EditButton);
    script({[&] { replaceText(Control::EditNameField, QStringLiteral("Neu")); },
            [&] { app->toolkit().window(WindowNumber::Main)->close(); }});
    EXPECT_TRUE(pump()) << "the program keeps running";
    EXPECT_EQ(editWindow(), nullptr);
    EXPECT_EQ(record(0).name(), "Neu");
}

TEST_F(EditDialogTest, OtherCommandsDoNothingWhileItIsOpenNorLater) {
    clickRow(0);
    edit({[&] {
        // These commands are clicked on the main window while the edit window is open. The checks
        // after the close show that none of them ran, then or later.
        QTest::mouseClick(widget(Control::QuitButton), Qt::LeftButton);
        QTest::mouseClick(widget(Control::DeleteButton), Qt::LeftButton);
        QTest::mouseClick(widget(Control::EditButton), Qt::LeftButton);
        QTest::mouseClick(widget(Control::AddButton), Qt::LeftButton);
        chooseMenu(MenuItem::Open);
    }});
    EXPECT_TRUE(pump()) << "no quit later either";
    EXPECT_EQ(app->program().collection.count(), 3);
    // Open would have asked for a file and Delete would have asked a question, so empty request
    // lists show that both did nothing.
    EXPECT_EQ(dialogs.fileRequests().size(), 0u) << "the menu did nothing";
    EXPECT_TRUE(dialogs.questions().empty()) << "neither did DeleteButton";
}

TEST_F(EditDialogTest, UnderAFilterItEditsTheRecordTheRowShows) {
    widget(Control::NameField)->setFocus();
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("t"));
    // The name filter "t" leaves Export and Alt, so row 1 shows Alt, the record at collection
    // position 2.
    EXPECT_TRUE(pump()); // Export, Alt
    // The first click takes the focus from NameField, whose refresh selects nothing, and the
    // second click selects the row.
    clickRow(1);
    clickRow(1);
    edit({[&] { EXPECT_EQ(shownText(Control::EditNameField), QStringLiteral("Alt")); }});
}

TEST_F(EditDialogTest, ASortWhileItIsOpenStillEditsTheRecordOpened) {
    clickRow(0); // Pils
    // The sort reorders only the shown rows. The dialog still writes into the record it was opened
    // for, at collection position 0.
    edit({[&] { clickColumnTitle(0); },
          [&] {
              EXPECT_EQ(shownNames()[0], "Alt") << "sorted while the dialog waits";
              replaceText(Control::EditNameField, QStringLiteral("Pilsener"));
          }});
    EXPECT_EQ(record(0).name(), "Pilsener");
    EXPECT_EQ(record(2).name(), "Alt");
}

// Closing the window takes everything the toolkit knew about its controls with it: asking after
// one afterwards reads as a control that is not there, and a colour set on it does not come back
// with the next window.
TEST_F(EditDialogTest, ItsControlsAreGoneOnceItIsClosed) {
    // tk is read before, during and after the dialog, so the toolkit's lookups by control number
    // are checked across the window's lifetime.
    toolkit::Toolkit& tk = app->toolkit();
    clickRow(0);
    edit({[&] {
        ASSERT_NE(tk.widget(Control::EditNameField), nullptr);
        EXPECT_EQ(tk.text(Control::EditNameField), "Pils") << "read while it is open";
        EXPECT_TRUE(tk.date(Control::EditFoundDatePicker).isValid());
        tk.setTextColour(Control::EditNameField, ColourRef{0x0000FF});
        EXPECT_EQ(tk.textColour(Control::EditNameField), ColourRef{0x0000FF});
    }});
    for (const Control control :
         {Control::EditSetNumberField, Control::EditNameField, Control::EditFoundDatePicker,
          Control::EditDamageField, Control::EditImagePathField, Control::EditBrowseButton}) {
        SCOPED_TRACE(number(control));
        // After the close every lookup returns the empty answer: no widget, empty text and the
        // default colour. setText has nothing to write to.
        EXPECT_EQ(tk.widget(control), nullptr);
        EXPECT_EQ(tk.text(control), "");
        EXPECT_EQ(tk.textColour(control), defaultColour);
        tk.setText(control, "x"); // nothing to write to, and nothing breaks
    }
    EXPECT_FALSE(tk.date(Control::EditFoundDatePicker).isValid());
    // Setting a date on the closed picker does not carry over, as the new window's fields show.
    tk.setDate(Control::EditFoundDatePicker, QDate(2001, 2, 3));
    clickRow(0);
    edit({[&] {
        // The new window's fields start in the default colour and are filled from the record
        // again.
        EXPECT_EQ(tk.textColour(Control::EditNameField), defaultColour)
            << "a new field, in its own colour";
        EXPECT_EQ(tk.text(Control::EditNameField), "Pils");
    }});
}

} // namespace
} // namespace dovra::test
