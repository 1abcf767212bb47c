// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dovra::bench {

using Clock = QElapsedTimer;

double milliseconds(const Clock& clock);

// How long `act` takes, in milliseconds.
template <typename Act> double timed(Act&& act) {
    Clock clock;
    clock.start();
    act();
    return milliseconds(clock);
}

// A process the benchmark started, with its standard output on a pipe when asked for.
struct Child {
    pid_t pid = -1;
    int output = -1; // read end of the child's standard output, or -1
};

// Starts the program (found on PATH unless it has a slash) with the arguments given (argv[0]
// included) and the environment of this process, changed by `settings` ("NAME=value"); `quiet`
// sends its error output nowhere. -1 as pid when it cannot be started.
Child startChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& settings = {}, bool captureOutput = false,
                 bool quiet = false);

// Reads the child's output until its end, then waits for the child.
std::string finishChild(Child& child);

// Ends a child this benchmark started and reaps it.
void stopChild(Child& child);

// Resident memory of a process in kilobytes: now (VmRSS) and its peak (VmHWM). The peak is the
// process image's own: unlike getrusage, it forgets the image the process came from before exec.
long residentKilobytes(pid_t pid);
long peakResidentKilobytes(pid_t pid);
// Lets the peak of this process start again from what it holds now.
void resetPeakResident();

// Processor time all threads of the process have used, in nanoseconds.
long long processorNanoseconds(pid_t pid);

// Waits until the process falls idle: it uses almost no processor time for a while and none of
// its threads runs, waits to run or waits for the disk. Returns the milliseconds from `since` until
// the moment after which it stayed idle; negative when it exited or did not fall idle within two
// minutes. A blinking text cursor costs a fraction of a millisecond every half second and does not
// count as work. With the pid of its X server, that has to fall idle too: a program waiting for a
// busy server to draw its window is not done.
double waitUntilIdle(pid_t pid, const Clock& since, pid_t server = -1);

// Waits until the idle process starts to work. Returns the milliseconds from `since` until the
// last moment it was seen idle; negative when it exited or did not start within five seconds.
double waitUntilBusy(pid_t pid, const Clock& since);

} // namespace dovra::bench
