// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace dovra::toolkit {

// Qt's side of the start-up: the language, the style, the default GUI font, what every window
// shares.
void initialiseWindowSystem();

// German for every widget, and Qt's German translations from the folder for its own dialogs;
// false when those could not be loaded.
bool speakGerman(const QString& translationsFolder);
QString germanTranslationsFolder(); // where Qt keeps its translations

} // namespace dovra::toolkit
