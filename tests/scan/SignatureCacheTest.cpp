// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/SignatureCache.h"

#include "support/FolderTest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace dovra::scan {
namespace {

// Builds caches from made-up entries, writes and damages them in the fixture's folder, and checks
// what reads back.
class SignatureCacheTest : public test::FolderTest {
protected:
    // The stamp's second part is the size times a large number, so both parts differ between
    // entries; the signature bytes count up from fill and wrap, e.g. fill 200 gives 200, 201 …
    // 255, 0, 1.
    static CachedSignature entry(std::int64_t size, std::uint8_t fill, bool readable = true) {
        CachedSignature e;
        e.stamp = {size, size * 1'000'000'007};
        e.readable = readable;
        for (std::size_t i = 0; i < e.signature.size(); ++i) {
            e.signature[i] = std::uint8_t(fill + i);
        }
        return e;
    }
    // Three entries, one of them unreadable, so a round trip must keep the readable flag and a
    // path holding a non-UTF-8 byte and a semicolon.
    static SignatureCache sample() {
        return {{"/bilder/1-1.png", entry(1200, 3)},
                // Windows-1252 bytes and a ";" are a path like any other.
                {"/bilder/M\xfcnchen;2.bmp", entry(99, 200)},
                {"/bilder/kaputt.png", entry(17, 0, false)}};
    }
    // Sizes first, then a lookup by path, so the order of entries does not matter and an extra
    // entry in b still fails.
    static void expectSame(const SignatureCache& a, const SignatureCache& b) {
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [path, e] : a) {
            const auto found = b.find(path);
            ASSERT_NE(found, b.end()) << path;
            EXPECT_EQ(found->second.stamp, e.stamp) << path;
            EXPECT_EQ(found->second.readable, e.readable) << path;
            EXPECT_EQ(found->second.signature, e.signature) << path;
        }
    }
    // FNV-1a, as the file's last eight bytes hold it: lets a test change a field and still
    // give the file a right checksum, so that only the field can reject it.
    static void rechecksum(std::string& bytes) {
        // The 64-bit FNV offset basis and prime; every byte but the last eight is hashed.
        std::uint64_t hash = 14695981039346656037ULL;
        for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
            hash = (hash ^ std::uint8_t(bytes[i])) * 1099511628211ULL;
        }
        // The hash goes into the last eight bytes lowest byte first.
        for (int i = 0; i < 8; ++i) {
            bytes[bytes.size() - 8 + std::size_t(i)] = char(hash >> (8 * i));
        }
    }
};

TEST_F(SignatureCacheTest, WhatIsWrittenReadsBackAndTheFolderIsMade) {
    // The folders "neu/dovra" do not exist yet, so the write must make them.
    const std::string file = path("neu/dovra/signaturen");
    ASSERT_TRUE(writeSignatureCache(file, sample()));
    expectSame(sample(), readSignatureCache(file));
    EXPECT_EQ(names(folder / "neu/dovra"), std::vector<std::string>{"signaturen"})
        << "no temporary file is left";
    // An empty cache overwrites the full one and reads back empty.
    ASSERT_TRUE(writeSignatureCache(file, {}));
    EXPECT_TRUE(readSignatureCache(file).empty());
}

// Damage anywhere, a file cut short or grown, another version of the format: the cache is
// empty and everything is made anew, rather than a wrong signature trusted.
TEST_F(SignatureCacheTest, AFileThatCannotBeTrustedReadsAsEmpty) {
    const std::string file = path("signaturen");
    ASSERT_TRUE(writeSignatureCache(file, sample()));
    const std::string good = get(file);
    // Keeps the fixed offsets below inside the file and away from its end.
    ASSERT_GT(good.size(), 600u);
    std::vector<std::pair<std::string, std::string>> cases;
    // Flips a bit in the header, in the middle and near the end, the checksum included.
    for (const std::size_t at : {std::size_t(0), std::size_t(9), std::size_t(30), good.size() / 2,
                                 good.size() - 20, good.size() - 1}) {
        std::string flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        cases.emplace_back("a bit flipped at " + std::to_string(at), flipped);
    }
    for (const std::size_t length :
         {std::size_t(0), std::size_t(5), std::size_t(40), good.size() / 2, good.size() - 1}) {
        cases.emplace_back("cut to " + std::to_string(length), good.substr(0, length));
    }
    cases.emplace_back("a byte more", good + "x");
    std::string otherVersion = good;
    // With the checksum made right again, only the changed byte at offset 8 can make the reader
    // refuse the file.
    otherVersion[8] = 2;
    rechecksum(otherVersion);
    cases.emplace_back("another version", otherVersion);
    std::string hugeCount = good;
    // Sets a high byte so that the count claims far more entries than the file holds.
    hugeCount[16 + 6] = char(0x7f);
    rechecksum(hugeCount);
    cases.emplace_back("a count beyond the file", hugeCount);
    for (const auto& [what, bytes] : cases) {
        put(file, bytes);
        EXPECT_TRUE(readSignatureCache(file).empty()) << what;
    }
    // The rechecksum itself must leave a good file good, or the cases above prove nothing.
    std::string same = good;
    rechecksum(same);
    put(file, same);
    expectSame(sample(), readSignatureCache(file));
}

TEST_F(SignatureCacheTest, WhatIsNoCacheFileReadsAsEmptyWithoutWaiting) {
    EXPECT_TRUE(readSignatureCache(path("fehlt")).empty());
    EXPECT_TRUE(readSignatureCache(folder.string()).empty()) << "a folder";
    // Opening a FIFO with no writer blocks, and /dev/zero never ends, so a reader that did not
    // refuse them would hang.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_TRUE(readSignatureCache(path("fifo")).empty()) << "a FIFO nobody writes to";
    EXPECT_TRUE(readSignatureCache("/dev/zero").empty());
}

TEST_F(SignatureCacheTest, AFailedWriteLeavesTheOldCache) {
    const std::string file = path("signaturen");
    ASSERT_TRUE(writeSignatureCache(file, sample()));
    // A plain file where the writer would need a folder.
    put(path("datei"), "keine Mappe");
    EXPECT_FALSE(writeSignatureCache(path("datei/signaturen"), sample()))
        << "a file where the folder should be";
    // Root ignores the folder's permission bits, so this check only runs for other users.
    if (::geteuid() != 0) {
        // Without write permission on the folder no new file can be made in it.
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        EXPECT_FALSE(writeSignatureCache(file, {}));
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    }
    // After both failed writes the first cache still reads back whole, and no temporary file is
    // left beside it.
    expectSame(sample(), readSignatureCache(file));
    EXPECT_EQ(names(), (std::vector<std::string>{"datei", "signaturen"}));
}

} // namespace
} // namespace dovra::scan
