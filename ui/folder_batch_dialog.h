// The folder-choice window and the folder batch run: every *.txt file of the
// chosen folder (and, when the user asks, every document the reader layer
// opens) is loaded into the main window with a topic line made of its name
// and analysed quietly.
#pragma once

#include <QDialog>
#include <string>

#include "engine/analysis.h"
#include "engine/run_state.h"
#include "report/run_record.h"

class QCheckBox;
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
  virtual void setTopicLine(const std::string& topic) = 0;
  // Replaces the text with the file's content, as the load command does.
  // On failure the error box has been shown and false is returned.
  virtual bool loadTextFile(const QString& path) = 0;
  virtual RunOutcome runQuietAnalysis() = 0;
  virtual void showMessageDialog(const std::string& caption, const std::string& text) = 0;
  // The topic line as the run will read it (Windows-1251, lower case).
  virtual std::string topicLine() { return {}; }
  // Around the loop over the files: from the first file's load to the end
  // of the last run, also when a file or the run throws.
  virtual void batchStarted() {}
  virtual void batchEnded() {}
  // Every file analysed, in the order they ran (name, topic line, outcome);
  // also after a batch that a file or a word list ended early.
  virtual void batchFinished(const QString& /*folder*/, std::vector<report::RunRecord> /*runs*/) {}
};

class FolderBatchDialog final : public QDialog {
 public:
  FolderBatchDialog(RunState& state, BatchHost& host, QWidget* parent);

  void cancelFolderChoice();  // "Отмена": back to the start folder
  void runFolderBatch();      // OK: the batch run over the chosen folder

  // Makes the folder current and reads it into the two lists; false, with
  // nothing changed, when it cannot be entered.
  bool OpenFolder(const QString& path);

  const std::string& BatchReturnDir() const { return BatchReturnDir_; }
  const QString& BatchFolder() const { return BatchFolder_; }
  const QString& CurrentFolder() const { return folder_; }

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

  QLabel* instructionLabel_;
  QLabel* filesCaptionLabel_;
  QComboBox* driveCombo_;
  QListWidget* folderList_;
  QListWidget* fileList_;
  QCheckBox* documentsCheck_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace orna::ui
