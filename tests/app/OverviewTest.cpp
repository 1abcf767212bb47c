// SPDX-License-Identifier: GPL-3.0-or-later
// The overview as the user reaches it from the main window, and how it follows what the user
// does there: real keys and clicks, scripted dialogs.
#include "app/OverviewCommands.h"
#include "support/GuiTestSupport.h"
#include "ui/OverviewWindow.h"
#include "ui/ViewMenu.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace dovra::test {
namespace {

// A table's rows as "cell|cell|...", top to bottom, the first `columns` cells of each.
std::vector<std::string> rows(const QTableView* table, int columns) {
    std::vector<std::string> shown;
    const QAbstractItemModel* model = table->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            cells << model->index(r, c).data().toString();
        }
        shown.push_back(cells.join(QLatin1Char('|')).toStdString());
    }
    return shown;
}

class OverviewTest : public ProgramTest {
protected:
    OverviewWindow* overview() { return app->program().overview->window(); }
    // A table of the overview, by the name a screen reader gives it.
    QTableView* table(const char* name) {
        return namedControl<QTableView>(overview(), QString::fromUtf8(name));
    }
    QMenuBar* menuBar() { return app->toolkit().menuBar(WindowNumber::Main); }

    // The user's first click there makes the main window the active one again.
    QWidget* activateMain() {
        QWidget* main = app->toolkit().window(WindowNumber::Main);
        QApplication::setActiveWindow(main);
        return main;
    }
    // A key pressed where the main window's focus is, then the loop's turn. The main window is
    // made the active one first, as it is when the user types there.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* main = activateMain();
        QWidget* target = main->focusWidget();
        QTest::keyClick(target ? target : main, static_cast<Qt::Key>(key), modifiers);
        EXPECT_TRUE(pump());
    }

    // The name field filters the list too: it is emptied again after the add, so that the list
    // shows every record. The country box, another filter, is left alone.
    void addCap(const QString& name, QDate found) {
        activateMain();
        replaceText(Control::NameField, name);
        widget<QDateEdit>(Control::FoundDatePicker)->setDate(found);
        EXPECT_TRUE(pump());
        click(Control::AddButton);
        EXPECT_TRUE(pump());
        replaceText(Control::NameField, {});
        widget(Control::RecordList)->setFocus(); // the field filters as the focus leaves it
        EXPECT_TRUE(pump());
    }
    void deleteCap(int row) {
        activateMain();
        clickRow(row);
        dialogs.answerYesNo(true);
        click(Control::DeleteButton);
        EXPECT_TRUE(pump());
    }
    void renameCap(int row, const QString& name) {
        activateMain();
        clickRow(row);
        click(Control::EditButton);
        script({[this, name] { replaceText(Control::EditNameField, name); },
                [this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
        EXPECT_TRUE(pump());
    }
    void openLines(const std::string& lines) {
        const QString path = folder.filePath(QStringLiteral("dazu.txt"));
        writeFile(path, lines);
        openFile(path);
    }

    QTemporaryDir folder;
};

TEST_F(OverviewTest, AnsichtRightOfBearbeitenAndF9OpenOneWindow) {
    QStringList titles;
    for (const QAction* action : menuBar()->actions()) {
        titles << action->text().remove(QLatin1Char('&'));
    }
    ASSERT_GE(titles.size(), 3);
    EXPECT_EQ(titles.indexOf(QStringLiteral("Ansicht")),
              titles.indexOf(QStringLiteral("Bearbeiten")) + 1);
    const ViewMenu& menu = app->program().overview->menu();
    EXPECT_EQ(menu.menu()->title(), QStringLiteral("&Ansicht"));
    EXPECT_EQ(menu.overviewAction()->text(), QStringLiteral("Übersicht..."));
    EXPECT_EQ(menu.overviewAction()->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(overview(), nullptr) << "made when first asked for";

    // F9 from a text field of the form.
    click(Control::NameField);
    EXPECT_TRUE(pump());
    press(Qt::Key_F9);
    ASSERT_NE(overview(), nullptr);
    EXPECT_TRUE(overview()->isVisible());
    EXPECT_EQ(overview()->windowTitle(), QStringLiteral("Dovra – Übersicht"));
    EXPECT_EQ(overview()->windowModality(), Qt::NonModal);
    OverviewWindow* first = overview();

    // Closing it changes nothing; the main window goes on as before.
    const std::string status = text(Control::StatusText);
    overview()->close();
    EXPECT_TRUE(pump());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(app->program().modified());
    EXPECT_EQ(text(Control::StatusText), status);
    addCap(QStringLiteral("Pils"), QDate(2001, 2, 3));
    EXPECT_EQ(app->program().collection.count(), 1);

    // The menu's entry, clicked as the user does, opens it again: the same window.
    QTest::mouseClick(menuBar(), Qt::LeftButton, Qt::NoModifier,
                      menuBar()->actionGeometry(menu.menu()->menuAction()).center());
    ASSERT_TRUE(menu.menu()->isVisible());
    QTest::mouseClick(menu.menu(), Qt::LeftButton, Qt::NoModifier,
                      menu.menu()->actionGeometry(menu.overviewAction()).center());
    EXPECT_TRUE(pump());
    EXPECT_EQ(overview(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(rows(table("Kronkorken je Land"), 2), std::vector<std::string>{"<alle>|1"})
        << "what came while it was closed shows";

    // Open already: F9 keeps the one window.
    press(Qt::Key_F9);
    int windows = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        windows += qobject_cast<OverviewWindow*>(window) != nullptr;
    }
    EXPECT_EQ(windows, 1);

    // Notice mode holds the main window, not the overview: showing the counts changes nothing.
    first->close();
    activateMain();
    click(Control::DeleteButton); // with no row selected
    EXPECT_TRUE(pump());
    ASSERT_FALSE(widget(Control::AddButton)->isEnabled()) << "in notice mode";
    press(Qt::Key_F9);
    EXPECT_TRUE(first->isVisible());
}

// Each change in the main window, and each one taken back, shows in the open overview at once.
TEST_F(OverviewTest, FollowsEveryChangeOfTheCollection) {
    addRecords({"1;1;1;Pils;01.02.2003;Belgien;;", "1;2;2;alt;;<alle>;;",
                "1;3;3;pils ;3.4.2003;belgien;;"});
    press(Qt::Key_F9);
    ASSERT_NE(overview(), nullptr);
    using Rows = std::vector<std::string>;

    struct Step {
        const char* what;
        std::function<void()> change;
        Rows countries; // Land|Anzahl
        Rows years;     // Jahr|Anzahl
        Rows doubles;   // Name|Land|Anzahl
    };
    const Rows added = {"<alle>|2", "Belgien|1", "belgien|1"};
    const Rows addedYears = {"2003|2", "2009|1", "ohne Datum|1"};
    const Rows addedDoubles = {"Pils|Belgien|2", "alt|<alle>|2"};
    const Rows opened = {"<alle>|2", "Belgien|2", "Polen|1", "belgien|1"};
    const Rows openedYears = {"1999|1", "2003|2", "2009|1", "ohne Datum|2"};
    const Rows openedDoubles = {"PILS|Belgien|3", "alt|<alle>|2"};
    const auto undo = [&] { press(Qt::Key_Z, Qt::ControlModifier); };
    const std::vector<Step> steps = {
        {"as it was when opened",
         [] {},
         {"<alle>|1", "Belgien|1", "belgien|1"},
         {"2003|2", "ohne Datum|1"},
         {"Pils|Belgien|2"}},
        {"add", [&] { addCap(QStringLiteral("Alt"), QDate(2009, 2, 3)); }, added, addedYears,
         addedDoubles},
        {"delete of the first",
         [&] { deleteCap(0); },
         {"<alle>|2", "belgien|1"},
         {"2003|1", "2009|1", "ohne Datum|1"},
         {"alt|<alle>|2"}},
        {"edit",
         [&] { renameCap(2, QStringLiteral("Bock")); },
         {"<alle>|2", "belgien|1"},
         {"2003|1", "2009|1", "ohne Datum|1"},
         {}},
        {"Ctrl+Z of the edit",
         undo,
         {"<alle>|2", "belgien|1"},
         {"2003|1", "2009|1", "ohne Datum|1"},
         {"alt|<alle>|2"}},
        {"Ctrl+Z of the delete", undo, added, addedYears, addedDoubles},
        {"open, its first record to the front",
         [&] { openLines("2;1;9;PILS;1.1.1999;Belgien;;\r\n2;2;9;Bock;;Polen;;\r\n"); }, opened,
         openedYears, openedDoubles},
        {"Ctrl+Z of the open", undo, added, addedYears, addedDoubles},
        {"Ctrl+Y of the open", [&] { press(Qt::Key_Y, Qt::ControlModifier); }, opened, openedYears,
         openedDoubles},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(rows(table("Kronkorken je Land"), 2), step.countries);
        EXPECT_EQ(rows(table("Kronkorken je Fundjahr"), 2), step.years);
        EXPECT_EQ(rows(table("Doppelte Kronkorken"), 3), step.doubles);
    }
}

} // namespace
} // namespace dovra::test
