#include "Desktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace dovra::toolkit {

void useProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/dovra/dovra-%1.png").arg(size), QSize(size, size));
    }
    QGuiApplication::setWindowIcon(icon);
}

bool useQtGermanTexts() {
    // Installed once per process: each start of the program's windows would otherwise stack
    // another copy in front of the last.
    static QTranslator translator;
    static const bool loaded = [] {
        if (!translator.load(QStringLiteral("qtbase_de"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            return false;
        }
        QCoreApplication::installTranslator(&translator);
        return true;
    }();
    return loaded;
}

} // namespace dovra::toolkit
