#pragma once

// What the desktop shows of the program beyond its windows' contents.

namespace dovra::toolkit {

// The crown cork on every window of the program, at each size the desktop asks for.
void useProgramIcon();

// Qt's own German texts for what Qt draws itself (the file dialogs' buttons and columns, the
// context menus of text fields), whatever locale the program was started under. False when
// they are not installed: Qt then shows its English texts.
bool useQtGermanTexts();

// Lets every control be announced by its accessible name; called before the first window.
void useAccessibleNames();

} // namespace dovra::toolkit
