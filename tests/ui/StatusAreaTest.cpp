// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace dovra::test {
namespace {

// A notice is raised by cancelling the open dialog, and OK leaves notice mode; the tests follow
// the colour, font and enabled state through these steps.
class StatusAreaTest : public ProgramTest {
protected:
    // A notice the user can bring about: the open dialog cancelled.
    void causeNotice() {
        // The cancellation is queued before the menu item is chosen, so the dialog the item opens
        // finds it waiting.
        dialogs.cancelFile();
        chooseMenu(MenuItem::Open);
        EXPECT_TRUE(pump());
    }
    void pressOk() {
        click(Control::OkButton);
        EXPECT_TRUE(pump());
    }
    QLabel* status() { return widget<QLabel>(Control::StatusText); }
    QColor shownColour() {
        return status()->palette().color(QPalette::Active, QPalette::WindowText);
    }
    // The palette the application gives this label, which is the colour it shows while none is set
    // on it.
    QColor defaultColour() { return QApplication::palette(status()).color(QPalette::WindowText); }

    void expectEnabled(bool commandsEnabled) {
        // Control values 0 to 35 are taken as all controls. In notice mode only StatusText and
        // OkButton stay enabled; otherwise every control must match commandsEnabled.
        for (int n = 0; n <= 35; ++n) {
            const auto control = static_cast<Control>(n);
            const bool expected = control == Control::StatusText || control == Control::OkButton
                                      ? true
                                      : commandsEnabled;
            EXPECT_EQ(widget(control)->isEnabled(), expected) << "control " << n;
        }
    }

    const QColor blue{0, 0, 204};
    const QColor black{0, 0, 0};
};

TEST_F(StatusAreaTest, ANoticeInBoldBlueDisablesEverythingButOk) {
    const int defaultPoints = status()->font().pointSize();
    causeNotice();
    EXPECT_EQ(text(Control::StatusText), "Die Datei konnte nicht korrekt ge\xF6"
                                         "ffnet werden.");
    EXPECT_EQ(status()->font().pointSize(), 10);
    EXPECT_TRUE(status()->font().bold());
    EXPECT_EQ(shownColour(), blue);
    expectEnabled(false);
    EXPECT_TRUE(app->toolkit().window(WindowNumber::Main)->isEnabled()) << "the menu stays active";

    pressOk();
    EXPECT_EQ(text(Control::StatusText), "Bereit.");
    EXPECT_EQ(status()->font().pointSize(), 8);
    EXPECT_FALSE(status()->font().bold());
    EXPECT_EQ(shownColour(), defaultColour()) << "the colour it had before: none set";
    expectEnabled(true);
    Q_UNUSED(defaultPoints);
}

TEST_F(StatusAreaTest, OkBeforeAnyNoticeSwitchesToBlackAndTheNoticeRemembersIt) {
    // Setting the text directly raises no notice, yet OK still switches the look to black at 8
    // points. The next notice remembers black as the colour to return to, and the second OK brings
    // it back.
    app->toolkit().setText(Control::StatusText, "etwas");
    pressOk();
    EXPECT_EQ(text(Control::StatusText), "Bereit.");
    EXPECT_EQ(shownColour(), black);
    EXPECT_EQ(status()->font().pointSize(), 8);
    causeNotice();
    EXPECT_EQ(shownColour(), blue);
    pressOk();
    EXPECT_EQ(shownColour(), black);
}

TEST_F(StatusAreaTest, ASecondNoticeBeforeOkRemembersBlue) {
    causeNotice();
    // The second notice arrives while the text is already blue, so blue becomes the remembered
    // colour. OK returns to it in plain weight with the controls enabled, and another round keeps
    // it.
    causeNotice();
    pressOk();
    EXPECT_EQ(shownColour(), blue) << "the second notice remembered the notice colour";
    EXPECT_FALSE(status()->font().bold());
    expectEnabled(true);
    causeNotice();
    pressOk();
    EXPECT_EQ(shownColour(), blue);
}

TEST_F(StatusAreaTest, OpeningAFileInNoticeModeWritesInTheNoticeLook) {
    QTemporaryDir folder;
    writeFile(folder.filePath("a.csv"), "1;1;1;A\r\n");
    causeNotice();
    // The open's messages are written while notice mode holds, so they keep the bold blue look and
    // the controls stay disabled until OK.
    openFile(folder.filePath("a.csv"));
    EXPECT_EQ(text(Control::StatusText), "Datei ge\xF6"
                                         "ffnet.\r\nBereit.");
    EXPECT_EQ(shownColour(), blue);
    EXPECT_TRUE(status()->font().bold());
    expectEnabled(false);
    pressOk();
    EXPECT_EQ(text(Control::StatusText), "Bereit.");
    expectEnabled(true);
}

TEST_F(StatusAreaTest, InNoticeModeOnlyOkTakesTheFocus) {
    widget(Control::NameField)->setFocus();
    EXPECT_TRUE(pump()); // the focus event's refresh would drop the menu event otherwise
    causeNotice();
    // The notice moves the focus to OK. Tab finds no other enabled control to go to, and typed
    // letters reach no field.
    EXPECT_EQ(QApplication::focusWidget(), widget(Control::OkButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widget(Control::OkButton));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(text(Control::NameField), "");
    EXPECT_TRUE(pump());
}

TEST_F(StatusAreaTest, TheProgramEndsFromNoticeMode) {
    causeNotice();
    QWidget* main = app->toolkit().window(WindowNumber::Main);
    // The close is queued for when the loop is idle, so run() starts first and must return 0
    // although a notice is still shown.
    whenIdle([main] { main->close(); });
    EXPECT_EQ(app->run(), 0);
}

TEST_F(StatusAreaTest, LongNoticesWrapAtWordsInsideTheLabel) {
    causeNotice();
    const int lineHeight = status()->fontMetrics().height();
    // At the label's width of 290 the notice needs more than one line's height, so it wraps inside
    // the fixed 290 x 50 rectangle.
    EXPECT_GT(status()->heightForWidth(290), lineHeight) << "more than one line";
    EXPECT_EQ(status()->geometry(), QRect(470, 480, 290, 50)) << "the label keeps its size";
}

} // namespace
} // namespace dovra::test
