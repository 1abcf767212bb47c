// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystem.h"

#include "Desktop.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>
#include <memory>

namespace dovra::toolkit {

QString germanTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool speakGerman(const QString& translationsFolder) {
    // The window system the program was made for is German, whatever the user's locale: month
    // names, dates and the texts of Qt's own dialogs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto translator = std::make_unique<QTranslator>();
    // Without the translations Qt's dialogs stay English, but the program works.
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          translationsFolder)) {
        return false;
    }
    QCoreApplication* application = QCoreApplication::instance();
    const QString name = QStringLiteral("dovraGerman");
    if (application->findChild<QTranslator*>(name)) {
        return true; // every window system set-up after the first
    }
    translator->setObjectName(name);
    translator->setParent(application);
    return QCoreApplication::installTranslator(translator.release());
}

void initialiseWindowSystem() {
    speakGerman(germanTranslationsFolder());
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
    useProgramIcon();
    useAccessibleNames();
}

} // namespace dovra::toolkit
