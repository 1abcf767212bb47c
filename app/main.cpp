// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/App.h"
#include "app/StartCommand.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A variable counts only when it exists and is non-empty, so an exported but empty DISPLAY still
// counts as absent. Any one of the three is enough, which lets QT_QPA_PLATFORM select a platform
// such as vnc without any display variable.
bool displayAvailable() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    if (!displayAvailable()) {
        // The suggested commands are built from the running executable and PATH so they can be
        // pasted as they are.
        const std::string command =
            dovra::startCommand(dovra::runningExecutable(), std::getenv("PATH"));
        std::fprintf(stderr,
                     "dovra: keine Anzeige gefunden (DISPLAY und WAYLAND_DISPLAY sind leer).\n"
                     "In einer Desktop-Sitzung starten, oder ohne Bildschirm mit "
                     "»xvfb-run -a %s« oder »QT_QPA_PLATFORM=vnc %s« (VNC-Betrachter auf "
                     "Port 5900).\n",
                     command.c_str(), command.c_str());
        // The program returns before QApplication is constructed, because Qt cannot start without
        // a platform.
        return 1;
    }
    QApplication application(argc, argv);
    // dialogs is declared before app, so it outlives app, which is given it by reference.
    dovra::toolkit::QtDialogs dialogs;
    dovra::App app(dialogs);
    return app.run();
}
