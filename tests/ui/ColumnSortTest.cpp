// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace dovra::test {
namespace {

using Names = std::vector<std::string>;

class ColumnSortTest : public ProgramTest {
protected:
    // Reads the shown text of column c row by row, top to bottom, as the list displays it after a
    // sort.
    std::vector<std::string> column(int c) {
        std::vector<std::string> texts;
        for (int row = 0; row < app->toolkit().rowCount(Control::RecordList); ++row) {
            texts.push_back(app->toolkit().cellText(Control::RecordList, row, c));
        }
        return texts;
    }
};

// The first click sorts descending, and numbers compare as numbers, so 9 comes before 10 and -2 is
// last. Only the view is reordered: record 0 of the collection is still "a".
TEST_F(ColumnSortTest, EachClickOnAColumnFlipsItsDirection) {
    addRecords({"5;1;1;a;;;;", "9;1;2;b;;;;", "10;1;3;c;;;;", "-2;1;4;d;;;;"});
    clickColumnTitle(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"10", "9", "5", "-2"})) << "first: descending";
    clickColumnTitle(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"-2", "5", "9", "10"})) << "9 before 10";
    clickColumnTitle(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"10", "9", "5", "-2"}));
    EXPECT_EQ(app->program().collection.recordAt(0)->name(), "a")
        << "the collection keeps its order";
}

// Each column keeps its own direction. Column 3 starts descending even though column 0 was clicked
// before it, and column 0's second click sorts ascending.
TEST_F(ColumnSortTest, DirectionsBelongToTheColumns) {
    addRecords({"1;1;1;b;;;;", "3;1;2;a;;;;", "2;1;3;c;;;;"});
    clickColumnTitle(0); // SNR descending
    clickColumnTitle(3); // Name descending, its own first click
    EXPECT_EQ(shownNames(), (Names{"c", "b", "a"}));
    clickColumnTitle(0); // SNR's second click
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
}

// Each column is clicked twice, so the result is the ascending order. Empty sorts first, and 'Z'
// (0x5A) comes before 'a' (0x61). Dates compare as text, so the day decides: 01 < 02 < 15.
TEST_F(ColumnSortTest, TextColumnsCompareBytes) {
    addRecords(
        {"1;1;1;alpha;15.12.2007;Zoo;;", "1;1;2;Zeta;02.01.2008;Öl;;", "1;1;3;;01.01.2009;Ab;;"});
    clickColumnTitle(3);
    clickColumnTitle(3);
    EXPECT_EQ(shownNames(), (Names{"", "Zeta", "alpha"})) << "empty first, capitals before small";
    clickColumnTitle(4);
    clickColumnTitle(4);
    EXPECT_EQ(column(4), (std::vector<std::string>{"Ab", "Zoo", cp("Öl")})) << "Öl after Zoo";
    clickColumnTitle(5);
    clickColumnTitle(5);
    EXPECT_EQ(column(5), (std::vector<std::string>{"01.01.2009", "02.01.2008", "15.12.2007"}))
        << "dates as text: day first";
}

// b and c share the key 3 and come out as c, b, the reverse of their collection order. rowData
// holds each row's collection index and moves with its row.
TEST_F(ColumnSortTest, EqualKeysEndInTheSelectionSortsOrder) {
    addRecords({"5;1;1;a;;;;", "3;1;2;b;;;;", "3;1;3;c;;;;", "7;1;4;d;;;;"});
    clickColumnTitle(0);
    EXPECT_EQ(shownNames(), (Names{"d", "a", "c", "b"}));
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{3, 0, 2, 1})) << "row data travel along";
}

// A click on column 6 leaves the rows, the progress bar, every direction and the current sort
// column (-1) exactly as they were.
TEST_F(ColumnSortTest, TheDamageColumnSortsNothing) {
    addRecords({"1;1;1;b;;;z;", "2;1;2;a;;;y;"});
    auto* bar = widget<QProgressBar>(Control::ProgressBar);
    int changes = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&] { ++changes; });
    const auto directions = app->program().sort.directions;
    clickColumnTitle(6);
    EXPECT_EQ(shownNames(), (Names{"b", "a"}));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(app->program().sort.directions, directions);
    EXPECT_EQ(app->program().sort.column, -1);
}

// On an empty list the click still flips column 1's direction to 1, so the next click sorts
// ascending. The bar stays at 0.
TEST_F(ColumnSortTest, AnEmptyListFlipsTheDirectionAndLeavesTheBarAtZero) {
    clickColumnTitle(1);
    EXPECT_EQ(app->program().sort.directions[1], 1);
    EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0);
    addRecords({"1;1;1;a;;;;", "1;2;2;b;;;;"});
    clickColumnTitle(1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"1", "2"})) << "the second click: ascending";
}

// Four rows give steps of 25. The bar is set back to 0 at the end instead of showing 100.
TEST_F(ColumnSortTest, ProgressClimbsAndEndsAtZero) {
    addRecords({"1;1;1;a;;;;", "2;1;2;b;;;;", "3;1;3;c;;;;", "4;1;4;d;;;;"});
    std::vector<int> values;
    QObject::connect(widget<QProgressBar>(Control::ProgressBar), &QProgressBar::valueChanged,
                     [&](int value) { values.push_back(value); });
    clickColumnTitle(0);
    EXPECT_EQ(values, (std::vector<int>{25, 50, 75, 0}));
}

// The filter "Pils" shows Pils and Pilsener, and the sort reverses them. Typing "e" and then
// Backspace filters again, which shows the rows in collection order.
TEST_F(ColumnSortTest, OnlyTheRowsShownSortAndARefreshBringsBackCollectionOrder) {
    addRecords({"1;1;1;Pils;;;;", "2;1;2;Export;;;;", "3;1;3;Pilsener;;;;", "4;1;4;Alt;;;;"});
    widget(Control::NameField)->setFocus();
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("Pils"));
    EXPECT_TRUE(pump());
    clickColumnTitle(0);
    EXPECT_EQ(shownNames(), (Names{"Pilsener", "Pils"}));
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("e"));
    EXPECT_TRUE(pump());
    QTest::keyClick(widget(Control::NameField), Qt::Key_Backspace);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (Names{"Pils", "Pilsener"}));
}

// After the sort, row 2 shows b. The selection keeps the row, not the record, so the delete
// removes b.
TEST_F(ColumnSortTest, TheSelectionStaysAtItsRowAndStandsForTheRecordMovedThere) {
    addRecords({"1;1;1;a;;;;", "2;1;2;b;;;;", "3;1;3;c;;;;", "4;1;4;d;;;;"});
    clickRow(2);
    ASSERT_EQ(app->toolkit().selectedRow(Control::RecordList), 2);
    clickColumnTitle(0); // d, c, b, a
    EXPECT_EQ(app->toolkit().selectedRow(Control::RecordList), 2);
    EXPECT_EQ(app->program().previewed, -1)
        << "the sort passed over the records: an add goes to the end";
    dialogs.answerYesNo(true);
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    std::string left;
    for (std::int32_t i = 0; i < app->program().collection.count(); ++i) {
        left += app->program().collection.recordAt(i)->name();
    }
    EXPECT_EQ(left, "acd") << "b, which the third row showed after the sort, went";
}

// The keystroke is queued first, and the posted press and release come after it.
TEST_F(ColumnSortTest, AClickDuringAFilterDrainStillSorts) {
    addRecords({"1;1;1;Pils;;;;", "2;1;2;Pilsener;;;;"});
    widget(Control::NameField)->setFocus();
    EXPECT_TRUE(pump());
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("P"));
    // The title click waits behind the keystroke: it is delivered inside the drain.
    QHeaderView* header = widget<QTableView>(Control::RecordList)->horizontalHeader();
    // A point 10 pixels into section 0, halfway down the header, mapped to global coordinates for
    // the mouse events.
    const QPoint at(header->sectionViewportPosition(0) + 10, header->height() / 2);
    const QPoint global = header->viewport()->mapToGlobal(at);
    QApplication::postEvent(header->viewport(),
                            new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                            Qt::LeftButton, Qt::NoModifier));
    QApplication::postEvent(header->viewport(),
                            new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                            Qt::NoButton, Qt::NoModifier));
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (Names{"Pilsener", "Pils"}));
}

// A sort that cannot have the memory for its keys and its order leaves everything as it was
// and says so: the rows, the collection and its current record, the direction the next click
// asks for. Runs in a child process under an address-space limit; ends it with 0 when all holds.
[[noreturn]] void sortUnderAMemoryLimit(App& app, const QString& file) {
    // The child process reaches the fixture's scripted dialogs through the toolkit; the queued
    // file answers the open dialog.
    ScriptedDialogs& dialogs = static_cast<ScriptedDialogs&>(app.toolkit().dialogs());
    dialogs.answerFile(file);
    QMenuBar* bar = app.toolkit().menuBar(WindowNumber::Main);
    // Triggers the first entry of the first menu. handlePending then lets the load finish before
    // the rows are counted.
    bar->actions().front()->menu()->actions().front()->trigger(); // "Öffnen"
    app.handlePending();
    const int rows = app.toolkit().rowCount(Control::RecordList);
    auto* list = static_cast<QTableView*>(app.toolkit().widget(Control::RecordList));
    // A preview of the second row: the next add would go behind its record.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 3)).center());
    app.handlePending();
    const std::int32_t current = app.program().previewed;
    // The soft limit is virtualKilobytes() in bytes plus 4 MiB, and the hard limit is left open. A
    // failed setrlimit exits with 2, which is set apart from 1 for a failed check.
    const rlimit limit{virtualKilobytes() * 1024 + (std::size_t{4} << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) {
        std::_Exit(2);
    }
    QHeaderView* header = list->horizontalHeader();
    // Clicks the title of column 3, which holds the names, so the sort needs keys for every row.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(3) + 10, header->height() / 2));
    app.handlePending();
    std::string found;
    // Each failed condition adds its description. The list is written to stderr so the death
    // test's output shows what broke.
    const auto check = [&](bool holds, const char* what) {
        if (!holds) {
            found += std::string(what) + "\n";
        }
    };
    check(app.toolkit().text(Control::StatusText) ==
              cp("Die Liste ist zu groß, um sie zu sortieren."),
          "the notice");
    check(!app.toolkit().widget(Control::AddButton)->isEnabled(), "notice mode");
    check(app.toolkit().rowCount(Control::RecordList) == rows, "as many rows");
    check(app.toolkit().rowData(Control::RecordList, 0) == 0 &&
              app.toolkit().rowData(Control::RecordList, rows - 1) == rows - 1,
          "the rows in collection order");
    check(app.toolkit().selectedRow(Control::RecordList) == 1, "the selection");
    check(app.program().previewed == current, "the current record");
    check(app.program().sort.directions[3] == 0 && app.program().sort.column == -1,
          "the sort state");
    check(app.toolkit().progress(Control::ProgressBar) == 0, "the progress bar");
    std::fputs(found.c_str(), stderr);
    // _Exit leaves the child without running destructors or exit handlers. The exit code alone
    // carries the result.
    std::_Exit(found.empty() ? 0 : 1);
}

TEST_F(ColumnSortTest, ASortWithoutMemoryLeavesEverythingAsItWas) {
    // Two million names: their keys and the order alone take 40 MB, far above the limit.
    QTemporaryDir folder;
    std::string lines;
    // 2,000,000 lines whose names repeat every 1,000, all with the same numbers.
    for (int i = 0; i < 2'000'000; ++i) {
        lines += "1;1;1;n" + std::to_string(i % 1000) + ";;;;\n";
    }
    const QString file = folder.filePath(QStringLiteral("gross.csv"));
    writeFile(file, lines);
    // The threadsafe style re-executes the test binary for the child instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any stderr output, so only the exit code decides.
    EXPECT_EXIT(sortUnderAMemoryLimit(*app, file), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace dovra::test
