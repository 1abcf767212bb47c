// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealWindow.h"

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace dovra::bench {

XServer::XServer() {
    // -displayfd: the server picks a free display and names it on its output once it accepts
    // connections, so nothing has to guess a number or wait for a socket.
    server_ = startChild("Xvfb", {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24"}, {},
                         true, true);
    std::string number;
    char c = 0;
    while (server_.output >= 0 && ::read(server_.output, &c, 1) == 1 && c != '\n') {
        number += c;
    }
    if (!number.empty()) {
        display_ = ":" + number;
    }
}

XServer::~XServer() {
    stopChild(server_);
}

namespace {

// Input as a user gives it, through the X server, by xdotool; what it printed.
std::string xdotool(const XServer& server, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Child tool = startChild("xdotool", argv, {"DISPLAY=" + server.display()}, true, true);
    return finishChild(tool);
}

// The first visible window of the process whose title matches the pattern; empty when none.
std::string findWindow(const XServer& server, pid_t pid, const std::string& titlePattern) {
    const std::string found = xdotool(server, {"search", "--all", "--onlyvisible", "--pid",
                                               std::to_string(pid), "--name", titlePattern});
    return found.substr(0, found.find('\n'));
}

// One run of the real program in the X server; ends the process when it goes.
class WindowSession {
public:
    WindowSession(const XServer& server, const std::string& program, const std::string& home)
        : server_(server) {
        const std::string runtime = home + "/runtime";
        ::mkdir(runtime.c_str(), 0700);
        Clock clock;
        clock.start();
        child_ = startChild(program, {program},
                            {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb", "HOME=" + home,
                             "XDG_RUNTIME_DIR=" + runtime});
        startup = child_.pid > 0 ? waitUntilIdle(child_.pid, clock, server.pid()) : -1;
        if (startup >= 0) {
            window_ = findWindow(server_, child_.pid, "^Dovra$");
        }
    }
    ~WindowSession() { stopChild(child_); }

    pid_t pid() const { return child_.pid; }
    bool shown() const { return !window_.empty(); }

    // Opens the file in the home folder through the menu and the open dialog. The milliseconds
    // from the Return key until the program fell idle; negative, with `failure` set, when the
    // dialog did not come or did not go.
    double open(const std::string& fileName) {
        // "Datei" is the menu bar's only menu, at its left end; its first item is "Öffnen".
        xdotool(server_, {"mousemove", "--window", window_, "20", "8", "click", "1"});
        settle();
        xdotool(server_, {"key", "Down", "Return"});
        settle();
        if (findWindow(server_, child_.pid, "ffnen$").empty()) {
            failure = "the open dialog did not appear";
            return -1;
        }
        xdotool(server_, {"type", "--delay", "10", fileName});
        settle();
        // The program is idle until the key arrives: the time counts from the last moment it
        // was seen idle, not from xdotool's own start-up. A blink of the text cursor in between
        // can only make the figure larger.
        Clock clock;
        clock.start();
        Child key = startChild("xdotool", {"xdotool", "key", "Return"},
                               {"DISPLAY=" + server_.display()}, false, true);
        const double pressed = waitUntilBusy(child_.pid, clock);
        finishChild(key);
        const double idle = waitUntilIdle(child_.pid, clock, server_.pid());
        if (pressed < 0 || idle < 0 || !findWindow(server_, child_.pid, "ffnen$").empty()) {
            failure = "the open dialog did not close";
            return -1;
        }
        return idle - pressed;
    }

    double startup = -1;
    std::string failure;

private:
    void settle() {
        Clock clock;
        clock.start();
        waitUntilIdle(child_.pid, clock, server_.pid());
    }

    const XServer& server_;
    Child child_;
    std::string window_;
};

} // namespace

WindowRun openInRealWindow(const XServer& server, const std::string& program,
                           const std::string& folder, const std::string& fileName,
                           const std::string& warmUpFileName) {
    WindowRun run;
    WindowSession session(server, program, folder);
    run.startup = session.startup;
    run.startupPeakKilobytes = peakResidentKilobytes(session.pid());
    if (!session.shown()) {
        run.failure = "the main window did not appear";
        return run;
    }
    if (!warmUpFileName.empty() && session.open(warmUpFileName) < 0) {
        run.failure = session.failure;
        return run;
    }
    const long before = residentKilobytes(session.pid());
    run.open = session.open(fileName);
    run.peakKilobytes = peakResidentKilobytes(session.pid());
    run.failure = session.failure;
    // A name the program does not find makes it create an empty file: fast, and no open at all.
    // The records of a collection file take at least a quarter of its size in memory.
    const long grown = residentKilobytes(session.pid()) - before;
    const long fileKilobytes =
        QFileInfo(QString::fromStdString(folder + "/" + fileName)).size() / 1024;
    if (run.failure.empty() && grown < fileKilobytes / 4) {
        run.failure = "the program holds too little memory for the file: " + std::to_string(grown) +
                      " kB more";
    }
    return run;
}

WindowRun startUntilIdle(const std::string& program, const std::vector<std::string>& settings) {
    WindowRun run;
    Clock clock;
    clock.start();
    Child child = startChild(program, {program}, settings);
    run.startup = child.pid > 0 ? waitUntilIdle(child.pid, clock) : -1;
    run.peakKilobytes = child.pid > 0 ? peakResidentKilobytes(child.pid) : -1;
    stopChild(child);
    return run;
}

} // namespace dovra::bench
