// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

namespace dovra::toolkit {

// Adds one bundled PNG per size, for example :/dovra/dovra-32.png at 32 by 32, and makes the set
// the default icon of every window.
void useProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/dovra/dovra-%1.png").arg(size), QSize(size, size));
    }
    QGuiApplication::setWindowIcon(icon);
}

} // namespace dovra::toolkit
