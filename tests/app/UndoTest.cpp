// SPDX-License-Identifier: GPL-3.0-or-later
// Every change to the collection can be taken back and brought back again, from the menu
// "Bearbeiten" and by Ctrl+Z and Ctrl+Y, as the user does it: real keys and clicks on the main
// window, scripted dialogs.
#include "collection/CollectionWriter.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cctype>
#include <functional>
#include <random>
#include <string>

namespace dovra::test {
namespace {

class UndoTest : public ProgramTest {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // The collection as its file would hold it.
    std::string saved() {
        std::string file;
        EXPECT_TRUE(writeCollection(app->program().collection, [&](std::string_view block) {
            file += block;
            return true;
        }));
        return file;
    }

    // Ctrl+Z or Ctrl+Y in the main window where its focus is, then the loop's turn. The main
    // window is made the active one first, as the window manager does once the edit window
    // has closed.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* main = app->toolkit().window(WindowNumber::Main);
        QApplication::setActiveWindow(main);
        QWidget* target = main->focusWidget();
        QTest::keyClick(target ? target : main, key, modifiers);
        EXPECT_TRUE(pump());
    }
    void undo() { press(Qt::Key_Z); }
    void redo() { press(Qt::Key_Y); }

    QMenu* editMenu() {
        QMenuBar* bar = app->toolkit().menuBar(WindowNumber::Main);
        for (QAction* action : bar->actions()) {
            if (action->menu() &&
                action->text().remove(QLatin1Char('&')) == QStringLiteral("Bearbeiten")) {
                return action->menu();
            }
        }
        ADD_FAILURE() << "no menu Bearbeiten";
        return nullptr;
    }
    QAction* entry(int index) { return editMenu()->actions().at(index); }
    // Opens the menu with a click on its title and clicks the entry, as the user does.
    void chooseEntry(int index) {
        QMenuBar* bar = app->toolkit().menuBar(WindowNumber::Main);
        QMenu* menu = editMenu();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible());
        QAction* chosen = menu->actions().at(index);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(chosen).center());
        EXPECT_TRUE(pump());
    }

    void add(const QString& name) {
        replaceText(Control::NameField, name);
        EXPECT_TRUE(pump());
        click(Control::AddButton);
        EXPECT_TRUE(pump());
    }
    void deleteRow(int row) {
        clickRow(row);
        dialogs.answerYesNo(true);
        click(Control::DeleteButton);
        EXPECT_TRUE(pump());
    }
    void editRow(int row, const QString& name) {
        clickRow(row);
        click(Control::EditButton);
        script({[this, name] { replaceText(Control::EditNameField, name); },
                [this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
        EXPECT_TRUE(pump());
    }
    void open(const char* name, const std::string& lines) {
        writeFile(path(name), lines);
        openFile(path(name));
    }

    bool inNoticeMode() { return !widget(Control::AddButton)->isEnabled(); }

    QTemporaryDir folder;
};

class EachStep;

struct StepCase {
    const char* what;
    std::function<void(EachStep&)> change;
    const char* name; // as the menu and StatusText name the step
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.what;
}

class EachStep : public UndoTest, public testing::WithParamInterface<StepCase> {
public:
    using UndoTest::add;
    using UndoTest::click;
    using UndoTest::clickRow;
    using UndoTest::deleteRow;
    using UndoTest::editRow;
    using UndoTest::open;
    using UndoTest::pump;
    using UndoTest::replaceText;
};

// Totals out of order on purpose: a delete renumbers them all, and taking it back must bring
// back exactly these, not 1, 2, 3.
const std::vector<std::string> startRecords = {
    "3;1;5;Pils;01.02.2003;Irland;;a.png",
    "3;2;2;Export;02.03.2004;Belgien;Rost;",
    "4;1;2;Weizen;;Irland;;",
};

TEST_P(EachStep, IsTakenBackAndBroughtBackWhole) {
    addRecords(startRecords);
    const std::string before = saved();
    const std::vector<std::string> entriesBefore = app->toolkit().entryTexts(Control::CountryBox);
    GetParam().change(*this);
    const std::string after = saved();
    const std::vector<std::string> entriesAfter = app->toolkit().entryTexts(Control::CountryBox);
    ASSERT_NE(after, before) << "the change changed nothing";
    const std::string name = GetParam().name;

    undo();
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(app->toolkit().entryTexts(Control::CountryBox), entriesBefore);
    EXPECT_EQ(text(Control::StatusText), cp((name + " rückgängig gemacht.\r\nBereit.").c_str()));
    EXPECT_EQ(text(Control::TotalNumberField), "3");
    EXPECT_EQ(text(Control::StatisticsLine1), "Gesamtanzahl: 3");
    EXPECT_EQ(rowData(), (std::vector<std::int32_t>{0, 1, 2})) << "the list follows";
    EXPECT_EQ(entry(1)->text().toStdString(), "Wiederherstellen: " + name);

    redo();
    EXPECT_EQ(saved(), after);
    EXPECT_EQ(app->toolkit().entryTexts(Control::CountryBox), entriesAfter);
    EXPECT_EQ(text(Control::StatusText), cp((name + " wiederhergestellt.\r\nBereit.").c_str()));
    EXPECT_EQ(text(Control::TotalNumberField), std::to_string(app->program().collection.count()));
    EXPECT_EQ(entry(0)->text().toStdString(), "Rückgängig: " + name);

    // And once more, from the menu's entries.
    chooseEntry(0);
    EXPECT_EQ(saved(), before);
    chooseEntry(1);
    EXPECT_EQ(saved(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EachStep,
    testing::Values(
        StepCase{"add behind a previewed record",
                 [](EachStep& t) {
                     t.replaceText(Control::ImagePathField, QStringLiteral("neu.png"));
                     t.clickRow(0);
                     t.click(Control::AddButton);
                     EXPECT_TRUE(t.pump());
                 },
                 "Hinzufügen"},
        StepCase{"delete, which renumbers", [](EachStep& t) { t.deleteRow(1); }, "Löschen"},
        StepCase{"delete of the first record", [](EachStep& t) { t.deleteRow(0); }, "Löschen"},
        StepCase{"edit", [](EachStep& t) { t.editRow(2, QStringLiteral("Märzen")); }, "Ändern"},
        StepCase{"open with new countries",
                 [](EachStep& t) {
                     t.open("neu.csv", "1;1;1;Alt;;Island;;\r\n2;2;2;Bock;;Belgien;;\r\n"
                                       "3;3;3;Dunkel;;Polen;;\r\n");
                 },
                 "Öffnen"}),
    [](const testing::TestParamInfo<StepCase>& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST_F(UndoTest, MenuSaysWhatItWouldDoAndIsGreyedWhenItCannot) {
    ASSERT_NE(editMenu(), nullptr);
    const auto shows = [this](const char* undoText, bool undoEnabled, const char* redoText,
                              bool redoEnabled) {
        EXPECT_EQ(entry(0)->text(), QString::fromUtf8(undoText));
        EXPECT_EQ(entry(0)->isEnabled(), undoEnabled);
        EXPECT_EQ(entry(1)->text(), QString::fromUtf8(redoText));
        EXPECT_EQ(entry(1)->isEnabled(), redoEnabled);
    };
    shows("Rückgängig", false, "Wiederherstellen", false);
    add(QStringLiteral("A"));
    shows("Rückgängig: Hinzufügen", true, "Wiederherstellen", false);
    undo();
    shows("Rückgängig", false, "Wiederherstellen: Hinzufügen", true);
    redo();
    shows("Rückgängig: Hinzufügen", true, "Wiederherstellen", false);

    // Notice mode holds the window: neither entry nor key does anything until OK.
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    ASSERT_TRUE(inNoticeMode());
    shows("Rückgängig: Hinzufügen", false, "Wiederherstellen", false);
    undo();
    EXPECT_EQ(app->program().collection.count(), 1);
    click(Control::OkButton);
    EXPECT_TRUE(pump());
    shows("Rückgängig: Hinzufügen", true, "Wiederherstellen", false);

    // So does the edit window while it is open.
    clickRow(0);
    click(Control::EditButton);
    bool greyed = false;
    script({[&] { greyed = !entry(0)->isEnabled() && !entry(1)->isEnabled(); },
            [this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
    EXPECT_TRUE(pump());
    EXPECT_TRUE(greyed);
    shows("Rückgängig: Hinzufügen", true, "Wiederherstellen", false);
}

// Ctrl+Y and Ctrl+Shift+Z both bring back; both reach the collection from anywhere in the
// window that has no typing of its own to take back.
TEST_F(UndoTest, KeysWorkWhereverTheFocusIs) {
    add(QStringLiteral("A"));
    add(QStringLiteral("B"));
    widget(Control::RecordList)->setFocus();
    undo();
    EXPECT_EQ(app->program().collection.count(), 1);
    widget(Control::QuitButton)->setFocus();
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app->program().collection.count(), 2);
    widget(Control::TotalNumberField)->setFocus(); // read-only: nothing of its own
    undo();
    undo();
    EXPECT_EQ(app->program().collection.count(), 0);
    redo();
    EXPECT_EQ(app->program().collection.count(), 1);
}

// A field with typing of its own takes Ctrl+Z and Ctrl+Y first, as every field does; once it
// has nothing left, the keys act on the collection.
TEST_F(UndoTest, TypingInAFieldIsTakenBackFirst) {
    click(Control::AddButton); // with the form as it is: no field has typing yet
    EXPECT_TRUE(pump());
    for (const Control field : {Control::NameField, Control::CapNumberField}) {
        SCOPED_TRACE(number(field));
        auto* line = widget<QLineEdit>(field);
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("12"));
        EXPECT_TRUE(pump());
        undo();
        EXPECT_EQ(line->text(), QString()) << "the field's typing goes first";
        EXPECT_EQ(app->program().collection.count(), 1);
        redo();
        EXPECT_EQ(line->text(), QStringLiteral("12")) << "and comes back first";
        EXPECT_EQ(app->program().collection.count(), 1);
        undo();
    }
    auto* damage = widget<QPlainTextEdit>(Control::DamageEditor);
    damage->setFocus();
    QTest::keyClicks(damage, QStringLiteral("Rost"));
    undo();
    EXPECT_EQ(damage->toPlainText(), QString());
    EXPECT_EQ(app->program().collection.count(), 1);
    undo(); // nothing left in the editor
    EXPECT_EQ(app->program().collection.count(), 0);
    redo(); // the editor has typing to bring back: that first
    EXPECT_EQ(damage->toPlainText(), QStringLiteral("Rost"));
    EXPECT_EQ(app->program().collection.count(), 0);
    redo();
    EXPECT_EQ(app->program().collection.count(), 1);
}

// The modified flag says whether the records differ from the last save: back at the saved
// state there is no question at exit; opens never set it.
TEST_F(UndoTest, ModifiedFollowsThePlaceOfTheLastSave) {
    add(QStringLiteral("A"));
    EXPECT_TRUE(app->program().modified());
    undo();
    EXPECT_FALSE(app->program().modified()) << "back at the start";
    redo();
    EXPECT_TRUE(app->program().modified());

    saveFile(path("sammlung.csv"));
    EXPECT_FALSE(app->program().modified());
    open("weitere.csv", "1;1;1;X;;Irland;;\r\n");
    EXPECT_FALSE(app->program().modified()) << "an open leaves the flag alone";
    add(QStringLiteral("B"));
    EXPECT_TRUE(app->program().modified());
    undo();
    EXPECT_FALSE(app->program().modified()) << "only an open lies between here and the save";
    undo();
    EXPECT_FALSE(app->program().modified());
    undo();
    EXPECT_TRUE(app->program().modified()) << "before the save: the add is not saved away";
    redo();
    EXPECT_FALSE(app->program().modified()) << "the save kept the history";

    // Back at the saved state, quitting asks nothing (no answer is scripted).
    undo();
    redo();
    click(Control::QuitButton);
    EXPECT_FALSE(pump());
    app->shutdown();
    EXPECT_TRUE(dialogs.questions().empty());
}

// Taken back, an open takes away exactly its records and its countries; a country of the open
// that the list was narrowed to goes too, and the list shows all countries again.
TEST_F(UndoTest, AnOpenTakenBackTakesItsCountriesWithIt) {
    addRecords({"1;1;1;A;;Irland;;"});
    open("eins.csv", "1;1;1;B;;Island;;\r\n");
    open("zwei.csv", "1;1;1;C;;Polen;;\r\n1;1;1;D;;Island;;\r\n");
    auto* box = widget<QComboBox>(Control::CountryBox);
    ASSERT_EQ(box->count(), 3) << "<alle>, Island, Polen";
    box->setFocus();
    for (int down = 0; down < 2; ++down) { // "Polen", from the second open
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_TRUE(pump());
    }
    ASSERT_EQ(box->currentText(), QStringLiteral("Polen"));
    ASSERT_EQ(shownNames(), std::vector<std::string>{"C"});
    widget(Control::RecordList)->setFocus();
    EXPECT_TRUE(pump());

    undo();
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), QStringLiteral("<alle>"));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"B", "A"}));
    undo();
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"A"});
    redo();
    redo();
    EXPECT_EQ(app->toolkit().entryTexts(Control::CountryBox),
              (std::vector<std::string>{"<alle>", "Island", "Polen"}));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"C", "B", "A", "D"}));
}

// A new change after steps taken back ends them: they cannot come back, and what they held is
// let go (an add reuses it without harm).
TEST_F(UndoTest, ANewChangeEndsWhatWasTakenBack) {
    open("viele.csv", "1;1;1;X;;Irland;;\r\n1;1;1;Y;;Irland;;\r\n");
    add(QStringLiteral("A"));
    undo();
    undo();
    EXPECT_EQ(app->program().collection.count(), 0);
    add(QStringLiteral("B"));
    EXPECT_FALSE(entry(1)->isEnabled());
    redo();
    EXPECT_EQ(shownNames(), std::vector<std::string>{"B"});
    undo();
    redo();
    EXPECT_EQ(shownNames(), std::vector<std::string>{"B"});
}

// Only a change ends what was taken back: an edit window closed without one leaves the steps to
// bring back, an open included.
TEST_F(UndoTest, AnEditWindowClosedUnchangedKeepsWhatCanBeBroughtBack) {
    add(QStringLiteral("A"));
    open("dazu.csv", "1;1;1;X;;Irland;;\r\n1;1;1;Y;;Irland;;\r\n");
    undo();
    undo();
    ASSERT_EQ(app->program().collection.count(), 0);
    redo(); // A is back, the open still taken back
    clickRow(0);
    click(Control::EditButton);
    script({[this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
    EXPECT_TRUE(pump());
    ASSERT_TRUE(entry(1)->isEnabled());
    EXPECT_EQ(entry(1)->text(), QStringLiteral("Wiederherstellen: Öffnen"));
    redo();
    EXPECT_EQ(app->program().collection.count(), 3);

    // A change made there ends it as any other change does.
    undo();
    ASSERT_EQ(app->program().collection.count(), 1);
    editRow(0, QStringLiteral("B"));
    EXPECT_EQ(record(0).name(), "B");
    EXPECT_FALSE(entry(1)->isEnabled());
}

// Random sequences of the four changes at small sizes, made through the window: taking every
// step back gives exactly the file of before, bringing every one back exactly the file of after.
TEST_F(UndoTest, AnySequenceTakenBackAndBroughtBackGivesTheSameFiles) {
    std::mt19937 random(20261213);
    const auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const char* const countries[] = {"Irland", "Island", "Polen", "Österreich", ""};
    const auto someText = [&] {
        std::string text;
        for (int i = draw(0, 6); i > 0; --i) {
            text += static_cast<char>('a' + draw(0, 25));
        }
        return text;
    };
    int files = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string before = saved();
        const int rows = app->program().collection.count();
        int made = 0;
        for (int change = draw(1, 7); change > 0; --change) {
            const int count = app->program().collection.count();
            switch (draw(0, 3)) {
            case 0: // behind a previewed record, or at the end
                replaceText(Control::ImagePathField, QString::fromStdString(someText()));
                if (count > 0 && draw(0, 1) == 1) {
                    clickRow(draw(0, count - 1));
                }
                click(Control::AddButton);
                EXPECT_TRUE(pump());
                break;
            case 1:
                if (count == 0) {
                    continue;
                }
                deleteRow(draw(0, count - 1));
                break;
            case 2:
                if (count == 0) {
                    continue;
                }
                editRow(draw(0, count - 1), QString::fromStdString(someText() + "x"));
                break;
            default: {
                std::string lines;
                for (int line = draw(1, 3); line > 0; --line) {
                    lines += std::to_string(draw(0, 9)) + ";" + std::to_string(draw(0, 9)) + ";" +
                             std::to_string(draw(0, 99)) + ";" + someText() + ";;" +
                             cp(countries[draw(0, 4)]) + ";" + someText() + ";\r\n";
                }
                const std::string name = "datei" + std::to_string(++files) + ".csv";
                open(name.c_str(), lines);
                break;
            }
            }
            ++made;
        }
        const std::string after = saved();
        for (int step = 0; step < made; ++step) {
            undo();
        }
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(app->program().collection.count(), rows);
        for (int step = 0; step < made; ++step) {
            redo();
        }
        EXPECT_EQ(saved(), after);
        ASSERT_FALSE(inNoticeMode());
    }
}

} // namespace
} // namespace dovra::test
