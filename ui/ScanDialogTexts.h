// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts of the window "Dovra – Scan einlesen".
namespace dovra::texts::scanDialog {

inline QString title() {
    return QStringLiteral("Dovra – Scan einlesen");
}
// "70 Kronkorken erkannt"
inline QString found(int count) {
    return QStringLiteral("%1 Kronkorken erkannt").arg(count);
}
// Describes ScanView's handling: a click toggles an outline, a drag on empty space draws one.
inline QString hint() {
    return QStringLiteral("Ein Klick in einen Umriss nimmt ihn heraus, ein zweiter bringt ihn "
                          "zurück; Ziehen auf freier Fläche zeichnet einen neuen Umriss.");
}
inline QString view() {
    return QStringLiteral("Scan mit erkannten Kronkorken");
}
inline QString asNew() {
    return QStringLiteral("Als neue Kronkorken");
}
inline QString asFirstPicture() {
    return QStringLiteral("Den gezeigten Kronkorken zuordnen, als erstes Bild");
}
inline QString asBack() {
    return QStringLiteral("Den gezeigten Kronkorken zuordnen, als Rückseite");
}
// Serves both as the caption beside the line edit and as the line edit's accessible name.
inline QString folder() {
    return QStringLiteral("Bilderordner:");
}
inline QString chooseFolder() {
    return QStringLiteral("...");
}
// Title of the folder picker, also used as the browse button's accessible name.
inline QString chooseFolderTitle() {
    return QStringLiteral("Bilderordner");
}
// The folder proposed beside the scan.
inline QString defaultFolderName() {
    return QStringLiteral("Kronkorken");
}
inline QString take() {
    return QStringLiteral("Übernehmen");
}
inline QString cancel() {
    return QStringLiteral("Abbrechen");
}

// Why the folder cannot be taken, shown under it.
inline QString noFolder() {
    return QStringLiteral("Bitte einen Bilderordner angeben.");
}
inline QString semicolonInFolder() {
    // folderProblem() refuses a semicolon anywhere in the resolved path, not only in the typed
    // part.
    return QStringLiteral("Der Bilderordner darf kein „;“ enthalten: die Sammlungsdatei trennt "
                          "ihre Felder damit.");
}
// character is the single code point folderProblem() found outside Windows-1252.
inline QString characterInFolder(const QString& character) {
    return QStringLiteral("Das Zeichen „%1“ im Bilderordner kann die Sammlungsdatei nicht "
                          "speichern. Bitte einen anderen Ordner wählen.")
        .arg(character);
}
inline QString lineBreakInFolder() {
    return QStringLiteral("Der Bilderordner darf keinen Zeilenumbruch enthalten.");
}
// reason is the system's explanation from writeFailureReason, appended after a space.
inline QString folderNotMade(const QString& reason) {
    return QStringLiteral("Der Bilderordner kann nicht angelegt werden. %1").arg(reason);
}
inline QString notAFolder() {
    return QStringLiteral("Unter diesem Namen gibt es schon eine Datei, keinen Ordner.");
}

// What assigning to the list's rows leaves out, said before anything happens.
inline QString moreOutlinesThanRows(int outlines, int rows) {
    // Arguments fill in the order rows, outlines, difference; 70 outlines and 65 rows give "65 …
    // 70 … die letzten 5". Called only when outlines exceed rows, so the difference is positive.
    return QStringLiteral("Die Liste zeigt %1 Kronkorken, der Scan hat %2 Umrisse: die letzten %3 "
                          "werden nicht übernommen.")
        .arg(rows)
        .arg(outlines)
        .arg(outlines - rows);
}
inline QString rowsWithoutFirstPicture(int count) {
    // Singular for exactly one, plural otherwise; update() never passes zero.
    return count == 1 ? QStringLiteral("1 der gezeigten Kronkorken hat noch kein erstes Bild; "
                                       "seine Rückseite wird nicht übernommen.")
                      : QStringLiteral("%1 der gezeigten Kronkorken haben noch kein erstes Bild; "
                                       "ihre Rückseiten werden nicht übernommen.")
                            .arg(count);
}

} // namespace dovra::texts::scanDialog
