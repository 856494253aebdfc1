/*
 * Lets Latin keys work Russian menu mnemonics and opens menus from the keyboard. A filter on the
 * whole application sees key events before their widgets do, picks out those of one main window
 * and its menu bar's menus, and searches the actions for the Russian letter on the key. Returning
 * true stops an event there; false leaves it to Qt. Closing on Esc is separate, a shortcut owned
 * by each window.
 */
#include "widgets/keyboard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>

namespace orna::widgets {

QChar RussianLetterOfKey(QChar latin) {
  static const QString kLatin = QStringLiteral("qwertyuiop[]asdfghjkl;'zxcvbnm,.`");
  static const QString kRussian = QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбюё");
  // The two strings run in parallel, so partners must keep the same position: Q is lowered to q,
  // found at 0 and gives й. A digit is not found and comes back unchanged.
  const qsizetype at = kLatin.indexOf(latin.toLower());
  return at < 0 ? latin : kRussian[at];
}

namespace {

// The letter after the "&" of a caption, lower case; none when unmarked.
QChar MnemonicOf(const QString& caption) {
  // An escaped && is skipped as a pair: in A&&B&C the search resumes at B and yields c. A single &
  // at the end marks nothing.
  for (qsizetype i = caption.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < caption.size();
       i = caption.indexOf(QLatin1Char('&'), i + 2))
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toLower();
  return {};
}

QAction* MarkedWith(const QList<QAction*>& actions, QChar letter) {
  for (QAction* a : actions)
    if (a->isVisible() && a->isEnabled() && !a->isSeparator() && MnemonicOf(a->text()) == letter) return a;
  return nullptr;
}

class MenuKeys final : public QObject {
 public:
  explicit MenuKeys(QMainWindow* window) : QObject(window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || window_.isNull()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // An open menu of this window: a letter chooses the item it marks.
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
      if (type != QEvent::KeyPress || !window_->menuBar()->actions().contains(menu->menuAction())) return false;
      if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
      const QString text = key->text();
      if (text.size() != 1 || text[0].unicode() >= 0x80) return false;  // a Russian letter: the menu's own
      if (QAction* a = MarkedWith(menu->actions(), RussianLetterOfKey(text[0]))) {
        if (a->menu() != nullptr) return false;
        // Closed first, since trigger() runs directly connected slots before it returns, and a
        // dialog they open would find the menu still up.
        menu->close();
        a->trigger();
        return true;
      }
      return false;
    }
    if (widget->window() != window_ || QApplication::activePopupWidget() != nullptr) return false;
    if (type == QEvent::KeyPress) {
      altAlone_ = key->key() == Qt::Key_Alt && key->modifiers() == Qt::AltModifier;
      if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) return OpenMenu(nullptr);
    }
    if (type == QEvent::KeyRelease && key->key() == Qt::Key_Alt) {
      const bool alone = altAlone_;
      // A further key press reaching the window clears the flag, so the release of Alt after Alt+F
      // opens nothing.
      altAlone_ = false;
      return alone && OpenMenu(nullptr);
    }
    // Alt with a Latin letter: the menu whose Russian letter is on that key.
    if (key->modifiers() == Qt::AltModifier && key->key() >= 0x20 && key->key() < 0x80) {
      const QChar latin = QChar(key->key()).toLower();
      QAction* menu = MarkedWith(window_->menuBar()->actions(), RussianLetterOfKey(latin));
      if (menu == nullptr || latin == RussianLetterOfKey(latin)) return false;
      if (type == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
        // trying shortcuts; that press comes back here and opens the menu.
        event->accept();  // not a key the focused edit types
        return true;
      }
      if (type == QEvent::KeyPress) return OpenMenu(menu);
    }
    if (type == QEvent::KeyPress) altAlone_ = altAlone_ && key->key() == Qt::Key_Alt;
    return false;
  }

 private:
  bool OpenMenu(QAction* menu) {
    QMenuBar* bar = window_->menuBar();
    if (menu == nullptr) {
      for (QAction* a : bar->actions())
        if (a->isVisible() && a->isEnabled()) {
          menu = a;
          break;
        }
    }
    if (menu == nullptr) return false;
    bar->setActiveAction(menu);
    return true;
  }

  QPointer<QMainWindow> window_;
  bool altAlone_ = false;
};

}  // namespace

// The window owns the filter, and Qt drops a destroyed filter by itself. Each call adds another
// one, so call once per window.
void UseMenuKeysOnAnyLayout(QMainWindow* window) { qApp->installEventFilter(new MenuKeys(window)); }

void CloseOnEscape(QWidget* window) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, window, [window] { window->close(); });
}

}  // namespace orna::widgets
