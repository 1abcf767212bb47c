#include "support/GuiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QTableView>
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
    EXPECT_EQ(app->toolkit().entryCount(Control::RecordList), 3);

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

} // namespace
} // namespace dovra::test
