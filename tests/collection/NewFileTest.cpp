// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/NewFile.h"

#include "support/FolderTest.h"
#include "support/SmallDisk.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dovra {
namespace {

namespace fs = std::filesystem;

// path() names an entry in the folder the fixture provides.
class NewFileTest : public test::FolderTest {};

// Each write takes the first free name; what was there before keeps its contents, also a name
// that is a folder or a dangling link, which a write through the name would follow.
TEST_F(NewFileTest, TakesTheFirstFreeNameAndNeverReplacesOne) {
    // The plain name, a folder at -a and a dangling link at -b take the first three names, so the
    // first write must land at -c.
    std::ofstream(path("12-3.png")) << "alt";
    fs::create_directory(path("12-3-a.png"));
    fs::create_symlink(path("nirgends"), path("12-3-b.png"));
    const struct {
        std::string bytes;
        std::string expected;
    } writes[] = {{"eins", "12-3-c.png"}, {"zwei", "12-3-d.png"}, {"", "12-3-e.png"}};
    for (const auto& write : writes) {
        const NewFile made = writeNewFile(path("12-3"), ".png", write.bytes);
        ASSERT_TRUE(made.result) << made.result.error().message();
        EXPECT_EQ(made.path, path(write.expected));
        EXPECT_EQ(get(made.path), write.bytes);
    }
    EXPECT_EQ(get(path("12-3.png")), "alt");
    // The link's target is still absent, so nothing was written through the link.
    EXPECT_FALSE(fs::exists(path("nirgends")));
    EXPECT_EQ(names(folder), (std::vector<std::string>{"12-3-a.png", "12-3-b.png", "12-3-c.png",
                                                       "12-3-d.png", "12-3-e.png", "12-3.png"}));
}

TEST_F(NewFileTest, WhenEveryNameIsTakenItFailsAndLeavesNothing) {
    // Attempts 0 to 26 take the plain name and every lettered one up to "1-1-z.png".
    for (int attempt = 0; attempt <= 26; ++attempt) {
        std::ofstream(newFileName(path("1-1"), ".png", attempt)) << attempt;
    }
    const NewFile made = writeNewFile(path("1-1"), ".png", "neu");
    EXPECT_FALSE(made.result);
    EXPECT_EQ(made.result.error(), std::make_error_code(std::errc::file_exists));
    EXPECT_TRUE(made.path.empty());
    // Exactly the 27 earlier files remain.
    EXPECT_EQ(names(folder).size(), 27u) << "the temporary file must go";
    EXPECT_EQ(get(path("1-1-z.png")), "26");
}

TEST_F(NewFileTest, AMissingFolderFailsWithItsReason) {
    const NewFile made = writeNewFile(path("fehlt/1-1"), ".png", "neu");
    EXPECT_EQ(made.result.error(), std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(names(folder).empty());
}

TEST_F(NewFileTest, AFullDiskFailsAndLeavesNoHalfFile) {
    // A tmpfs too small for the 1 MiB written below; the test is skipped where it cannot be
    // mounted.
    const test::SmallDisk disk(path("klein"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root and a system that allows it";
    }
    const NewFile made = writeNewFile(path("klein/1-1"), ".png", std::string(1 << 20, 'x'));
    EXPECT_EQ(made.result.error(), std::make_error_code(std::errc::no_space_on_device));
    EXPECT_TRUE(names(path("klein")).empty());
}

// A file-size limit (ulimit -f) must fail the write, not end the program with SIGXFSZ.
TEST_F(NewFileTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
    // Forked so the size limit and any SIGXFSZ touch only the child.
    const pid_t child = ::fork();
    if (child == 0) {
        // The default action ends the process, so the child exits normally only if the write
        // guards against the signal.
        std::signal(SIGXFSZ, SIG_DFL);
        // 100 bytes, far below the 5000 written.
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // _exit leaves the parent's cleanup to the parent; the child exits with 0 only for EFBIG.
        const NewFile made = writeNewFile(path("1-1"), ".png", std::string(5000, 'x'));
        ::_exit(made.result.error() == std::make_error_code(std::errc::file_too_large) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal fails here with its number.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail with EFBIG";
    EXPECT_TRUE(names(folder).empty());
}

} // namespace
} // namespace dovra
