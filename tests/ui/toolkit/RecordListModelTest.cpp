// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace dovra::test {
namespace {

// Qt's own checker of the model contract watches the list while the program does everything
// that changes rows: a broken begin/end pairing or an index out of range shows up as a warning
// of the category the checker uses.
QStringList contractWarnings;

void collectContractWarnings(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (type != QtDebugMsg && QLatin1String(context.category) == QLatin1String("qt.modeltest")) {
        contractWarnings << message;
    }
}

class RecordListModelTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        contractWarnings.clear();
        previous = qInstallMessageHandler(collectContractWarnings);
        auto* list = widget<QTableView>(Control::RecordList);
        tester = std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override {
        tester.reset();
        qInstallMessageHandler(previous);
        ProgramTest::TearDown();
    }

    std::unique_ptr<QAbstractItemModelTester> tester;
    QtMessageHandler previous = nullptr;
};

TEST_F(RecordListModelTest, EveryRowChangeKeepsTheContract) {
    addRecords({"3;1;1;Pils;;Belgien;;", "1;2;2;Export;;Dänemark;;", "2;1;3;Alt;;Belgien;;"});
    EXPECT_EQ(app->toolkit().rowCount(Control::RecordList), 3);

    type(Control::NameField, QStringLiteral("l"));
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Pils", "Alt"})) << "a filter";

    clickColumnTitle(0);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Pils", "Alt"})) << "a sort of two rows";

    type(Control::NameField, QStringLiteral("xyz"));
    EXPECT_TRUE(pump());
    EXPECT_TRUE(shownNames().empty()) << "no row left";
    clickColumnTitle(3);

    auto* name = widget<QLineEdit>(Control::NameField);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(pump());
    clickColumnTitle(3);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Alt", "Export", "Pils"})) << "ascending";
    clickRow(1);
    dialogs.answerYesNo(true);
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Pils", "Alt"})) << "after a delete";

    EXPECT_TRUE(contractWarnings.isEmpty()) << contractWarnings.join('\n').toStdString();
}

// After an open with no filter the rows are not made one by one: every record shows in collection
// order all the same, and a sort, a click and a delete find the records they should.
TEST_F(RecordListModelTest, RowsInCollectionOrderAfterAnOpenBehaveAsMadeRows) {
    QTemporaryDir folder;
    writeFile(folder.filePath("k.csv"),
              cp("3;1;1;Pils;;Belgien;;\r\n1;2;2;Export;;Dänemark;;\r\n2;1;3;Alt;;Belgien;;\r\n"));
    addRecords({"4;1;4;Bock;;Italien;;"});
    openFile(folder.filePath("k.csv"));
    // The file's first record goes in front, the others after the one already there.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Pils", "Bock", "Export", "Alt"}));
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{0, 1, 2, 3}));

    const auto deleteRow = [&](int row) {
        clickRow(row);
        dialogs.answerYesNo(true);
        click(Control::DeleteButton);
        EXPECT_TRUE(pump());
    };
    deleteRow(2);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Pils", "Bock", "Alt"}))
        << "the row in order found its record";

    // Opened again: a sort straight after the open makes the rows from the order.
    openFile(folder.filePath("k.csv"));
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"Pils", "Pils", "Bock", "Alt", "Export", "Alt"}));
    clickColumnTitle(3);
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"Pils", "Pils", "Export", "Bock", "Alt", "Alt"}))
        << "descending, as a first click on a title sorts";
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{0, 1, 4, 2, 3, 5}))
        << "equal names keep the order of their rows, which was collection order";
    deleteRow(2);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Pils", "Pils", "Bock", "Alt", "Alt"}))
        << "the sorted row found its record";
    EXPECT_TRUE(contractWarnings.isEmpty()) << contractWarnings.join('\n').toStdString();
}

// A list refresh makes its rows in the memory of the rows shown two refreshes before, emptied
// first, so that typing into a filter over a million records touches no fresh memory. A fill
// that fails part way leaves the rows shown as they were. Memory that was made for many rows
// shows by its room: rows made in fresh memory get the room they ask for.
TEST_F(RecordListModelTest, NewRowsAreMadeInTheMemoryOfEarlierOnes) {
    addRecords({"3;1;1;Pils;;Belgien;;", "1;2;2;Export;;Dänemark;;", "2;1;3;Alt;;Belgien;;"});
    toolkit::Toolkit& tk = app->toolkit();
    const auto fill = [&](std::size_t expected, std::vector<std::int32_t> data) {
        tk.setRows(Control::RecordList, expected, [&data](toolkit::RowBuilder& rows) {
            for (const std::int32_t d : data) {
                rows.add(d);
            }
        });
        return tk.rows(Control::RecordList).capacity();
    };
    constexpr std::size_t many = 1000;
    EXPECT_GE(fill(many, {0, 1, 2}), many);
    EXPECT_LT(fill(3, {2}), many);
    EXPECT_GE(fill(3, {1, 0}), many) << "made where the rows for many were";
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Export", "Pils"}))
        << "nothing is left of the rows made there before";

    EXPECT_LT(fill(3, {2}), many);
    EXPECT_THROW(tk.setRows(Control::RecordList, 3,
                            [](toolkit::RowBuilder& rows) {
                                rows.add(0);
                                throw std::bad_alloc();
                            }),
                 std::bad_alloc);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Alt"})) << "a failed fill changes nothing";
    EXPECT_GE(fill(3, {2, 0}), many) << "and the memory it had is there for the next";
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Alt", "Pils"}));
    EXPECT_TRUE(contractWarnings.isEmpty()) << contractWarnings.join('\n').toStdString();
}

} // namespace
} // namespace dovra::test
