// Helpers for the window tests: a start folder with the fixture word lists,
// the program's six windows over a fixed clock, and a recorder that stands in
// for every modal dialog so that no test waits in a modal loop.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/run/run_state.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "ui/folder_batch_dialog.h"
#include "ui/main_window.h"
#include "ui/message_dialog.h"
#include "ui/protocol_window.h"
#include "ui/search_window.h"
#include "ui/unclassified_result_dialog.h"
#include "ui/help_window.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

namespace orna::test {

// A window's widget by its object name; a missing one ends the test program,
// since every test after it would only fail for the same reason.
template <typename T>
T* Child(const QObject* window, const char* name) {
  T* child = window->findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) qFatal("no widget named %s in %s", name, qPrintable(window->objectName()));
  return child;
}

struct ShownDialog {
  QString caption;
  QString text;  // the message dialog's text, the error box's text, or the window's object name
};

// Answers every modal dialog: records what it showed and closes it, after
// the test's own action, if any, has looked at it.
class DialogRecorder {
 public:
  DialogRecorder() {
    widgets::SetModalHandler([this](QDialog* dialog) {
      ShownDialog shown{dialog->windowTitle(), dialog->objectName()};
      if (dynamic_cast<ui::MessageDialog*>(dialog)) shown.text = Child<QLabel>(dialog, "messageLabel")->text();
      if (auto* box = dynamic_cast<QMessageBox*>(dialog)) shown.text = box->text();
      dialogs.push_back(shown);
      if (onShow) onShow(dialog);
      return int(QDialog::Accepted);
    });
  }
  ~DialogRecorder() { widgets::SetModalHandler(nullptr); }

  std::vector<ShownDialog> dialogs;
  std::function<void(QDialog*)> onShow;
};

// A temporary folder made current, with the fixture lists in lists/.
class StartFolder {
 public:
  explicit StartFolder(bool withLists = true) : previous_(fs::CurrentDirectory()) {
    if (withLists) {
      QDir().mkpath(dir_.filePath("lists"));
      const QDir fixtures(QStringLiteral(ORNA_FIXTURES_DIR "/lists"));
      for (const QString& name : fixtures.entryList(QDir::Files))
        QFile::copy(fixtures.filePath(name), dir_.filePath("lists/" + name));
    }
    fs::SetCurrentDirectory(Path().toStdString());
  }
  ~StartFolder() { fs::SetCurrentDirectory(previous_); }
  QString Path() const { return QDir(dir_.path()).canonicalPath(); }
  QString File(const QString& name) const { return Path() + "/" + name; }

 private:
  QTemporaryDir dir_;
  std::string previous_;
};

// The program as main() builds it, on a clock fixed at 14.12.2024 9:05:07.
struct Session {
  FixedClock clock{LocalDateTime{2024, 12, 14, 9, 5, 7, 0}};
  Protocol protocol{clock, RegionalSettings::Russian()};
  RunState state;
  std::unique_ptr<ui::Windows> windows;

  // No manual is installed as far as the windows know, whatever this machine holds.
  // The settings the windows keep (remembered folders) go to the toolkit's
  // test location, never to the user's own; the last batch folder of an
  // earlier test is forgotten, so that the folder window starts where the
  // program started.
  Session()
      : windows((QStandardPaths::setTestModeEnabled(true), QSettings().remove(QStringLiteral("folders/batch")),
                 ui::SetInstalledHelpFolder(QString()), ui::CreateWindows(state, protocol))) {}
  ui::MainWindow& mainWindow() { return *windows->mainWindow; }

  // The protocol's messages, without their stamps, in UTF-8.
  QStringList Messages() const {
    QStringList out;
    for (const Protocol::Line& line : protocol.Lines()) out << QString::fromStdString(cp1251::ToUtf8(line.message));
    return out;
  }
};

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
}

inline QByteArray Cp1251(const QString& text) {
  return QByteArray::fromStdString(cp1251::FromUtf8(text.toStdString()));
}

// A text of about 5600 bytes that the fixture lists find free-styled.
inline QString FreeText() {
  return QStringLiteral(
             "Мы долго ходили по городу и говорили о жизни. Он сказал, что знает этот мир лучше всех, и мы видели, "
             "как меняется свой дом. ")
      .repeated(45);
}

// Drags the URLs over the widget and drops them, as a file manager would;
// whether the drop was taken.
inline bool Drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace orna::test
