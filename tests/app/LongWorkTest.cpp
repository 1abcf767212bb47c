// SPDX-License-Identifier: GPL-3.0-or-later
// Long exports and prints as the user lives through them: the small window with the bar
// moving through both passes of the PDF list, and "Abbrechen" or Escape at the start, in the
// middle and at the end, after which no file is there and nothing else changed.
#include "support/GuiTestSupport.h"
#include "ui/LongWorkDialog.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace dovra::test {
namespace {

// Enough rows, with names long enough to wrap, that the PDF list takes seconds and even its
// first pass, which counts the pages, outlasts the moment before the window shows.
constexpr int rowCount = 20'345;

// Each test exports or prints the same large opened collection while a zero-interval timer watches
// the long work's window, so `seen` and `mainBarSeen` record what the user could see at each turn
// of the event loop.
class LongWorkTest : public ProgramTest {
protected:
    // Row i gets set i/100+1 and number i%100+1, so the last row, i = 20,344, is set 204, number
    // 45; the running index in the name keeps every name distinct.
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        std::string lines;
        for (int i = 0; i < rowCount; ++i) {
            lines += std::to_string(i / 100 + 1) + ';' + std::to_string(i % 100 + 1) +
                     ";1;Pils mit einem sehr langen Namen der umbrechen muss " + std::to_string(i) +
                     ";;Irland;;\r\n";
        }
        // The collection is written into `sources`, not `folder`, so that `folder` holds only what
        // an export or print leaves behind.
        const QString file = QDir(sources.path()).filePath(QStringLiteral("sammlung.csv"));
        writeFile(file, lines);
        openFile(file);
        ASSERT_EQ(app->program().collection.count(), rowCount);
    }
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
    QStringList filesInFolder() const {
        // Hidden and system entries are listed too, so a leftover partial or temporary file in the
        // export folder also counts against the tests.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QAction* fileEntry(const char* text) {
        // The entry is matched by its exact visible text, dots included, in the first menu of the
        // main window's menu bar.
        QMenu* menu = app->toolkit().menuBar(WindowNumber::Main)->actions().front()->menu();
        for (QAction* action : menu->actions()) {
            if (action->text() == QString::fromUtf8(text)) {
                return action;
            }
        }
        ADD_FAILURE() << "no menu entry " << text;
        return nullptr;
    }
    QString undoEntry() {
        // The first entry of the second menu is read before and after a stopped export; equal
        // texts show that no step was added to the history.
        QMenu* edit = app->toolkit().menuBar(WindowNumber::Main)->actions().at(1)->menu();
        return edit->actions().front()->text();
    }
    LongWorkDialog* shownWork() {
        // A window that exists but is not visible counts as not shown, so the watcher records
        // nothing for it.
        auto* work = app->toolkit().window(WindowNumber::Main)->findChild<LongWorkDialog*>();
        return work && work->isVisible() ? work : nullptr;
    }
    // Looks at the long work's window at every turn it gives the program, as the user would,
    // until `act` says it is done.
    void watch(std::function<bool(LongWorkDialog&)> act) {
        // An interval of zero fires at every turn of the event loop, and the disconnect drops the
        // previous test case's lambda, so only the current `act` runs.
        watcher.setInterval(0);
        QObject::disconnect(&watcher, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&watcher, &QTimer::timeout, [this, act] {
            if (LongWorkDialog* work = shownWork()) {
                // Both bars are read in the same tick, which lets the first test compare the two
                // lists element by element.
                seen.push_back(work->bar()->value());
                mainBarSeen.push_back(widget<QProgressBar>(Control::ProgressBar)->value());
                // Stopping the timer once `act` returns true sends the cancel only once.
                if (act(*work)) {
                    watcher.stop();
                }
            }
        });
        watcher.start();
    }
    void exportPdfList(const char* name) {
        dialogs.answerFile(path(name), 1);
        fileEntry("Exportieren...")->trigger();
        // The timer is stopped after the export returns, so it cannot fire into the next case
        // before `watch` sets it up again.
        EXPECT_TRUE(pump());
        watcher.stop();
    }

    QTemporaryDir sources;
    QTemporaryDir folder;
    QTimer watcher;
    std::vector<int> seen;
    std::vector<int> mainBarSeen;
};

TEST_F(LongWorkTest, ThePdfListsBarMovesThroughBothPasses) {
    watch([](LongWorkDialog&) { return false; });
    exportPdfList("liste.pdf");
    EXPECT_EQ(text(Control::StatusText), "Export abgeschlossen.\r\nBereit.");
    EXPECT_TRUE(QFileInfo(path("liste.pdf")).size() > 0);
    ASSERT_FALSE(seen.empty()) << "the window showed";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    const auto between = [this](int from, int to) {
        return std::count_if(seen.begin(), seen.end(), [&](int v) { return v > from && v < to; });
    };
    // An eighth of a 100-step bar ends at 12.5, so values from 1 to 12 belong to the page-counting
    // pass; more than one of them shows that the pass moved the bar.
    EXPECT_GT(between(0, 13), 1) << "the pass that counts the pages, an eighth of the bar";
    EXPECT_GT(between(12, 100), 20) << "the pass that paints them";
    EXPECT_EQ(seen, mainBarSeen) << "ProgressBar moves with it";
    EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0);
    EXPECT_EQ(app->toolkit().window(WindowNumber::Main)->findChild<LongWorkDialog*>(), nullptr)
        << "gone when the work is done";
}

// However and whenever the user stops the export, no file is left and nothing else changed.
TEST_F(LongWorkTest, AStoppedExportLeavesNoFileAndChangesNothing) {
    const QString undoBefore = undoEntry();
    // `fromPercent` is the bar value from which the watcher stops the work: 0 stops at the first
    // sighting, and 100 only after the last row.
    const struct {
        const char* when;
        int fromPercent;
        bool escape;
    } cases[] = {
        {"at the start", 0, false}, {"in the middle", 50, true}, {"at the end", 100, false}};
    for (const auto& c : cases) {
        seen.clear();
        QString title;
        watch([&](LongWorkDialog& work) {
            if (work.bar()->value() < c.fromPercent) {
                return false;
            }
            title = work.windowTitle();
            if (c.escape) {
                QTest::keyClick(&work, Qt::Key_Escape);
            } else {
                QTest::mouseClick(work.cancelButton(), Qt::LeftButton);
            }
            return true;
        });
        // Every case can reuse the same file name because each stopped export must leave the
        // folder empty.
        exportPdfList("liste.pdf");
        EXPECT_EQ(title, QStringLiteral("Dovra – Exportieren")) << c.when;
        ASSERT_FALSE(seen.empty()) << c.when;
        if (c.fromPercent == 100) {
            EXPECT_EQ(seen.back(), 100) << "stopped with the last row done";
        } else {
            EXPECT_LT(seen.back(), 100) << c.when;
        }
        EXPECT_TRUE(filesInFolder().isEmpty())
            << c.when << ": " << filesInFolder().join(' ').toStdString();
        EXPECT_EQ(text(Control::StatusText), "Export abgebrochen.\r\nBereit.") << c.when;
        EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0) << c.when;
        EXPECT_TRUE(widget(Control::AddButton)->isEnabled()) << c.when << ": no notice mode";
        EXPECT_EQ(app->program().collection.count(), rowCount) << c.when;
        EXPECT_EQ(undoEntry(), undoBefore) << c.when;
    }
    // An existing file stays as it was.
    writeFile(path("liste.pdf"), "die alte Liste");
    watch([](LongWorkDialog& work) {
        QTest::mouseClick(work.cancelButton(), Qt::LeftButton);
        return true;
    });
    exportPdfList("liste.pdf");
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("liste.pdf")});
    QFile old(path("liste.pdf"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("die alte Liste"));
}

TEST_F(LongWorkTest, AStoppedPrintLeavesNoFile) {
    QString title;
    // The print is stopped once its bar reaches 30, partway through the work.
    watch([&](LongWorkDialog& work) {
        if (work.bar()->value() < 30) {
            return false;
        }
        title = work.windowTitle();
        QTest::mouseClick(work.cancelButton(), Qt::LeftButton);
        return true;
    });
    dialogs.answerPrintToFile(path("druck.pdf"));
    // Ctrl+P on the main window starts printing, and the prepared answer sends the output to
    // druck.pdf in `folder`.
    QTest::keyClick(app->toolkit().window(WindowNumber::Main), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(pump());
    EXPECT_EQ(title, QStringLiteral("Dovra – Drucken"));
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(' ').toStdString();
    EXPECT_EQ(text(Control::StatusText), "Druck abgebrochen.\r\nBereit.");
    EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0);
}

} // namespace
} // namespace dovra::test
