// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Processes.h"

#include <string>

namespace dovra::bench {

// A virtual X server (Xvfb) of the benchmark's own, for as long as this object lives.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; } // ":N"
    pid_t pid() const { return server_.pid; }

private:
    Child server_;
    std::string display_;
};

// What a user gets from the real program in a real window.
struct WindowRun {
    double startup = -1; // ms from exec until the new process fell idle with its window shown
    long startupPeakKilobytes = -1; // the process's peak resident memory then
    double open = -1;               // ms from the Return key in the open dialog until it fell idle
    long peakKilobytes = -1;        // the process's peak resident memory after the open
    std::string failure;            // why the run does not count; empty when it does
};

// Starts `program` in the X server with `folder` as its home, where the open dialog begins, and
// opens `fileName` there the way a user does: the menu "Datei", "Öffnen", the name typed into
// the dialog, Return. With a `warmUpFileName`, that file is opened the same way first, so the
// timed open runs in a process that has already shown its window and a dialog.
WindowRun openInRealWindow(const XServer& server, const std::string& program,
                           const std::string& folder, const std::string& fileName,
                           const std::string& warmUpFileName = {});

// Starts `program` with the settings given: the start-up until it falls idle, and its peak
// resident memory then.
WindowRun startUntilIdle(const std::string& program, const std::vector<std::string>& settings);

} // namespace dovra::bench
