// SPDX-License-Identifier: GPL-3.0-or-later
// The signatures of a collection's pictures: made on the worker, found by a photo, kept in the
// cache for the next start, and made again for a file that changed or a cache that is damaged.
#include "app/PictureIndexer.h"

#include "CapGenerator.h"
#include "support/GuiTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace dovra::test {
namespace {

namespace generated = scan::generated;

constexpr int pictureCount = 12;

class PictureIndexerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    std::string picturePath(int i) const {
        return QDir(folder.path()).filePath(QStringLiteral("%1.png").arg(i)).toStdString();
    }
    std::string cacheFile() const {
        return QDir(folder.path()).filePath(QStringLiteral("cache/signaturen")).toStdString();
    }
    // The cap cut out as the import writes it: square, the outside transparent.
    void writeCap(int design, const std::string& path) {
        const cv::Mat rgba = generated::capPicture(generated::capDesign(7, design), 200);
        const QImage image(rgba.data, rgba.cols, rgba.rows, int(rgba.step),
                           QImage::Format_RGBA8888);
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    }
    std::vector<std::string> collectionPaths() {
        std::vector<std::string> paths;
        for (int i = 0; i < pictureCount; ++i) {
            paths.push_back(picturePath(i));
        }
        paths.push_back(QDir(folder.path()).filePath(QStringLiteral("kaputt.png")).toStdString());
        paths.push_back(QDir(folder.path()).filePath(QStringLiteral("fehlt.png")).toStdString());
        paths.push_back(picturePath(3)); // a second record showing the same picture
        return paths;
    }
    void writeCollection() {
        for (int i = 0; i < pictureCount; ++i) {
            writeCap(i, picturePath(i));
        }
        writeFile(QDir(folder.path()).filePath(QStringLiteral("kaputt.png")), "\x89PNG kaputt");
    }
    std::unique_ptr<PictureIndexer> indexed() {
        auto indexer = std::make_unique<PictureIndexer>(cacheFile());
        indexer->want(collectionPaths());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return indexer->progress().done == indexer->progress().total; }, 60'000));
        return indexer;
    }
    // A phone photo of the design: turned, smaller, off centre, on wood.
    static scan::CapSignature photoOf(int design) {
        generated::PhotoSetup setup;
        setup.turn = 2.1;
        setup.scale = 0.7;
        setup.offset = {0.06, -0.04};
        setup.ground = generated::PhotoGround::Wood;
        const cv::Mat photo = generated::capPhoto(generated::capDesign(7, design), setup);
        const auto signature =
            scan::photoSignature({photo.data, photo.cols, photo.rows, std::ptrdiff_t(photo.step)});
        EXPECT_TRUE(signature.has_value());
        return signature.value_or(scan::CapSignature{});
    }

    QTemporaryDir folder;
};

TEST_F(PictureIndexerTest, APhotoFindsItsPictureAndUnreadableOnesAreCounted) {
    writeCollection();
    const auto indexer = indexed();
    const PictureIndexer::Progress progress = indexer->progress();
    EXPECT_EQ(progress.total, pictureCount + 2) << "each file once";
    EXPECT_EQ(progress.unreadable, 2) << "the broken and the missing picture";
    for (const int design : {0, 5, 11}) {
        const auto found = indexer->search(photoOf(design), 5);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front().path, picturePath(design));
        EXPECT_GT(found.front().similarity, 0);
    }
}

TEST_F(PictureIndexerTest, TheCacheSparesTheDecodeUntilAFileChanges) {
    writeCollection();
    EXPECT_EQ(indexed()->progress().decoded, pictureCount + 1) << "all but the missing file";
    EXPECT_EQ(indexed()->progress().decoded, 0) << "a second start takes all from the cache";

    // Another cap in the file of the first: the size or the time differs, so it is made anew.
    writeCap(20, picturePath(0));
    QFile changed(QString::fromStdString(picturePath(0)));
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
    changed.close();
    const auto indexer = indexed();
    EXPECT_EQ(indexer->progress().decoded, 1);
    EXPECT_EQ(indexer->search(photoOf(20), 1).front().path, picturePath(0));

    // A damaged cache is not trusted: everything is made anew.
    writeFile(QString::fromStdString(cacheFile()), "DOVRASIG und dann Unsinn");
    EXPECT_EQ(indexed()->progress().decoded, pictureCount + 1);
    // Deleting the cache loses nothing either.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(cacheFile())));
    const auto again = indexed();
    EXPECT_EQ(again->progress().decoded, pictureCount + 1);
    EXPECT_EQ(again->search(photoOf(5), 1).front().path, picturePath(5));
}

} // namespace
} // namespace dovra::test
