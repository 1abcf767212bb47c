// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/AtomicFile.h"

#include "support/FolderTest.h"
#include "support/SmallDisk.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dovra {
namespace {

namespace fs = std::filesystem;

// Each test works in the fixture's own folder through path, put, get and names. The checks compare
// names() with sorted vectors, so they rely on it listing that folder's entries in sorted order.
class AtomicFileTest : public test::FolderTest {};

// The target keeps its old contents while the new ones are written. The commit swaps them in and
// moves the old contents to the name with "~" added. Exactly two entries remain, so no temporary
// is left beside them.
TEST_F(AtomicFileTest, ReplacesTheWholeFileOnlyOnCommit) {
    put(path("f"), "old contents that are longer");
    AtomicFile file(path("f"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new"));
    EXPECT_EQ(get(path("f")), "old contents that are longer") << "nothing changes before commit";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(get(path("f")), "new");
    EXPECT_EQ(get(path("f~")), "old contents that are longer");
    EXPECT_EQ(names(), (std::vector<std::string>{"f", "f~"}));
}

// Destroying an AtomicFile that was never committed throws away what was written. The file stays
// as it was, and neither a temporary nor a backup is left behind.
TEST_F(AtomicFileTest, WithoutCommitNothingChangesAndNothingIsLeft) {
    put(path("f"), "old");
    {
        AtomicFile file(path("f"));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new"));
    }
    EXPECT_EQ(get(path("f")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

TEST_F(AtomicFileTest, AShortWriteFailsTheCommit) {
    put(path("f"), "old");
    put(path("f~"), "older");
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of the signal
    // ending the test process. The old limit is put back right after the commit, before any check
    // runs.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000; // the first write gets 1000 bytes through, the next none
    setrlimit(RLIMIT_FSIZE, &small);
    AtomicFile file(path("f"));
    const FileResult opened = file.open();
    // 5000 bytes against a 1000-byte limit: part of the bytes get through, then the write fails.
    // The write therefore reports file_too_large rather than a count of bytes written.
    const FileResult written = file.write(std::string(5000, 'x'));
    const FileResult committed = file.commit();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error(), std::errc::file_too_large);
    // The commit refuses to replace the file and repeats the error stored by the failed write.
    // file.error() keeps that error after the commit.
    EXPECT_FALSE(committed);
    EXPECT_EQ(committed.error(), std::errc::file_too_large) << "the commit tells the write's error";
    EXPECT_EQ(file.error(), std::errc::file_too_large) << "still known after the commit";
    EXPECT_EQ(get(path("f")), "old");
    EXPECT_EQ(get(path("f~")), "older") << "the backup is made only once the new file is whole";
    EXPECT_EQ(names(), (std::vector<std::string>{"f", "f~"}));
    // Reopening the same object resets the stored error, so earlier failures do not carry over
    // into the next save.
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(file.error()) << "a new open starts without one";
}

// Each refusal says why, so that the caller could tell the user more than that it failed.
TEST_F(AtomicFileTest, PlacesThatCannotBeWritten) {
    put(path("file"), "x");
    fs::create_directory(path("folder"));
    // A symlink that points to itself can never be resolved, so opening it runs into the
    // symlink-depth limit (ELOOP).
    fs::create_symlink(path("loop"), path("loop"));
    const struct {
        std::string target;
        std::errc error;
    } cases[] = {
        {path("folder"), std::errc::is_a_directory},
        {path("folder/"), std::errc::is_a_directory},
        {path("file/below"), std::errc::not_a_directory},
        {path("missing/f"), std::errc::no_such_file_or_directory},
        {std::string(), std::errc::no_such_file_or_directory},
        {path(std::string(256, 'n')), std::errc::filename_too_long},
        {path("loop"), std::errc::too_many_symbolic_link_levels},
        {"/dev/null", std::errc::invalid_argument},
    };
    // Each open fails with its case's own errno. A commit after a failed open reports
    // bad_file_descriptor, while error() still returns the open's failure, because the first
    // failure is the one kept.
    for (const auto& [target, error] : cases) {
        AtomicFile file(target);
        const FileResult opened = file.open();
        EXPECT_FALSE(opened) << target;
        EXPECT_EQ(opened.error(), error) << target;
        const FileResult committed = file.commit();
        EXPECT_FALSE(committed) << target;
        EXPECT_EQ(committed.error(), std::errc::bad_file_descriptor) << "nothing was opened";
        EXPECT_EQ(file.error(), error) << "the first failure, not the commit's";
    }
    // None of the refused targets created anything in the folder.
    EXPECT_EQ(names(), (std::vector<std::string>{"file", "folder", "loop"}));
}

// Saving through a symlink writes the file the link points to. The link itself stays a link, and
// the target keeps its 0640 mode.
TEST_F(AtomicFileTest, KeepsPermissionsAndFollowsLinks) {
    put(path("f"), "old");
    ::chmod(path("f").c_str(), 0640);
    fs::create_symlink(path("f"), path("link"));
    AtomicFile file(path("link"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(get(path("f")), "new");
    struct stat info {};
    ::stat(path("f").c_str(), &info);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// An open followed by a commit with no write creates the missing file with empty contents.
TEST_F(AtomicFileTest, CreatesAMissingFile) {
    AtomicFile file(path("new"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(fs::exists(path("new")));
    EXPECT_EQ(get(path("new")), "");
}

// Short-circuit order: a failed open skips the write and the commit, and the object is destroyed
// uncommitted. Any failure makes the result false.
bool save(const std::string& path, std::string_view bytes,
          AtomicFile::Temporary temporary = AtomicFile::Temporary::Unnamed) {
    AtomicFile file(path, temporary);
    return file.open() && file.write(bytes) && file.commit();
}

// The loops below run every check once for each way of making the temporary file.
constexpr AtomicFile::Temporary bothKinds[] = {AtomicFile::Temporary::Unnamed,
                                               AtomicFile::Temporary::Named};

const char* kindName(AtomicFile::Temporary temporary) {
    return temporary == AtomicFile::Temporary::Unnamed ? "unnamed temporary" : "named temporary";
}

// The first save creates the file, so there is nothing to back up. Each later save moves the
// previous contents to f~ and overwrites the backup that was there, keeping one generation only.
TEST_F(AtomicFileTest, EachSaveKeepsThePreviousContentsAsBackup) {
    for (const AtomicFile::Temporary kind : bothKinds) {
        SCOPED_TRACE(kindName(kind));
        const std::string first(70000, 'a');
        const std::string second = "zweiter\r\nStand\r\n";
        ASSERT_TRUE(save(path("f"), first, kind));
        EXPECT_EQ(names(), std::vector<std::string>{"f"}) << "a new file has nothing to keep";
        ASSERT_TRUE(save(path("f"), second, kind));
        EXPECT_EQ(get(path("f")), second);
        EXPECT_EQ(get(path("f~")), first);
        ASSERT_TRUE(save(path("f"), "dritter", kind));
        EXPECT_EQ(get(path("f~")), second) << "one generation, replaced at each save";
        struct stat file {};
        struct stat backup {};
        ::stat(path("f").c_str(), &file);
        ::stat(path("f~").c_str(), &backup);
        // A link count of 1 on both names shows the backup is its own inode, not a hard link to
        // the saved file.
        EXPECT_EQ(file.st_nlink, 1u) << "the file and its backup are separate files";
        EXPECT_EQ(backup.st_nlink, 1u);
        EXPECT_EQ(names(), (std::vector<std::string>{"f", "f~"}));
        fs::remove(path("f"));
        fs::remove(path("f~"));
    }
}

// An export replaces its file without keeping the old one, whichever way the file is written:
// through a temporary file or, for a file with a second name, in place. A NAME~ that is there
// already belongs to someone else and stays.
TEST_F(AtomicFileTest, WithoutBackupTheOldContentsGoAndNoBackupIsMade) {
    // With Backup::None the old contents are dropped, and an existing f~ is neither made nor
    // touched.
    for (const AtomicFile::Temporary kind : bothKinds) {
        SCOPED_TRACE(kindName(kind));
        put(path("f"), "old");
        AtomicFile replaced(path("f"), kind, AtomicFile::Backup::None);
        ASSERT_TRUE(replaced.open() && replaced.write("new") && replaced.commit());
        EXPECT_EQ(get(path("f")), "new");
        EXPECT_EQ(names(), std::vector<std::string>{"f"});

        put(path("f~"), "someone's");
        // The second hard link makes the save write the file in place, so both names must still
        // point to the one inode afterwards.
        fs::create_hard_link(path("f"), path("zweiter"));
        AtomicFile inPlace(path("f"), kind, AtomicFile::Backup::None);
        ASSERT_TRUE(inPlace.open() && inPlace.write("newer") && inPlace.commit());
        EXPECT_EQ(get(path("zweiter")), "newer") << "written in place, both names keep one file";
        EXPECT_EQ(get(path("f~")), "someone's");
        EXPECT_EQ(names(), (std::vector<std::string>{"f", "f~", "zweiter"}));
        // Everything is removed so the next kind of temporary starts from an empty folder.
        for (const char* name : {"f", "f~", "zweiter"}) {
            fs::remove(path(name));
        }
    }
}

// Counts the process's open descriptors through /proc/self/fd (Linux). The iterator's own
// descriptor is counted too, but it appears in every call, so comparing counts is unaffected.
int openDescriptors() {
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A replaced file is let go of beside the save; each must be let go of in the end, whatever
// was in the backup's place: a file, a FIFO (which must not block the save), nothing.
TEST_F(AtomicFileTest, LetsGoOfEveryFileItReplaces) {
    // Baseline taken before any save, so the final count must return to exactly this number.
    const int before = openDescriptors();
    for (const AtomicFile::Temporary kind : bothKinds) {
        SCOPED_TRACE(kindName(kind));
        // f~ starts out as a FIFO, so the first save has to replace a FIFO in the backup's place.
        ASSERT_EQ(::mkfifo(path("f~").c_str(), 0600), 0);
        put(path("f"), "old");
        // Twenty saves of 1000 to 1019 bytes. After the last one, f~ holds the second-to-last
        // save, which was 1018 bytes.
        for (int save = 0; save < 20; ++save) {
            ASSERT_TRUE(dovra::save(path("f"), std::string(1000 + save, 'x'), kind));
        }
        EXPECT_EQ(get(path("f~")), std::string(1018, 'x'));
        fs::remove(path("f"));
        fs::remove(path("f~"));
    }
    // A replaced file may be let go of after save returns, so the count is polled: up to 1000
    // checks 10 ms apart, about ten seconds.
    int open = openDescriptors();
    for (int wait = 0; wait < 1000 && open > before; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        open = openDescriptors();
    }
    EXPECT_EQ(open, before) << "replaced files still held after ten seconds";
}

// What a killed save left, and what must stay: a save still running (it holds its lock), and
// names that only look alike.
TEST_F(AtomicFileTest, RemovesLeftOversOfThisFileThatNoSaveHolds) {
    // Left-overs have the pattern ".f.dovra-" followed by exactly six letters or digits. The kept
    // names each break that pattern in one way: seven or five characters, the base name g, no
    // "dovra", no leading dot, or an underscore.
    for (const AtomicFile::Temporary kind : bothKinds) {
        SCOPED_TRACE(kindName(kind));
        put(path("f"), "old");
        const std::vector<std::string> stale = {".f.dovra-Ab12Yz", ".f.dovra-000000"};
        const std::vector<std::string> kept = {
            ".f.dovra-live00", ".f.dovra-Ab12Yz7", ".f.dovra-Ab12Y", ".g.dovra-Ab12Yz",
            ".f.Ab12Yz",       "f.dovra-Ab12Yz",   ".f.dovra-Ab_2Yz"};
        for (const std::string& name : stale) {
            put(path(name), "left over");
        }
        for (const std::string& name : kept) {
            put(path(name), "not ours to remove");
        }
        // The exclusive flock on ".f.dovra-live00" stands for a save still running. The cleanup
        // must see the lock and leave that file alone.
        const int live = ::open(path(".f.dovra-live00").c_str(), O_RDONLY);
        ASSERT_EQ(::flock(live, LOCK_EX), 0);

        ASSERT_TRUE(save(path("f"), "new", kind));

        // Expected afterwards: every kept name plus f and its new backup, sorted as names() lists
        // them. Both stale names must be gone.
        std::vector<std::string> expected = kept;
        expected.push_back("f");
        expected.push_back("f~");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names(), expected);
        ::close(live);
        // The folder is emptied for the other kind of temporary, once the lock has been released.
        for (const std::string& name : names()) {
            fs::remove(path(name));
        }
    }
}

// Runs the body in a child process that, as any program, starts with the default SIGXFSZ and
// may write files of 100 bytes at most; the child's wait status, with the body's result as its
// exit code.
int inChildWithFileSizeLimit(const std::function<int()>& body) {
    // The child restores SIGXFSZ's default action and sets a 100-byte soft and hard limit before
    // running the body. It exits with _exit, so the test framework's exit handling never runs in
    // the child.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body());
    }
    // The raw wait status goes back to the caller, who checks WIFEXITED and WEXITSTATUS.
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "no child process";
    }
    return status;
}

// Written in place (a second hard link), the whole file is checked against the limit before
// its first byte is overwritten.
TEST_F(AtomicFileTest, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
    // The save is run both ways: replaced through a temporary, and written in place because of a
    // second hard link.
    for (const bool secondLink : {false, true}) {
        SCOPED_TRACE(secondLink ? "written in place" : "replaced");
        put(path("f"), "old");
        put(path("f~"), "older");
        if (secondLink) {
            fs::create_hard_link(path("f"), path("zweiter"));
        }
        // The body returns 1 when the save succeeds, so exit code 0 means the save failed as
        // required. If SIGXFSZ had ended the child, WIFEXITED would be false.
        const int status = inChildWithFileSizeLimit(
            [&] { return save(path("f"), std::string(5000, 'x')) ? 1 : 0; });
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must report the failure";
        EXPECT_EQ(get(path("f")), "old");
        EXPECT_EQ(get(path("f~")), "older");
        // Two entries, or three with the second link: no temporary is left after the failed save.
        EXPECT_EQ(names().size(), secondLink ? 3u : 2u);
        // fs::remove only returns false when the name is missing, so this is harmless in the round
        // without the link.
        fs::remove(path("zweiter"));
    }
}

// A null new set with SIG_BLOCK reads the calling thread's mask and leaves it unchanged.
bool blockedHere(int signal) {
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

// True when SIGXFSZ is waiting to be delivered to this thread or to the process.
bool pendingHere(int signal) {
    sigset_t pending;
    ::sigpending(&pending);
    return sigismember(&pending, signal) == 1;
}

// The save holds the signal back on its own thread while it writes, and nowhere else: the
// process keeps the signal's default, and once the save is over it is neither blocked nor
// left pending, whether the save went past the limit or not.
TEST_F(AtomicFileTest, TheFileSizeSignalIsHeldBackOnlyWhileSaving) {
    // The child's exit code is a sum of bits, one per failed check: 1 open, 2 not blocked during
    // the save, 4 blocked on the other thread, 8 wrong write error, 16 commit succeeded past the
    // limit, 32 save within the limit failed, 64 blocked or pending afterwards, 128 action
    // changed. For example, an exit code of 6 means checks 2 and 4 failed. All bits fit in the
    // 8-bit exit status.
    for (const bool pastTheLimit : {false, true}) {
        SCOPED_TRACE(pastTheLimit ? "past the limit" : "within the limit");
        const int status = inChildWithFileSizeLimit([&] {
            int failures = 0;
            {
                // A thread that was there before the save, as the program's other threads are
                // (a new thread would take over the saving thread's mask).
                std::promise<void> saving;
                // The thread is started before open, so it keeps the mask from before the save.
                // The promise lets it check its mask only while the save is open.
                std::thread other([&failures, asked = saving.get_future()]() mutable {
                    asked.wait();
                    failures += blockedHere(SIGXFSZ) ? 4 : 0;
                });
                AtomicFile file(path("f"));
                failures += file.open() ? 0 : 1;
                failures += blockedHere(SIGXFSZ) ? 0 : 2; // held back while the save runs
                saving.set_value();
                other.join();
                const FileResult written = file.write(std::string(pastTheLimit ? 5000 : 50, 'x'));
                const FileResult committed = file.commit();
                if (pastTheLimit) {
                    failures += written.error() == std::errc::file_too_large ? 0 : 8;
                    failures += committed ? 16 : 0;
                } else {
                    failures += written && committed ? 0 : 32;
                }
            }
            // The file object's scope has ended by here, so the save is fully over when the mask
            // and pending set are checked.
            failures += blockedHere(SIGXFSZ) || pendingHere(SIGXFSZ) ? 64 : 0;
            struct sigaction action {};
            ::sigaction(SIGXFSZ, nullptr, &action);
            failures += action.sa_handler == SIG_DFL ? 0 : 128;
            return failures;
        });
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, as bits (see the test)";
        fs::remove(path("f"));
        fs::remove(path("f~"));
    }
}

TEST_F(AtomicFileTest, AFullDiskFailsTheSaveAndLeavesFileAndBackup) {
    // The skip message says SmallDisk needs to mount a small tmpfs at "klein". Without that mount
    // the test cannot run.
    const test::SmallDisk disk(path("klein"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root and a system that allows it";
    }
    const std::string target = path("klein/f");
    for (const bool secondLink : {false, true}) {
        SCOPED_TRACE(secondLink ? "written in place" : "replaced");
        put(target, "old");
        put(target + "~", "older");
        if (secondLink) {
            fs::create_hard_link(target, path("klein/zweiter"));
        }
        // One MiB is expected not to fit on the small disk. The failed save must leave file and
        // backup as they were, in both ways of writing.
        EXPECT_FALSE(save(target, std::string(1 << 20, 'x')));
        EXPECT_EQ(get(target), "old");
        EXPECT_EQ(get(target + "~"), "older");
        EXPECT_EQ(std::distance(fs::directory_iterator(path("klein")), {}), secondLink ? 3 : 2);
        fs::remove(path("klein/zweiter"));
    }
}

// Runs fn in a child process as the given user, with its own umask; true when fn returned true.
bool runAs(uid_t user, gid_t group, mode_t mask, const std::function<bool()>& fn) {
    // The umask is set before switching user. Supplementary groups are cleared and the gid is set
    // before the uid, because once the uid is no longer root these calls are refused. The parent
    // returns true only for a normal exit with code 0.
    const pid_t child = ::fork();
    if (child == 0) {
        ::umask(mask);
        const bool switched = user == ::geteuid() || (::setgroups(0, nullptr) == 0 &&
                                                      ::setgid(group) == 0 && ::setuid(user) == 0);
        ::_exit(switched && fn() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// The file traits the rows compare before and after a save.
struct Identity {
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

Identity identityOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Only the permission bits of the mode are kept, so they can be compared with octal constants.
    return {info.st_ino, info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

// The places where a plain rename would fail or change what the file is. Each row prepares the
// folder as root, saves "new" as the row's user, and checks the result.
TEST_F(AtomicFileTest, SavesWhereARenameWouldFailOrChangeTheFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the rows need root to give files to another user and to become nobody";
    }
    const std::string old = "old contents\r\n";
    // 250 bytes leaves room for the "~" of a backup name. 255 bytes leaves none, since the earlier
    // case showed a 256-byte name is refused as too long.
    const std::string longName(250, 'n');
    const std::string longestName(255, 'm');
    // prepare runs as root before the save, and check receives the Identity taken right after
    // prepare.
    struct Row {
        const char* what;
        uid_t saver;
        mode_t umask;
        std::function<std::string()> prepare; // returns the path to save
        std::function<void(const Identity& before)> check;
    };
    const Row rows[] = {
        {"a writable file in a folder the user may not write", nobody, 022,
         [&] {
             // The folder is root's and 0755, so nobody cannot create a temporary or backup in it,
             // though nobody owns the file. The save can only succeed in place, which the
             // unchanged inode confirms.
             fs::create_directory(path("shared"));
             ::chmod(path("shared").c_str(), 0755);
             put(path("shared/f"), old);
             EXPECT_EQ(::chown(path("shared/f").c_str(), nobody, nogroup), 0);
             return path("shared/f");
         },
         [&](const Identity& before) {
             EXPECT_EQ(get(path("shared/f")), "new");
             EXPECT_EQ(identityOf(path("shared/f")).inode, before.inode);
             EXPECT_FALSE(fs::exists(path("shared/f~"))) << "no room for a backup there";
             EXPECT_EQ(std::distance(fs::directory_iterator(path("shared")), {}), 1);
         }},
        {"a name of 250 bytes", 0, 022,
         [&] {
             put(path(longName), old);
             return path(longName);
         },
         [&](const Identity&) {
             EXPECT_EQ(get(path(longName)), "new");
             EXPECT_EQ(get(path(longName + "~")), old);
             EXPECT_EQ(names(), (std::vector<std::string>{longName, longName + "~"}));
         }},
        {"a name of 255 bytes, whose backup name cannot exist", 0, 022,
         [&] {
             // A backup name would be 256 bytes, so the save goes on without one and leaves only
             // the file.
             put(path(longestName), old);
             return path(longestName);
         },
         [&](const Identity&) {
             EXPECT_EQ(get(path(longestName)), "new");
             EXPECT_EQ(names(), std::vector<std::string>{longestName});
         }},
        {"a link to a file that does not exist yet", 0, 022,
         [&] {
             // The link holds a relative path that does not exist yet. The save must create the
             // file inside "ziel" and keep the link unchanged.
             fs::create_directory(path("ziel"));
             fs::create_symlink("ziel/neu.csv", path("link"));
             return path("link");
         },
         [&](const Identity&) {
             EXPECT_TRUE(fs::is_symlink(path("link")));
             EXPECT_EQ(fs::read_symlink(path("link")), "ziel/neu.csv");
             EXPECT_EQ(get(path("ziel/neu.csv")), "new");
             EXPECT_EQ(std::distance(fs::directory_iterator(path("ziel")), {}), 1);
         }},
        {"a file with a second hard link", 0, 022,
         [&] {
             put(path("f"), old);
             fs::create_hard_link(path("f"), path("zweiter"));
             return path("f");
         },
         [&](const Identity& before) {
             EXPECT_EQ(identityOf(path("f")).inode, before.inode);
             EXPECT_EQ(get(path("zweiter")), "new") << "both names keep one file";
             EXPECT_EQ(get(path("f~")), old);
             EXPECT_EQ(names(), (std::vector<std::string>{"f", "f~", "zweiter"}));
         }},
        {"a second hard link and a backup that is a third", 0, 022,
         [&] {
             // f~ is a third name for the same inode. New bytes written in place would reach it
             // too, so the check requires the backup to keep the old contents.
             put(path("f"), old);
             fs::create_hard_link(path("f"), path("zweiter"));
             fs::create_hard_link(path("f"), path("f~"));
             return path("f");
         },
         [&](const Identity& before) {
             EXPECT_EQ(identityOf(path("f")).inode, before.inode);
             EXPECT_EQ(get(path("zweiter")), "new");
             EXPECT_EQ(get(path("f~")), old) << "the backup does not share the file's new bytes";
         }},
        {"another user's file saved by root", 0, 022,
         [&] {
             // Root saves a file owned by nobody with mode 0604. Owner, group and mode must
             // survive, and the backup must also belong to nobody.
             put(path("f"), old);
             EXPECT_EQ(::chown(path("f").c_str(), nobody, nogroup), 0);
             ::chmod(path("f").c_str(), 0604);
             return path("f");
         },
         [&](const Identity& before) {
             const Identity after = identityOf(path("f"));
             EXPECT_EQ(get(path("f")), "new");
             EXPECT_EQ(after.owner, before.owner);
             EXPECT_EQ(after.group, before.group);
             EXPECT_EQ(after.mode, before.mode);
             EXPECT_EQ(identityOf(path("f~")).owner, before.owner);
             EXPECT_EQ(get(path("f~")), old);
         }},
        {"root's file that the user may write, in the user's folder", nobody, 022,
         [&] {
             // nobody owns the folder and could rename a new file into it. But that file would
             // belong to nobody, so keeping root as owner means writing in place on the same
             // inode.
             fs::create_directory(path("eigen"));
             EXPECT_EQ(::chown(path("eigen").c_str(), nobody, nogroup), 0);
             put(path("eigen/f"), old);
             ::chmod(path("eigen/f").c_str(), 0666);
             return path("eigen/f");
         },
         [&](const Identity& before) {
             const Identity after = identityOf(path("eigen/f"));
             EXPECT_EQ(get(path("eigen/f")), "new");
             EXPECT_EQ(after.inode, before.inode) << "only root may give a file away";
             EXPECT_EQ(after.owner, 0u);
             EXPECT_EQ(after.mode, 0666u);
             EXPECT_EQ(get(path("eigen/f~")), old);
         }},
        {"a new file, whose mode the umask decides", nobody, 027,
         [&] {
             // The umask 027 clears group write and every bit for others, so the check expects
             // 0640 and nobody as owner.
             fs::create_directory(path("eigen"));
             EXPECT_EQ(::chown(path("eigen").c_str(), nobody, nogroup), 0);
             return path("eigen/neu");
         },
         [&](const Identity&) {
             const Identity after = identityOf(path("eigen/neu"));
             EXPECT_EQ(get(path("eigen/neu")), "new");
             EXPECT_EQ(after.mode, 0640u);
             EXPECT_EQ(after.owner, nobody);
         }},
    };
    ::chmod(folder.c_str(), 0755); // so that nobody may reach the rows' folders
    // Every row runs with both kinds of temporary, each time in a folder emptied by the previous
    // run.
    for (const AtomicFile::Temporary kind : bothKinds) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", " + kindName(kind));
            const std::string target = row.prepare();
            const Identity before = identityOf(target);
            // A nobody saver also takes nogroup. Root keeps group 0.
            const gid_t group = row.saver == 0 ? 0 : nogroup;
            ASSERT_TRUE(
                runAs(row.saver, group, row.umask, [&] { return save(target, "new", kind); }));
            row.check(before);
            // Only the folder's contents are removed, so the folder keeps the 0755 that lets
            // nobody reach the rows' folders.
            for (const auto& entry : fs::directory_iterator(folder)) {
                fs::remove_all(entry.path());
            }
        }
    }
}

// File 0444 and folder 0555, both owned by nobody: nobody can neither write the file nor create
// names in the folder, so the save must fail. Exactly the two original entries must remain,
// untouched.
TEST_F(AtomicFileTest, AFailedSaveLeavesFileAndBackupAsTheyWere) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the folder to nobody";
    }
    ::chmod(folder.c_str(), 0755);
    fs::create_directory(path("fest"));
    put(path("fest/f"), "old");
    put(path("fest/f~"), "older");
    EXPECT_EQ(::chown(path("fest/f").c_str(), nobody, nogroup), 0);
    ::chmod(path("fest/f").c_str(), 0444);
    ::chmod(path("fest").c_str(), 0555);
    EXPECT_EQ(::chown(path("fest").c_str(), nobody, nogroup), 0);
    EXPECT_FALSE(runAs(nobody, nogroup, 022, [&] { return save(path("fest/f"), "new"); }))
        << "a read-only file in a read-only folder";
    EXPECT_EQ(get(path("fest/f")), "old");
    EXPECT_EQ(get(path("fest/f~")), "older");
    EXPECT_EQ(std::distance(fs::directory_iterator(path("fest")), {}), 2);
}

} // namespace
} // namespace dovra
