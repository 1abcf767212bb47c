// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The texts of the window "Dovra – Ähnliche Kronkorken".
namespace dovra::texts::similar {

// Every text here is built anew on each call; this one is the title SimilarWindow's constructor
// gives its window.
inline QString title() {
    return QStringLiteral("Dovra – Ähnliche Kronkorken");
}
inline QString menuEntry() {
    return QStringLiteral("Ähnliche Kronkorken...");
}
// Six headers whose order must match the cells SimilarWindow::fill puts into columns 0 to 5; the
// window also takes its column count from the size of this list.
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
    // One cap needs the singular "ähnlicher", and the bare digit needs no locale formatting.
    if (count == 1) {
        return QStringLiteral("1 ähnlicher Kronkorken zu „%1“").arg(name);
    }
    // The German locale groups thousands with a dot, so 12400 becomes "12.400"; the two-argument
    // arg fills %1 and %2 in one pass, so a typed name that itself contains "%1" is not replaced a
    // second time.
    return QStringLiteral("%1 ähnliche Kronkorken zu „%2“")
        .arg(QLocale(QLocale::German).toString(count), name);
}
// "2 ähnliche Kronkorken zum Bild „foto.jpg“"
inline QString foundByPicture(int count, const QString& file) {
    // Same split as found(): the singular wording for exactly one cap, otherwise the plural with a
    // locale-formatted count.
    if (count == 1) {
        return QStringLiteral("1 ähnlicher Kronkorken zum Bild „%1“").arg(file);
    }
    return QStringLiteral("%1 ähnliche Kronkorken zum Bild „%2“")
        .arg(QLocale(QLocale::German).toString(count), file);
}
inline QString noneByPicture(const QString& file) {
    return QStringLiteral("Kein Bild der Sammlung sieht „%1“ ähnlich.").arg(file);
}
inline QString noCapOnPicture(const QString& file) {
    return QStringLiteral("Auf dem Bild „%1“ ist kein Kronkorken zu erkennen.").arg(file);
}
inline QString readingPicture(const QString& file) {
    return QStringLiteral("Das Bild „%1“ wird gelesen...").arg(file);
}
inline QString searchPicture() {
    return QStringLiteral("Bild suchen...");
}
inline QString searchPictureTitle() {
    return QStringLiteral("Bild suchen");
}
// Two entries, each a label followed by its patterns, all separated by '|', with the patterns
// inside an entry separated by ';'.
inline QString searchPictureFilter() {
    return QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp)|*.png;*.jpg;*.jpeg;*.bmp|"
                          "Alle Dateien (*)|*");
}
// "Bilder verglichen: 12.400 von 100.000", and how many of them could not be read.
inline QString compared(int done, int total, int unreadable) {
    // One German locale formats all three counts, so each gets the same thousands dot.
    const QLocale german(QLocale::German);
    QString text = QStringLiteral("Bilder verglichen: %1 von %2")
                       .arg(german.toString(done), german.toString(total));
    // The unreadable part is added only when it is positive: compared(5, 10, 0) gives "Bilder
    // verglichen: 5 von 10", while compared(5, 10, 2) adds " (2 nicht lesbar)".
    if (unreadable > 0) {
        text += QStringLiteral(" (%1 nicht lesbar)").arg(german.toString(unreadable));
    }
    return text;
}
// The value goes in as plain digits with a space before the sign: 87 gives "87 %".
inline QString percent(int value) {
    return QStringLiteral("%1 %").arg(value);
}

} // namespace dovra::texts::similar
