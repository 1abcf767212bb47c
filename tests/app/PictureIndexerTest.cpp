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
#include <set>
#include <sys/stat.h>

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
    // Each batch asked for at once, without waiting for the workers in between.
    std::unique_ptr<PictureIndexer> indexed(const std::vector<std::vector<std::string>>& batches) {
        auto indexer = std::make_unique<PictureIndexer>(cacheFile());
        for (const std::vector<std::string>& batch : batches) {
            indexer->want(batch);
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return indexer->progress().done == indexer->progress().total; }, 60'000));
        return indexer;
    }
    std::unique_ptr<PictureIndexer> indexed() { return indexed({collectionPaths()}); }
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

// Many pictures asked for in batches while both workers run, among them every kind of file that
// is no picture: each is compared once and counted once, whichever worker took it.
TEST_F(PictureIndexerTest, EveryPictureIsCountedOnceWhileBothWorkersRun) {
    constexpr int many = 48;
    std::vector<std::string> pictures;
    for (int i = 0; i < many; ++i) {
        pictures.push_back(picturePath(100 + i));
        writeCap(100 + i, pictures.back());
    }
    const QDir dir(folder.path());
    const auto at = [&](const char* name) {
        return dir.filePath(QLatin1String(name)).toStdString();
    };
    writeFile(QString::fromStdString(at("abgeschnitten.png")), "\x89PNG\r\n\x1a\n");
    writeFile(QString::fromStdString(at("leer.png")), "");
    writeFile(QString::fromStdString(at("text.png")), "kein Bild");
    ASSERT_TRUE(dir.mkdir(QStringLiteral("ordner.png")));
    ASSERT_EQ(::mkfifo(at("fifo.png").c_str(), 0600), 0);
    // Read once each; the folder, the FIFO and the missing file are not even opened.
    const std::vector<std::string> decodedBroken{at("abgeschnitten.png"), at("leer.png"),
                                                 at("text.png")};
    const std::vector<std::string> unopened{at("ordner.png"), at("fifo.png"), at("fehlt.png")};

    // Overlapping batches: the second repeats half the first, the third a broken one.
    const std::vector<std::string> first(pictures.begin(), pictures.begin() + many / 2);
    std::vector<std::string> second(pictures.begin() + many / 4, pictures.end());
    second.insert(second.end(), decodedBroken.begin(), decodedBroken.end());
    std::vector<std::string> third(unopened);
    third.push_back(decodedBroken.front());
    third.push_back(pictures.front());
    const std::vector<std::vector<std::string>> batches{first, second, third};

    const int files = many + int(decodedBroken.size()) + int(unopened.size());
    const auto everyPicture = [&](const PictureIndexer& indexer) {
        // Any signature: a search for as many as there are lists each indexed picture.
        std::multiset<std::string> found;
        for (const PictureIndexer::Found& f : indexer.search(scan::CapSignature{}, 1000)) {
            found.insert(f.path);
        }
        return found;
    };
    const std::multiset<std::string> expected(pictures.begin(), pictures.end());

    auto indexer = indexed(batches);
    PictureIndexer::Progress p = indexer->progress();
    EXPECT_EQ(p.total, files);
    EXPECT_EQ(p.done, files);
    EXPECT_EQ(p.unreadable, int(decodedBroken.size() + unopened.size()));
    EXPECT_EQ(p.decoded, many + int(decodedBroken.size()));
    EXPECT_EQ(everyPicture(*indexer), expected) << "each picture in the index once";
    // More of the same, later, asks for nothing.
    indexer->want(second);
    EXPECT_EQ(indexer->progress().total, files);
    indexer.reset();

    // The cache was written whole, whichever worker made which picture.
    const auto again = indexed(batches);
    p = again->progress();
    EXPECT_EQ(p.done, files);
    EXPECT_EQ(p.unreadable, int(decodedBroken.size() + unopened.size()));
    EXPECT_EQ(p.decoded, 0) << "a second start takes all from the cache";
    EXPECT_EQ(everyPicture(*again), expected);
}

// Closing the program while the workers are busy loses nothing they made: the next start
// decodes only what the first had not.
TEST_F(PictureIndexerTest, StoppedEarlyTheWorkersKeepWhatTheyMade) {
    constexpr int many = 40;
    std::vector<std::string> pictures;
    for (int i = 0; i < many; ++i) {
        pictures.push_back(picturePath(200 + i));
        writeCap(200 + i, pictures.back());
    }
    int madeBefore = 0;
    {
        PictureIndexer first(cacheFile());
        first.want(pictures);
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.progress().done >= 4; }, 60'000));
        madeBefore = first.progress().decoded;
    }
    const auto second = indexed({pictures});
    EXPECT_EQ(second->progress().done, many);
    EXPECT_LE(second->progress().decoded, many - madeBefore);
    EXPECT_EQ(second->search(scan::CapSignature{}, 1000).size(), std::size_t(many));
}

} // namespace
} // namespace dovra::test
