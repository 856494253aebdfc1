// What every window of the desktop program shares: the application title,
// the font, text conversion at the widget edge, anchored layouts, and the
// modal dialogs (message boxes, file dialogs) with the seams the tests use so
// that no test waits in a modal loop.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "widgets/cp1251_text.h"

class QLineEdit;
class QWidget;

namespace orna::widgets {

// The application title; the caption of the program's own error boxes.
QString ApplicationTitle();

// The window font: a sans-serif face with Cyrillic glyphs, 11 pixels high.
QFont WindowFont();
QFont BoldFont(int pixelSize = 11);

// Windows-1251 bytes <-> widget text (FromCp1251, ToCp1251) come from
// widgets/cp1251_text.h.

// A count with its noun in the Russian plural form the number takes:
// CountOf(1, "слово", "слова", "слов") is "1 слово", 22 gives "22 слова",
// 1923 "1923 слова", 11 and 25 "слов".
QString CountOf(long long n, const char* one, const char* few, const char* many);

// Keeps a line edit's text in lower case, whether typed or set.
void ForceLowerCase(QLineEdit* edit);

// Positions controls at their design places and keeps them there as their
// container is resized: each control keeps its distance to the edges it is
// anchored to; a control anchored to neither left nor right keeps its centre
// at the same fraction of the width.
class AnchorLayout {
 public:
  enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };

  AnchorLayout(QWidget* container, QSize designSize);
  ~AnchorLayout();
  void Add(QWidget* control, QRect designPlace, int anchors = Left | Top);
  void Apply();

 private:
  struct Entry {
    QPointer<QWidget> control;
    QRect place;
    int anchors;
  };
  class Filter;
  QWidget* container_;
  QSize design_;
  std::vector<Entry> entries_;
  Filter* filter_;
};

// Centres a window over another one (nullptr: over the screen), frame and
// all. Before its first showing a window's frame is not known yet, and the
// toolkit would place it a title bar too high; the frame of the window it is
// centred over, drawn by the same window manager, stands in for its own.
void CentreWindow(QWidget* window, const QWidget* over);

// A window's size as wanted, made smaller where the screen (less room for a
// frame) is smaller, so that a 1366×768 screen holds every window whole.
QSize FittedSize(QSize wanted, const QWidget* window);

// Runs a dialog modally, centred over the window of its parent (or the
// screen). With a handler installed (tests), the dialog is
// shown, handed to the handler instead of a modal loop, and hidden again.
int ExecModal(QDialog* dialog);
using ModalHandler = std::function<int(QDialog*)>;
void SetModalHandler(ModalHandler handler);

// Hands the memory the program has freed back to the system (glibc keeps
// freed blocks for later use otherwise): after a big protocol was cleared or
// a window of many thousand rows closed.
void ReturnFreedMemory();

// The platform's error box, captioned with the application title.
void ShowErrorBox(QWidget* parent, const QString& text);
// Its warning box: what was done, done with a reservation.
void ShowWarningBox(QWidget* parent, const QString& text);

// A question before something that cannot be undone: true when the user
// chose yes. Esc and the close box answer no.
bool AskToConfirm(QWidget* parent, const QString& text, const QString& yes, const QString& no);

// The common file dialogs. A name set with SetNextFileName answers the next
// dialog instead of the user (an empty name cancels it); the request of the
// last dialog is kept for tests to look at.
// A list beside the file name that qualifies the file chosen (how to read
// it); the open dialog answers the item chosen with the file.
struct FileDialogChoice {
  QString objectName;
  QString label;
  QStringList items;
  int current = 0;
};
struct FileDialogRequest {
  bool save = false;
  QString directory;
  QString proposedName;
  QString filter;  // entries separated by ";;"
  QString selectedFilter;
  QString defaultSuffix;
  std::optional<FileDialogChoice> choice;
};
void SetNextFileName(std::optional<QString> name);
// The item of the choice that answers the next dialog with a name set by
// SetNextFileName; without it the item shown at first is taken.
void SetNextChoice(std::optional<int> item);
const FileDialogRequest& LastFileDialogRequest();

// Returns the chosen file, or an empty text when the user cancelled.
QString GetOpenFileName(QWidget* parent, const QString& filter);

// The open dialog with selectedFilter the entry shown at first and the choice
// below the file name. The toolkit's own dialog is used, since a desktop's native one
// has no room for the choice; in tests the dialog runs through ExecModal.
struct OpenFileAnswer {
  QString path;  // empty when the user cancelled
  int choice = 0;
};
OpenFileAnswer GetOpenFileNameWithChoice(QWidget* parent, const QString& filter, const QString& selectedFilter,
                                         const FileDialogChoice& choice, const QString& directory = QString());
// Asks before an existing file is overwritten; a name without an extension
// gets defaultSuffix.
QString GetSaveFileName(QWidget* parent, const QString& directory, const QString& proposedName, const QString& filter,
                        const QString& defaultSuffix);

// The folder a kind of file dialog ("open", "csv" …) was last left in, kept
// between starts in the user's settings; fallback when there is none yet or
// it is gone. A chosen file's folder becomes the remembered one.
QString RememberedFolder(const QString& kind, const QString& fallback);
void RememberFolderOf(const QString& kind, const QString& chosenFile);

}  // namespace orna::widgets
