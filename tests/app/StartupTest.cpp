// SPDX-License-Identifier: GPL-3.0-or-later
// The program starts once, as it was started: whatever way a user launches it, it reaches its
// event loop without executing itself again, and passes nothing on to the programs it starts.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const program = DOVRA_EXECUTABLE;
const char* const loader = "/lib64/ld-linux-x86-64.so.2";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// User and system time the process has used so far, in clock ticks.
long cpuTicks(pid_t pid) {
    std::istringstream stat(fileText("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    // The name in parentheses holds no blank here; fields 14 and 15 are utime and stime.
    for (int i = 1; i < 14 && stat >> field; ++i) {
    }
    long user = 0, system = 0;
    stat >> user >> system;
    return user + system;
}

std::string setGroupIdCopy();

struct Launch {
    const char* how;
    std::vector<std::string> (*argv)(); // empty when this way cannot be set up here
};

void PrintTo(const Launch& launch, std::ostream* out) {
    *out << launch.how;
}

class StartupTest : public testing::TestWithParam<Launch> {};

TEST_P(StartupTest, StartsOnceAndWaitsForInput) {
    const Launch& launch = GetParam();
    const std::vector<std::string> arguments = launch.argv();
    if (arguments.empty()) {
        GTEST_SKIP() << launch.how << ": cannot be set up here (needs root and a file system "
                     << "that keeps the set-group-ID bit)";
    }
    ASSERT_EQ(::access(arguments.front().c_str(), X_OK), 0) << arguments.front();
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // No GLIBC_TUNABLES: the program must not need it, nor set it for itself.
    std::string home = "HOME=" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "/root");
    char platform[] = "QT_QPA_PLATFORM=offscreen";
    char path[] = "PATH=/usr/bin:/bin";
    char* environment[] = {platform, path, home.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environment), 0);

    // Start-up is over long before this; a program that restarts itself without end keeps a
    // core busy, one that cannot start has ended.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long ticksBefore = cpuTicks(child);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    int status = 0;
    const bool ended = ::waitpid(child, &status, WNOHANG) == child;
    const long busy = cpuTicks(child) - ticksBefore;
    const std::string environ = fileText("/proc/" + std::to_string(child) + "/environ");
    const std::string cmdline = fileText("/proc/" + std::to_string(child) + "/cmdline");
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_FALSE(ended) << launch.how << ": the program ended at start-up, status " << status;
    EXPECT_LT(busy, ::sysconf(_SC_CLK_TCK) / 2) << launch.how << ": busy while waiting for input";
    EXPECT_EQ(environ.find("GLIBC_TUNABLES"), std::string::npos)
        << launch.how << ": the environment was changed";
    EXPECT_EQ(cmdline.substr(0, cmdline.find('\0')), arguments.front()) << launch.how;
}

// A copy of the program that runs set-group-ID, as an installation may make it: glibc then runs
// it in secure mode, where it ignores and drops what the environment says about the allocator.
std::string setGroupIdCopy() {
    static const std::string copy = [] {
        const std::string folder = testing::TempDir() + "dovra-sgid";
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/dovra";
        std::filesystem::copy_file(program, file,
                                   std::filesystem::copy_options::overwrite_existing);
        // The group must differ from the caller's for the system to count it as a change of ID.
        const gid_t group = ::getgid() == 65534 ? 0 : 65534;
        struct stat status {};
        if (::chown(file.c_str(), ::getuid(), group) != 0 || ::chmod(file.c_str(), 02755) != 0 ||
            ::stat(file.c_str(), &status) != 0 || !(status.st_mode & S_ISGID)) {
            return std::string();
        }
        return file;
    }();
    return copy;
}

INSTANTIATE_TEST_SUITE_P(
    Launches, StartupTest,
    testing::Values(Launch{"directly", [] { return std::vector<std::string>{program}; }},
                    Launch{"by the dynamic loader",
                           [] {
                               return std::vector<std::string>{loader, program};
                           }},
                    Launch{"set-group-ID",
                           [] {
                               const std::string copy = setGroupIdCopy();
                               return copy.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{copy};
                           }}),
    [](const testing::TestParamInfo<Launch>& info) { return std::to_string(info.index); });

} // namespace
