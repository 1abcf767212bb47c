// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The texts of the window "Dovra – Ähnliche Kronkorken".
namespace dovra::texts::similar {

inline QString title() {
    return QStringLiteral("Dovra – Ähnliche Kronkorken");
}
inline QString menuEntry() {
    return QStringLiteral("Ähnliche Kronkorken...");
}
inline QStringList columns() {
    return {QStringLiteral("SNR"),  QStringLiteral("KNR"),       QStringLiteral("Name"),
            QStringLiteral("Land"), QStringLiteral("Funddatum"), QStringLiteral("Ähnlichkeit")};
}
// With nothing typed: how the window is used.
inline QString howToUse() {
    return QStringLiteral("Einen Namen ins Formular tippen: Hier erscheinen die Kronkorken der "
                          "Sammlung mit ähnlichem Namen, die ähnlichsten zuerst. Ein Klick auf "
                          "eine Zeile wählt den Kronkorken in der Liste.");
}
inline QString noneSimilar() {
    return QStringLiteral("Kein Kronkorken der Sammlung hat einen ähnlichen Namen.");
}
// "3 ähnliche Kronkorken zu „Bitburger“"
inline QString found(int count, const QString& name) {
    if (count == 1) {
        return QStringLiteral("1 ähnlicher Kronkorken zu „%1“").arg(name);
    }
    return QStringLiteral("%1 ähnliche Kronkorken zu „%2“")
        .arg(QLocale(QLocale::German).toString(count), name);
}
inline QString percent(int value) {
    return QStringLiteral("%1 %").arg(value);
}

} // namespace dovra::texts::similar
