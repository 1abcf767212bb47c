// SPDX-License-Identifier: GPL-3.0-or-later
// The add puts its record behind the collection's current record, and every command leaves that
// record somewhere: after each command a user can give, where the next add lands.
#include "support/GuiTestSupport.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cctype>
#include <functional>

namespace dovra::test {
namespace {

// Declared early so Case can hold a function taking the fixture before the fixture is defined.
class CurrentRecordTest;

// One scenario: steps run after A, B and C are added, then one more add, then the collection order
// is compared.
struct Case {
    // Printed in failure output and turned into the test's name below.
    const char* what;
    std::function<void(CurrentRecordTest&)> steps; // after the records A, B, C were added
    const char* order; // the names in collection order after one more add; "+" is the new record
};

// Google Test uses this when it prints a parameter; without it a Case would print as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// The using declarations make the helpers public, so the Case lambdas, which are not members, can
// call them.
class CurrentRecordTest : public ProgramTest, public testing::WithParamInterface<Case> {
public:
    using ProgramTest::app;
    using ProgramTest::click;
    using ProgramTest::clickColumnTitle;
    using ProgramTest::dialogs;
    using ProgramTest::openFile;
    using ProgramTest::pump;
    using ProgramTest::saveFile;

    // Paths inside the temporary folder, so no file outlives the test.
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // Clicking row 1 selects and previews B, which makes B the current record.
    void previewB() {
        clickRow(1);
        // An ASSERT here only leaves this helper, which is why the test checks HasFatalFailure
        // after the steps.
        ASSERT_EQ(app->toolkit().selectedRow(Control::RecordList), 1);
        ASSERT_EQ(app->program().previewed, 1);
    }
    void add() {
        click(Control::AddButton);
        // pump() returns true while the program's loop goes on, so a false here means the program
        // ended.
        EXPECT_TRUE(pump());
    }
    // A command that ends in a notice; OK ends it, so that the buttons work again.
    void acknowledgeNotice() {
        // Notice mode greys the Add button, so an enabled button means the preceding command
        // raised no notice.
        ASSERT_FALSE(widget(Control::AddButton)->isEnabled()) << "a notice was expected";
        click(Control::OkButton);
        EXPECT_TRUE(pump());
    }
    // Ctrl and a click on the selected row take the selection away without a refresh.
    void deselectRow(int row) {
        auto* list = widget<QTableView>(Control::RecordList);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(row));
        EXPECT_TRUE(pump());
        // No row selected afterwards, which the Delete case needs in order to reach its notice.
        ASSERT_EQ(app->toolkit().selectedRow(Control::RecordList), -1);
    }
    // A letter and its deletion: two refreshes of the list, and the filter is as it was.
    void typeAndDeleteALetter() {
        type(Control::NameField, QStringLiteral("x"));
        EXPECT_TRUE(pump());
        QTest::keyClick(widget(Control::NameField), Qt::Key_Backspace);
        EXPECT_TRUE(pump());
    }
    // The edit window runs its own loop; the script closes it from inside that loop, and the
    // window is released afterwards.
    void editAndClose() {
        click(Control::EditButton);
        script({[this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
        EXPECT_TRUE(pump());
        EXPECT_EQ(app->toolkit().window(WindowNumber::Edit), nullptr);
    }
    void chooseMenuCancelled(MenuItem item) {
        // The next file dialog answers with a cancel, whichever command asks for it.
        dialogs.cancelFile();
        chooseMenu(item);
        EXPECT_TRUE(pump());
    }

    // The new record is the only one without a name.
    std::string order() {
        std::string names;
        for (const CapRecord& record : app->program().collection) {
            // The name "+" stands for the added record, whose name is empty, so "AB+C" means it
            // landed right after B.
            names += record.name().empty() ? std::string("+") : std::string(record.name());
        }
        return names;
    }

    // The temporary folder is removed along with the fixture.
    QTemporaryDir folder;
};

TEST_P(CurrentRecordTest, TheNextAddLandsWhereTheLastCommandLeftTheCurrentRecord) {
    // Three records in set 1, named A, B and C in collection order.
    addRecords({"1;1;1;A;;;;", "1;2;2;B;;;;", "1;3;3;C;;;;"});
    GetParam().steps(*this);
    // Fatal assertions inside the helpers only return from them; this stops the test before add()
    // when one failed.
    ASSERT_FALSE(HasFatalFailure());
    add();
    EXPECT_EQ(order(), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    AfterEachCommand, CurrentRecordTest,
    testing::Values(Case{"nothing", [](auto&) {}, "ABC+"},
                    Case{"a preview", [](auto& t) { t.previewB(); }, "AB+C"},
                    Case{"a preview, then a filter keystroke",
                         [](auto& t) {
                             t.previewB();
                             t.typeAndDeleteALetter();
                         },
                         "ABC+"},
                    Case{"a preview, then a sort by name",
                         [](auto& t) {
                             t.previewB();
                             // Column 3 is the name, and sorting by it also sends the add to the
                             // end.
                             t.clickColumnTitle(3);
                         },
                         "ABC+"},
                    Case{"a preview, then a click on the damage title, which sorts nothing",
                         [](auto& t) {
                             t.previewB();
                             // Column 6 is the damage text; its title sorts nothing, so B stays
                             // current.
                             t.clickColumnTitle(6);
                         },
                         "AB+C"},
                    Case{"a preview, then resetting the form",
                         [](auto& t) {
                             t.previewB();
                             t.click(Control::ResetButton);
                             EXPECT_TRUE(t.pump());
                         },
                         "AB+C"},
                    Case{"a preview, then choosing a picture for the form",
                         [](auto& t) {
                             t.previewB();
                             // The picture file does not exist; choosing it for the form still
                             // leaves B current.
                             t.dialogs.answerFile(t.path("fehlt.png"));
                             t.click(Control::BrowseButton);
                             EXPECT_TRUE(t.pump());
                         },
                         "AB+C"},
                    Case{"a preview, then a delete answered No",
                         [](auto& t) {
                             t.previewB();
                             t.dialogs.answerYesNo(false);
                             t.click(Control::DeleteButton);
                             EXPECT_TRUE(t.pump());
                         },
                         "AB+C"},
                    Case{"a preview, then a delete with no row selected",
                         [](auto& t) {
                             t.previewB();
                             t.deselectRow(1);
                             t.click(Control::DeleteButton);
                             EXPECT_TRUE(t.pump());
                             // Delete with nothing selected ends in a notice, which OK must close
                             // before Add works again.
                             t.acknowledgeNotice();
                         },
                         "AB+C"},
                    Case{"a preview, then a delete",
                         [](auto& t) {
                             t.previewB();
                             t.dialogs.answerYesNo(true);
                             t.click(Control::DeleteButton);
                             EXPECT_TRUE(t.pump());
                         },
                         "AC+"},
                    Case{"a preview, then the edit window opened and closed",
                         [](auto& t) {
                             t.previewB();
                             t.editAndClose();
                         },
                         "ABC+"},
                    Case{"a preview, then a save",
                         [](auto& t) {
                             t.previewB();
                             // A save that succeeds sends the next add to the end.
                             t.saveFile(t.path("sammlung.csv"));
                         },
                         "ABC+"},
                    Case{"a preview, then a cancelled save",
                         [](auto& t) {
                             t.previewB();
                             t.chooseMenuCancelled(MenuItem::Save);
                             // A cancelled save raises a notice and leaves B current.
                             t.acknowledgeNotice();
                         },
                         "AB+C"},
                    Case{"a preview, then a save whose writing fails",
                         [](auto& t) {
                             t.previewB();
                             {
                                 // Writes are limited to 10 bytes while this block runs, so the
                                 // save fails; the limit ends at the closing brace, before the
                                 // notice is acknowledged.
                                 const FileSizeLimit limit(10);
                                 t.saveFile(t.path("sammlung.csv"));
                             }
                             t.acknowledgeNotice();
                         },
                         "ABC+"},
                    Case{"a preview, then an open",
                         [](auto& t) {
                             t.previewB();
                             // One record E with set 2, written with a CRLF line ending.
                             writeFile(t.path("e.csv"), "2;1;4;E;;;;\r\n");
                             t.openFile(t.path("e.csv"));
                         },
                         "EABC+"},
                    Case{"a preview, then a cancelled open",
                         [](auto& t) {
                             t.previewB();
                             t.chooseMenuCancelled(MenuItem::Open);
                             t.acknowledgeNotice();
                         },
                         "AB+C"},
                    Case{"a preview, then an add",
                         [](auto& t) {
                             t.previewB();
                             t.add();
                         },
                         "AB+C+"}),
    [](const testing::TestParamInfo<Case>& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_': "a preview, then a save" gives "a_preview__then_a_save".
        std::string name;
        for (const char c : std::string(info.param.what)) {
            // Cast to unsigned char, since isalnum with a negative char is undefined.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace
} // namespace dovra::test
