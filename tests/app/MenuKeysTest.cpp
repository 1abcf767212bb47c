// SPDX-License-Identifier: GPL-3.0-or-later
// The menus from the keyboard: Alt and the underlined letter opens a menu, and the file menu's
// commands have the shortcuts of every desktop program, each doing what its menu entry does.
#include "support/GuiTestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace dovra::test {
namespace {

// Fixture for menu tests: `path` names files in a temporary folder, `bar` is the main window's
// menu bar, and `press` delivers a key the way a user's would arrive.
class MenuKeysTest : public ProgramTest {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    QMenuBar* bar() { return app->toolkit().menuBar(WindowNumber::Main); }

    // A key in the main window where its focus is, as the user presses it: the program has
    // handled the focus arriving before the key comes.
    void press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // QApplication::focusWidget belongs to the active window only, so without activating it
        // the key at the end would find no widget.
        QApplication::setActiveWindow(app->toolkit().window(WindowNumber::Main));
        focus->setFocus();
        // The loop's turn lets the program handle the focus arriving before the key is sent.
        EXPECT_TRUE(pump());
        // The key goes to whatever widget holds the focus after that handling, not necessarily
        // `focus`, just as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    QTemporaryDir folder;
};

TEST_F(MenuKeysTest, AltAndTheUnderlinedLetterOpenTheMenu) {
    // Each case holds the mnemonic key, the menu's index in the bar and the name a screen reader
    // gives that menu.
    const struct {
        Qt::Key key;
        int menu;
        const char* shown;
    } cases[] = {{Qt::Key_D, 0, "Datei"}, {Qt::Key_B, 1, "Bearbeiten"}, {Qt::Key_A, 2, "Ansicht"}};
    QAccessibleInterface* barAccess = QAccessible::queryAccessibleInterface(bar());
    ASSERT_NE(barAccess, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        QMenu* menu = bar()->actions().at(c.menu)->menu();
        ASSERT_NE(menu, nullptr);
        // The accessible name must lack the '&' that marks the underlined letter.
        EXPECT_EQ(barAccess->child(c.menu)->text(QAccessible::Name), QString::fromUtf8(c.shown))
            << "read out without the mark of the letter";
        // A text field, a list and a button each hold the focus in turn; Alt plus the letter must
        // open the menu from all three.
        for (const Control focus : {Control::NameField, Control::RecordList, Control::AddButton}) {
            press(widget(focus), c.key, Qt::AltModifier);
            EXPECT_EQ(QApplication::activePopupWidget(), menu);
            // Escape closes the popup, and the check after it ensures no menu stays open into the
            // next round.
            QTest::keyClick(menu, Qt::Key_Escape);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_TRUE(pump());
        }
    }
    // Opened by its letter, the file menu's entries run from the keyboard as well.
    press(widget(Control::NameField), Qt::Key_D, Qt::AltModifier);
    QMenu* file = bar()->actions().at(0)->menu();
    ASSERT_EQ(QApplication::activePopupWidget(), file);
    // Scripts the next file dialog to be cancelled, so the save below writes nothing.
    dialogs.cancelFile();
    ASSERT_NE(file->activeAction(), nullptr) << "the first entry is ready for Return";
    EXPECT_EQ(file->activeAction()->text(), QStringLiteral("Öffnen"));
    // Down moves from the first entry to the second, so "Speichern" is index 1, the entry the
    // mouse clicks below.
    QTest::keyClick(file, Qt::Key_Down);
    ASSERT_EQ(file->activeAction()->text(), QStringLiteral("Speichern"));
    QTest::keyClick(file, Qt::Key_Return); // the save dialog, cancelled
    EXPECT_TRUE(pump());
    // One file request proves that Return ran the save command once.
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].kind, toolkit::FileDialogRequest::Kind::Save);

    // The same with the mouse, the focus in a filter field all the while.
    widget(Control::NameField)->setFocus();
    EXPECT_TRUE(pump());
    QTest::mouseClick(bar(), Qt::LeftButton, {},
                      bar()->actionGeometry(bar()->actions().at(0)).center());
    ASSERT_EQ(QApplication::activePopupWidget(), file);
    dialogs.cancelFile();
    // Clicks the same entry "Speichern"; the request count grows from one to two.
    QTest::mouseClick(file, Qt::LeftButton, {},
                      file->actionGeometry(file->actions().at(1)).center());
    EXPECT_TRUE(pump());
    ASSERT_EQ(dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(dialogs.fileRequests()[1].kind, toolkit::FileDialogRequest::Kind::Save);
}

TEST_F(MenuKeysTest, CtrlOAndCtrlSOpenAndSaveWhereverTheFocusIs) {
    writeFile(path("a.csv"), "1;1;1;Pils;;Belgien;;\r\n2;1;2;Alt;;Irland;;\r\n");
    for (const Control focus : {Control::NameField, Control::RecordList, Control::DamageEditor,
                                Control::FoundDatePicker}) {
        SCOPED_TRACE(static_cast<int>(focus));
        // The count grows across rounds because each open adds the file's two records: the third
        // round starts at 4 and ends at 6.
        const std::int32_t before = app->program().collection.count();
        dialogs.answerFile(path("a.csv"));
        press(widget(focus), Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(pump());
        EXPECT_EQ(app->program().collection.count(), before + 2);
        EXPECT_EQ(dialogs.fileRequests().back().kind, toolkit::FileDialogRequest::Kind::Open);

        // Removed first, so the file read afterwards holds only this round's save.
        QFile::remove(path("b.csv"));
        dialogs.answerFile(path("b.csv"));
        press(widget(focus), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(pump());
        EXPECT_EQ(dialogs.fileRequests().back().kind, toolkit::FileDialogRequest::Kind::Save);
        const std::string saved = readFile(path("b.csv"));
        // Each saved record ends in '\n', so the line count equals the record count.
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), before + 2) << "every record";
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
}

TEST_F(MenuKeysTest, CtrlQQuitsAsBeendenDoesAskingToSaveFirst) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after an add" : "unchanged");
        // A fresh App for each round, so the second round does not inherit the first one's state.
        app.reset();
        app = std::make_unique<App>(dialogs);
        if (changed) {
            type(Control::NameField, QStringLiteral("Pils"));
            click(Control::AddButton);
            EXPECT_TRUE(pump());
            // Answers the save question with No.
            dialogs.answerYesNo(false);
        }
        // Only questions asked after this point, by Ctrl+Q, are counted.
        const std::size_t asked = dialogs.questions().size();
        press(widget(Control::NameField), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(pump()) << "the program ends";
        app->shutdown();
        // Unchanged, no question is asked; after an add, exactly one is: "Abspeichern?".
        ASSERT_EQ(dialogs.questions().size(), asked + (changed ? 1 : 0));
        if (changed) {
            EXPECT_EQ(dialogs.questions().back().text, QStringLiteral("Abspeichern?"));
        }
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
}

} // namespace
} // namespace dovra::test
