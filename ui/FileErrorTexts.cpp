// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileErrorTexts.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace dovra {

namespace {

struct Reason {
    int error;
    std::string_view text;
};

// Each sentence fits, behind the longest notice it follows, in the three lines of the main
// window's status text.
constexpr std::array reasons{
    Reason{ENOSPC, "Der Datenträger ist voll."},
    Reason{EDQUOT, "Der zugeteilte Platz auf dem Datenträger ist aufgebraucht."},
    Reason{EACCES, "Keine Berechtigung, in diesen Ordner zu schreiben."},
    Reason{EPERM, "Die Datei ist gegen Änderungen gesperrt."},
    Reason{EROFS, "Der Datenträger ist schreibgeschützt."},
    Reason{EFBIG, "Die Datei ist zu groß für dieses Dateisystem."},
    Reason{ENOENT, "Den Ordner gibt es nicht."},
    Reason{ENOTDIR, "Ein Teil des Pfads ist eine Datei, kein Ordner."},
    Reason{EISDIR, "Unter dem Namen steht schon ein Ordner."},
    Reason{ENAMETOOLONG, "Der Dateiname ist zu lang."},
    Reason{EIO, "Beim Schreiben trat ein Ein-/Ausgabefehler auf."},
    Reason{ENOMEM, "Es ist nicht genug Arbeitsspeicher frei."},
};

} // namespace

std::string writeFailureReason(std::error_code error) {
    for (const Reason& reason : reasons) {
        if (error.value() == reason.error) {
            return std::string(reason.text);
        }
    }
    return "Das System meldet den Fehler Nr. " + std::to_string(error.value()) + ".";
}

} // namespace dovra
