// SPDX-License-Identifier: GPL-3.0-or-later
#include "Processes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace dovra::bench {

double milliseconds(const Clock& clock) {
    return clock.nsecsElapsed() / 1e6;
}

namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        bool replaced = false;
        for (const std::string& setting : settings) {
            const std::size_t nameEnd = setting.find('=');
            replaced |=
                nameEnd != std::string::npos &&
                text.substr(0, nameEnd + 1) == std::string_view(setting).substr(0, nameEnd + 1);
        }
        if (!replaced) {
            result.emplace_back(text);
        }
    }
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// The first line of a small /proc file that starts with `key`, after the key; empty if none.
std::string procField(const std::string& path, const char* key) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        return {};
    }
    char line[512];
    std::string found;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, key, std::strlen(key)) == 0) {
            found = line + std::strlen(key);
            break;
        }
    }
    std::fclose(file);
    return found;
}

long statusKilobytes(pid_t pid, const char* key) {
    const std::string value = procField("/proc/" + std::to_string(pid) + "/status", key);
    return value.empty() ? -1 : std::atol(value.c_str());
}

// Calls `visit` with the /proc folder of every thread of the process; false if it has none.
template <typename Visit> bool forEachThread(pid_t pid, Visit visit) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/task/";
    DIR* tasks = ::opendir(folder.c_str());
    if (!tasks) {
        return false;
    }
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.') {
            visit(folder + entry->d_name);
        }
    }
    ::closedir(tasks);
    return true;
}

// Running, waiting to run, or waiting for the disk: not idle, whatever its processor time says.
bool anyThreadBusy(pid_t pid) {
    bool busy = false;
    forEachThread(pid, [&](const std::string& thread) {
        std::FILE* file = std::fopen((thread + "/stat").c_str(), "r");
        char text[512] = {};
        if (file && std::fgets(text, sizeof text, file)) {
            // The state follows the command name, which ends with the last ')'.
            const char* close = std::strrchr(text, ')');
            busy |= close && close[1] == ' ' && (close[2] == 'R' || close[2] == 'D');
        }
        if (file) {
            std::fclose(file);
        }
    });
    return busy;
}

} // namespace

Child startChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& settings, bool captureOutput, bool quiet) {
    Child child;
    int pipeEnds[2] = {-1, -1};
    if (captureOutput && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environment = environmentWith(settings);
    const std::vector<char*> argv = pointers(argumentTexts);
    const std::vector<char*> envp = pointers(environment);
    const int failed =
        posix_spawnp(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        ::close(pipeEnds[1]);
        child.output = pipeEnds[0];
    }
    if (failed) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(failed));
        child.pid = -1;
    }
    return child;
}

std::string finishChild(Child& child) {
    std::string output;
    char buffer[256];
    for (ssize_t got;
         child.output >= 0 && (got = ::read(child.output, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    if (child.output >= 0) {
        ::close(child.output);
        child.output = -1;
    }
    if (child.pid > 0) {
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        child.pid = -1;
    }
    return output;
}

void stopChild(Child& child) {
    if (child.pid > 0) {
        ::kill(child.pid, SIGTERM);
    }
    finishChild(child);
}

long residentKilobytes(pid_t pid) {
    return statusKilobytes(pid, "VmRSS:");
}

long peakResidentKilobytes(pid_t pid) {
    return statusKilobytes(pid, "VmHWM:");
}

void resetPeakResident() {
    // "5" sets the peak back to the present resident size (Linux 4.0 and later).
    if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

long long processorNanoseconds(pid_t pid) {
    long long total = 0;
    const bool alive = forEachThread(pid, [&](const std::string& thread) {
        if (std::FILE* file = std::fopen((thread + "/schedstat").c_str(), "r")) {
            long long onCpu = 0;
            if (std::fscanf(file, "%lld", &onCpu) == 1) {
                total += onCpu;
            }
            std::fclose(file);
        }
    });
    return alive ? total : -1;
}

double waitUntilBusy(pid_t pid, const Clock& since) {
    constexpr double giveUp = 5'000; // ms
    const timespec pollInterval{0, 1'000'000};
    // Work read after a moment is at least the work done by that moment: while the reading
    // shows nothing new, the process was still idle when it was taken.
    double seenIdle = milliseconds(since);
    const long long idleWork = processorNanoseconds(pid);
    for (;;) {
        const double at = milliseconds(since);
        const long long work = processorNanoseconds(pid);
        if (work < 0 || at > giveUp) {
            return -1;
        }
        if (work > idleWork) {
            return seenIdle;
        }
        seenIdle = at;
        ::nanosleep(&pollInterval, nullptr);
    }
}

double waitUntilIdle(pid_t pid, const Clock& since, pid_t server) {
    // Idle: less than quietWork of processor time over quietSpan. Long enough to bridge the
    // waits for the X server and for a turn on a busy machine's processors, short enough not to
    // wait for long after the work is done.
    constexpr double quietSpan = 250;          // ms
    constexpr long long quietWork = 3'000'000; // ns
    constexpr double giveUp = 120'000;         // ms
    const timespec pollInterval{0, 2'000'000};
    struct Sample {
        double at;
        long long work;
    };
    std::deque<Sample> samples; // the front: the earliest moment that may have begun the quiet
    for (;;) {
        const long long work = processorNanoseconds(pid);
        const long long serverWork = server > 0 ? processorNanoseconds(server) : 0;
        const double now = milliseconds(since);
        if (work < 0 || serverWork < 0 || now > giveUp) {
            return -1;
        }
        samples.push_back({now, work + serverWork});
        while (samples.size() > 1 && work + serverWork - samples.front().work >= quietWork) {
            samples.pop_front();
        }
        if (now - samples.front().at >= quietSpan && !anyThreadBusy(pid) &&
            !(server > 0 && anyThreadBusy(server))) {
            return samples.front().at;
        }
        ::nanosleep(&pollInterval, nullptr);
    }
}

} // namespace dovra::bench
