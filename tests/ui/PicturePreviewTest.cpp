// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureScaling.h"
#include "support/GuiTestSupport.h"
#include "ui/toolkit/Widgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/inotify.h>
#include <unistd.h>
#include <zlib.h>

namespace dovra::test {
namespace {

// Counts how often a file is opened, as the kernel reports it: each decode opens the file once.
class OpenCounter {
public:
    // IN_NONBLOCK matters for take(): once the queue is drained, read() fails at once instead of
    // blocking. If inotify_init1 fails, fd_ is negative and watching_ stays false, which the test
    // checks through watching() before it relies on any count.
    explicit OpenCounter(const QString& path) : fd_(inotify_init1(IN_NONBLOCK)) {
        if (fd_ >= 0) {
            // The kernel merges an event with an identical one still unread, so the closes in
            // between keep two opens apart.
            watching_ = inotify_add_watch(fd_, QFile::encodeName(path).constData(),
                                          IN_OPEN | IN_CLOSE) >= 0;
        }
    }
    // Closing the inotify descriptor also drops its watch. The deleted copy operations below
    // ensure that only one object ever closes this descriptor.
    ~OpenCounter() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // Only true after a successful inotify_add_watch. When it is false, take() returns 0 and any
    // count the test checks would mean nothing.
    bool watching() const { return watching_; }

    // The opens since the last call.
    int take() {
        int opens = 0;
        // The records are read in place as inotify_event, so the buffer needs that type's
        // alignment. If more events are queued than fit, the outer loop reads again.
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                // Each record is the fixed header followed by len bytes of trailing name. Stepping
                // over both lands exactly on the next record in the buffer.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int fd_;
    bool watching_ = false;
};

class PicturePreviewTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The three sizes differ (400x100, 205x205, 50x60). Yet the tests expect a 209x209 view
        // after any load, which shows that each picture is scaled to one size.
        red = picture("red.png", Qt::red, QSize(400, 100));
        blue = picture("blue.bmp", Qt::blue, QSize(205, 205));
        green = picture("green.png", Qt::green, QSize(50, 60));
        bmpNamedPng = folder.filePath("bmp.png");
        // The format is given explicitly, so the bytes are BMP despite the suffix.
        // ContentDecidesNotTheName depends on this.
        QImage(10, 10, QImage::Format_RGB32).save(bmpNamedPng, "BMP");
        textNamedPng = folder.filePath("text.png");
        writeFile(textNamedPng, "no picture at all");
    }
    // QImage::save picks the format from the suffix of name. The full path is returned for use in
    // dialogs and records.
    QString picture(const char* name, QColor colour, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.filePath(QString::fromUtf8(name));
        image.save(path);
        return path;
    }
    toolkit::PictureView* view() {
        return dynamic_cast<toolkit::PictureView*>(widget(Control::PictureView));
    }
    // The colour in the middle of the picture shown; black when none is shown.
    QColor shownColour() {
        const QImage& shown = view()->shown();
        return shown.isNull() ? QColor(Qt::black)
                              : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }
    // text() and the record lines work with std::string, so paths are converted before comparing
    // or joining.
    std::string path(const QString& p) { return p.toStdString(); }

    // A QTemporaryDir removes its folder and contents when the fixture is destroyed, so every test
    // starts with fresh files.
    QTemporaryDir folder;
    QString red, blue, green, bmpNamedPng, textNamedPng;
};

TEST_F(PicturePreviewTest, AtStartTheDefaultPictureShowsWhole) {
    // The view is 4 pixels wider and taller than the shown image (209 vs 205, 214 vs 210). Loaded
    // pictures keep the same margin: 209 around 205.
    EXPECT_EQ(view()->size(), QSize(209, 214));
    EXPECT_EQ(view()->shown().size(), QSize(205, 210));
    EXPECT_EQ(view()->pos(), QPoint(5, 345));
}

// The view draws the stored colour of every pixel, whatever the picture's format: alpha is
// dropped, never blended with the window behind.
TEST_F(PicturePreviewTest, APictureWithAlphaIsDrawnInItsStoredColours) {
    // Three cases: fully transparent straight alpha, half alpha in a byte-ordered format, and
    // opaque premultiplied. Each is filled as ARGB32 and then converted to the case's format.
    const struct {
        const char* name;
        QImage::Format format;
        QRgb stored;
    } cases[] = {
        {"transparent ARGB32", QImage::Format_ARGB32, qRgba(200, 40, 10, 0)},
        {"half transparent RGBA8888", QImage::Format_RGBA8888, qRgba(10, 200, 40, 128)},
        {"opaque premultiplied", QImage::Format_ARGB32_Premultiplied, qRgba(40, 10, 200, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(c.stored);
        // The image goes straight into the toolkit's picture slot and is then shown. This skips
        // file loading, so only the drawing path is tested.
        app->toolkit().picture(PictureNumber::Preview) = image.convertToFormat(c.format);
        app->toolkit().showPicture(Control::PictureView, PictureNumber::Preview);
        // grab() renders the widget as painted. For example, qRgba(200, 40, 10, 0) must come out
        // as (200, 40, 10), not as the background colour.
        const QImage drawn = view()->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2),
                  QColor(qRed(c.stored), qGreen(c.stored), qBlue(c.stored)));
    }
}

TEST_F(PicturePreviewTest, BrowseShowsTheChosenPictureAndCancelOnlyEmptiesThePath) {
    // answerFile sets the path that the next file dialog returns. The click opens that dialog, and
    // pump() processes the resulting events.
    dialogs.answerFile(red);
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(text(Control::ImagePathField), path(red));
    EXPECT_EQ(view()->size(), QSize(209, 209)) << "every loaded picture is 205 x 205";
    EXPECT_EQ(view()->pos(), QPoint(5, 345)) << "the top-left corner stays";
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    // The status is captured after a successful load, so the cancel step can prove it writes no
    // status of its own.
    const std::string status = text(Control::StatusText);

    dialogs.cancelFile();
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(text(Control::ImagePathField), "");
    EXPECT_EQ(shownColour(), QColor(Qt::red)) << "the picture stays";
    EXPECT_EQ(text(Control::StatusText), status) << "browsing writes no status";

    // front() is the request made by the first Browse click. These lines fix the dialog's title,
    // filter, default file name and starting folder.
    const auto& request = dialogs.fileRequests().front();
    EXPECT_EQ(request.title, QStringLiteral("Bild laden"));
    EXPECT_EQ(request.filter, QStringLiteral("Pünngs (*.png)|*.png"));
    EXPECT_EQ(request.fileName, QStringLiteral("autoexec.bat"));
    EXPECT_EQ(request.folder, QDir::homePath());
}

// Three loads in a row: a BMP under a .png name shows, the text file leaves the shown image null,
// and a valid file loaded afterwards shows again.
TEST_F(PicturePreviewTest, ContentDecidesNotTheName) {
    dialogs.answerFile(bmpNamedPng);
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    EXPECT_FALSE(view()->shown().isNull()) << "a BMP named .png shows";
    dialogs.answerFile(textNamedPng);
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    EXPECT_TRUE(view()->shown().isNull()) << "a text named .png does not";
    EXPECT_EQ(view()->size(), QSize(209, 209)) << "the view keeps its size";
    EXPECT_EQ(text(Control::ImagePathField), path(textNamedPng)) << "the path stays";
    dialogs.answerFile(green);
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownColour(), QColor(Qt::green)) << "after a failed load, a good one shows";
}

TEST_F(PicturePreviewTest, SelectingRowsPreviewsEachRecordsPicture) {
    // Fields are separated by ";" and the eighth field holds the picture path. The third record
    // (C) has an empty path. Rows 0 to 3 follow this order.
    addRecords({"1;1;1;A;;;;" + path(red), "1;2;2;B;;;;" + path(blue), "1;3;3;C;;;;",
                "1;4;4;D;;;;" + path(green)});
    clickRow(1);
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(text(Control::StatusText), "Bild geladen.\r\nBereit.");
    EXPECT_EQ(text(Control::ImagePathField), "") << "the preview leaves the form alone";
    clickRow(0);
    EXPECT_EQ(shownColour(), QColor(Qt::red));

    QTest::keyClick(widget(Control::RecordList), Qt::Key_Down);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownColour(), QColor(Qt::blue)) << "arrow keys preview each newly selected row";
    QTest::keyClick(widget(Control::RecordList), Qt::Key_Down);
    EXPECT_TRUE(pump());
    EXPECT_TRUE(view()->shown().isNull()) << "an empty path shows nothing";
    EXPECT_EQ(view()->size(), QSize(209, 209));
    EXPECT_EQ(text(Control::StatusText), "Bild geladen.\r\nBereit.");
    // Key_End moves the selection to the last row, D, whose picture is green.
    QTest::keyClick(widget(Control::RecordList), Qt::Key_End);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownColour(), QColor(Qt::green));
}

// A click on a row that was not selected raises two events, and both preview the row; the
// file is decoded once. Every further action reads it again, so a changed file shows at once.
TEST_F(PicturePreviewTest, OneActionDecodesThePictureOnceAndEveryActionReadsItAfresh) {
    // Both records name the same file. The counter is created after addRecords, so only opens
    // caused by selecting rows are counted.
    addRecords({"1;1;1;A;;;;" + path(red), "1;2;2;B;;;;" + path(red)});
    OpenCounter opens(red);
    ASSERT_TRUE(opens.watching());

    clickRow(0);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    EXPECT_EQ(opens.take(), 1) << "the click's two events decode the picture once";
    clickRow(0);
    EXPECT_EQ(opens.take(), 1) << "a click on the selected row raises one event and reads again";
    QTest::keyClick(widget(Control::RecordList), Qt::Key_Down);
    EXPECT_TRUE(pump());
    EXPECT_EQ(opens.take(), 1) << "a key reads again, though the file is the same";
    clickRow(0);
    EXPECT_EQ(opens.take(), 1);

    // The same path, now holding another picture: the next action shows it.
    QImage yellow(400, 100, QImage::Format_RGB32);
    yellow.fill(Qt::yellow);
    ASSERT_TRUE(yellow.save(red, "PNG"));
    // Saving the yellow picture opens the file for writing, which inotify also reports as an open.
    // This take() discards those events so the next count covers only the click.
    opens.take();
    clickRow(1);
    EXPECT_EQ(shownColour(), QColor(Qt::yellow));
    EXPECT_EQ(opens.take(), 1);
    clickRow(1);
    EXPECT_EQ(shownColour(), QColor(Qt::yellow));
    EXPECT_EQ(text(Control::StatusText), "Bild geladen.\r\nBereit.");
}

// Four bytes, least significant first, as BMP header fields store them. For example, 62 gives 3E
// 00 00 00.
QByteArray littleEndian(std::uint32_t value) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

// Files that hold less than their headers claim show what they hold and black elsewhere, after
// a picture whose memory a careless reader might show again.
TEST_F(PicturePreviewTest, PicturesShowOnlyWhatTheirFilesHold) {
    QImage white(40, 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString whiteBmp = folder.filePath("white.bmp");
    ASSERT_TRUE(white.save(whiteBmp, "BMP"));
    const QByteArray bmp = [&] {
        QFile file(whiteBmp);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // 54 header bytes plus 40 rows of 120 bytes: 40 pixels at 3 bytes each, already a multiple of
    // 4, so the rows carry no padding. The whole file is 4,854 bytes.
    ASSERT_EQ(bmp.size(), 54 + 40 * 120);
    // Rows are stored from the bottom up: half the pixel data is the lower half.
    QImage lowerHalf(40, 40, QImage::Format_RGB32);
    lowerHalf.fill(Qt::black);
    // Rows 20 to 39 are white because the first 20 stored rows, which the half-cut file keeps, are
    // the lower 20 rows on screen.
    for (int y = 20; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            lowerHalf.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    QImage black(40, 40, QImage::Format_RGB32);
    black.fill(Qt::black);
    QByteArray pastTheEnd = bmp;
    // Offset 10 holds where the pixel data starts. 1u << 20 is 1,048,576, far beyond the
    // 4,854-byte file.
    pastTheEnd.replace(10, 4, littleEndian(1u << 20));
    // 10,000 x 10,000 pixels claimed by 57 bytes of PNG and 1 KB of run-length coded BMP.
    QByteArray claimingPng = QByteArray("\x89PNG\r\n\x1a\n", 8);
    {
        // The chunk starts with its type, then width and height, each 10,000 written most
        // significant byte first, then five further header bytes.
        QByteArray ihdr("IHDR");
        for (const std::uint32_t side : {10'000u, 10'000u}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                ihdr.append(static_cast<char>((side >> shift) & 0xFF));
            }
        }
        ihdr.append("\x08\x02\x00\x00\x00", 5);
        // Writes one chunk: the data length (the size minus the 4-byte type), then the type and
        // data, then a CRC-32 over type and data. For example, "IHDR" with 13 data bytes gets
        // length 13, and "IEND" gets length 0.
        const auto chunk = [&](const QByteArray& typeAndData) {
            const auto length = static_cast<std::uint32_t>(typeAndData.size() - 4);
            const std::uint32_t crc = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()),
                      static_cast<uInt>(typeAndData.size())));
            for (const std::uint32_t value : {length}) {
                for (int shift = 24; shift >= 0; shift -= 8) {
                    claimingPng.append(static_cast<char>((value >> shift) & 0xFF));
                }
            }
            claimingPng.append(typeAndData);
            for (int shift = 24; shift >= 0; shift -= 8) {
                claimingPng.append(static_cast<char>((crc >> shift) & 0xFF));
            }
        };
        chunk(ihdr);
        chunk("IEND");
    }
    // Starts from the real 54-byte header and overwrites width and height with 10,000 each. Offset
    // 62 points just past the eight zero bytes appended below, where the pixel data "ends at
    // once". The file is then padded with zeros to 1,024 bytes.
    QByteArray claimingBmp = bmp.left(54);
    claimingBmp.replace(18, 8, littleEndian(10'000) + littleEndian(10'000));
    claimingBmp.replace(28, 6, QByteArray("\x08\x00\x01\x00\x00\x00", 6)); // 8 bits, RLE8
    claimingBmp.replace(10, 4, littleEndian(54 + 8));
    claimingBmp += littleEndian(0) + littleEndian(0) + QByteArray("\x00\x01", 2); // end at once
    claimingBmp.append(QByteArray(1024 - claimingBmp.size(), '\0'));

    const struct {
        const char* name;
        QByteArray file;
        QImage holds; // what the file holds, at its own size where that is small
    } cases[] = {
        {"BMP cut in half", bmp.left(54 + 20 * 120), lowerHalf},
        {"BMP whose pixels begin past its end", pastTheEnd, black},
        {"PNG claiming 10,000 x 10,000", claimingPng, black},
        {"RLE BMP claiming 10,000 x 10,000", claimingBmp, black},
    };
    std::vector<std::string> records;
    // Each case gets two rows: an A row with the red picture, then a B row with the case file.
    // This way every bad file is loaded right after a full picture was shown. Rows 2i and 2i+1 are
    // those pairs.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString file = folder.filePath(QStringLiteral("case%1").arg(i));
        writeFile(file, cases[i].file.toStdString());
        records.push_back("1;" + std::to_string(i + 1) + ";1;A;;;;" + path(red));
        records.push_back("1;" + std::to_string(i + 1) + ";2;B;;;;" + path(file));
    }
    addRecords(records);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        clickRow(static_cast<int>(2 * i));
        ASSERT_EQ(shownColour(), QColor(Qt::red));
        clickRow(static_cast<int>(2 * i + 1));
        EXPECT_EQ(view()->size(), QSize(209, 209));
        // The expected image goes through the same scaling as the view, so the comparison is
        // exact. The three black cases expect nothing but black.
        EXPECT_TRUE(view()->shown() == picture::scaleToPictureSize(cases[i].holds));
    }
}

TEST_F(PicturePreviewTest, AClickOnEmptySpaceChangesNothing) {
    addRecords({"1;1;1;A;;;;" + path(red)});
    app->toolkit().setText(Control::StatusText, "vorher");
    auto* list = widget(Control::RecordList);
    // Qt names a scroll area's viewport child "qt_scrollarea_viewport". A click 5 pixels above its
    // bottom edge hits no row, since the single record fills only the top.
    QWidget* viewport = list->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 5));
    EXPECT_TRUE(pump());
    EXPECT_EQ(text(Control::StatusText), "vorher");
    // 209x214 is the default picture's size. Any preview would have changed it to 209x209.
    EXPECT_EQ(view()->size(), QSize(209, 214)) << "still the default picture";
}

TEST_F(PicturePreviewTest, UnderAFilterOrAfterSortingTheRowsRecordShows) {
    // Typing "Pils" keeps Pils, Pilsener and Pilsator and drops Alt and Export. Filtered row 1 is
    // therefore Pilsener, which is blue.
    addRecords({"1;1;1;Pils;;;;" + path(red), "2;1;2;Alt;;;;", "3;1;3;Pilsener;;;;" + path(blue),
                "4;1;4;Export;;;;", "5;1;5;Pilsator;;;;" + path(green)});
    widget(Control::NameField)->setFocus();
    QTest::keyClicks(widget(Control::NameField), QStringLiteral("Pils"));
    EXPECT_TRUE(pump());
    clickRow(1); // takes the focus from NameField
    // The first click only moves focus from the name field, so this second click is the one whose
    // preview is checked.
    clickRow(1);
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    // After sorting, row 0 is Pilsator, whose picture is green.
    clickColumnTitle(0); // Pilsator, Pilsener, Pils
    clickRow(0);
    EXPECT_EQ(shownColour(), QColor(Qt::green));
}

TEST_F(PicturePreviewTest, NoticeModeLeavesThePictureAsItIs) {
    dialogs.answerFile(red);
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    // A grab of the view taken before the notice. The view must look identical after it is
    // disabled.
    const QImage before = view()->grab().toImage();
    click(Control::EditButton); // no row selected: a notice
    EXPECT_TRUE(pump());
    ASSERT_FALSE(view()->isEnabled());
    EXPECT_EQ(view()->grab().toImage(), before);
}

const char* const unstorableNotice =
    "Der Dateiname enth\xE4lt Zeichen, die in der Sammlung nicht gespeichert werden k\xF6nnen.";

// Paths the collection file cannot hold: the ";" would split the line, the others would be
// stored as "?" and never found again.
const char* const unstorablePaths[] = {"/bilder/a;b.png", "/bilder/\u03A9.png",
                                       "/bilder/\u0142\u00F3d\u017A.png", "/bilder/\u4E2D.png"};

TEST_F(PicturePreviewTest, BrowseRefusesAPathTheCollectionCannotHold) {
    // Red is loaded first so each refusal can be checked against an unchanged path field and
    // picture.
    dialogs.answerFile(red);
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    for (const char* refused : unstorablePaths) {
        SCOPED_TRACE(refused);
        dialogs.answerFile(QString::fromUtf8(refused));
        click(Control::BrowseButton);
        EXPECT_TRUE(pump());
        EXPECT_EQ(text(Control::StatusText), unstorableNotice);
        EXPECT_FALSE(widget(Control::BrowseButton)->isEnabled()) << "notice mode";
        EXPECT_EQ(text(Control::ImagePathField), path(red));
        EXPECT_EQ(shownColour(), QColor(Qt::red));
        // OK ends notice mode. The ASSERT stops the loop if Browse stays disabled, because every
        // later round needs it.
        click(Control::OkButton);
        EXPECT_TRUE(pump());
        ASSERT_TRUE(widget(Control::BrowseButton)->isEnabled());
    }
    // Characters Windows-1252 holds are taken, also those beyond Latin-1.
    const QString euro = folder.filePath(QStringLiteral("\u20AC \u00E4.png"));
    QFile::copy(green, euro);
    dialogs.answerFile(euro);
    click(Control::BrowseButton);
    EXPECT_TRUE(pump());
    EXPECT_EQ(shownText(Control::ImagePathField), euro);
    EXPECT_EQ(shownColour(), QColor(Qt::green));
}

TEST_F(PicturePreviewTest, TheEditDialogsBrowseRefusesAPathTheCollectionCannotHold) {
    // The stored path is "a.png". markSaved() clears the modified state, so modified() being false
    // afterwards proves the refusal left the collection untouched.
    addRecords({"1;1;1;Pils;;Belgien;;a.png"});
    app->program().history.markSaved();
    for (const char* refused : unstorablePaths) {
        SCOPED_TRACE(refused);
        clickRow(0);
        const QImage before = view()->shown();
        click(Control::EditButton);
        dialogs.answerFile(QString::fromUtf8(refused));
        // The steps run in order: the first clicks the edit dialog's Browse button. The second
        // checks that the edit field still holds "a.png" and that the notice shows, then closes
        // the edit window.
        script({[&] { QTest::mouseClick(widget(Control::EditBrowseButton), Qt::LeftButton); },
                [&] {
                    EXPECT_EQ(shownText(Control::EditImagePathField), QStringLiteral("a.png"));
                    EXPECT_EQ(text(Control::StatusText), unstorableNotice);
                    app->toolkit().window(WindowNumber::Edit)->close();
                }});
        EXPECT_TRUE(pump());
        // Once closed, the edit window can no longer be looked up. The later checks therefore see
        // the state after the dialog is gone.
        ASSERT_EQ(app->toolkit().window(WindowNumber::Edit), nullptr);
        EXPECT_EQ(app->program().collection.recordAt(0)->imagePath(), "a.png");
        EXPECT_FALSE(app->program().modified());
        EXPECT_EQ(view()->shown(), before);
        // The main window is still in notice mode after the edit window closes. The OK click ends
        // it before the next round.
        EXPECT_FALSE(widget(Control::EditButton)->isEnabled()) << "notice mode";
        click(Control::OkButton);
        EXPECT_TRUE(pump());
    }
}

} // namespace
} // namespace dovra::test
