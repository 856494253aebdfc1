// The folder-choice window Form6 and the folder batch run: every *.txt file
// of the chosen folder is loaded into the main window with a topic line made
// of its name and analysed quietly.
#pragma once

#include <QDialog>
#include <string>

#include "engine/analysis.h"
#include "engine/run_state.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orna::ui {

// What the batch run needs of the main window.
class BatchHost {
 public:
  virtual ~BatchHost() = default;
  // Sets the topic line (Windows-1251); the topic line lower-cases it.
  virtual void SetTopicLine(const std::string& topic) = 0;
  // Replaces the text with the file's content, as the load command does.
  // On failure the error box has been shown and false is returned.
  virtual bool LoadTextFile(const QString& path) = 0;
  virtual RunOutcome RunQuietAnalysis() = 0;
  virtual void ShowMessageDialog(const std::string& caption, const std::string& text) = 0;
};

class TForm6 final : public QDialog {
 public:
  TForm6(RunState& state, BatchHost& host, QWidget* parent);

  void BitBtn1Click();  // "Отмена"
  void BitBtn2Click();  // OK: the batch run

  // Makes the folder current and reads it into the two lists; false, with
  // nothing changed, when it cannot be entered.
  bool OpenFolder(const QString& path);

  const std::string& BatchReturnDir() const { return BatchReturnDir_; }
  const QString& BatchFolder() const { return BatchFolder_; }
  const QString& CurrentFolder() const { return folder_; }

  QLabel* Label1;
  QLabel* Label2;
  QComboBox* DriveComboBox1;
  QListWidget* DirectoryListBox1;
  QListWidget* FileListBox1;
  QPushButton* BitBtn2;
  QPushButton* BitBtn1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillDrives();
  void FillFolders();
  void FillFiles();
  void DriveChosen(int index);

  RunState& state_;
  BatchHost& host_;
  std::string BatchReturnDir_;
  QString BatchFolder_;
  QString folder_;
};

}  // namespace orna::ui
