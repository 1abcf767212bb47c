// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GuiTestSupport.h"
#include "ui/toolkit/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

namespace dovra::test {
namespace {

using DesktopTest = ProgramTest;

// Checks what the program shows to the desktop. The window icon of both the main window and the
// edit window must hold six square sizes drawn as a round red cap. The real file dialog must show
// Qt's own button texts in German. For the edit window, the icon check runs as a script step while
// the window is open, and a flag proves the step ran. For the file dialog, a whenIdle callback
// reads the modal dialog's buttons and rejects it, so chooseFile returns with nothing chosen.
void expectCrownCork(const QWidget* window) {
    const QIcon icon = window->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        // Each size is drawn at exactly that size, so every pixel position below is measured
        // against the requested edge length.
        const QImage drawn = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(drawn.size(), QSize(size, size));
        // Round: the corner is see-through, the middle is the cap's red top.
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
        // The sample sits halfway across and three quarters down, which is pixel (8, 12) at size
        // 16, well inside the round cap and away from its rim.
        const QColor middle = drawn.pixelColor(size / 2, size * 3 / 4);
        EXPECT_EQ(middle.alpha(), 255);
        EXPECT_GT(middle.red(), 2 * middle.blue());
    }
}

TEST_F(DesktopTest, BothWindowsShowTheCrownCorkAtEverySize) {
    expectCrownCork(app->toolkit().window(WindowNumber::Main));
    addRecords({"1;1;1;Pils;05.04.2008;Belgien;;"});
    clickRow(0);
    click(Control::EditButton);
    // looked tells a missing edit window apart from a step that ran and passed.
    bool looked = false;
    script({[&] {
                looked = true;
                expectCrownCork(app->toolkit().window(WindowNumber::Edit));
            },
            [&] { app->toolkit().window(WindowNumber::Edit)->close(); }});
    EXPECT_TRUE(pump());
    EXPECT_TRUE(looked) << "the edit window was never open";
}

TEST_F(DesktopTest, QtsOwnTextsInTheFileDialogAreGerman) {
    toolkit::QtDialogs real;
    QStringList buttons;
    // The callback runs once the modal file dialog waits for input. It collects the texts of the
    // button box's buttons and then rejects the dialog, which ends chooseFile with an empty
    // result.
    whenIdle([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (const QPushButton* button :
             dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        dialog->reject();
    });
    toolkit::FileDialogRequest request;
    request.title = QStringLiteral("Öffnen");
    // The filter uses the "description|pattern" form.
    request.filter = QStringLiteral("Textdateien|*.txt");
    EXPECT_TRUE(real.chooseFile(request).isEmpty());
    EXPECT_TRUE(buttons.contains(QStringLiteral("Abbrechen"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("&Öffnen"))) << buttons.join(u',').toStdString();
}

} // namespace
} // namespace dovra::test
