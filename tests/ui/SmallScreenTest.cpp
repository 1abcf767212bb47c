// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"

#include <QScreen>

namespace dovra::test {
namespace {

// Runs on screens smaller than the main window (see CMakeLists.txt): 1280 x 1024 at scale 2,
// smaller both ways; 1024 x 560, lower only.
using SmallScreenTest = ProgramTest;

TEST_F(SmallScreenTest, AWindowLargerThanTheScreenIsMadeToFitThenCentred) {
    QWidget* main = app->toolkit().window(WindowNumber::Main);
    const QRect screen = main->screen()->availableGeometry();
    const QSize frame = main->frameGeometry().size() - main->size();
    const QSize natural = QSize(769, 610) + frame;
    ASSERT_FALSE(screen.size().expandedTo(natural) == screen.size())
        << "the screen must be smaller than the window for this test; run it through ctest";

    const QSize expected = natural.boundedTo(screen.size());
    EXPECT_EQ(main->frameGeometry().size(), expected);
    EXPECT_EQ(main->frameGeometry().left(),
              screen.left() + (screen.width() - expected.width()) / 2);
    EXPECT_EQ(main->frameGeometry().top(),
              screen.top() + (screen.height() - expected.height()) / 2);
    EXPECT_EQ(widget(Control::OkButton)->geometry(), QRect(670, 535, 90, 20))
        << "the controls keep their places";
}

} // namespace
} // namespace dovra::test
