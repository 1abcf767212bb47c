// SPDX-License-Identifier: GPL-3.0-or-later
// A cap's further pictures are found beside its first one by their numbered names.
#include "picture/PictureSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dovra::picture {
namespace {

TEST(PictureSet, TheNumberGoesBetweenStemAndExtension) {
    const struct {
        const char* first;
        int number;
        const char* expected;
    } cases[] = {
        {"/b/12-3.png", 2, "/b/12-3-2.png"},
        {"/b/12-3.png", 9, "/b/12-3-9.png"},
        {"kappe.tar.bmp", 3, "kappe.tar-3.bmp"}, // the last dot only
        {"/b/ohne", 2, "/b/ohne-2"},
        {"/b.d/ohne", 2, "/b.d/ohne-2"}, // a dot in a folder is no extension
        {"/b/.versteckt", 2, "/b/.versteckt-2"},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberedPicture(QString::fromUtf8(c.first), c.number),
                  QString::fromUtf8(c.expected))
            << c.first;
    }
}

TEST(PictureSet, FindsTheNumberedFilesThatExistInTheirOrder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("1-1.png"));
    const auto touch = [&](const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(picturesOf(first), QStringList{first}) << "the record's own, even when missing";
    EXPECT_EQ(freePictureNumber(first), 2);
    touch(QStringLiteral("1-1-3.png"));
    touch(QStringLiteral("1-1-9.png"));
    touch(QStringLiteral("1-1-10.png")); // past the ninth: not one of them
    touch(QStringLiteral("1-1-2.jpg"));  // another type: another picture
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("1-1-4.png"))); // a folder is none
    EXPECT_EQ(picturesOf(first), (QStringList{first, folder.filePath(QStringLiteral("1-1-3.png")),
                                              folder.filePath(QStringLiteral("1-1-9.png"))}))
        << "a gap at 2 ends nothing";
    EXPECT_EQ(freePictureNumber(first), 2);
    touch(QStringLiteral("1-1-2.png"));
    EXPECT_EQ(freePictureNumber(first), 5) << "the folder named -4 takes its number";
    EXPECT_TRUE(picturesOf(QString()).isEmpty());
}

// A scan's crops are PNG files whatever the first picture is, so a JPEG's back is its "-2.png";
// the first picture's own extension wins where both exist.
TEST(PictureSet, AFirstPictureOfAnotherTypeFindsNumberedPngs) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("7-1.jpg"));
    for (const char* name : {"7-1-2.png", "7-1-3.jpg", "7-1-3.png", "7-1-5.bmp"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(picturesOf(first), (QStringList{first, folder.filePath(QStringLiteral("7-1-2.png")),
                                              folder.filePath(QStringLiteral("7-1-3.jpg"))}));
    EXPECT_EQ(freePictureNumber(first), 4);
    EXPECT_EQ(asPng(QStringLiteral("/a.b/c")), QStringLiteral("/a.b/c.png"));
    EXPECT_EQ(asPng(QStringLiteral("/a/.c.jpg")), QStringLiteral("/a/.c.png"));
}

} // namespace
} // namespace dovra::picture
