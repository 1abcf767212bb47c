// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace dovra::test {
namespace {

using Names = std::vector<std::string>;

// Tests for the record list and its filters. SetUp writes a five-record file and opens it, because
// countries reach CountryBox only from a file. The records differ by set number (7, 120, 12, 7,
// 0), by case, by a trailing blank in the country and by an empty name. typeInto types one
// character at a time and pumps after each, so every keystroke's refresh finishes, and
// chooseCountry steps the combo box with arrow keys. The tests cover the filter rules, refreshes
// caused by focus changes, and input that arrives while a refresh runs.
class ListViewTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Countries reach CountryBox's list only from a file.
        writeFile(folder.filePath("c.csv"), cp("7;1;1;Altbräu;;Belgien;;\r\n"
                                               "120;1;2;ALTBRÄU;;belgien;;\r\n"
                                               "12;1;3;Pils;;Belgien ;;\r\n"
                                               "7;2;4;Export;;Belgien;;\r\n"
                                               "0;1;5;;;Dänemark;;\r\n"));
        openFile(folder.filePath("c.csv"));
    }
    void typeInto(Control field, const QString& characters) {
        widget(field)->setFocus();
        EXPECT_TRUE(pump());
        // Pumping after each character lets every keystroke's refresh run before the next key.
        for (const QChar c : characters) {
            typeChars(widget(field), QString(c));
            EXPECT_TRUE(pump());
        }
    }
    void chooseCountry(int entry) {
        auto* box = widget<QComboBox>(Control::CountryBox);
        box->setFocus();
        EXPECT_TRUE(pump());
        // Each key moves one entry toward the target. From entry 0 to entry 3 that is three Down
        // presses, with a pump after each.
        while (box->currentIndex() != entry) {
            QTest::keyClick(box, box->currentIndex() < entry ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_TRUE(pump());
        }
    }
    int selectedRow() { return app->toolkit().selectedRow(Control::RecordList); }

    // The folder lives as long as the fixture, so the opened file stays in place for the whole
    // test.
    QTemporaryDir folder;
};

TEST_F(ListViewTest, AllRecordsInCollectionOrderWithTheirPositions) {
    EXPECT_EQ(shownNames(), (Names{"Altbräu", "ALTBRÄU", "Pils", "Export", ""}));
    // Each row's data is the record's position in the collection, which is what an edit or a
    // delete acts on.
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    // Cells show the stored text unchanged: column 0 holds the set number and column 4 holds the
    // country as the file wrote it.
    EXPECT_EQ(app->toolkit().cellText(Control::RecordList, 1, 0), "120");
    EXPECT_EQ(app->toolkit().cellText(Control::RecordList, 1, 4), "belgien");
}

TEST_F(ListViewTest, TypingIntoNameFieldNarrowsTheListOnEveryKeystroke) {
    widget(Control::NameField)->setFocus();
    EXPECT_TRUE(pump());
    const std::pair<const char*, Names> steps[] = {
        {"A", {"Altbräu", "ALTBRÄU"}}, {"l", {"Altbräu"}}, {"t", {"Altbräu"}}, {"x", {}}};
    for (const auto& [key, expected] : steps) {
        QTest::keyClicks(widget(Control::NameField), QString::fromUtf8(key));
        EXPECT_TRUE(pump());
        EXPECT_EQ(shownNames(), expected) << "after " << key;
    }
    QTest::keyClick(widget(Control::NameField), Qt::Key_Backspace);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (Names{"Altbräu"}));
}

TEST_F(ListViewTest, NameFragmentsAreCaseSensitiveBytes) {
    typeInto(Control::NameField, QStringLiteral("bräu"));
    EXPECT_EQ(shownNames(), (Names{"Altbräu"})) << "not ALTBRÄU";
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{0}));
}

TEST_F(ListViewTest, CountryMatchesTheChosenEntryExactly) {
    const auto& entries = app->toolkit().entryTexts(Control::CountryBox);
    // The lowercase country and the one with a trailing blank get entries of their own.
    ASSERT_EQ(entries.size(), 5u); // <alle>, Belgien, belgien, "Belgien ", Dänemark
    chooseCountry(1);
    EXPECT_EQ(shownNames(), (Names{"Altbräu", "Export"}))
        << "not belgien, not Belgien with a trailing blank";
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{0, 3}));
    chooseCountry(0);
    EXPECT_EQ(shownNames().size(), 5u) << "<alle> filters nothing";
}

TEST_F(ListViewTest, TypedCountryTextIsNeverCompared) {
    auto* box = widget<QComboBox>(Control::CountryBox);
    box->setFocus();
    EXPECT_TRUE(pump());
    // The typed text replaces the whole edit text. Only choosing an entry filters, so all five
    // records stay.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("Belgien"));
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames().size(), 5u);
}

TEST_F(ListViewTest, SetNumbersAreReadAsNumbers) {
    typeInto(Control::SetNumberField, QStringLiteral("007"));
    EXPECT_EQ(shownNames(), (Names{"Altbräu", "Export"}));
    widget(Control::SetNumberField)->setFocus();
    // Ctrl+A selects the "007", so the "12" replaces it instead of being appended.
    QTest::keyClick(widget(Control::SetNumberField), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(widget(Control::SetNumberField), QStringLiteral("12"));
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (Names{"Pils"})) << "12 does not show set 120";
}

// How each filter field's text is read: set numbers as numbers (leading zeros, no prefix
// matching), names as case-sensitive byte fragments that an empty name never contains.
TEST_F(ListViewTest, FilterTextsAreReadByTheirFieldsRules) {
    struct Case {
        Control field;
        const char* text;
        Names shown;
    };
    // "1" shows nothing because no record has set number 1. A number must match exactly, so 120
    // and 12 are not found by a prefix.
    const Case cases[] = {
        {Control::SetNumberField, "", {"Altbräu", "ALTBRÄU", "Pils", "Export", ""}},
        {Control::SetNumberField, "7", {"Altbräu", "Export"}},
        {Control::SetNumberField, "0007", {"Altbräu", "Export"}},
        {Control::SetNumberField, "0", {""}},
        {Control::SetNumberField, "000", {""}},
        {Control::SetNumberField, "1", {}},
        {Control::SetNumberField, "12", {"Pils"}},
        {Control::SetNumberField, "120", {"ALTBRÄU"}},
        {Control::SetNumberField, "4294967303", {}}, // far beyond 32 bits: no wrap round to 7
        {Control::NameField, "", {"Altbräu", "ALTBRÄU", "Pils", "Export", ""}},
        {Control::NameField, "t", {"Altbräu", "Export"}},
        {Control::NameField, "T", {"ALTBRÄU"}},
        {Control::NameField, "ä", {"Altbräu"}},
        {Control::NameField, "Ä", {"ALTBRÄU"}},
        {Control::NameField, "Pils", {"Pils"}},
        {Control::NameField, "Pils ", {}},
        {Control::NameField, " ", {}},
    };
    for (const Case& c : cases) {
        replaceText(c.field, QString::fromUtf8(c.text));
        EXPECT_TRUE(pump());
        EXPECT_EQ(shownNames(), c.shown)
            << "field " << number(c.field) << " holding \"" << c.text << "\"";
        // The field is emptied after each case, so that every case filters alone.
        replaceText(c.field, QString());
        EXPECT_TRUE(pump());
    }
}

TEST_F(ListViewTest, FiltersCombineAndEmptyNamesHideWhileANameIsTyped) {
    chooseCountry(1);
    typeInto(Control::SetNumberField, QStringLiteral("7"));
    EXPECT_EQ(shownNames(), (Names{"Altbräu", "Export"}));
    typeInto(Control::NameField, QStringLiteral("E"));
    EXPECT_EQ(shownNames(), (Names{"Export"}));
    // All three filters apply together: country Belgien, set 7 and a name containing "E" leave
    // only Export, at position 3.
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{3}));
}

TEST_F(ListViewTest, AClickOnARowWhileAFilterFieldHasTheFocusSelectsNothing) {
    widget(Control::NameField)->setFocus();
    EXPECT_TRUE(pump());
    const std::string status = text(Control::StatusText);
    clickRow(2);
    // The click moved the focus out of NameField, and the refresh this caused dropped the
    // selection and previewed nothing.
    EXPECT_EQ(selectedRow(), -1) << "the focus leaving NameField refreshed the list";
    EXPECT_EQ(text(Control::StatusText), status) << "and no picture was previewed";
    clickRow(2);
    EXPECT_EQ(selectedRow(), 2) << "a second click selects the row";
    EXPECT_EQ(text(Control::StatusText), "Bild geladen.\r\nBereit.");
}

TEST_F(ListViewTest, MovingTheFocusThroughAFilterFieldClearsTheSelection) {
    clickRow(1);
    ASSERT_EQ(selectedRow(), 1);
    // A focus change counted as Tab into a filter field refreshes the list, which drops the
    // selected row.
    widget(Control::SetNumberField)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(pump());
    EXPECT_EQ(selectedRow(), -1);
}

TEST_F(ListViewTest, CharactersTypedDuringARefreshArriveButTheListFollowsOnlyLater) {
    widget(Control::NameField)->setFocus();
    EXPECT_TRUE(pump());
    // The "A" starts a refresh whose pump has not run yet, so the posted key events queue up
    // behind it.
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("A"));
    // Typed while the refresh for "A" runs: waiting in the queue behind it.
    QApplication::postEvent(widget(Control::NameField),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, "l"));
    QApplication::postEvent(widget(Control::NameField),
                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_L, Qt::NoModifier, "l"));
    EXPECT_TRUE(pump());
    EXPECT_EQ(text(Control::NameField), "Al") << "the character arrived";
    // The list still shows the "A" result because the "l" did not start a refresh of its own. The
    // next typed key refreshes with the whole text.
    EXPECT_EQ(shownNames(), (Names{"Altbräu", "ALTBRÄU"})) << "the list still follows \"A\"";
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("t"));
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (Names{"Altbräu"}));
}

TEST_F(ListViewTest, ButtonClicksDuringARefreshAreDropped) {
    widget(Control::NameField)->setFocus();
    EXPECT_TRUE(pump());
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("P"));
    // Clicked while the keystroke's refresh runs: press and release wait behind its event.
    QTest::mouseClick(widget(Control::AddButton), Qt::LeftButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(app->program().collection.count(), 5) << "the drain dropped the add";
}

TEST_F(ListViewTest, ResetKeepsTheRowsUntilTheNextRefresh) {
    typeInto(Control::NameField, QStringLiteral("Pils"));
    ASSERT_EQ(shownNames(), (Names{"Pils"}));
    click(Control::ResetButton);
    EXPECT_TRUE(pump());
    // Reset empties the fields without refreshing, so the filtered rows stay until the next typed
    // character.
    EXPECT_EQ(text(Control::NameField), "");
    EXPECT_EQ(shownNames(), (Names{"Pils"}));
    typeInto(Control::SetNumberField, QStringLiteral("7"));
    EXPECT_EQ(shownNames(), (Names{"Altbräu", "Export"}));
}

TEST_F(ListViewTest, DeleteUnderAFilterRemovesTheRecordTheRowShows) {
    typeInto(Control::SetNumberField, QStringLiteral("7"));
    clickRow(1); // takes the focus from SetNumberField: that refresh selects nothing
    clickRow(1); // Export, position 3
    // The answer is queued for the confirmation that Delete asks for.
    dialogs.answerYesNo(true);
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    widget(Control::SetNumberField)->setFocus();
    // Backspace empties SetNumberField, so the list shows every remaining record, which no longer
    // includes Export.
    QTest::keyClick(widget(Control::SetNumberField), Qt::Key_Backspace);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (Names{"Altbräu", "ALTBRÄU", "Pils", ""}));
}

} // namespace
} // namespace dovra::test
