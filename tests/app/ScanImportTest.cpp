// SPDX-License-Identifier: GPL-3.0-or-later
// "Scan einlesen..." as the user reaches it: Ctrl+I or the menu "Datei", the scan's dialog with
// its outlines taken out and drawn by mouse, and what each of the three choices makes of them.
#include "support/GuiTestSupport.h"
#include "ui/LongWorkDialog.h"
#include "ui/ScanDialog.h"
#include "ui/ScanView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace dovra::test {
namespace {

// Six caps in two rows of three on a light tray, each of its own colour; the centres, in
// reading order, are what the outlines must show.
constexpr int capRadius = 40;
const QPoint capCentres[] = {{100, 100}, {220, 104}, {340, 98}, {104, 230}, {222, 226}, {338, 232}};
const QColor capColours[] = {Qt::red,   Qt::blue,    Qt::darkGreen,
                             Qt::black, Qt::magenta, QColor(200, 150, 0)};

class ScanImportTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(trayAt(1).save(scanPath(), "PNG"));
    }
    // The tray at `scale` times the size the centres are given in.
    static QImage trayAt(int scale) {
        QImage tray(440 * scale, 330 * scale, QImage::Format_RGB32);
        tray.fill(QColor(235, 235, 230));
        QPainter painter(&tray);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            const QPoint centre = capCentres[i] * scale;
            painter.setBrush(capColours[i]);
            painter.drawEllipse(centre, capRadius * scale, capRadius * scale);
            painter.setBrush(Qt::white);
            painter.drawEllipse(centre, capRadius * scale / 3, capRadius * scale / 4);
        }
        painter.end();
        return tray;
    }
    QString path(const QString& name) const { return folder.filePath(name); }
    QString scanPath() const { return path(QStringLiteral("tablett.png")); }
    QString pictures() const { return path(QStringLiteral("Kronkorken")); }

    // Ctrl+I with the scan chosen in the open dialog; the steps run while the dialog is open.
    void importWith(std::vector<std::function<void(ScanDialog&)>> steps) {
        dialogs.answerFile(scanPath());
        std::vector<std::function<void()>> script;
        for (auto& step : steps) {
            script.push_back([step] {
                auto* dialog = qobject_cast<ScanDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr) << "the scan's dialog is open";
                step(*dialog);
            });
        }
        test::script(std::move(script));
        pressCtrl(Qt::Key_I);
        EXPECT_TRUE(pump());
    }
    static QString count(ScanDialog& dialog) {
        return namedControl<QLabel>(&dialog, QStringLiteral("count"))->text();
    }
    static QString message(ScanDialog& dialog) {
        return namedControl<QLabel>(&dialog, QStringLiteral("message"))->text();
    }
    static QPushButton* button(ScanDialog& dialog, const QString& text) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            if (b->text() == text) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    static void take(ScanDialog& dialog) {
        QTest::mouseClick(button(dialog, QStringLiteral("Übernehmen")), Qt::LeftButton);
    }
    static void choose(ScanDialog& dialog, const char* use) {
        namedControl<QRadioButton>(&dialog, QString::fromUtf8(use))->click();
    }
    static void clickAt(ScanDialog& dialog, QPoint scanPoint) {
        ScanView* view = dialog.view();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->toWidget(scanPoint.x(), scanPoint.y()));
    }
    static void drag(ScanDialog& dialog, QPoint from, QPoint to) {
        ScanView* view = dialog.view();
        const QPoint a = view->toWidget(from.x(), from.y());
        const QPoint b = view->toWidget(to.x(), to.y());
        QTest::mousePress(view, Qt::LeftButton, {}, a);
        QTest::mouseMove(view, (a + b) / 2);
        QTest::mouseMove(view, b);
        QTest::mouseRelease(view, Qt::LeftButton, {}, b);
    }
    QStringList pictureFiles() const {
        return QDir(pictures()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QString picturePath(std::int32_t position) {
        return QString::fromLatin1(record(position).imagePath());
    }
    // Each picture is its cap: the colour at its centre, and transparent in the corner.
    void expectCrop(const QString& file, int cap) {
        const QImage crop(file);
        ASSERT_FALSE(crop.isNull()) << file.toStdString();
        EXPECT_NEAR(crop.width(), 2 * capRadius * 1.08, 6);
        EXPECT_EQ(crop.pixelColor(0, 0).alpha(), 0) << "outside the circle is transparent";
        const QColor centre = crop.pixelColor(crop.width() / 2, crop.height() / 5);
        const QColor expected = capColours[cap];
        EXPECT_LE(std::abs(centre.red() - expected.red()) +
                      std::abs(centre.green() - expected.green()) +
                      std::abs(centre.blue() - expected.blue()),
                  30)
            << file.toStdString() << " shows cap " << cap;
    }
    // The key in the main window, as active again after a dialog closed.
    void pressCtrl(Qt::Key key) {
        QWidget* main = app->toolkit().window(WindowNumber::Main);
        QApplication::setActiveWindow(main);
        QTest::keyClick(main, key, Qt::ControlModifier);
    }
    // "Rückgängig" from the menu "Bearbeiten", which names the step it takes back: Ctrl+Z would
    // first take back the typing in the field that has the focus.
    void undo(const QString& entry) {
        QMenu* edit = app->toolkit().menuBar(WindowNumber::Main)->actions().at(1)->menu();
        ASSERT_NE(edit, nullptr);
        QAction* undoEntry = edit->actions().value(0);
        ASSERT_NE(undoEntry, nullptr);
        EXPECT_EQ(undoEntry->text(), entry);
        undoEntry->trigger();
        EXPECT_TRUE(pump());
    }

    QTemporaryDir folder;
};

TEST_F(ScanImportTest, TheEntrySitsAfterPrintAndAsksForAPicture) {
    QMenu* file = app->toolkit().menuBar(WindowNumber::Main)->actions().front()->menu();
    QStringList entries;
    for (QAction* action : file->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    const qsizetype print = entries.indexOf(QStringLiteral("Drucken..."));
    ASSERT_GE(print, 0);
    EXPECT_EQ(entries.value(print + 1), QStringLiteral("Scan einlesen..."));
    EXPECT_EQ(entries.value(print + 2), QStringLiteral("-"));
    EXPECT_EQ(file->actions()[print + 1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));

    dialogs.cancelFile();
    QTest::keyClick(app->toolkit().window(WindowNumber::Main), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(pump());
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].title, QStringLiteral("Scan einlesen"));
    EXPECT_TRUE(dialogs.fileRequests()[0].filter.startsWith(
        QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)|")));
    EXPECT_TRUE(dialogs.fileRequests()[0].filter.endsWith(QStringLiteral("|Alle Dateien (*)|*")));
    EXPECT_FALSE(app->program().modified());
}

// The outlines as the user corrects them: one taken out and back, one drawn; the new records
// follow in reading order, in the next free set, with the form's name and country.
TEST_F(ScanImportTest, OutlinesBecomeNewRecordsInReadingOrder) {
    addRecords({"3;1;1;Alt;;Irland;;", "3;2;2;Alt;;Irland;;"});
    replaceText(Control::NameField, QStringLiteral("Tablett"));
    QString counted, afterRemove, afterBack, afterDraw, title;
    importWith({[&](ScanDialog& dialog) {
        title = dialog.windowTitle();
        counted = count(dialog);
        EXPECT_EQ(namedControl<QLineEdit>(&dialog, QStringLiteral("Bilderordner:"))->text(),
                  QDir::toNativeSeparators(pictures()));
        clickAt(dialog, capCentres[1]);
        afterRemove = count(dialog);
        clickAt(dialog, capCentres[1] + QPoint(5, 5));
        afterBack = count(dialog);
        clickAt(dialog, capCentres[4]); // out for good
        drag(dialog, capCentres[4], capCentres[4] + QPoint(capRadius, 0));
        afterDraw = count(dialog);
        take(dialog);
    }});
    EXPECT_EQ(title, QStringLiteral("Dovra – Scan einlesen"));
    EXPECT_EQ(counted, QStringLiteral("6 Kronkorken erkannt"));
    EXPECT_EQ(afterRemove, QStringLiteral("5 Kronkorken erkannt"));
    EXPECT_EQ(afterBack, QStringLiteral("6 Kronkorken erkannt"));
    EXPECT_EQ(afterDraw, QStringLiteral("6 Kronkorken erkannt"));
    EXPECT_EQ(text(Control::StatusText), cp("6 Kronkorken aus dem Scan übernommen.\r\nBereit."));
    ASSERT_EQ(app->program().collection.count(), 8);
    for (int i = 0; i < 6; ++i) {
        const CapRecord& added = record(2 + i);
        EXPECT_EQ(added.setNumber(), 4);
        EXPECT_EQ(added.capNumber(), i + 1);
        EXPECT_EQ(added.name(), "Tablett");
        EXPECT_EQ(added.country(), "") << "\"<alle>\" is no country";
        EXPECT_EQ(picturePath(2 + i),
                  QDir(pictures()).filePath(QStringLiteral("4-%1.png").arg(i + 1)));
        expectCrop(picturePath(2 + i), i);
    }
    EXPECT_EQ(pictureFiles().size(), 6) << "no temporary file is left";
    EXPECT_TRUE(app->program().modified());

    undo(QStringLiteral("Rückgängig: Scan einlesen"));
    EXPECT_EQ(app->program().collection.count(), 2) << "one step takes every record back";
    EXPECT_EQ(pictureFiles().size(), 6) << "the files stay";
    EXPECT_EQ(text(Control::StatusText), cp("Scan einlesen rückgängig gemacht.\r\nBereit."));
}

// A drag that runs far past the scan draws the largest outline a cap could have on it, not one
// many times the scan's size.
TEST_F(ScanImportTest, AnOutlineDrawnPastTheScanStaysWithinIt) {
    importWith({[&](ScanDialog& dialog) {
        clickAt(dialog, capCentres[5]);
        ScanView* view = dialog.view();
        const QPoint from = view->toWidget(capCentres[5].x(), capCentres[5].y());
        const QPoint far = from + QPoint(4000, 3000);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(40, 30));
        QTest::mouseMove(view, far);
        QTest::mouseRelease(view, Qt::LeftButton, {}, far);
        EXPECT_EQ(count(dialog), QStringLiteral("6 Kronkorken erkannt"));
        take(dialog);
    }});
    ASSERT_EQ(app->program().collection.count(), 6);
    const QImage drawn(picturePath(5));
    ASSERT_FALSE(drawn.isNull());
    // Half the scan's long side of 440 pixels, with the 4 % margin on each side.
    EXPECT_LE(drawn.width(), 2 * 220 * 1.08 + 1);
    EXPECT_GE(drawn.width(), 2 * 220 * 1.08 - 1);
}

// A scan larger than any screen is shown shrunk, each cap under its outline.
TEST_F(ScanImportTest, ALargeScanShowsItsCapsUnderTheirOutlines) {
    constexpr int scale = 8; // 3520 x 2640 pixels
    ASSERT_TRUE(trayAt(scale).save(scanPath(), "PNG"));
    importWith({[&](ScanDialog& dialog) {
        EXPECT_EQ(count(dialog), QStringLiteral("6 Kronkorken erkannt"));
        ScanView* view = dialog.view();
        const QImage shown = view->grab().toImage();
        for (int i = 0; i < 6; ++i) {
            const QPoint centre = capCentres[i] * scale;
            // Between the white print in the middle and the outline drawn on the rim.
            const QPoint inside =
                view->toWidget(centre.x(), centre.y() + capRadius * scale * 2 / 3);
            const QColor seen = shown.pixelColor(inside * shown.devicePixelRatio());
            const QColor expected = capColours[i];
            EXPECT_LE(std::abs(seen.red() - expected.red()) +
                          std::abs(seen.green() - expected.green()) +
                          std::abs(seen.blue() - expected.blue()),
                      30)
                << "cap " << i;
        }
        dialog.reject();
    }});
    EXPECT_EQ(app->program().collection.count(), 0);
}

TEST_F(ScanImportTest, AFileOfTheSameNameIsNeverOverwritten) {
    ASSERT_TRUE(QDir().mkpath(pictures()));
    writeFile(QDir(pictures()).filePath(QStringLiteral("1-1.png")), "alt");
    writeFile(QDir(pictures()).filePath(QStringLiteral("1-1-a.png")), "auch alt");
    importWith({[&](ScanDialog& dialog) { take(dialog); }});
    ASSERT_EQ(app->program().collection.count(), 6);
    EXPECT_EQ(readFile(QDir(pictures()).filePath(QStringLiteral("1-1.png"))), "alt");
    EXPECT_EQ(readFile(QDir(pictures()).filePath(QStringLiteral("1-1-a.png"))), "auch alt");
    EXPECT_EQ(picturePath(0), QDir(pictures()).filePath(QStringLiteral("1-1-b.png")));
    expectCrop(picturePath(0), 0);
    EXPECT_EQ(picturePath(1), QDir(pictures()).filePath(QStringLiteral("1-2.png")));
}

// The list filtered to three rows: the dialog says beforehand that three outlines are left, and
// the first three in reading order become the rows' pictures, top to bottom as sorted.
TEST_F(ScanImportTest, OutlinesGoToTheShownRowsAsFirstPictures) {
    addRecords(
        {"7;1;1;Pils B;;;;", "7;2;2;Bock;;;;", "7;3;3;Pils A;;;;alt.png", "7;4;4;Pils C;;;;"});
    replaceText(Control::NameField, QStringLiteral("Pils"));
    EXPECT_TRUE(pump());
    clickColumnTitle(3); // by name
    const std::vector<std::int32_t> shown = rowData();
    ASSERT_EQ(shown.size(), 3u);
    QString said;
    importWith({[&](ScanDialog& dialog) {
        choose(dialog, "Den gezeigten Kronkorken zuordnen, als erstes Bild");
        said = message(dialog);
        take(dialog);
    }});
    EXPECT_EQ(said, QStringLiteral("Die Liste zeigt 3 Kronkorken, der Scan hat 6 Umrisse: die "
                                   "letzten 3 werden nicht übernommen."));
    EXPECT_EQ(text(Control::StatusText), cp("3 Kronkorken aus dem Scan übernommen.\r\nBereit."));
    for (int row = 0; row < 3; ++row) {
        const std::int32_t position = shown[static_cast<std::size_t>(row)];
        const CapRecord& r = record(position);
        EXPECT_EQ(picturePath(position),
                  QDir(pictures()).filePath(QStringLiteral("7-%1.png").arg(r.capNumber())));
        expectCrop(picturePath(position), row);
    }
    EXPECT_TRUE(record(1).imagePath().empty()) << "a row not shown keeps its picture";
    EXPECT_EQ(app->program().collection.count(), 4);
    undo(QStringLiteral("Rückgängig: Scan einlesen"));
    EXPECT_EQ(record(2).imagePath(), "alt.png");
    EXPECT_TRUE(record(0).imagePath().empty());
}

// A back goes beside the first picture as its next numbered picture; no record changes.
TEST_F(ScanImportTest, OutlinesGoToTheShownRowsAsBacks) {
    const QString front = path(QStringLiteral("vorn.jpg"));
    writeFile(front, "jpeg");
    writeFile(path(QStringLiteral("vorn-2.jpg")), "schon da");
    addRecords({"1;1;1;A;;;;" + front.toStdString(), "1;2;2;B;;;;"});
    QString said;
    importWith({[&](ScanDialog& dialog) {
        choose(dialog, "Den gezeigten Kronkorken zuordnen, als Rückseite");
        said = message(dialog);
        take(dialog);
    }});
    EXPECT_TRUE(said.contains(QStringLiteral("der Scan hat 6 Umrisse: die letzten 4")));
    EXPECT_TRUE(
        said.contains(QStringLiteral("1 der gezeigten Kronkorken hat noch kein erstes Bild")));
    EXPECT_EQ(text(Control::StatusText), cp("1 Kronkorken aus dem Scan übernommen.\r\nBereit."));
    expectCrop(path(QStringLiteral("vorn-3.png")), 0);
    EXPECT_EQ(picturePath(0), front);
    EXPECT_FALSE(app->program().modified()) << "the collection file holds nothing new";
    EXPECT_FALSE(QDir(pictures()).exists()) << "backs go beside their fronts";
}

// A folder the collection file cannot hold is refused in the dialog, with the reason, before
// anything is written.
TEST_F(ScanImportTest, FoldersTheFileCannotHoldAreRefused) {
    const struct {
        const char* folder;
        const char* reason;
    } cases[] = {{"Kron;korken", "kein „;“"},
                 {"Kronkorken 日本", "Das Zeichen „日“"},
                 {"", "Bitte einen Bilderordner angeben."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        QString said;
        bool takeable = true;
        importWith({[&](ScanDialog& dialog) {
            auto* field = namedControl<QLineEdit>(&dialog, QStringLiteral("Bilderordner:"));
            field->selectAll();
            typeChars(field, QString::fromUtf8(c.folder));
            if (QString::fromUtf8(c.folder).isEmpty()) {
                QTest::keyClick(field, Qt::Key_Delete);
            }
            said = message(dialog);
            takeable = button(dialog, QStringLiteral("Übernehmen"))->isEnabled();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::mouseClick(button(dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
        }});
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason))) << said.toStdString();
        EXPECT_FALSE(takeable);
        EXPECT_EQ(app->program().collection.count(), 0);
        EXPECT_EQ(text(Control::StatusText), cp("Scan nicht übernommen.\r\nBereit."));
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// A write that fails on the way (here past a file-size limit, which root cannot get around)
// leaves no file, no record and no step, and says why.
TEST_F(ScanImportTest, AFailedWriteLeavesNothing) {
    std::unique_ptr<FileSizeLimit> limit;
    importWith({[&](ScanDialog& dialog) {
        limit = std::make_unique<FileSizeLimit>(50);
        take(dialog);
    }});
    limit.reset();
    EXPECT_EQ(app->program().collection.count(), 0);
    EXPECT_TRUE(pictureFiles().isEmpty()) << pictureFiles().join(' ').toStdString();
    EXPECT_FALSE(app->program().modified());
    EXPECT_EQ(text(Control::StatusText),
              cp("Der Scan wurde nicht übernommen. Die Datei ist zu groß für dieses "
                 "Dateisystem."));
}

// "Abbrechen" or Escape while the pictures are written, at the start, in the middle and once
// the last is written: no picture stays, no cap is added, nothing to take back.
TEST_F(ScanImportTest, StoppedWhileWritingItLeavesNothing) {
    const struct {
        const char* when;
        int fromPercent;
        bool escape;
    } cases[] = {
        {"at the start", 0, false}, {"in the middle", 45, true}, {"at the end", 100, false}};
    QTimer watcher;
    for (const auto& c : cases) {
        std::vector<int> seen;
        QString title;
        QObject::disconnect(&watcher, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* work = qobject_cast<LongWorkDialog*>(QApplication::activeModalWidget());
            if (!work) {
                return;
            }
            seen.push_back(work->bar()->value());
            if (seen.back() >= c.fromPercent) {
                title = work->windowTitle();
                watcher.stop();
                if (c.escape) {
                    QTest::keyClick(work, Qt::Key_Escape);
                } else {
                    QTest::mouseClick(work->cancelButton(), Qt::LeftButton);
                }
            }
        });
        importWith({[&](ScanDialog& dialog) {
            watcher.start(0);
            take(dialog);
        }});
        watcher.stop();
        EXPECT_EQ(title, QStringLiteral("Dovra – Scan einlesen")) << c.when;
        ASSERT_FALSE(seen.empty()) << c.when;
        EXPECT_EQ(seen.back() == 100, c.fromPercent == 100) << c.when << ": " << seen.back();
        EXPECT_TRUE(pictureFiles().isEmpty())
            << c.when << ": " << pictureFiles().join(' ').toStdString();
        EXPECT_EQ(app->program().collection.count(), 0) << c.when;
        EXPECT_FALSE(app->program().modified()) << c.when;
        EXPECT_EQ(text(Control::StatusText), cp("Scan nicht übernommen.\r\nBereit.")) << c.when;
        EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0) << c.when;
    }
    // Not stopped, the same scan gives its six caps.
    importWith({[&](ScanDialog& dialog) { take(dialog); }});
    EXPECT_EQ(app->program().collection.count(), 6);
    EXPECT_EQ(pictureFiles().size(), 6);
}

TEST_F(ScanImportTest, AFileThatIsNoPictureGetsANotice) {
    writeFile(scanPath(), "kein Bild");
    dialogs.answerFile(scanPath());
    pressCtrl(Qt::Key_I);
    EXPECT_TRUE(pump());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(text(Control::StatusText).find("tablett.png"), std::string::npos);
    EXPECT_EQ(app->program().collection.count(), 0);
}

} // namespace
} // namespace dovra::test
