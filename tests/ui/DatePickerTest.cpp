#include "support/GuiTestSupport.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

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
            auto* line = edit->findChild<QLineEdit*>();
            QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(3, line->height() / 2));
            return;
        }
        QWidget* before = edit->previousInFocusChain();
        while (before->focusPolicy() == Qt::NoFocus || !(before->focusPolicy() & Qt::TabFocus)) {
            before = before->previousInFocusChain();
        }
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
    const Case cases[] = {
        {"two digits each, clicked", false, QStringLiteral("03.05.2019"), QDate(2019, 5, 3)},
        {"two digits each, by Tab", true, QStringLiteral("03.05.2019"), QDate(2019, 5, 3)},
        {"one digit each", false, QStringLiteral("3.5.2019"), QDate(2019, 5, 3)},
        {"no points at all", true, QStringLiteral("28021999"), QDate(1999, 2, 28)},
        {"day and month only", false, QStringLiteral("17.09"), QDate(2026, 9, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker(Control::FoundDatePicker)->setDate(QDate(2026, 12, 11));
        app->toolkit().setText(Control::DamageEditor, "");
        enter(Control::FoundDatePicker, c.byTab);
        ASSERT_EQ(QApplication::focusWidget(), picker(Control::FoundDatePicker));
        QTest::keyClicks(QApplication::focusWidget(), c.keys);
        EXPECT_EQ(QApplication::focusWidget(), picker(Control::FoundDatePicker)) << "still inside";
        EXPECT_EQ(picker(Control::FoundDatePicker)->date(), c.expected);
        EXPECT_EQ(text(Control::DamageEditor), "") << "nothing typed lands behind the picker";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget(Control::DamageEditor)) << "Tab leaves";
        EXPECT_EQ(text(Control::DamageEditor), "");
        EXPECT_TRUE(pump());
    }
}

TEST_F(DatePickerTest, ATypedDateIsWhatAnAddStores) {
    picker(Control::FoundDatePicker)->setDate(QDate(2026, 12, 11));
    type(Control::SetNumberField, QStringLiteral("7"));
    EXPECT_TRUE(pump());
    enter(Control::FoundDatePicker, true);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("03.05.2019"));
    click(Control::AddButton);
    EXPECT_TRUE(pump());
    ASSERT_EQ(app->program().collection.count(), 1);
    EXPECT_EQ(app->program().collection.selectAt(0)->foundDate(), "03.05.2019");
}

TEST_F(DatePickerTest, TheEditDialogsPickerTakesATypedDateToo) {
    addRecords({"1;1;1;Pils;05.04.2008;Belgien;;"});
    clickRow(0);
    click(Control::EditButton);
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
    EXPECT_EQ(app->program().collection.selectAt(0)->foundDate(), "03.05.2019");
    EXPECT_EQ(app->program().collection.selectAt(0)->damage(), "");
}

// The short date after ResetButton is the German window system's, whatever this machine's
// locale says, and it is the text an add and a save take.
TEST_F(DatePickerTest, TheShortDateAfterResetIsDayPointMonthPointFourDigitYear) {
    click(Control::ResetButton);
    EXPECT_TRUE(pump());
    picker(Control::FoundDatePicker)->setDate(QDate(2026, 12, 11));
    EXPECT_EQ(text(Control::FoundDatePicker), "11.12.2026");
    picker(Control::FoundDatePicker)->setDate(QDate(1999, 2, 3));
    EXPECT_EQ(picker(Control::FoundDatePicker)->text(), QStringLiteral("03.02.1999"));

    type(Control::NameField, QStringLiteral("Pils"));
    EXPECT_TRUE(pump());
    click(Control::AddButton);
    EXPECT_TRUE(pump());
    ASSERT_EQ(app->program().collection.count(), 1);
    EXPECT_EQ(app->program().collection.selectAt(0)->foundDate(), "03.02.1999");

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("s.csv"));
    saveFile(file);
    EXPECT_NE(readFile(file).find(";03.02.1999;"), std::string::npos) << readFile(file);
}

} // namespace
} // namespace dovra::test
