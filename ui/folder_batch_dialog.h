// The folder-choice window and the folder batch run: every *.txt file of the
// chosen folder (and, when the user asks, every document the reader layer
// opens) is loaded into the main window with a topic line made of its name
// and analysed quietly.
#pragma once

#include <QDialog>
#include <string>

#include "engine/run/analysis.h"
#include "engine/run/run_state.h"
#include "report/run_record.h"
#include "ui/window_batch.h"

class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace orna::ui {

// What the batch run needs of the main window.
class BatchHost {
 public:
  virtual ~BatchHost() = default;
  // Step 3 of the batch run: each entry, in order, loaded into the text box
  // with its topic line and analysed quietly; the batch ends early at a file
  // that cannot be read, at a word list that cannot, or when the user stops
  // it. The results of the files analysed are then shown.
  virtual void runBatch(const QString& folder, std::vector<BatchEntry> entries) = 0;
  virtual void showMessageDialog(const std::string& caption, const std::string& text) = 0;
};

class FolderBatchDialog final : public QDialog {
 public:
  FolderBatchDialog(RunState& state, BatchHost& host, QWidget* parent);

  void cancelFolderChoice();  // "Отмена": back to the start folder
  void runFolderBatch();      // OK: the batch run over the chosen folder

  // Makes the folder current and reads it into the two lists; false, with
  // nothing changed, when it cannot be entered.
  bool OpenFolder(const QString& path);
  // The path field: the folder typed there, when it is one.
  void OpenTypedFolder();
  void OpenHomeFolder();  // «Домашняя папка»

  const std::string& BatchReturnDir() const { return BatchReturnDir_; }
  const QString& BatchFolder() const { return BatchFolder_; }
  const QString& CurrentFolder() const { return folder_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillDrives();
  void FillFolders();
  void FillFiles();
  void DriveChosen(int index);
  // The folder's listing changed on disk: both lists anew, the choice kept.
  void FolderChanged();
  void WatchFolder();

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
  QLineEdit* pathEdit_;
  QPushButton* homeButton_;
  QFileSystemWatcher* watcher_;
  bool shownOnce_ = false;
};

}  // namespace orna::ui
