// The main window: the text and the topic line of a run, the run's status,
// progress and buttons, and the menu that leads to everything else. It hosts
// the analysis run and the folder batch run.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "engine/analysis.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "protocol/protocol.h"
#include "report/prose_check.h"
#include "ui/folder_batch_dialog.h"
#include "ui/window_batch.h"
#include "widgets/worker_job.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTextDocument;
class QProgressBar;
class QPushButton;

namespace orna::widgets {
class AnchorLayout;
}

namespace orna::ui {

class AnalysisSummaryWindow;
class BatchResultsWindow;
class ExplainWindows;
class HelpWindow;
class MessageDialog;
class ProtocolWindow;
class SearchWindow;
class UnclassifiedResultDialog;

class MainWindow final : public QMainWindow, public RunHost, public BatchHost, public BatchScreen {
 public:
  MainWindow(RunState& state, Protocol& protocol);
  ~MainWindow() override;

  // The other five windows, created after this one (see CreateWindows).
  void setWindows(ProtocolWindow* protocolWindow, MessageDialog* messageDialog, SearchWindow* searchWindow,
                  UnclassifiedResultDialog* unclassifiedResultDialog, FolderBatchDialog* folderBatchDialog);

  // What the buttons and the menu do.
  void startAnalysis();
  void showProtocol();
  void loadTextFromFile();
  void pasteText();
  void showFolderBatch();
  void showSearchTool();
  void showHelp();
  void showAbout();

  const std::string& startDir() const { return state_.StartDir; }

  // RunHost
  std::string Text() override;
  std::string TopicLine() override;
  void StepProgress() override;
  void SetProgressToMaximum() override;
  void SetStatus(const std::string& status) override;
  void SetButtonEnabled(Button button, bool enabled) override;
  void ClearText() override;
  void ClearTopicLine() override;
  void ShowMessageDialog(const std::string& caption, const std::string& text) override;
  void ShowUnclassifiedDialog() override;

  // The text box's document as it holds it, before any conversion.
  QString documentText() const;
  bool runInProgress() const { return job_.Running(); }

  // What the window is doing; every control that may be used follows from it.
  enum class Phase { Idle, Loading, Running, Batch, Explaining };
  Phase phase() const { return phase_; }

  // Loads a file into the text box, as the load command does with the
  // encoding left to the bytes. False, after the error box, when nothing was
  // loaded.
  bool loadTextFile(const QString& path);

  // BatchHost
  void runBatch(const QString& folder, std::vector<BatchEntry> entries) override;
  void showMessageDialog(const std::string& caption, const std::string& text) override {
    ShowMessageDialog(caption, text);
  }
  // "Отмена" during a batch: it stops after the file being analysed.
  void cancelBatch();
  // The results of the last batch while their window is open; it is deleted
  // when closed, and made anew by the next batch.
  BatchResultsWindow* batchResultsWindow() const;

  // BatchScreen
  void showBatchFile(const BatchView& view) override;
  void batchDialogOpens(bool startEnabled, bool protocolEnabled) override;
  void batchDialogClosed() override;
  void showBatchDialog(const std::string& caption, const std::string& text) override {
    ShowMessageDialog(caption, text);
  }
  void showBatchUnclassifiedDialog() override { ShowUnclassifiedDialog(); }
  void showBatchErrorBox(const QString& text) override;
  void showBatchWarningBox(const QString& text) override;

  // "Сводка анализа": the last run at a glance.
  void showAnalysisSummary();
  ExplainWindows& explainWindows() { return *explainWindows_; }
  QString analysedTextName() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenu();
  RunOutcome runAnalysis(bool quiet);
  // Runs a job in the given phase and returns to the phase before it, also
  // when the job throws.
  bool runJob(Phase phase, std::function<void()> job);
  void setPhase(Phase phase);
  // Sets every action and button from the phase and from what the run asked
  // of its two buttons; called on every change of either.
  void updateActionState();
  void rememberStartDirectory();
  // A change of the text makes the window ready for the next run.
  void resetRunStatus();
  void replaceDocument(std::unique_ptr<QTextDocument> document);
  // The line under the text: the file's name, elided to fit, and what it was.
  void showSource(const QString& path, const QString& description);
  // Sets the text box and the topic line without it counting as a change of
  // the text (the batch shows what its runs read).
  void showBatchText(const std::string& text, const std::string& topic);
  // The end of a batch: the window as the last file's run left it.
  void showBatchEnd(const BatchView& view);
  void showBatchResults(const QString& folder, std::vector<report::BatchRow> rows, int listed);
  void openBatchResults(const QString& folder, std::vector<report::BatchRow> rows, int listed);
  void reopenBatchResults();
  // Every load goes through the reader layer; an empty encoding lets the
  // bytes decide. False, after the error box, when nothing was loaded.
  bool loadFile(const QString& path, const std::string& encoding);
  void watchTextEdits();
  void showTypedSource();
  void forgetLoadedFile();
  void showProseWarnings(const RunOutcome& outcome, const std::string& forcedEncoding);
  // Closing during a batch loses its results: the user is asked first.
  bool closeDuringBatchConfirmed();

  RunState& state_;
  Protocol& protocol_;
  AnalysisOptions options_;

  QLabel* headingLabel_;
  QLabel* topicPromptLabel_;
  QLineEdit* topicEdit_;
  QLabel* textPromptLabel_;
  QPlainTextEdit* textEdit_;
  QLabel* sourceLabel_;  // what the loaded file was: format and encoding
  QString loadedName_;   // the loaded file's path while its text is there
  bool loadedEdited_ = false;  // the loaded text has been edited, not replaced
  std::string forcedEncoding_;  // the encoding chosen by hand for the loaded text
  int textLength_ = 0;          // the document's characterCount before its last change
  bool loadingDocument_ = false;
  report::LetterCounts lastLetters_;  // of the text the last run read
  bool analysisSummaryPlaced_ = false;
  QLabel* statusCaptionLabel_;
  QLabel* statusLabel_;
  QPushButton* startButton_;
  QProgressBar* progressBar_;
  QPushButton* protocolButton_;
  QPushButton* cancelBatchButton_;  // in the place of startButton_ while a batch runs

  QMenu* operationsMenu_;
  QAction* loadTextAction_;
  QAction* pasteTextAction_;
  QAction* folderBatchAction_;
  QAction* startAnalysisAction_;
  QAction* showProtocolAction_;
  QAction* searchToolAction_;
  QAction* exitAction_;
  QMenu* extrasMenu_;
  QAction* helpAction_;
  QAction* aboutAction_;
  QAction* analysisSummaryAction_;
  AnalysisSummaryWindow* analysisSummaryWindow_;
  // "Разбор текста" and "Профиль стиля", with the last run's text.
  std::unique_ptr<ExplainWindows> explainWindows_;
  QAction* textExplanationAction_;
  QAction* styleProfileAction_;
  QAction* batchResultsAction_;
  struct LastBatch {
    QString folder;
    std::vector<report::BatchRow> rows;
    int listed;
  };
  std::unique_ptr<LastBatch> lastBatch_;  // the results of the last batch that ended
  QPointer<BatchResultsWindow> batchResultsWindow_;

  ProtocolWindow* protocolWindow_ = nullptr;
  MessageDialog* messageDialog_ = nullptr;
  SearchWindow* searchWindow_ = nullptr;
  UnclassifiedResultDialog* unclassifiedResultDialog_ = nullptr;
  FolderBatchDialog* folderBatchDialog_ = nullptr;
  std::unique_ptr<widgets::AnchorLayout> layout_;
  bool clearingAfterRun_ = false;
  Phase phase_ = Phase::Idle;
  // What the run asked of "Запустить анализ" and "Просмотреть протокол".
  bool startButtonWanted_ = true;
  bool protocolButtonWanted_ = true;
  // Analyses and file loads run here while the event loop serves the windows.
  widgets::WorkerJob job_;
  bool closing_ = false;  // closed during a job: the program is ending
  bool protocolWindowPlaced_ = false;  // centred over this window at its first showing
  HelpWindow* helpWindow_ = nullptr;   // made at the first F1, owned by this window
  WindowBatch* batch_ = nullptr;       // the batch under way
  int shownBatchFile_ = 0;             // the file of the batch the text box shows
};

}  // namespace orna::ui
