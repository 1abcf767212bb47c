// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"
#include "ui/toolkit/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace dovra::test {
namespace {

// Fixture for the record commands: each helper drives a control and then pumps events, so that the
// command's effects are in place before any check reads them.
class RecordCommandsTest : public ProgramTest {
protected:
    // The click only posts the command. Pumping runs it, so the records, status text and
    // statistics are up to date. The test fails if pump() reports false.
    void add() {
        click(Control::AddButton);
        EXPECT_TRUE(pump());
    }
    // Pumping after the replacement lets handlers that react to the change run before the next
    // step. The test at 111 relies on this, because typing a name runs the list's filter.
    void setField(Control field, const QString& value) {
        replaceText(field, value);
        EXPECT_TRUE(pump());
    }
    // Joins every record's name in collection order, so "ABCD" means four one-letter records in
    // that order. A record with an empty name adds nothing, which is why the test at 111 checks
    // record(2) directly.
    std::string names() {
        std::string all;
        for (std::int32_t i = 0; i < app->program().collection.count(); ++i) {
            all += record(i).name();
        }
        return all;
    }
};

// Cap numbers count within one set and total numbers count over the whole collection. Set 7 gets
// caps 1 and 2 with totals 1 and 2. A later record in set 0 starts again at cap 1, while the
// statistics count all 4 records.
TEST_F(RecordCommandsTest, AddNumbersCapsWithinTheSetAndTheWholeCollection) {
    setField(Control::SetNumberField, QStringLiteral("7"));
    add();
    add();
    EXPECT_EQ(record(0).setNumber(), 7);
    EXPECT_EQ(record(0).capNumber(), 1);
    EXPECT_EQ(record(0).totalNumber(), 1);
    EXPECT_EQ(record(1).capNumber(), 2) << "the form keeps its contents for the next cap";
    EXPECT_EQ(record(1).totalNumber(), 2);
    EXPECT_EQ(text(Control::TotalNumberField), "2");
    // The expected status is compared exactly, line-break pairs included.
    EXPECT_EQ(text(Control::StatusText),
              "Datensatz erstellt.\n\rDatensatz in Statistik aufgenommen.\r\nBereit");
    EXPECT_TRUE(app->program().modified());

    setField(Control::CapNumberField, QStringLiteral("12"));
    add();
    EXPECT_EQ(record(2).capNumber(), 12) << "a typed cap number is taken as it is";

    // Both fields are emptied. An empty set field gives set 0, and an empty cap field lets the
    // command choose the next cap number in that set.
    setField(Control::SetNumberField, QString());
    setField(Control::CapNumberField, QString());
    add();
    EXPECT_EQ(record(3).setNumber(), 0);
    EXPECT_EQ(record(3).capNumber(), 1) << "the records of set 0, the new one included";
    EXPECT_EQ(text(Control::StatisticsLine1), "Gesamtanzahl: 4");
}

TEST_F(RecordCommandsTest, AddTakesEveryFieldOfTheForm) {
    setField(Control::NameField, QStringLiteral("Pils"));
    auto* box = widget<QComboBox>(Control::CountryBox);
    // Focusing and selecting all makes the typed country replace the box's current text instead of
    // being appended to it.
    box->setFocus();
    box->lineEdit()->selectAll();
    typeChars(box->lineEdit(), QStringLiteral("Österreich"));
    EXPECT_TRUE(pump());
    // The date is stored in the dd.MM.yyyy form: 3 February 2009 becomes "03.02.2009".
    widget<QDateEdit>(Control::FoundDatePicker)->setDate(QDate(2009, 2, 3));
    widget(Control::DamageEditor)->setFocus();
    QTest::keyClicks(widget(Control::DamageEditor), QStringLiteral("Delle"));
    // Return inside the damage editor starts a new line, which the record stores as "\r\n" between
    // "Delle" and "Rost".
    QTest::keyClick(widget(Control::DamageEditor), Qt::Key_Return);
    QTest::keyClicks(widget(Control::DamageEditor), QStringLiteral("Rost"));
    setField(Control::ImagePathField, QStringLiteral("bilder/pils.png"));
    add();
    const CapRecord& r = record(0);
    EXPECT_EQ(r.name(), "Pils");
    EXPECT_EQ(r.country(), cp("Österreich")) << "the typed country";
    EXPECT_EQ(r.foundDate(), "03.02.2009");
    EXPECT_EQ(r.damage(), "Delle\r\nRost");
    EXPECT_EQ(r.imagePath(), "bilder/pils.png");
    // The box still has only the single entry it starts with.
    EXPECT_EQ(app->toolkit().entryCount(Control::CountryBox), 1)
        << "a typed country is not added to the list";
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Pils"});
}

TEST_F(RecordCommandsTest, UntouchedCountryBoxStoresAlle) {
    add();
    EXPECT_EQ(record(0).country(), "<alle>");
}

// The country box does two jobs here. Choosing an entry filters the list, and its text becomes the
// new record's country, so a record can be added that the current filter hides.
TEST_F(RecordCommandsTest, AnAddedRecordThatMissesTheFilterIsCountedButNotShown) {
    QTemporaryDir folder;
    // One ';'-separated record line: set, cap and total number, then the name, with Belgien as the
    // country.
    writeFile(folder.filePath("b.csv"), "1;1;1;Pils;;Belgien;;\r\n");
    openFile(folder.filePath("b.csv"));
    auto* box = widget<QComboBox>(Control::CountryBox);
    box->setFocus();
    // Key_Down moves from the first entry to the next, which is the country taken from the opened
    // file.
    QTest::keyClick(box, Qt::Key_Down); // the entry Belgien: the list shows Belgian caps
    EXPECT_TRUE(pump());
    box->lineEdit()->selectAll();
    typeChars(box->lineEdit(), QStringLiteral("Dänemark")); // the new cap's country
    EXPECT_TRUE(pump());
    add();
    EXPECT_EQ(app->program().collection.count(), 2);
    EXPECT_EQ(record(1).country(), cp("Dänemark"));
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Pils"});
    EXPECT_EQ(text(Control::StatisticsLine1), "Gesamtanzahl: 2");
}

// After a row is previewed in the form, Add inserts right behind that row. When the list has no
// selection, as after the filtering typing, Add appends at the end.
TEST_F(RecordCommandsTest, AddAfterAPreviewGoesBehindThePreviewedRecord) {
    addRecords({"1;1;1;A;;;;", "1;2;2;B;;;;", "1;3;3;C;;;;"});
    clickRow(1);
    setField(Control::NameField, QStringLiteral("D"));
    // Typing ran the filter, so the list shows nothing; D still goes to the end.
    add();
    EXPECT_EQ(names(), "ABCD");

    setField(Control::NameField, QString());
    clickRow(1);
    clickRow(1); // the first click only took the focus from NameField
    // Stops the test here, because the placement checks below only mean something while B is the
    // selected row.
    ASSERT_EQ(app->toolkit().selectedRow(Control::RecordList), 1);
    add();
    EXPECT_EQ(app->program().collection.count(), 5);
    // The record sits at position 2, yet its total number is 5, the collection's count after the
    // add.
    EXPECT_EQ(record(2).name(), "") << "right behind the previewed B";
    EXPECT_EQ(record(2).totalNumber(), 5);
}

// Without a selected row, Delete only posts a notice and disables the button. No question is asked
// and nothing is removed.
TEST_F(RecordCommandsTest, DeleteWithoutASelectedRowIsANotice) {
    addRecords({"1;1;1;A;;;;"});
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(text(Control::StatusText), "Keinen Eintrag ausgew\xE4hlt");
    EXPECT_FALSE(widget(Control::DeleteButton)->isEnabled());
    EXPECT_EQ(app->program().collection.count(), 1);
    EXPECT_TRUE(dialogs.questions().empty());
}

TEST_F(RecordCommandsTest, DeleteAnsweredNoChangesNothing) {
    addRecords({"1;1;1;A;;;;", "1;2;2;B;;;;"});
    clickRow(0);
    // The answer is queued before the click, because the confirmation is asked while the command
    // runs.
    dialogs.answerYesNo(false);
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_EQ(dialogs.questions()[0].title, QStringLiteral("Dovra"));
    EXPECT_EQ(dialogs.questions()[0].text,
              QStringLiteral("Soll der ausgewählte Datensatz wirklich gelöscht werden?"));
    // The in-progress status stays after a "no" answer, the records are untouched and the
    // collection is not marked as modified.
    EXPECT_EQ(text(Control::StatusText), cp("Datensatz wird gelöscht..."));
    EXPECT_EQ(names(), "AB");
    EXPECT_FALSE(app->program().modified());
}

// After a delete, total numbers are reassigned by position. C had 7 and becomes 2. The selection
// is also cleared.
TEST_F(RecordCommandsTest, DeleteRenumbersTheRest) {
    addRecords({"1;1;1;A;;;;", "1;2;2;B;;;;", "1;3;7;C;;;;"});
    clickRow(1);
    dialogs.answerYesNo(true);
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(names(), "AC");
    EXPECT_EQ(record(0).totalNumber(), 1);
    EXPECT_EQ(record(1).totalNumber(), 2);
    EXPECT_EQ(text(Control::TotalNumberField), "2");
    EXPECT_EQ(text(Control::StatusText), cp("Datensatz gelöscht.\r\nBereit"));
    EXPECT_TRUE(app->program().modified());
    EXPECT_EQ(app->toolkit().selectedRow(Control::RecordList), -1);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(RecordCommandsTest, DeletingTheOnlyRecord) {
    addRecords({"1;1;1;A;;;;"});
    clickRow(0);
    dialogs.answerYesNo(true);
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(app->program().collection.count(), 0);
    // With no records left, the total number field shows 0.
    EXPECT_EQ(text(Control::TotalNumberField), "0");
    EXPECT_TRUE(app->program().modified());
}

TEST_F(RecordCommandsTest, ResetEmptiesTheFormAndKeepsTheDate) {
    auto* box = widget<QComboBox>(Control::CountryBox);
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Belgien"));
    setField(Control::SetNumberField, QStringLiteral("3"));
    setField(Control::CapNumberField, QStringLiteral("4"));
    setField(Control::NameField, QStringLiteral("Pils"));
    setField(Control::ImagePathField, QStringLiteral("p.png"));
    // The damage text is set through the toolkit instead of by typing, so it reaches the editor
    // without any key events.
    app->toolkit().setText(Control::DamageEditor, "Delle");
    widget<QDateEdit>(Control::FoundDatePicker)->setDate(QDate(2009, 2, 3));
    click(Control::ResetButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(text(Control::CountryBox), "<alle>");
    // The country returns to the first entry, "<alle>". All other fields empty except the date,
    // and the collection is not marked as modified.
    EXPECT_EQ(box->currentIndex(), 0);
    for (const Control field :
         {Control::SetNumberField, Control::CapNumberField, Control::NameField,
          Control::ImagePathField, Control::DamageEditor}) {
        EXPECT_EQ(text(field), "") << number(field);
    }
    EXPECT_EQ(widget<QDateEdit>(Control::FoundDatePicker)->date(), QDate(2009, 2, 3));
    EXPECT_EQ(text(Control::FoundDatePicker), "03.02.2009")
        << "the window system's short date form from now on";
    EXPECT_EQ(text(Control::StatusText), cp("Alle Parameter gelöscht.\r\nBereit"));
    EXPECT_FALSE(app->program().modified());
}

// Each text field refuses the characters tried here: ';' (the record format's field separator),
// U+0142 and the CJK character, while '€' passes. The country is typed into the combo box's line
// edit but read through its control.
TEST_F(RecordCommandsTest, FieldsRefuseWhatARecordCannotHold) {
    auto* box = widget<QComboBox>(Control::CountryBox);
    const std::pair<QWidget*, Control> fields[] = {
        {widget(Control::NameField), Control::NameField},
        {box->lineEdit(), Control::CountryBox},
        {widget(Control::ImagePathField), Control::ImagePathField},
        {widget(Control::DamageEditor), Control::DamageEditor},
    };
    for (const auto& [target, control] : fields) {
        // Labels any failure inside the loop with the control being tested.
        SCOPED_TRACE(number(control));
        // Each round starts from an empty field.
        app->toolkit().setText(control, "");
        target->setFocus();
        typeChars(target, QStringLiteral("a;b\u0142c\u20ACd"));
        EXPECT_EQ(text(control), cp("abc€d")) << "typed";
        QApplication::clipboard()->setText(QStringLiteral("x;y"));
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QApplication::clipboard()->setText(QStringLiteral("\u4E2D"));
        // A paste that holds any refused character is dropped whole. "x;y" does not arrive as
        // "xy", and the text stays "abc€d".
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(control), cp("abc€d")) << "pasted";
        QApplication::clipboard()->setText(QStringLiteral("ok"));
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        // An acceptable paste lands at the cursor, which is at the end after typing.
        EXPECT_EQ(text(control), cp("abc€dok")) << "a good paste arrives";
    }
    // Runs any events the typing and pasting queued, so they finish before the fixture is torn
    // down.
    EXPECT_TRUE(pump());
}

} // namespace
} // namespace dovra::test
