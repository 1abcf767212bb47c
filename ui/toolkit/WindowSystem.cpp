#include "WindowSystem.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyleFactory>

namespace dovra::toolkit {

void initialiseWindowSystem() {
    // One look everywhere, and the small GUI font the fixed layout was drawn for.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);
    }
    QFont font = QApplication::font();
    // Arial's metrics, where they are installed, come closest to what the layout was drawn for.
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans"))) {
        font.setFamily(QStringLiteral("Liberation Sans"));
    }
    font.setPointSize(8);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace dovra::toolkit
