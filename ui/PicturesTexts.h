// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts of the window "Dovra – Bilder".
namespace dovra::texts::pictures {

// The window's title; menuEntry below is the text of the menu item that opens it.
inline QString title() {
    return QStringLiteral("Dovra – Bilder");
}
inline QString menuEntry() {
    return QStringLiteral("Bilder...");
}
// Shown as the whole caption when no caption is given.
inline QString noneSelected() {
    return QStringLiteral(
        "Kein Kronkorken gewählt. Ein Klick in die Liste zeigt hier seine Bilder.");
}
// Added on a line under the cap's caption when it has no picture paths.
inline QString noPicture() {
    return QStringLiteral("Dieser Kronkorken hat kein Bild.");
}
// Stands in a cell in place of a picture that failed to load.
inline QString unreadable() {
    return QStringLiteral("Bild nicht lesbar");
}
// "Bild 2 von 3: /pfad/1-1-2.png"
inline QString pictureName(int number, int count) {
    return QStringLiteral("Bild %1 von %2").arg(number).arg(count);
}

} // namespace dovra::texts::pictures
