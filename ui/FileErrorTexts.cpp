// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileErrorTexts.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace dovra {

namespace {

// One system error number with the sentence shown for it; in a table, the first entry with a
// matching number wins.
struct Reason {
    int error;
    std::string_view text;
};

// Each sentence fits, behind the longest notice it follows, in the three lines of the main
// window's status text.
constexpr std::array writeReasons{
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

// A file that is read is named by the user, so its sentences speak of the file, not the folder.
constexpr std::array readReasons{
    Reason{ENOENT, "Die Datei gibt es nicht."},
    Reason{EACCES, "Keine Berechtigung, die Datei zu lesen."},
    Reason{EPERM, "Das System verweigert den Zugriff auf die Datei."},
    Reason{ENOTDIR, "Ein Teil des Pfads ist eine Datei, kein Ordner."},
    Reason{EISDIR, "Unter dem Namen steht ein Ordner, keine Datei."},
    Reason{ENAMETOOLONG, "Der Dateiname ist zu lang."},
    Reason{ELOOP, "Der Pfad führt über zu viele Verknüpfungen."},
    Reason{EIO, "Beim Lesen trat ein Ein-/Ausgabefehler auf."},
    Reason{EOVERFLOW, "Die Datei ist zu groß für dieses System."},
    Reason{EMFILE, "Das Programm hat zu viele Dateien zugleich geöffnet."},
    Reason{ENFILE, "Das System hat zu viele Dateien zugleich geöffnet."},
    Reason{ENOMEM, "Es ist nicht genug Arbeitsspeicher frei."},
};

// Only error.value() is compared, never the category, so any error_code with a listed number gets
// that entry's sentence.
template <std::size_t N>
std::string reasonFrom(const std::array<Reason, N>& reasons, std::error_code error) {
    for (const Reason& reason : reasons) {
        if (error.value() == reason.error) {
            return std::string(reason.text);
        }
    }
    // Any other number is reported as it stands. For example, a value of 1234 gives "Das System
    // meldet den Fehler Nr. 1234.", and a value of 0 gives "Nr. 0.".
    return "Das System meldet den Fehler Nr. " + std::to_string(error.value()) + ".";
}

} // namespace

// Uses the table that speaks of folders and free space. ENOENT here means the folder is missing.
std::string writeFailureReason(std::error_code error) {
    return reasonFrom(writeReasons, error);
}

// The same numbers can read differently here: ENOENT names the file, not the folder. ELOOP, EMFILE
// and ENFILE appear only in this table, while ENOSPC, EDQUOT, EROFS and EFBIG fall back to the
// numbered sentence.
std::string readFailureReason(std::error_code error) {
    return reasonFrom(readReasons, error);
}

} // namespace dovra
