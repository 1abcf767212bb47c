// SPDX-License-Identifier: GPL-3.0-or-later
// "Bilder..." as the user reaches it: F7 or the menu "Ansicht", and the window following the
// list's selection by clicks and keys, while the preview shows the first picture only.
#include "app/PicturesCommands.h"
#include "support/GuiTestSupport.h"
#include "ui/PicturesWindow.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace dovra::test {
namespace {

class PicturesTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // QTemporaryDir can fail to make its folder; every path() and writePicture would then
        // point nowhere, so the test stops here rather than failing later for an unclear reason.
        ASSERT_TRUE(folder.isValid());
    }
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    // A plain picture of one colour, so that a cell can tell which file it shows.
    void writePicture(const char* name, QColor colour) {
        // A 60 by 40 picture filled with one colour, so the centre pixel of a shown cell tells
        // which file it came from, as the blue check in the first test does.
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path(name), "PNG"));
    }
    // Null until the window has first been asked for; the first test relies on this to check that
    // F7 makes it.
    PicturesWindow* window() { return app->program().pictures->window(); }
    void pressInMain(Qt::Key key) {
        QWidget* main = app->toolkit().window(WindowNumber::Main);
        // The main window is made active first so that the key goes to its focused widget, as the
        // window system would send it; with no focused widget the window itself takes the key.
        QApplication::setActiveWindow(main);
        QWidget* target = main->focusWidget();
        QTest::keyClick(target ? target : main, key);
        EXPECT_TRUE(pump());
    }
    // The names of the files the window shows, and waits until each cell has its picture.
    QStringList shownFiles() {
        QStringList names;
        for (const QString& p : window()->paths()) {
            names << QFileInfo(p).fileName();
        }
        // Cells are looked up as picture1, picture2 and so on, counting from one, one for each
        // path. A cell counts as arrived once it has either a pixmap or some text, so the wait
        // ends for both kinds of cell.
        for (int i = 1; i <= window()->paths().size(); ++i) {
            auto* cell = window()->findChild<QLabel*>(QStringLiteral("picture%1").arg(i));
            EXPECT_TRUE(cell);
            if (cell) {
                EXPECT_TRUE(QTest::qWaitFor([cell] {
                    return !cell->pixmap().isNull() || !cell->text().isEmpty();
                })) << "picture "
                    << i << " arrives";
            }
        }
        return names;
    }
    QString caption() { return window()->findChild<QLabel*>(QStringLiteral("caption"))->text(); }

    QTemporaryDir folder;
};

TEST_F(PicturesTest, F7ShowsEveryPictureOfTheSelectedCapAndFollowsTheList) {
    // Only 1-1.png goes into the first record. The test still expects 1-1-2.png and 1-1-3.png in
    // the window, in that order, as further pictures of the same cap.
    writePicture("1-1.png", Qt::red);
    writePicture("1-1-2.png", Qt::blue);
    writePicture("1-1-3.png", Qt::green);
    writePicture("2-1.png", Qt::yellow);
    // The third record has no picture path, which gives the "kein Bild" caption checked further
    // down.
    addRecords({"1;1;1;Pils;;;;" + path("1-1.png").toStdString(),
                "2;1;2;Bock;;;;" + path("2-1.png").toStdString(), "3;1;3;Ohne;;;;"});
    ASSERT_EQ(window(), nullptr) << "made when first asked for";
    pressInMain(Qt::Key_F7);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Dovra – Bilder"));
    EXPECT_TRUE(shownFiles().isEmpty());
    EXPECT_TRUE(caption().startsWith(QStringLiteral("Kein Kronkorken gewählt.")));

    clickRow(0);
    EXPECT_EQ(shownFiles(), (QStringList{"1-1.png", "1-1-2.png", "1-1-3.png"}));
    EXPECT_TRUE(caption().contains(QStringLiteral("Pils")));
    auto* second = window()->findChild<QLabel*>(QStringLiteral("picture2"));
    ASSERT_TRUE(second);
    // With the 60 by 40 pictures, this samples the middle of the pixmap as shown. Blue marks it as
    // 1-1-2.png.
    EXPECT_EQ(second->pixmap().toImage().pixelColor(second->pixmap().width() / 2,
                                                    second->pixmap().height() / 2),
              QColor(Qt::blue))
        << "the back is the second picture";

    pressInMain(Qt::Key_Down); // the keyboard moves the selection: the window follows
    EXPECT_EQ(shownFiles(), QStringList{"2-1.png"});
    pressInMain(Qt::Key_Down);
    EXPECT_TRUE(shownFiles().isEmpty());
    EXPECT_TRUE(caption().contains(QStringLiteral("Dieser Kronkorken hat kein Bild.")));

    // A refresh of the list takes the selection away, and the window's pictures with it.
    type(Control::NameField, QStringLiteral("P"));
    // Lets the list refresh caused by the typed letter run before the window is checked.
    EXPECT_TRUE(pump());
    EXPECT_TRUE(shownFiles().isEmpty());
    EXPECT_TRUE(caption().startsWith(QStringLiteral("Kein Kronkorken gewählt.")));
}

TEST_F(PicturesTest, TheMenuEntrySitsInAnsichtBeforeTheOverview) {
    QMenuBar* bar = app->toolkit().menuBar(WindowNumber::Main);
    QMenu* view = nullptr;
    // The menu is found by its shown text with mnemonic ampersands removed, so "&Ansicht" matches
    // as well.
    for (QAction* action : bar->actions()) {
        if (action->menu() &&
            action->text().remove(QLatin1Char('&')) == QStringLiteral("Ansicht")) {
            view = action->menu();
        }
    }
    ASSERT_TRUE(view);
    const QList<QAction*> entries = view->actions();
    // At least two entries are needed, so that the first and the last entry are different actions.
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Bilder..."));
    EXPECT_EQ(entries[0]->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(entries.back()->text(), QStringLiteral("Übersicht..."));
    // The menu is opened by a click on its title in the bar and the entry is clicked inside the
    // open menu, as a user would, rather than by triggering the action directly.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(view->menuAction()).center());
    ASSERT_TRUE(view->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      view->actionGeometry(entries[0]).center());
    EXPECT_TRUE(pump());
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
}

} // namespace
} // namespace dovra::test
