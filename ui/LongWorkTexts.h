// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts of the window that long work shows.
namespace dovra::texts::longWork {

inline QString cancel() {
    return QStringLiteral("Abbrechen");
}
inline QString exportTitle() {
    return QStringLiteral("Dovra – Exportieren");
}
inline QString printTitle() {
    return QStringLiteral("Dovra – Drucken");
}
inline QString scanTitle() {
    return QStringLiteral("Dovra – Scan einlesen");
}

} // namespace dovra::texts::longWork
