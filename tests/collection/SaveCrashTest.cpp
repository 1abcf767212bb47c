// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/AtomicFile.h"
#include "collection/CapCollection.h"
#include "collection/CollectionWriter.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dovra {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t capCount = 200000;
constexpr int killsPerKind = 20;

// A collection that looks like a real one in size and shape: sets of 40, umlauts, dates,
// some damage texts and picture paths. `edition` makes two collections differ everywhere.
void fill(CapCollection& collection, char edition) {
    static const char* const countries[] = {"Deutschland", "Belgien", "\xD6sterreich", "Tschechien",
                                            "D\xE4nemark"};
    for (std::int32_t i = 0; i < capCount; ++i) {
        CapFields r;
        r.setNumber = i / 40 + 1;
        r.capNumber = i % 40 + 1;
        r.totalNumber = i + 1;
        r.name = std::string("Brauerei ") + edition + " M\xFCller " + std::to_string(i * 7 % 1013);
        r.country = countries[i / 40 % 5];
        r.foundDate = std::to_string(i % 28 + 1) + ".0" + std::to_string(i % 9 + 1) + ".20" +
                      std::to_string(10 + i % 15);
        if (i % 3 == 0) {
            r.damage = "Kratzer am Rand";
        }
        r.imagePath = "/home/sammler/Bilder/" + std::to_string(i) + edition + ".png";
        collection.insertForBuilding(collection.count()).assign(r);
    }
}

std::string bytesOf(CapCollection& collection) {
    std::string bytes;
    writeCollection(collection, [&](std::string_view block) {
        bytes.append(block);
        return true;
    });
    return bytes;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return in ? bytes.str() : "<missing>";
}

bool save(const fs::path& path, CapCollection& collection, AtomicFile::Temporary kind) {
    AtomicFile file(path.string(), kind);
    return file.open() &&
           writeCollection(collection,
                           [&](std::string_view block) { return bool(file.write(block)); }) &&
           file.commit();
}

// Starts a child that saves the collection and exits; the caller waits or kills.
pid_t saveInChild(const fs::path& path, CapCollection& collection, AtomicFile::Temporary kind) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(save(path, collection, kind) ? 0 : 1);
    }
    return child;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A save killed at a random moment leaves the file with exactly its old or exactly its new
// bytes, a backup that is whole, and nothing else once the next save has run.
TEST(SaveCrashTest, AKilledSaveLeavesTheOldOrTheNewFileAndTheNextSaveLeavesNothingElse) {
    CapCollection editions[2];
    fill(editions[0], 'A');
    fill(editions[1], 'B');
    const std::string bytes[2] = {bytesOf(editions[0]), bytesOf(editions[1])};
    ASSERT_NE(bytes[0], bytes[1]);

    char pattern[] = "/tmp/save-crash-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const fs::path file = folder / "sammlung.csv";
    std::mt19937 random(std::random_device{}());

    for (const AtomicFile::Temporary kind :
         {AtomicFile::Temporary::Unnamed, AtomicFile::Temporary::Named}) {
        SCOPED_TRACE(kind == AtomicFile::Temporary::Unnamed ? "unnamed temporary"
                                                            : "named temporary");
        ASSERT_TRUE(save(file, editions[0], kind));
        ASSERT_TRUE(save(file, editions[1], kind));

        // How long a whole save takes here, so that the kills fall all over it.
        const auto start = Clock::now();
        int status = 0;
        ::waitpid(saveInChild(file, editions[0], kind), &status, 0);
        const auto duration = Clock::now() - start;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        int current = 0;

        int leftAfterKill = 0;
        int newAfterKill = 0;
        for (int kill = 0; kill < killsPerKind; ++kill) {
            const int next = 1 - current;
            const auto wait = std::uniform_int_distribution<long long>(
                0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count() * 3 /
                       2)(random);
            const pid_t child = saveInChild(file, editions[next], kind);
            ASSERT_GT(child, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);

            const std::string found = contents(file);
            EXPECT_TRUE(found == bytes[current] || found == bytes[next])
                << "kill " << kill << " after " << wait << " us left " << found.size()
                << " bytes, neither the old nor the new file";
            const std::string backup = contents(folder / "sammlung.csv~");
            EXPECT_TRUE(backup == bytes[0] || backup == bytes[1])
                << "kill " << kill << ": the backup is not whole";
            leftAfterKill += static_cast<int>(namesIn(folder).size()) - 2;
            if (found == bytes[next]) {
                current = next;
                ++newAfterKill;
            }

            ASSERT_TRUE(save(file, editions[current], kind));
            EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"sammlung.csv", "sammlung.csv~"}))
                << "after kill " << kill;
        }
        if (kind == AtomicFile::Temporary::Unnamed) {
            // Only the moment between naming the new file and renaming it can leave a name, a
            // few microseconds of a save; on a busy machine the saving child may be stopped just
            // then more often, so this only checks that such leftovers stay the exception.
            EXPECT_LT(leftAfterKill, killsPerKind / 2);
        }
        std::printf("%s: one save of %d caps takes %lld ms; of %d kills %d left the new file, %d "
                    "a temporary file\n",
                    kind == AtomicFile::Temporary::Unnamed ? "unnamed" : "named", capCount,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()),
                    killsPerKind, newAfterKill, leftAfterKill);
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace dovra
