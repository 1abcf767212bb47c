// SPDX-License-Identifier: GPL-3.0-or-later
// "Exportieren..." as an HTML catalogue, through the real menu and the scripted dialog. What the
// page does in a browser, catalogue_browser_test.py checks in Chromium.
#include "app/ExportCommands.h"
#include "app/OverviewCommands.h"
#include "support/GuiTestSupport.h"
#include "ui/CatalogueHtml.h"
#include "ui/OverviewWindow.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace dovra::test {
namespace {

// The file type answered to the scripted save dialog along with the name, for the HTML catalogue
// with pictures and the one without.
constexpr int htmlCatalogue = 4;
constexpr int htmlCatalogueWithoutPictures = 5;

// Each test runs the whole program through ProgramTest; every file it writes or reads lies in a
// temporary folder that lives as long as the test.
class CatalogueExportTest : public ProgramTest {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // The answer is queued before the menu command runs, because the command asks the dialog while
    // it runs; if no entry named "Exportieren..." is found, nothing is triggered and
    // allAnswersUsed fails.
    void exportTo(const QString& target, int type) {
        dialogs.answerFile(target, type);
        // The first menu of the main window's menu bar is taken as the one that holds the export
        // command.
        QMenu* file = app->toolkit().menuBar(WindowNumber::Main)->actions().front()->menu();
        for (QAction* action : file->actions()) {
            if (action->text() == QStringLiteral("Exportieren...")) {
                action->trigger();
            }
        }
        EXPECT_TRUE(pump());
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }

    // When the file cannot be opened the expectation fails and the empty array that readAll then
    // gives comes back, so the checks after it fail rather than crash.
    QByteArray page(const QString& file) {
        QFile read(file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly)) << file.toStdString();
        return read.readAll();
    }

    // The data the page carries, as its script reads it.
    QJsonObject data(const QByteArray& html) {
        // The JSON lies between this exact opening tag and the first script end after it; with the
        // tag at 100 and 44 bytes long, the text taken starts at 144 and runs up to the end tag.
        const QByteArray open = "<script type=\"application/json\" id=\"daten\">";
        const qsizetype from = html.indexOf(open);
        const qsizetype to = html.indexOf("</script>", from);
        EXPECT_GE(from, 0);
        EXPECT_GT(to, from);
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(html.mid(from + open.size(), to - from - open.size()), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document.object();
    }

    // A picture of one colour, saved as PNG; the test stops if it cannot be saved.
    void writePicture(const QString& name, int width, int height, Qt::GlobalColor colour) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path(name), "PNG"));
    }

    QTemporaryDir folder;
};

// The shown rows, filtered and sorted, each a card's data: numbers, name, country, date, damage
// and how many of it the whole collection holds; a record's text never reaches the page as
// markup, whatever characters it holds.
TEST_F(CatalogueExportTest, TheShownRowsGoInAsDataThatCannotBreakOutOfItsScript) {
    // The name holds an element with a handler and a script end followed by a new script, so
    // written as raw text it would close the data's script and run its own.
    const std::string hostile = "<img src=x onerror=alert(1)></script><script>alert(2)</script>";
    // Each line is a record's fields split by semicolons, the picture's path last; the fourth
    // record's country differs from the first two only by case and a trailing blank.
    addRecords({"1;1;1;Pils Alpha;01.02.2003;Irland;Delle;", "1;2;2;Helles;;Irland;;",
                "2;3;3;" + hostile + ";;Belgien;A & B \u2028;", "2;4;4;Pils Alpha;;irland ;;",
                "3;5;5;Pils Alpha;;Belgien;;", "3;6;6;Bräu Œuvre Pils;;Frankreich;;",
                "4;7;7;Bock;;Irland;;"});
    // Only names with an l stay: Bock, the seventh record, drops out, and the six left are
    // positions 0 to 5.
    replaceText(Control::NameField, QStringLiteral("l"));
    EXPECT_TRUE(pump());
    clickColumnTitle(1); // by KNR, descending
    const std::vector<std::int32_t> shown = rowData();
    ASSERT_EQ(shown, (std::vector<std::int32_t>{5, 4, 3, 2, 1, 0}));

    // The name is given without an extension, and the page is read back as katalog.html.
    exportTo(path(QStringLiteral("katalog")), htmlCatalogueWithoutPictures);
    const QByteArray html = page(path(QStringLiteral("katalog.html")));
    ASSERT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_FALSE(html.contains("<img src=x")) << "the name is data, not markup";
    EXPECT_FALSE(html.contains("alert(2)</script>"));
    // Exactly two script ends: any third would mean the hostile name's own end tag reached the
    // page.
    EXPECT_EQ(html.count("</script>"), 2) << "the data's and the page's script end, no other";
    EXPECT_FALSE(html.contains("://")) << "nothing is fetched from anywhere";
    EXPECT_TRUE(html.contains("Content-Security-Policy"));

    const QJsonObject d = data(html);
    // Each cap is an array: caption, name, index into the country list, date, damage and the
    // collection's count of that cap.
    const QJsonArray caps = d.value(QStringLiteral("kappen")).toArray();
    const QJsonArray countries = d.value(QStringLiteral("laender")).toArray();
    ASSERT_EQ(caps.size(), static_cast<qsizetype>(shown.size()));
    QStringList names, counts, captions;
    for (const QJsonValue& cap : caps) {
        const QJsonArray c = cap.toArray();
        EXPECT_EQ(c.size(), 6) << "no pictures in a catalogue without them";
        captions << c[0].toString();
        names << c[1].toString() + QLatin1Char('/') + countries[c[2].toInt()].toString();
        counts << QString::number(c[5].toInt());
    }
    // The caption is the record's first two numbers, here in the descending order the list was
    // sorted in.
    EXPECT_EQ(captions, (QStringList{"3/6", "3/5", "2/4", "2/3", "1/2", "1/1"}));
    // Records 0, 1 and 3 all show irland: the first card to name the country in the page's order
    // is position 3, whose spelling "irland " is kept without its trailing blank.
    EXPECT_EQ(names, (QStringList{"Bräu Œuvre Pils/Frankreich", "Pils Alpha/Belgien",
                                  "Pils Alpha/irland", QString::fromStdString(hostile) + "/Belgien",
                                  "Helles/irland", "Pils Alpha/irland"}));
    // Pils Alpha in Irland and in irland counts as one cap held twice, so positions 3 and 0 both
    // show 2; Pils Alpha in Belgien is another cap.
    EXPECT_EQ(counts, (QStringList{"1", "1", "2", "1", "1", "2"}))
        << "doubles as the overview counts them: same name, country without case and blanks";
    EXPECT_EQ(countries.size(), 3) << "a country once, as its first record spells it";
    EXPECT_EQ(caps[0].toArray()[1].toString(), QStringLiteral("Bräu Œuvre Pils"))
        << "Windows-1252 becomes UTF-8";
    // The fourth card is the hostile record; its damage ended in a line separator, which the
    // collection cannot hold.
    EXPECT_EQ(caps[3].toArray()[4].toString(), QStringLiteral("A & B ?"))
        << "a character the collection cannot hold arrives as the program keeps it";
    EXPECT_EQ(caps[5].toArray()[3].toString(), QStringLiteral("01.02.2003"));
    EXPECT_EQ(caps[5].toArray()[4].toString(), QStringLiteral("Delle"));
    EXPECT_EQ(d.value(QStringLiteral("texte")).toObject().value(QStringLiteral("titel")),
              QStringLiteral("Kronkorken"));
    EXPECT_EQ(d.value(QStringLiteral("beschreibung")).toString(),
              QStringLiteral("Name enthält: l"));
    EXPECT_EQ(d.value(QStringLiteral("falten")).toObject().value(QStringLiteral("Œ")),
              QStringLiteral("oe"))
        << "the program's folding goes along with the data";
    EXPECT_EQ(text(Control::StatusText), "Export abgeschlossen.\r\nBereit.");
}

// Pictures as small JPEGs in the page: the first and, where there is one, the second; a
// missing or unreadable picture leaves its card without one and the export goes through.
TEST_F(CatalogueExportTest, PicturesGoInSmallAndABadOneLeavesOnlyItsCardBare) {
    // The record names only breit.png; the blue 600 by 600 picture is expected as the card's
    // second, found beside it as breit-2.png.
    writePicture(QStringLiteral("breit.png"), 600, 300, Qt::red);
    writePicture(QStringLiteral("breit-2.png"), 600, 600, Qt::blue);
    {
        // Eighteen bytes that stop before any picture data: a picture file cut short that cannot
        // be decoded.
        QFile cut(path(QStringLiteral("kurz.png")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18));
    }
    // One record for each case: a readable picture, a cut one, a missing file, none at all, and a
    // cut-out with transparency.
    addRecords({"1;1;1;Breit;;Irland;;" + path(QStringLiteral("breit.png")).toStdString(),
                "1;2;2;Kurz;;Irland;;" + path(QStringLiteral("kurz.png")).toStdString(),
                "1;3;3;Fehlt;;Irland;;" + path(QStringLiteral("fehlt.png")).toStdString(),
                "1;4;4;Ohne;;Irland;;",
                "1;5;5;Rund;;Irland;;" + path(QStringLiteral("rund.png")).toStdString()});
    // A cap cut out of a scan: green inside its circle, transparent (and black) outside.
    {
        // The circle's radius 140 around the middle of 300 leaves each corner outside it,
        // transparent.
        QImage cutOut(300, 300, QImage::Format_ARGB32);
        cutOut.fill(Qt::transparent);
        QPainter painter(&cutOut);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::green);
        painter.drawEllipse(QPoint(150, 150), 140, 140);
        painter.end();
        ASSERT_TRUE(cutOut.save(path(QStringLiteral("rund.png")), "PNG"));
    }

    // Given with its extension, the name is used as it stands.
    exportTo(path(QStringLiteral("bilder.html")), htmlCatalogue);
    const QJsonArray caps =
        data(page(path(QStringLiteral("bilder.html")))).value(QStringLiteral("kappen")).toArray();
    ASSERT_EQ(caps.size(), 5);
    // Fields 6 and 7 carry the front and back picture as base64 JPEG; an empty string decodes to a
    // null image.
    const auto picture = [&](int cap, int which) {
        return QImage::fromData(
            QByteArray::fromBase64(caps[cap].toArray()[6 + which].toString().toLatin1()), "JPEG");
    };
    const QImage front = picture(0, 0);
    const QImage back = picture(0, 1);
    ASSERT_FALSE(front.isNull());
    ASSERT_FALSE(back.isNull());
    // 600 by 300 scaled into the square keeps its aspect: full side wide, half a side high.
    EXPECT_EQ(front.size(), QSize(catalogueThumbnailSide, catalogueThumbnailSide / 2))
        << "within the square, in its aspect";
    EXPECT_EQ(back.size(), QSize(catalogueThumbnailSide, catalogueThumbnailSide));
    // Colours are checked above 200 rather than exactly, as JPEG does not keep them to the bit.
    EXPECT_GT(qRed(front.pixel(10, 10)), 200);
    EXPECT_GT(qBlue(back.pixel(10, 10)), 200);
    // Cards 1 to 3 are the cut, the missing and the absent picture: both fields empty, and the
    // export still reports success below.
    for (int cap = 1; cap < 4; ++cap) {
        EXPECT_TRUE(caps[cap].toArray()[6].toString().isEmpty()) << cap;
        EXPECT_TRUE(caps[cap].toArray()[7].toString().isEmpty()) << cap;
    }
    const QImage round = picture(4, 0);
    ASSERT_FALSE(round.isNull());
    EXPECT_GT(qGreen(round.pixel(round.width() / 2, round.height() / 2)), 200);
    // Two pixels in from the corner lies outside the circle; above 230 in every channel means
    // white, allowing for JPEG's noise.
    const QRgb corner = round.pixel(2, 2);
    EXPECT_GT(std::min({qRed(corner), qGreen(corner), qBlue(corner)}), 230)
        << "the outside white as the card, not black";
    EXPECT_EQ(text(Control::StatusText), "Export abgeschlossen.\r\nBereit.");

    // Without pictures the same rows, and not a byte of a picture.
    exportTo(path(QStringLiteral("text")), htmlCatalogueWithoutPictures);
    const QByteArray textOnly = page(path(QStringLiteral("text.html")));
    EXPECT_EQ(data(textOnly).value(QStringLiteral("kappen")).toArray().size(), 5);
    // A base64 JPEG begins with /9j/, so its absence shows no picture went in.
    EXPECT_FALSE(textOnly.contains("/9j/")) << "no JPEG";
}

// The overview's trade list offers the catalogue too, and writes only the doubles.
TEST_F(CatalogueExportTest, TheOverviewsDoublesGoOutAsACatalogue) {
    // Pils in Irland and irland are one cap held twice and Bock in Belgien one held three times;
    // Helles is held once.
    addRecords({"1;1;1;Pils;;Irland;;", "1;2;2;Helles;;Irland;;", "2;3;3;Pils;;irland;;",
                "2;4;4;Bock;;Belgien;;", "3;5;5;Bock;;Belgien;;", "3;6;6;Bock;;Belgien;;"});
    // The main window is made active and the record list focused so that the F9 key reaches the
    // program and opens the overview.
    QApplication::setActiveWindow(app->toolkit().window(WindowNumber::Main));
    widget(Control::RecordList)->setFocus();
    EXPECT_TRUE(pump());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_TRUE(pump());
    OverviewWindow* overview = app->program().overview->window();
    ASSERT_NE(overview, nullptr);
    auto* tabs = overview->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        // The tab's text is compared with its mnemonic marks removed.
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Doppelte")) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(i).center());
        }
    }
    auto* button = namedControl<QPushButton>(overview, QStringLiteral("Doppelte exportieren"));
    ASSERT_NE(button, nullptr);
    // Queued before the click, as the button asks for the file while it runs.
    dialogs.answerFile(path(QStringLiteral("tausch")), htmlCatalogue);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(pump());
    ASSERT_TRUE(dialogs.allAnswersUsed());
    // The filter shows the overview's dialog offers the catalogue types among its file types.
    EXPECT_TRUE(dialogs.fileRequests().back().filter.contains(
        QStringLiteral("HTML-Katalog ohne Bilder (*.html)")));
    QStringList caps;
    for (const QJsonValue& cap : data(page(path(QStringLiteral("tausch.html"))))
                                     .value(QStringLiteral("kappen"))
                                     .toArray()) {
        caps << cap.toArray()[1].toString() + QLatin1Char(' ') + QLatin1Char('x') +
                    QString::number(cap.toArray()[5].toInt());
    }
    // Only the doubles go out, each with its group's count; Helles, held once, is not among them.
    EXPECT_EQ(caps, (QStringList{"Bock x3", "Bock x3", "Bock x3", "Pils x2", "Pils x2"}));
}

} // namespace
} // namespace dovra::test
