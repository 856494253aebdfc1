// Keys that work whatever the keyboard layout and in every window: the
// menu's Russian mnemonics from the Latin layout too, F10 and Alt alone for
// the menu bar, Esc to close a window that has nothing to cancel.
#pragma once

#include <QChar>

class QMainWindow;
class QWidget;

namespace orna::widgets {

// The Russian letter on the key that gives the Latin character in the usual
// layouts (ЙЦУКЕН over QWERTY), lower case; the character itself otherwise.
QChar RussianLetterOfKey(QChar latin);

// Alt with a Latin letter opens the menu whose marked Russian letter sits on
// that key, and a Latin letter in an open menu chooses the item so marked,
// as with the Russian layout. F10, and Alt pressed and released alone, open
// the first menu.
void UseMenuKeysOnAnyLayout(QMainWindow* window);

// Esc closes the window (hides it, as its close box does).
void CloseOnEscape(QWidget* window);

}  // namespace orna::widgets
