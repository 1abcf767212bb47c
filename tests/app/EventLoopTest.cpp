// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QDateEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

namespace dovra::test {
namespace {

using EventLoopTest = ProgramTest;

TEST_F(EventLoopTest, QuitButtonEndsTheProgramWithExitCodeZero) {
    // The click is scheduled for when the loop is idle, so it runs inside run(), which returns the
    // exit code.
    whenIdle([this] { click(Control::QuitButton); });
    EXPECT_EQ(app->run(), 0);
    // After run() returns, the toolkit no longer knows the main window.
    EXPECT_EQ(app->toolkit().window(WindowNumber::Main), nullptr) << "the window is released";
}

TEST_F(EventLoopTest, TheCloseBoxEndsTheProgramLikeQuitButton) {
    QWidget* main = app->toolkit().window(WindowNumber::Main);
    whenIdle([main] { main->close(); });
    EXPECT_EQ(app->run(), 0);
}

TEST_F(EventLoopTest, TheWindowDoesNotCloseByItself) {
    QWidget* main = app->toolkit().window(WindowNumber::Main);
    main->close();
    EXPECT_TRUE(main->isVisible()) << "closing is the program's business";
    // pump() reports false because the close event ends the loop.
    EXPECT_FALSE(pump()) << "the close event ends the loop";
    // The status text still begins with the start message, so the close did nothing else first.
    EXPECT_EQ(text(Control::StatusText).substr(0, 19), "Programm gestartet.");
    // Shuts down by hand, since run() was never called here.
    app->shutdown();
}

TEST_F(EventLoopTest, MenuItemBeendenEndsTheProgram) {
    whenIdle([this] { chooseMenu(MenuItem::Quit); });
    EXPECT_EQ(app->run(), 0);
}

// Fields, labels and views with no handler raise events that the program takes and drops.
TEST_F(EventLoopTest, EventsOfControlsWithoutAHandlerChangeNothing) {
    addRecords({"1;1;1;Pils;01.02.2003;Belgien;;", "2;1;2;Export;01.02.2003;Belgien;;"});
    const std::string status = text(Control::StatusText);
    const auto rowsBefore = shownNames();

    type(Control::CapNumberField, QStringLiteral("5"));
    type(Control::ImagePathField, QStringLiteral("bild.png"));
    type(Control::DamageEditor, QStringLiteral("Delle"));
    type(Control::TotalNumberField, QStringLiteral("9"));
    widget(Control::FoundDatePicker)->setFocus();
    QTest::keyClick(widget(Control::FoundDatePicker), Qt::Key_Up);
    // Checked before pump() drains the queue; otherwise the test would pass without any events
    // reaching the program.
    ASSERT_FALSE(app->toolkit().events().empty()) << "these controls do raise events";
    EXPECT_TRUE(pump());
    click(Control::StatisticsLine1);
    click(Control::TotalLabel);
    click(Control::ProgressBar);
    click(Control::PictureView);
    EXPECT_TRUE(pump());

    EXPECT_EQ(text(Control::StatusText), status);
    EXPECT_EQ(shownNames(), rowsBefore);
    EXPECT_EQ(app->program().collection.count(), 2);
    EXPECT_FALSE(app->program().modified());
    // The field keeps the typed digit; only the program's reaction is absent.
    EXPECT_EQ(text(Control::CapNumberField), "5") << "the input itself arrived";
}

} // namespace
} // namespace dovra::test
