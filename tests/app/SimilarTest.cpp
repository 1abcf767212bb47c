// SPDX-License-Identifier: GPL-3.0-or-later
// "Ähnliche Kronkorken..." as the user reaches it: F8 or the menu "Ansicht", the window
// following what is typed into the form and every change to the collection, and a click on
// one of its rows choosing that cap in the list.
#include "CapGenerator.h"
#include "app/SimilarCommands.h"
#include "support/GuiTestSupport.h"
#include "ui/SimilarWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>

namespace dovra::test {
namespace {

namespace generated = scan::generated;

// Names a collector might hold beside the one looked for, several of them close to it.
const std::vector<std::string> kCollection = {"1;1;1;Bitburger Radler;01.05.2020;Deutschland;;",
                                              "1;2;2;Bit Pils;;Deutschland;;",
                                              "2;1;3;Warsteiner Pils;;Deutschland;;",
                                              "2;2;4;Bitburger Pils;;Deutschland;;",
                                              "3;1;5;Berliner Kindl;;Deutschland;;",
                                              "3;2;6;Bitterbier;;Belgien;;",
                                              "4;1;7;Löwenbräu Hell;;Deutschland;;",
                                              "4;2;8;Export;;Belgien;;",
                                              "4;3;9;Export;;Deutschland;;"};

class SimilarTest : public ProgramTest {
protected:
    SimilarWindow* window() { return app->program().similar->window(); }
    void pressF8() {
        QWidget* main = app->toolkit().window(WindowNumber::Main);
        QApplication::setActiveWindow(main);
        QWidget* target = main->focusWidget();
        QTest::keyClick(target ? target : main, Qt::Key_F8);
        EXPECT_TRUE(pump());
    }
    // The name column of the window's rows, best first.
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        QTableWidget* table = window()->table();
        for (int row = 0; row < table->rowCount(); ++row) {
            shown.push_back(table->item(row, 2)->text().toStdString());
        }
        return shown;
    }
    QString cellText(int row, int column) { return window()->table()->item(row, column)->text(); }
    QString status() { return window()->status()->text(); }
    // The user types the name into NameField, after clearing it, key by key.
    void typeName(const QString& name) {
        replaceText(Control::NameField, QString());
        type(Control::NameField, name);
        EXPECT_TRUE(pump());
    }
};

TEST_F(SimilarTest, F8OpensTheWindowThatSaysHowToUseIt) {
    QMenu* view = app->toolkit().menuBar(WindowNumber::Main)->actions().at(2)->menu();
    QStringList entries;
    for (QAction* action : view->actions()) {
        entries << action->text();
    }
    EXPECT_EQ(entries, (QStringList{"Bilder...", "Ähnliche Kronkorken...", "Übersicht..."}));
    EXPECT_EQ(view->actions().at(1)->shortcut(), QKeySequence(Qt::Key_F8));

    addRecords(kCollection);
    ASSERT_EQ(window(), nullptr) << "made when first asked for";
    pressF8();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Dovra – Ähnliche Kronkorken"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Einen Namen ins Formular tippen")));
    EXPECT_EQ(window()->table()->rowCount(), 0);
    EXPECT_EQ(window()->table()->horizontalHeaderItem(5)->text(), QStringLiteral("Ähnlichkeit"));
}

// Typing errors, case, word order, a word still being typed, "ae" for "ä": each time the cap
// meant comes first.
TEST_F(SimilarTest, WhatIsTypedFindsTheCapMeantFirst) {
    addRecords(kCollection);
    pressF8();
    const struct {
        const char* typed;
        const char* first;
    } cases[] = {
        {"bitbruger pils", "Bitburger Pils"}, {"Bitburger Pils", "Bitburger Pils"},
        {"BITBURGER PILS", "Bitburger Pils"}, {"Pils Bitburger", "Bitburger Pils"},
        {"Bitburger Pi", "Bitburger Pils"},   {"Loewenbraeu", "Löwenbräu Hell"},
        {"lowenbrau hell", "Löwenbräu Hell"}, {"Bitterbir", "Bitterbier"},
    };
    for (const auto& c : cases) {
        typeName(QString::fromUtf8(c.typed));
        const std::vector<std::string> shown = names();
        ASSERT_FALSE(shown.empty()) << c.typed;
        EXPECT_EQ(shown.front(), c.first) << c.typed;
        EXPECT_TRUE(status().contains(QString::fromUtf8(c.typed))) << status().toStdString();
    }
    typeName(QStringLiteral("Bitburger Pils"));
    EXPECT_EQ(cellText(0, 0), QStringLiteral("2"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("2"));
    EXPECT_EQ(cellText(0, 3), QStringLiteral("Deutschland"));
    EXPECT_EQ(cellText(0, 5), QStringLiteral("100 %"));
    EXPECT_EQ(cellText(1, 2), QStringLiteral("Bitburger Radler"));
    EXPECT_EQ(cellText(1, 4), QStringLiteral("01.05.2020"));

    typeName(QStringLiteral("Zzyzx"));
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(status(), QStringLiteral("Kein Kronkorken der Sammlung hat einen ähnlichen Namen."));
    typeName(QString());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Einen Namen ins Formular tippen")));
}

// A country chosen in CountryBox puts its caps first without hiding the others.
TEST_F(SimilarTest, TheChosenCountryRanksItsCapsFirst) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("sammlung.csv"));
    std::string lines;
    for (const std::string& line : kCollection) {
        lines += cp(line.c_str()) + "\r\n";
    }
    writeFile(file, lines);
    openFile(file);
    pressF8();
    typeName(QStringLiteral("Export"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Export", "Export"}));
    EXPECT_EQ(cellText(0, 3), QStringLiteral("Belgien")) << "equal names keep the file's order";

    auto* box = widget<QComboBox>(Control::CountryBox);
    const int deutschland = box->findText(QStringLiteral("Deutschland"));
    ASSERT_GT(deutschland, 0);
    box->setFocus();
    while (box->currentIndex() < deutschland) {
        QTest::keyClick(box, Qt::Key_Down);
    }
    EXPECT_TRUE(pump());
    ASSERT_EQ(names().size(), 2u);
    EXPECT_EQ(cellText(0, 3), QStringLiteral("Deutschland"));
    EXPECT_EQ(cellText(1, 3), QStringLiteral("Belgien")) << "the other country is still listed";
}

// A click on a row chooses that cap in RecordList, as a click there would.
TEST_F(SimilarTest, AClickOnARowChoosesTheCapInTheList) {
    addRecords(kCollection);
    pressF8();
    typeName(QStringLiteral("Pils"));
    // The list shows the caps whose names hold "Pils"; the window the most similar.
    ASSERT_GE(names().size(), 3u);
    QTableWidget* table = window()->table();
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (cellText(r, 2) == QStringLiteral("Warsteiner Pils")) {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    const QRect cell = table->visualRect(table->model()->index(row, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(pump());
    const int selected = app->toolkit().selectedRow(Control::RecordList);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(record(app->toolkit().rowData(Control::RecordList, selected)).name(),
              "Warsteiner Pils");
}

// Adding, changing, deleting, taking back and opening: the window lists what the collection
// holds now.
TEST_F(SimilarTest, TheWindowFollowsEveryChange) {
    addRecords({"1;1;1;Bitburger Pils;;;;"});
    pressF8();
    typeName(QStringLiteral("Bitburger"));
    EXPECT_EQ(names(), std::vector<std::string>{"Bitburger Pils"});

    // The form as it is, added as a new cap.
    click(Control::AddButton);
    EXPECT_TRUE(pump());
    ASSERT_EQ(app->program().collection.count(), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Bitburger", "Bitburger Pils"}));

    QMenu* edit = app->toolkit().menuBar(WindowNumber::Main)->actions().at(1)->menu();
    edit->actions().value(0)->trigger();
    EXPECT_TRUE(pump());
    EXPECT_EQ(app->program().collection.count(), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"Bitburger Pils"});

    // Changed in the edit window to a name that no longer matches.
    clickRow(0);
    click(Control::EditButton);
    script({[this] { replaceText(Control::EditNameField, QStringLiteral("Warsteiner")); },
            [this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
    EXPECT_TRUE(pump());
    ASSERT_EQ(record(0).name(), "Warsteiner");
    EXPECT_TRUE(names().empty());

    // A file opened beside it.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("dazu.csv"));
    writeFile(file, "5;1;1;Bitburger Export;;;;\r\n");
    openFile(file);
    ASSERT_EQ(app->program().collection.count(), 2);
    EXPECT_EQ(names(), std::vector<std::string>{"Bitburger Export"});
    replaceText(Control::NameField, QStringLiteral("Warsteiner"));
    EXPECT_TRUE(pump());
    EXPECT_EQ(names(), std::vector<std::string>{"Warsteiner"});

    clickRow(0);
    dialogs.answerYesNo(true);
    click(Control::DeleteButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(app->program().collection.count(), 1);
    EXPECT_TRUE(names().empty()) << "the deleted cap is gone from the window too";
}

// The collection's pictures searched by a photo: a collection of caps cut out as the import
// writes them, and phone photos of some of them, turned and smaller, on wood.
class SimilarPictureTest : public SimilarTest {
protected:
    void SetUp() override {
        SimilarTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QDir(folder.path()).filePath(QStringLiteral("cache")).toUtf8());
        std::vector<std::string> lines;
        for (int i = 0; i < 8; ++i) {
            const QString picture = path(QStringLiteral("%1.png").arg(i));
            const cv::Mat rgba = generated::capPicture(generated::capDesign(3, i), 200);
            ASSERT_TRUE(
                QImage(rgba.data, rgba.cols, rgba.rows, int(rgba.step), QImage::Format_RGBA8888)
                    .save(picture, "PNG"));
            lines.push_back("1;" + std::to_string(i + 1) + ";" + std::to_string(i + 1) + ";Kappe " +
                            std::to_string(i) + ";;;;" + picture.toStdString());
        }
        writeFile(path(QStringLiteral("kaputt.png")), "kein Bild");
        lines.push_back("2;1;9;Kaputt;;;;" + path(QStringLiteral("kaputt.png")).toStdString());
        addRecords(lines);
        records = lines;
    }
    void TearDown() override {
        SimilarTest::TearDown();
        qputenv("XDG_CACHE_HOME", cacheBefore);
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // A phone photo of the design, as a JPEG file.
    QString photoOf(int design) {
        generated::PhotoSetup setup;
        setup.turn = 1.3 + design;
        setup.scale = 0.6;
        setup.offset = {-0.05, 0.07};
        setup.ground = generated::PhotoGround::Wood;
        const cv::Mat photo = generated::capPhoto(generated::capDesign(3, design), setup);
        const QString file = path(QStringLiteral("foto-%1.jpg").arg(design));
        EXPECT_TRUE(
            QImage(photo.data, photo.cols, photo.rows, int(photo.step), QImage::Format_RGB888)
                .save(file, "JPEG", 85));
        return file;
    }
    // F8, then until every picture is compared.
    void openAndWait() {
        pressF8();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                return window()->progress()->text().startsWith(
                    QStringLiteral("Bilder verglichen: 9 von 9"));
            },
            60'000))
            << window()->progress()->text().toStdString();
    }

    // The photo is read on a worker: until then the window says it is being read.
    void waitForPhoto() {
        EXPECT_TRUE(pump());
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !status().endsWith(QStringLiteral("wird gelesen...")); }, 60'000))
            << status().toStdString();
        EXPECT_TRUE(pump());
    }
    void searchWithButton(const QString& photo) {
        dialogs.answerFile(photo);
        QTest::mouseClick(window()->searchButton(), Qt::LeftButton);
        waitForPhoto();
    }

    QTemporaryDir folder;
    QByteArray cacheBefore;
    std::vector<std::string> records;
};

TEST_F(SimilarPictureTest, APhotoFindsTheCapTurnedAndSmaller) {
    openAndWait();
    EXPECT_EQ(window()->progress()->text(),
              QStringLiteral("Bilder verglichen: 9 von 9 (1 nicht lesbar)"));
    // Written by the worker once it has caught up.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return QFileInfo::exists(path(QStringLiteral("cache/dovra/signaturen")));
    })) << "the signatures are kept for the next start";
    for (const int design : {2, 6}) {
        searchWithButton(photoOf(design));
        ASSERT_FALSE(names().empty()) << status().toStdString();
        EXPECT_EQ(names().front(), "Kappe " + std::to_string(design));
        EXPECT_EQ(status(), QStringLiteral("%1 ähnliche Kronkorken zum Bild „foto-%2.jpg“")
                                .arg(names().size())
                                .arg(design));
    }
    EXPECT_EQ(dialogs.fileRequests().back().title, QStringLiteral("Bild suchen"));

    // Typing a name asks by the name again.
    typeName(QStringLiteral("Kappe 3"));
    EXPECT_EQ(names().front(), "Kappe 3");
}

TEST_F(SimilarPictureTest, ThePictureChosenInTheFormIsSearchedAtOnce) {
    openAndWait();
    replaceText(Control::ImagePathField, photoOf(4));
    waitForPhoto();
    ASSERT_FALSE(names().empty()) << status().toStdString();
    EXPECT_EQ(names().front(), "Kappe 4");

    // Chosen with "..." beside the field, as most users do.
    dialogs.answerFile(photoOf(5));
    click(Control::BrowseButton);
    waitForPhoto();
    ASSERT_FALSE(names().empty()) << status().toStdString();
    EXPECT_EQ(names().front(), "Kappe 5");
}

// The program started again takes the signatures from its cache: a picture file whose size and
// time are as they were is not read again, one that changed is.
TEST_F(SimilarPictureTest, ASecondStartReusesTheCacheAndRedoesAChangedFile) {
    openAndWait();
    const QString cache = path(QStringLiteral("cache/dovra/signaturen"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(cache); }));
    app.reset();

    // 0.png spoilt behind the cache's back: same size, same time. Read again it would be
    // unreadable; from the cache it is still the cap it was.
    const QString spoilt = path(QStringLiteral("0.png"));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(spoilt).constData(), &before), 0);
    {
        QFile file(spoilt);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(QByteArray(int(file.size()), 'x')), file.size());
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(spoilt).constData(), times, 0), 0);
    // 1.png now shows the cap of 5.png, written later.
    const QString changed = path(QStringLiteral("1.png"));
    ASSERT_TRUE(QFile::remove(changed));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("5.png")), changed));
    {
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                     QFileDevice::FileModificationTime));
    }

    app = std::make_unique<App>(programDialogs());
    addRecords(records);
    openAndWait();
    EXPECT_EQ(window()->progress()->text(),
              QStringLiteral("Bilder verglichen: 9 von 9 (1 nicht lesbar)"))
        << "only kaputt.png, not the spoilt file the cache still knows";
    searchWithButton(photoOf(0));
    ASSERT_FALSE(names().empty()) << status().toStdString();
    EXPECT_EQ(names().front(), "Kappe 0");

    searchWithButton(photoOf(5));
    ASSERT_GE(names().size(), 2u) << status().toStdString();
    const std::vector<std::string> shown = names();
    std::vector<std::string> firstTwo(shown.begin(), shown.begin() + 2);
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(firstTwo, (std::vector<std::string>{"Kappe 1", "Kappe 5"}))
        << "the changed file was read again";
    EXPECT_EQ(cellText(0, 5), cellText(1, 5)) << "the same picture, equally alike";
}

// The cut-outs' outside is transparent: their small pictures show the window's ground there,
// not black corners.
TEST_F(SimilarPictureTest, ACutOutIsShownWithItsOutsideClear) {
    openAndWait();
    typeName(QStringLiteral("Kappe 1"));
    ASSERT_FALSE(names().empty());
    ASSERT_EQ(names().front(), "Kappe 1");
    QTableWidgetItem* first = window()->table()->item(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([first] { return !first->icon().isNull(); }, 30'000));
    const QImage shown = first->icon().pixmap(QSize(40, 40)).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0) << "a corner outside the cap";
    EXPECT_EQ(qAlpha(shown.pixel(shown.width() / 2, shown.height() / 2)), 255) << "the cap itself";
}

// A cap added while its picture is not yet compared joins the photo's list once it is.
TEST_F(SimilarPictureTest, APictureComparedLaterJoinsTheList) {
    openAndWait();
    searchWithButton(photoOf(2));
    ASSERT_FALSE(names().empty());
    ASSERT_EQ(names().front(), "Kappe 2");
    const QString twin = path(QStringLiteral("zwilling.png"));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("2.png")), twin));
    addRecords({"5;1;10;Zwilling;;;;" + twin.toStdString()});
    const auto listed = [this] {
        const std::vector<std::string> shown = names();
        return std::find(shown.begin(), shown.end(), "Zwilling") != shown.end();
    };
    EXPECT_TRUE(QTest::qWaitFor(listed, 30'000)) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("„foto-2.jpg“"))) << status().toStdString();
}

TEST_F(SimilarPictureTest, APhotoThatCannotBeReadGetsANotice) {
    openAndWait();
    writeFile(path(QStringLiteral("halb.jpg")), "\xff\xd8\xff\xe0 abgeschnitten");
    searchWithButton(path(QStringLiteral("halb.jpg")));
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(status().contains(QStringLiteral("„halb.jpg“"))) << status().toStdString();

    // A plain picture without a cap on it says so.
    QImage plain(300, 200, QImage::Format_RGB32);
    plain.fill(QColor(120, 90, 60));
    ASSERT_TRUE(plain.save(path(QStringLiteral("tisch.png")), "PNG"));
    searchWithButton(path(QStringLiteral("tisch.png")));
    EXPECT_EQ(status(),
              QStringLiteral("Auf dem Bild „tisch.png“ ist kein Kronkorken zu erkennen."));
}

} // namespace
} // namespace dovra::test
