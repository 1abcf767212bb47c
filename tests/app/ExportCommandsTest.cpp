// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExportCommands.h"

#include "app/OverviewCommands.h"
#include "support/GuiTestSupport.h"
#include "support/SmallDisk.h"
#include "ui/FileErrorTexts.h"
#include "ui/OverviewWindow.h"
#include "ui/toolkit/Text.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <set>

namespace dovra::test {
namespace {

// Runs a tool and gives what it wrote to its standard output; fails the test when it fails.
QString run(const QString& tool, const QStringList& arguments) {
    // A tool that cannot start, runs longer than 60 seconds or exits non-zero adds a failure and
    // yields an empty string, so callers' checks fail on empty output instead of hanging.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// True only when every tool is found on PATH.
bool haveTools(const QStringList& tools) {
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            return false;
        }
    }
    return true;
}

// A macro because GTEST_SKIP must return from the test body itself, which a helper function cannot
// do.
#define NEED_TOOLS(...)                                                                            \
    if (!haveTools({__VA_ARGS__})) {                                                               \
        GTEST_SKIP() << "needs " << QStringList{__VA_ARGS__}.join(' ').toStdString()               \
                     << " (python3, poppler-utils)";                                               \
    }

// The CSV file as Python's csv module reads it with the dialect German spreadsheets use.
std::vector<std::vector<QString>> readCsv(const QString& path) {
    // utf-8-sig drops the BOM and newline='' lets the csv module see line breaks inside quoted
    // fields; the rows come back as JSON.
    const QString json =
        run(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=';'))))"),
             path});
    std::vector<std::vector<QString>> rows;
    // If Python failed, the text is empty, no array parses, and the result has no rows.
    for (const QJsonValue& row : QJsonDocument::fromJson(json.toUtf8()).array()) {
        std::vector<QString> fields;
        for (const QJsonValue& field : row.toArray()) {
            fields.push_back(field.toString());
        }
        rows.push_back(fields);
    }
    return rows;
}

int pdfPages(const QString& path) {
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(run(QStringLiteral("pdfinfo"), {path}));
    // -1 when pdfinfo printed no page count, for example after a failed run.
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

QString pdfText(const QString& path) {
    // -layout keeps the columns in reading order; "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

class ExportTest : public ProgramTest {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // The main window's first menu, "Datei".
    QMenu* fileMenu() {
        return app->toolkit().menuBar(WindowNumber::Main)->actions().front()->menu();
    }
    QAction* entry(const char* text) {
        for (QAction* action : fileMenu()->actions()) {
            if (action->text() == QString::fromUtf8(text)) {
                return action;
            }
        }
        // A missing entry fails the test and yields nullptr.
        ADD_FAILURE() << "no menu entry " << text;
        return nullptr;
    }
    // "Exportieren..." as the user picks it, the dialog answered with the path and the type.
    void exportTo(const QString& target, int type) {
        // The type is the filter's index in the dialog: 0 CSV, 1 PDF list, 2 board, 3 board with
        // backs, 4 and 5 HTML.
        dialogs.answerFile(target, type);
        entry("Exportieren...")->trigger();
        EXPECT_TRUE(pump());
        // Confirms the dialog was really asked, so the export ran rather than stopping early.
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
    // Sets a record's damage text as the edit window would keep it: bytes as typed, breaks too.
    void setDamage(std::int32_t position, const std::string& windows1252) {
        // Edits the record in place, with no undo step and no refresh of the list.
        app->program().collection.recordForBuilding(position)->setDamage(windows1252);
    }
    bool inNoticeMode() { return !widget(Control::AddButton)->isEnabled(); }
    QStringList filesInFolder() {
        // Hidden and system files are listed too, so a leftover temporary or backup file would
        // show up.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir folder;
};

TEST(ExportTargetTest, TheNameDecidesBeforeTheChosenType) {
    struct Case {
        const char* path;
        int filter;
        const char* wantedPath;
        ExportType wantedType;
    };
    // A known extension, in any case, decides the type and keeps the path as typed; otherwise the
    // chosen filter decides and its extension is appended, so "/a/tafel.txt" with filter 2 becomes
    // "/a/tafel.txt.pdf".
    const Case cases[] = {
        {"/a/liste.csv", 0, "/a/liste.csv", ExportType::CsvTable},
        {"/a/liste.csv", 2, "/a/liste.csv", ExportType::CsvTable},
        {"/a/liste.CSV", 1, "/a/liste.CSV", ExportType::CsvTable},
        {"/a/liste.pdf", 0, "/a/liste.pdf", ExportType::PdfList},
        {"/a/liste.pdf", 1, "/a/liste.pdf", ExportType::PdfList},
        {"/a/tafel.pdf", 2, "/a/tafel.pdf", ExportType::PictureBoard},
        {"/a/liste", 0, "/a/liste.csv", ExportType::CsvTable},
        {"/a/liste", 1, "/a/liste.pdf", ExportType::PdfList},
        {"/a/tafel.txt", 2, "/a/tafel.txt.pdf", ExportType::PictureBoard},
        {"/a/tafel", 3, "/a/tafel.pdf", ExportType::PictureBoardWithBacks},
        {"/a/tafel.pdf", 3, "/a/tafel.pdf", ExportType::PictureBoardWithBacks},
        // Two types share ".html": the one chosen keeps it, any other type gets the first.
        {"/a/katalog.html", 4, "/a/katalog.html", ExportType::HtmlCatalogue},
        {"/a/katalog.html", 5, "/a/katalog.html", ExportType::HtmlCatalogueWithoutPictures},
        {"/a/katalog.HTML", 5, "/a/katalog.HTML", ExportType::HtmlCatalogueWithoutPictures},
        {"/a/katalog.html", 0, "/a/katalog.html", ExportType::HtmlCatalogue},
        {"/a/katalog.html", 3, "/a/katalog.html", ExportType::HtmlCatalogue},
        {"/a/katalog", 4, "/a/katalog.html", ExportType::HtmlCatalogue},
        {"/a/katalog", 5, "/a/katalog.html", ExportType::HtmlCatalogueWithoutPictures},
        {"/a/katalog.pdf", 5, "/a/katalog.pdf", ExportType::PdfList},
        {"/a/katalog.htm", 4, "/a/katalog.htm.html", ExportType::HtmlCatalogue},
        {"/a/liste", 0, "/a/liste.csv", ExportType::CsvTable},
    };
    // Each case is checked separately, and a failure shows its path and filter.
    for (const Case& c : cases) {
        const ExportTarget target = exportTargetFor(QString::fromUtf8(c.path), c.filter);
        EXPECT_EQ(target.path.toStdString(), c.wantedPath) << c.path << " " << c.filter;
        EXPECT_EQ(target.type, c.wantedType) << c.path << " " << c.filter;
    }
}

TEST_F(ExportTest, TheFileMenuOffersExportAndPrintBeforeItsSeparator) {
    QStringList entries;
    for (QAction* action : fileMenu()->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // Export and print come before the separator, with "Beenden" after it.
    EXPECT_EQ(entries, (QStringList{"Öffnen", "Speichern", "Exportieren...", "Drucken...",
                                    "Scan einlesen...", "-", "Beenden"}));
    EXPECT_EQ(entry("Drucken...")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    dialogs.cancelFile();
    entry("Exportieren...")->trigger();
    EXPECT_TRUE(pump());
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    const toolkit::FileDialogRequest& request = dialogs.fileRequests().front();
    EXPECT_EQ(request.kind, toolkit::FileDialogRequest::Kind::Save);
    EXPECT_EQ(request.title, QStringLiteral("Exportieren"));
    // Six label-and-pattern pairs, in the order of the type numbers exportTo uses.
    EXPECT_EQ(toolkit::parseNameFilters(request.filter).size(), 6u);
    EXPECT_EQ(request.filter, QStringLiteral("CSV-Tabelle (*.csv)|*.csv|PDF-Liste (*.pdf)|*.pdf|"
                                             "PDF-Bildtafel (*.pdf)|*.pdf|PDF-Bildtafel mit "
                                             "Rückseiten (*.pdf)|*.pdf|HTML-Katalog (*.html)|"
                                             "*.html|HTML-Katalog ohne Bilder (*.html)|*.html"));
    EXPECT_FALSE(inNoticeMode()) << "a cancelled export is no failure";
    // The cancel wrote nothing.
    EXPECT_TRUE(filesInFolder().isEmpty());
}

// The rows as shown, filtered and sorted, each with its whole record; every Windows-1252
// character from 0x80 comes out as the same character in UTF-8, and Python's csv module gets
// back exactly the fields, also those with ";", quotation marks and line breaks.
TEST_F(ExportTest, TheCsvTableHoldsTheShownRowsFieldByField) {
    NEED_TOOLS(QStringLiteral("python3"));
    // Filtering for "Pils" and set 2 leaves positions 0, 3 and 4; Beta is set 1 and Helles lacks
    // the name.
    addRecords({"2;1;10;Pils Alpha;01.02.2003;Irland;;a.png", "1;2;11;Pils Beta;;Irland;;",
                "2;3;12;Helles;;Irland;;", "2;4;13;Pils \"Gamma\";;Belgien;;",
                "2;5;14;Pils Delta;;Belgien;;"});
    std::string upper;
    // All 128 bytes from 0x80 to 0xFF, each kept as one Windows-1252 character.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        upper += static_cast<char>(byte);
    }
    // Semicolons, CRLF breaks and quotation marks all need quoting in the CSV output.
    setDamage(0, "Kratzer; Delle\r\nzweite \"Zeile\"\r\n" + upper);
    app->program().collection.recordForBuilding(4)->setName("Pils " + upper);
    app->program().collection.recordForBuilding(3)->setImagePath("b;c.png");
    replaceText(Control::NameField, QStringLiteral("Pils"));
    replaceText(Control::SetNumberField, QStringLiteral("2"));
    EXPECT_TRUE(pump());
    // By KNR descending: 5, 4, 1, which are positions 4, 3 and 0.
    clickColumnTitle(1); // by KNR, descending
    const std::vector<std::int32_t> shown = rowData();
    ASSERT_EQ(shown, (std::vector<std::int32_t>{4, 3, 0}));
    // Marked saved, so that a modified() set by the export would show.
    app->program().history.markSaved();
    const int undoSteps = app->program().history.count();

    exportTo(path("liste.csv"), 0);

    EXPECT_EQ(text(Control::StatusText), "Export abgeschlossen.\r\nBereit.");
    EXPECT_FALSE(app->program().modified());
    EXPECT_EQ(app->program().history.count(), undoSteps) << "an export is no step";
    EXPECT_EQ(widget<QProgressBar>(Control::ProgressBar)->value(), 0);
    const std::string bytes = readFile(path("liste.csv"));
    // A UTF-8 byte order mark opens the file.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // From just past the BOM up to and including the first "\n", that is find('\n') - 2 bytes.
    EXPECT_EQ(bytes.substr(3, bytes.find('\n') - 2), "SNR;KNR;GNR;Name;Land;Funddatum;Besch\xC3\xA4"
                                                     "digungen;Bild\r\n");

    const std::vector<std::vector<QString>> rows = readCsv(path("liste.csv"));
    ASSERT_EQ(rows.size(), 1 + shown.size());
    EXPECT_EQ(rows[0], (std::vector<QString>{"SNR", "KNR", "GNR", "Name", "Land", "Funddatum",
                                             "Beschädigungen", "Bild"}));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const CapRecord& r = record(shown[i]);
        const std::vector<QString> wanted = {
            QString::number(r.setNumber()),   QString::number(r.capNumber()),
            QString::number(r.totalNumber()), toolkit::toQString(r.name()),
            toolkit::toQString(r.country()),  toolkit::toQString(r.foundDate()),
            toolkit::toQString(r.damage()),   toolkit::toQString(r.imagePath())};
        EXPECT_EQ(rows[i + 1], wanted) << "row " << i;
    }
    // Row 1 is position 4, the first one shown.
    EXPECT_EQ(rows[1][3], QStringLiteral("Pils ") + toolkit::toQString(upper));
    EXPECT_TRUE(rows[1][3].startsWith(QStringLiteral("Pils €\u0081‚ƒ„")));
    EXPECT_TRUE(rows[1][3].endsWith(QStringLiteral("ýþÿ")));
    // "Pils " is 5 characters and each of the 128 bytes is one more.
    EXPECT_EQ(rows[1][3].size(), 5 + 128) << "one character for each byte";
    EXPECT_EQ(rows[2][7], QStringLiteral("b;c.png"));
    // Row 3 is position 0, whose damage text starts with the quoted line breaks.
    EXPECT_TRUE(rows[3][6].startsWith(QStringLiteral("Kratzer; Delle\r\nzweite \"Zeile\"\r\n")));

    // An empty list still gives a table: its start and nothing else.
    replaceText(Control::NameField, QStringLiteral("Weizen"));
    EXPECT_TRUE(pump());
    // No extension and type 0, so the file gets ".csv".
    exportTo(path("leer"), 0);
    EXPECT_EQ(readFile(path("leer.csv")),
              "\xEF\xBB\xBFSNR;KNR;GNR;Name;Land;Funddatum;Besch\xC3\xA4"
              "digungen;Bild\r\n");
}

// A list long enough for several pages: every page has the titles and its number, long texts
// are wrapped onto lines rather than cut, and the text is real text in an embedded font.
TEST_F(ExportTest, ThePdfListHasEveryRowOnNumberedPagesInAnEmbeddedFont) {
    NEED_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"), QStringLiteral("pdffonts"));
    std::vector<std::string> records;
    // 150 matching rows with KNR 0 to 149, enough for several pages; Weizen is filtered out.
    for (int i = 0; i < 150; ++i) {
        records.push_back("3;" + std::to_string(i) + ";" + std::to_string(1000 + i) + ";Pils" +
                          std::to_string(i) + ";;Irland;;");
    }
    records.push_back("3;999;1;Weizen;;Irland;;");
    addRecords(records);
    std::string longText;
    for (int word = 0; word < 60; ++word) {
        longText += "Wort" + std::to_string(word) + " ";
    }
    // Sixty words on one record, longer than one line of the damage column.
    setDamage(7, longText);
    replaceText(Control::NameField, QStringLiteral("Pils"));
    EXPECT_TRUE(pump());

    exportTo(path("liste"), 1);

    const QString file = path("liste.pdf");
    const int pages = pdfPages(file);
    EXPECT_GT(pages, 1);
    const QString text = pdfText(file);
    // The column titles repeat once per page.
    EXPECT_EQ(text.count(QStringLiteral("Beschädigungen")), pages) << "titles on every page";
    // The filter and the row count head every page.
    EXPECT_EQ(text.count(QStringLiteral("Name enthält: Pils · 150 Kronkorken")), pages);
    for (int page = 1; page <= pages; ++page) {
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)));
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Weizen"))) << "only the rows shown";
    // Each name is found at or after the previous one, so the rows keep their order; \b keeps
    // Pils1 from matching inside Pils10.
    qsizetype at = 0;
    for (int i = 0; i < 150; ++i) {
        const qsizetype found =
            text.indexOf(QRegularExpression(QStringLiteral("\\bPils%1\\b").arg(i)), at);
        ASSERT_GE(found, 0) << "Pils" << i << " in its place";
        at = found;
    }
    for (int word = 0; word < 60; ++word) {
        EXPECT_TRUE(text.contains(QStringLiteral("Wort%1").arg(word))) << "word " << word;
    }
    const QString fonts = run(QStringLiteral("pdffonts"), {file});
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVu"))) << fonts.toStdString();
    // pdffonts prints two header lines; each font line after them must show Identity-H encoding
    // and "yes" under embedded.
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes"))))
                << "embedded: " << line.toStdString();
        }
    }

    // An empty list gives one page that says so.
    replaceText(Control::NameField, QStringLiteral("Bock"));
    EXPECT_TRUE(pump());
    exportTo(path("leer.pdf"), 1);
    // An empty list still gives one page, with a count of 0.
    EXPECT_EQ(pdfPages(path("leer.pdf")), 1);
    EXPECT_TRUE(pdfText(path("leer.pdf")).contains(QStringLiteral("0 Kronkorken")));
    EXPECT_TRUE(pdfText(path("leer.pdf")).contains(QStringLiteral("Seite 1 von 1")));
}

// Seventy pictures to a page, each decoded to its cell's size with its own aspect; a record
// whose picture is missing gets the default picture rather than a gap.
TEST_F(ExportTest, ThePictureBoardHasSeventyPicturesToAPageInTheirAspect) {
    NEED_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"), QStringLiteral("pdfimages"));
    // A 4:1 picture much larger than a cell, so it must be scaled down.
    QImage wide(1600, 400, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(path("breit.png")));
    // A small picture, smaller than a cell at its own size.
    QImage tall(60, 90, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    ASSERT_TRUE(tall.save(path("hoch.png")));
    std::vector<std::string> records;
    for (int i = 0; i < 72; ++i) {
        // Record 0 has the wide picture, record 71 the tall one, and the other 70 a missing file.
        const char* picture = i == 0 ? "breit.png" : i == 71 ? "hoch.png" : "fehlt.png";
        records.push_back("4;" + std::to_string(i) + ";1;Kappe" + std::to_string(i) + ";;Irland;;" +
                          path(picture).toStdString());
    }
    addRecords(records);

    exportTo(path("tafel.pdf"), 2);

    const QString file = path("tafel.pdf");
    // 72 pictures at 70 to a page give two pages.
    ASSERT_EQ(pdfPages(file), 2);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 2 von 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("4/0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kappe71")));
    // page num type width height ...: one image per cell, the two pictures in their aspect,
    // decoded no larger than a cell of a few centimetres holds at 300 dpi.
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split(QLatin1Char('\n'));
    int images = 0;
    int wideFound = 0;
    int tallFound = 0;
    // Fields after the two header lines: page, number, type, width, height.
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 5 || f[2] != QStringLiteral("image")) {
            continue;
        }
        ++images;
        const int width = f[3].toInt();
        const int height = f[4].toInt();
        // No image is stored wider than 320 pixels.
        EXPECT_LE(width, 320);
        // Rounded to whole pixels, an aspect may be a pixel off.
        wideFound += std::abs(width - 4 * height) <= 4;
        tallFound += width == 60 && height == 90;
    }
    // Each of the 72 records has an image, the missing ones included.
    EXPECT_EQ(images, 72);
    EXPECT_EQ(wideFound, 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tallFound, 1) << "a small picture keeps its own size\n"
                            << lines.join(QLatin1Char('\n')).toStdString();
}

// Where on the page a colour is: the bounding box of the pixels near it.
QRect areaOf(const QImage& page, QRgb colour) {
    // Gives the smallest rectangle around every pixel within 60 of the colour on each channel; an
    // empty QRect if none.
    QRect area;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(colour)) < 60 &&
                std::abs(qGreen(pixel) - qGreen(colour)) < 60 &&
                std::abs(qBlue(pixel) - qBlue(colour)) < 60) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// The first page as pdftoppm draws it, at 100 dpi.
QImage firstPage(const QString& pdf, const QString& prefix) {
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, prefix});
    // With -f 1 -l 1, pdftoppm writes the single page as prefix followed by "-1.png".
    return QImage(prefix + QStringLiteral("-1.png")).convertToFormat(QImage::Format_RGB32);
}

// The board with backs: the first picture in the left half of its cell, the "-2" picture in the
// right; a cap without a back has its picture as large, on the left, and its right half empty.
// The captions stay as on the plain board, and the plain board keeps its pictures whole.
TEST_F(ExportTest, TheBoardWithBacksShowsEachBackBesideItsFront) {
    NEED_TOOLS(QStringLiteral("pdftotext"), QStringLiteral("pdfimages"),
               QStringLiteral("pdftoppm"));
    // The ASSERT inside only leaves the lambda, not the test.
    const auto square = [this](const char* name, Qt::GlobalColor colour) {
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path(name)));
    };
    square("vorn.png", Qt::red);
    square("vorn-2.png", Qt::blue);
    square("allein.png", Qt::green);
    // "vorn.png" has "vorn-2.png" beside it as its back; "allein.png" has none.
    addRecords({"5;1;1;Mit Rücken;;Irland;;" + path("vorn.png").toStdString(),
                "5;2;2;Ohne Rücken;;Irland;;" + path("allein.png").toStdString()});

    // Type 3 to "ruecken.pdf", then type 2 to "vorn.pdf" with the same records.
    exportTo(path("ruecken"), 3);
    exportTo(path("vorn"), 2);

    const QString backs = path("ruecken.pdf");
    const QString text = pdfText(backs);
    for (const char* caption : {"5/1", "Mit Rücken", "5/2", "Ohne Rücken"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption;
    }
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), backs})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    // Three images: both sides of the first cap, and only the front of the second.
    EXPECT_EQ(images.size(), 3) << "front and back of the first cap, the front of the second";

    const QImage page = firstPage(backs, path("ruecken-seite"));
    ASSERT_FALSE(page.isNull());
    const QRect front = areaOf(page, qRgb(255, 0, 0));
    const QRect back = areaOf(page, qRgb(0, 0, 255));
    const QRect alone = areaOf(page, qRgb(0, 255, 0));
    ASSERT_FALSE(front.isEmpty());
    ASSERT_FALSE(back.isEmpty()) << "the back is drawn";
    ASSERT_FALSE(alone.isEmpty());
    EXPECT_GT(back.left(), front.right()) << "the back to the right of its front";
    EXPECT_EQ(back.top(), front.top());
    EXPECT_LE(std::abs(back.width() - front.width()), 1) << "both halves at one size";
    // The front without a back has the same size as a front with one.
    EXPECT_LE(std::abs(alone.width() - front.width()), 1) << "a front alone no larger";
    EXPECT_EQ(alone.top(), front.top());
    EXPECT_GT(alone.left(), back.right()) << "the next cell starts after the first one's back";
    // Where the second cap's back would stand, the page is white.
    const QRect empty = back.translated(alone.left() - front.left(), 0);
    // The area is all white only if the near-white box covers the whole copied rectangle.
    EXPECT_TRUE(areaOf(page.copy(empty), qRgb(255, 255, 255)) == page.copy(empty).rect())
        << "the right half of a cell without a back stays empty";

    const QImage plain = firstPage(path("vorn.pdf"), path("vorn-seite"));
    EXPECT_TRUE(areaOf(plain, qRgb(0, 0, 255)).isEmpty()) << "the plain board shows no backs";
    // Taking the whole cell, a front on the plain board is more than one and a half times as wide
    // as a half-cell front.
    EXPECT_GT(areaOf(plain, qRgb(255, 0, 0)).width(), front.width() * 3 / 2)
        << "on the plain board a picture has the whole cell";
}

// A failed write leaves no file, not even a part, and says so in notice mode, with the reason;
// the old export there stays as it was. A good export replaces an old one without keeping a
// backup.
TEST_F(ExportTest, AFailedWriteLeavesNoFileAndGivesTheNotice) {
    std::vector<std::string> records;
    // 300 records make files larger than the 2000-byte limit used below.
    for (int i = 0; i < 300; ++i) {
        records.push_back("1;" + std::to_string(i) + ";1;Name mit etwas Text;;Land;;");
    }
    addRecords(records);
    // A file called "ordner", so "ordner/liste.csv" has a file where a folder should be.
    writeFile(path("ordner"), "eine Datei, kein Ordner");

    exportTo(path("ordner/liste.csv"), 0);
    EXPECT_TRUE(inNoticeMode());
    EXPECT_EQ(text(Control::StatusText), cp("Die Datei konnte nicht korrekt exportiert werden. Ein "
                                            "Teil des Pfads ist eine Datei, kein Ordner."));
    click(Control::OkButton);
    EXPECT_TRUE(pump());

    writeFile(path("alt.pdf"), "alt");
    // Types 0 to 3, each limited to 2000 bytes only while its own export runs.
    for (const int type : {0, 1, 2, 3}) {
        {
            const FileSizeLimit limit(2000);
            // CSV goes to a new alt.csv; the PDFs target the existing alt.pdf.
            exportTo(path(type == 0 ? "alt.csv" : "alt.pdf"), type);
        }
        EXPECT_TRUE(inNoticeMode()) << type;
        EXPECT_EQ(text(Control::StatusText),
                  cp("Die Datei konnte nicht korrekt exportiert werden. Die Datei ist zu groß für "
                     "dieses Dateisystem."))
            << type;
        click(Control::OkButton);
        EXPECT_TRUE(pump());
        // No partial alt.csv and no temporary file is left behind.
        EXPECT_EQ(filesInFolder(), (QStringList{"alt.pdf", "ordner"})) << type;
        // The failed PDF exports did not touch the old file.
        EXPECT_EQ(readFile(path("alt.pdf")), "alt");
    }

    exportTo(path("alt.pdf"), 1);
    EXPECT_EQ(text(Control::StatusText), "Export abgeschlossen.\r\nBereit.");
    EXPECT_EQ(readFile(path("alt.pdf")).substr(0, 5), "%PDF-");
    // The good export replaced the file without leaving a backup beside it.
    EXPECT_EQ(filesInFolder(), (QStringList{"alt.pdf", "ordner"})) << "no alt.pdf~";
}

// A disk that fills up on the way: every type says so, and leaves nothing on it.
TEST_F(ExportTest, AFullDiskIsNamedInTheNotice) {
    // The small disk is available only where mounting it works; otherwise the test skips.
    const SmallDisk disk(path("klein").toStdString());
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root and a system that allows it";
    }
    std::vector<std::string> records;
    // 5000 records, more than the small disk holds for any type.
    for (int i = 0; i < 5000; ++i) {
        records.push_back("1;" + std::to_string(i) + ";1;Ein Name, der Platz braucht;;Land;;");
    }
    addRecords(records);
    for (const int type : {0, 1, 2, 3}) {
        // No extension, so each type appends its own.
        exportTo(path("klein/liste"), type);
        EXPECT_TRUE(inNoticeMode()) << type;
        EXPECT_EQ(text(Control::StatusText),
                  cp("Die Datei konnte nicht korrekt exportiert werden. Der Datenträger ist voll."))
            << type;
        // The full disk is left empty after each failed export.
        EXPECT_TRUE(QDir(path("klein")).isEmpty()) << type;
        click(Control::OkButton);
        EXPECT_TRUE(pump());
    }
}

// Each system error has a sentence of its own, which the status text shows whole behind either
// notice: in Windows-1252, as the status text holds it, and in the three lines it has. An error
// without one is named by its number.
TEST_F(ExportTest, EveryReasonHasItsOwnSentenceThatFitsTheStatusText) {
    writeFile(path("ordner"), "x");
    // Enters notice mode, so the status text has the notice font its metrics are taken from.
    exportTo(path("ordner/liste.csv"), 0); // notice mode, with its font
    ASSERT_TRUE(inNoticeMode());
    const QLabel* status = widget<QLabel>(Control::StatusText);
    ASSERT_NE(status, nullptr);
    const QFontMetrics metrics(status->font());

    const std::string fallback =
        writeFailureReason(std::error_code(EXDEV, std::generic_category()));
    EXPECT_EQ(fallback, "Das System meldet den Fehler Nr. " + std::to_string(EXDEV) + ".");
    std::set<std::string> sentences;
    for (const int error : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, EFBIG, ENOENT, ENOTDIR, EISDIR,
                            ENAMETOOLONG, EIO, ENOMEM}) {
        const std::string reason =
            writeFailureReason(std::error_code(error, std::generic_category()));
        SCOPED_TRACE(reason);
        EXPECT_EQ(reason.find("Fehler Nr."), std::string::npos) << "not the fallback";
        // insert() reports false for a sentence already seen, so two errors sharing a sentence
        // fail.
        EXPECT_TRUE(sentences.insert(reason).second) << "its own sentence, error " << error;
        EXPECT_EQ(reason.back(), '.');
        const QString shown = QString::fromStdString(reason);
        // Converting to Windows-1252 and back must leave the text unchanged, so every character
        // can be shown.
        EXPECT_EQ(toolkit::toQString(toolkit::fromQString(shown)), shown) << "all in Windows-1252";
        for (const char* notice : {"Die Datei konnte nicht korrekt exportiert werden.",
                                   "Die Liste konnte nicht korrekt gedruckt werden."}) {
            // The text wrapped at the label's width, with room for up to 1000 pixels, must need no
            // more height than the label has.
            const QRect needed = metrics.boundingRect(
                QRect(0, 0, status->width(), 1000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                QString::fromUtf8(notice) + QLatin1Char(' ') + shown);
            EXPECT_LE(needed.height(), status->height()) << notice;
        }
    }
}

// Ctrl+P in the main window opens the print dialog; the list goes to the printer chosen there,
// here a PDF file as where no printer exists.
TEST_F(ExportTest, CtrlPPrintsTheShownRows) {
    NEED_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"));
    addRecords({"1;1;1;Dunkel;;Irland;;", "1;2;2;Hell;;Irland;;"});
    // The dialog is cancelled: one request, and no file written.
    dialogs.cancelPrint();
    QTest::keyClick(app->toolkit().window(WindowNumber::Main), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(pump());
    EXPECT_EQ(dialogs.printRequests(), 1);
    EXPECT_TRUE(filesInFolder().isEmpty());

    dialogs.answerPrintToFile(path("druck.pdf"));
    QTest::keyClick(app->toolkit().window(WindowNumber::Main), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(pump());
    EXPECT_EQ(dialogs.printRequests(), 2);
    // Printing to a file gives the same success status as an export.
    EXPECT_EQ(text(Control::StatusText), "Druck abgeschlossen.\r\nBereit.");
    EXPECT_EQ(pdfPages(path("druck.pdf")), 1);
    const QString printed = pdfText(path("druck.pdf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("Dunkel")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Hell")));
    EXPECT_TRUE(printed.contains(QStringLiteral("2 Kronkorken")));

    // A folder that does not exist makes the print fail, with a notice naming it.
    dialogs.answerPrintToFile(path("kein/ordner/druck.pdf"));
    QTest::keyClick(app->toolkit().window(WindowNumber::Main), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(pump());
    EXPECT_TRUE(inNoticeMode());
    EXPECT_EQ(text(Control::StatusText),
              "Die Liste konnte nicht korrekt gedruckt werden. Den Ordner gibt es nicht.");
}

// The overview's doubles, the collector's trade list, go out through the same export: from the
// button under their table, group by group as the table shows them.
TEST_F(ExportTest, TheOverviewsDoublesGoOutAsATradeList) {
    NEED_TOOLS(QStringLiteral("python3"));
    // Pils, " pils " and PILS in Irland/irland form one group of three, and the two Bocks in
    // Belgien a group of two; Helles has no double.
    addRecords({"1;1;1;Pils;;Irland;;", "1;2;2;Helles;;Irland;;", "2;3;3; pils ;;irland;;",
                "2;4;4;Bock;;Belgien;;", "3;5;5;Bock;;Belgien;;", "3;6;6;PILS;;Irland;;"});
    QWidget* main = app->toolkit().window(WindowNumber::Main);
    // Activated, so the key below reaches the main window.
    QApplication::setActiveWindow(main);
    widget(Control::RecordList)->setFocus();
    EXPECT_TRUE(pump());
    // F9 opens the overview window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_TRUE(pump());
    OverviewWindow* overview = app->program().overview->window();
    ASSERT_NE(overview, nullptr);
    auto* tabs = overview->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    int doubles = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        // Mnemonic ampersands are removed before the tab title is compared.
        if (tabs->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Doppelte")) {
            doubles = i;
        }
    }
    ASSERT_GE(doubles, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(doubles).center());
    auto* button = namedControl<QPushButton>(overview, QStringLiteral("Doppelte exportieren"));
    ASSERT_NE(button, nullptr);
    // The button is found by its name and must be visible on the chosen tab.
    ASSERT_TRUE(button->isVisible());

    // "tausch" with type 0 becomes "tausch.csv".
    dialogs.answerFile(path("tausch"), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(pump());
    EXPECT_TRUE(dialogs.allAnswersUsed());
    const std::vector<std::vector<QString>> rows = readCsv(path("tausch.csv"));
    ASSERT_EQ(rows.size(), 6u) << "the header and five records in two groups";
    QStringList names;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Column 1 is KNR and column 3 the name, exactly as stored.
        names << rows[r][1] + QLatin1Char(':') + rows[r][3];
    }
    EXPECT_EQ(names, (QStringList{"1:Pils", "3: pils ", "6:PILS", "4:Bock", "5:Bock"}))
        << "the larger group first, each in collection order, names as they are";
    EXPECT_EQ(text(Control::StatusText), "Export abgeschlossen.\r\nBereit.");
}

// Notice mode leaves the entries usable, as it leaves "Öffnen"; the edit window greys them, as
// a command inside its loop would put a dialog over the record being edited.
TEST_F(ExportTest, TheEntriesWorkInNoticeModeButNotWhileEditing) {
    addRecords({"1;1;1;A;;Irland;;"});
    // Editing with no row selected raises a notice.
    click(Control::EditButton); // no row selected: a notice
    EXPECT_TRUE(pump());
    ASSERT_TRUE(inNoticeMode());
    EXPECT_TRUE(entry("Exportieren...")->isEnabled());
    exportTo(path("im-hinweis.csv"), 0);
    // The name followed by the country, the next column, shows the record was written.
    EXPECT_NE(readFile(path("im-hinweis.csv")).find("A;Irland"), std::string::npos);
    click(Control::OkButton);
    EXPECT_TRUE(pump());

    clickRow(0);
    click(Control::EditButton);
    bool greyed = false;
    // Runs while the edit window's loop is waiting: reads the entries' state and presses Ctrl+P,
    // then closes the window.
    script({[&] {
                greyed = !entry("Exportieren...")->isEnabled() && !entry("Drucken...")->isEnabled();
                QTest::keyClick(app->toolkit().window(WindowNumber::Main), Qt::Key_P,
                                Qt::ControlModifier);
            },
            [this] { app->toolkit().window(WindowNumber::Edit)->close(); }});
    EXPECT_TRUE(pump());
    EXPECT_TRUE(greyed);
    EXPECT_EQ(dialogs.printRequests(), 0) << "Ctrl+P did nothing while editing";
    // Both entries are enabled again once the edit window is closed.
    EXPECT_TRUE(entry("Exportieren...")->isEnabled());
    EXPECT_TRUE(entry("Drucken...")->isEnabled());
}

} // namespace
} // namespace dovra::test
