// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartCommand.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace dovra {
namespace {

namespace fs = std::filesystem;

// Each test builds its own folder tree under a fresh mkdtemp directory, so cases share no files,
// and TearDown removes the whole tree.
class StartCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/start-command-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // "on path" holds a blank, which the quoting test uses to get a path the shell needs
        // quoted.
        for (const char* dir : {"built", "on path", "bin", "other", "empty", "plain"}) {
            fs::create_directories(root / dir);
        }
        program = root / "built" / "dovra";
        executable(program);
        // The symlink in bin and the hard link in "on path" both lead to the built program, and
        // the cases expect either one to count as this program.
        fs::create_symlink(program, root / "bin" / "dovra");
        executable(root / "other" / "dovra"); // another program of the same name
        fs::create_hard_link(program, root / "on path" / "dovra");
        // Of the same name but not executable: a shell passes it by.
        std::ofstream(root / "plain" / "dovra") << "#!/bin/sh\n";
        // Owner-read only leaves no execute bit.
        fs::permissions(root / "plain" / "dovra", fs::perms::owner_read);
    }
    void TearDown() override { fs::remove_all(root); }

    static void executable(const fs::path& file) {
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    // Builds a PATH value from folder names under root joined by ":". For example, {"empty",
    // "bin"} gives "<root>/empty:<root>/bin", and an empty list gives "".
    std::string dirs(std::initializer_list<const char*> names) const {
        std::string path;
        for (const char* name : names) {
            path += (path.empty() ? "" : ":") + (root / name).string();
        }
        return path;
    }

    fs::path root;
    fs::path program;
};

// The bare name is expected only when the first executable "dovra" found on the PATH is this
// program. Otherwise, and for an empty or unset PATH, the full path comes back.
TEST_F(StartCommandTest, TheBareNameOnlyWhereThePathLeadsToThisProgram) {
    const std::string full = program.string();
    const struct {
        const char* what;
        std::string path;
        std::string expected;
    } cases[] = {
        {"a link on the path", dirs({"empty", "bin"}), "dovra"},
        {"a hard link on the path", dirs({"on path"}), "dovra"},
        {"its own folder", dirs({"built"}), "dovra"},
        {"not on the path", dirs({"empty"}), full},
        {"another dovra comes first", dirs({"other", "bin"}), full},
        {"a non-executable dovra is passed by", dirs({"plain", "bin"}), "dovra"},
        {"an empty path", "", full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(startCommand(full, c.path.c_str()), c.expected);
    }
    EXPECT_EQ(startCommand(full, nullptr), full) << "PATH unset";
}

// A path with a blank is wrapped in single quotes, and an embedded quote becomes '\''. An empty
// executable falls back to the bare name.
TEST_F(StartCommandTest, AFullPathIsQuotedForTheShellWhereItNeedsIt) {
    const fs::path spaced = root / "on path" / "dovra";
    EXPECT_EQ(startCommand(spaced.string(), dirs({"empty"}).c_str()), "'" + spaced.string() + "'");
    EXPECT_EQ(startCommand("/opt/it's/dovra", nullptr), "'/opt/it'\\''s/dovra'");
    EXPECT_EQ(startCommand("", dirs({"bin"}).c_str()), "dovra") << "executable unknown";
}

TEST(RunningExecutable, IsThisTestProgram) {
    const std::string self = runningExecutable();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(fs::path(self).filename(), "start_command_test");
    // fs::equivalent compares file identity, so the result matches even when it is spelled
    // differently from the link's target.
    EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

} // namespace
} // namespace dovra
