// The manual: Russian HTML pages in a help/ folder, shown in the program's
// own "Справка" window with their contents, history and a search over every
// page. The folder is help/ of the working folder when it holds the manual,
// else the one installed with the program.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

class QAction;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace orna::ui {

// The manual installed with the program; tests point it elsewhere.
QString InstalledHelpFolder();
void SetInstalledHelpFolder(const QString& folder);

class HelpWindow final : public QMainWindow {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Loads the manual of a folder (its index.html) and shows its first page.
  // False, and nothing changed, when the index cannot be read.
  bool Load(const QString& folder);
  const QString& Folder() const { return folder_; }

  // Lists the pages that hold the words (case ignored), with their counts,
  // and marks them on the page shown. Empty words clear the search.
  void Search(const QString& words);
  // Moves to the next place of the searched words on the page shown,
  // going round from its end to its start.
  bool FindNext();

  QTextBrowser* Browser() const { return browser_; }
  QTreeWidget* Contents() const { return contents_; }
  QLineEdit* SearchEdit() const { return searchEdit_; }
  QListWidget* SearchResults() const { return results_; }
  QAction* BackAction() const { return back_; }
  QAction* ForwardAction() const { return forward_; }
  QAction* HomeAction() const { return home_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitToWidth();
  struct Page {
    QString file;  // relative to the folder, without anchor
    QString title;
  };
  void BuildContents(const QString& index);
  void OpenLink(const QString& link);
  void MarkSearchedWords();
  void SelectContentsEntry(const QUrl& source);
  QString PlainTextOf(const QString& file);

  QString folder_;
  QList<Page> pages_;                  // in the order of the contents, each once
  QHash<QString, QString> plainText_;  // page file -> its text, read once per Load
  QString searched_;

  QTextBrowser* browser_;
  QTabWidget* side_;
  QTreeWidget* contents_;
  QLineEdit* searchEdit_;
  QListWidget* results_;
  QAction* back_;
  QAction* forward_;
  QAction* home_;
};

enum class HelpShown { Window, Desktop, Nothing };

// The help command. The manual of help/ in the working folder, else the
// installed one, opens in the help window (created at the first use, owned
// by owner, centred over it at its first showing); should the window fail to
// load it, the desktop's browser is asked instead. Without a manual, a
// help/QLV.chm of the working folder goes to the desktop's viewer, as the
// program always did; with neither, nothing happens.
HelpShown ShowHelp(HelpWindow*& window, QWidget* owner);

}  // namespace orna::ui
