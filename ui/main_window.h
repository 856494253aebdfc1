// The main window: the text and the topic line of a run, the run's status,
// progress and buttons, and the menu that leads to everything else. Its
// widgets are bound to the desktop session, which holds the runs, the folder
// batch run, the worker and what they leave behind.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "engine/run/analysis.h"
#include "engine/run/run_state.h"
#include "protocol/protocol.h"
#include "ui/desktop_session.h"
#include "ui/folder_batch_dialog.h"
#include "ui/window_batch.h"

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

class MainWindow final : public QMainWindow, public BatchHost, private DesktopScreen {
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

  const std::string& startDir() const { return session_.StartDir(); }
  DesktopSession& session() { return session_; }

  // What a run reads: the text box exactly as it holds the text (CR LF
  // between lines, none added) and the topic line in lower case, Windows-1251.
  std::string Text() const;
  std::string TopicLine() const;

  // The text box's document as it holds it, before any conversion.
  QString documentText() const override;
  bool runInProgress() const { return session_.JobRunning(); }

  // What the window is doing; every control that may be used follows from it.
  using Phase = DesktopSession::Phase;
  Phase phase() const { return session_.CurrentPhase(); }

  // Loads a file into the text box, as the load command does with the
  // encoding left to the bytes. False, after the error box, when nothing was
  // loaded.
  bool loadTextFile(const QString& path);

  // BatchHost
  void runBatch(const QString& folder, std::vector<BatchEntry> entries) override;
  void showMessageDialog(const std::string& caption, const std::string& text) override;
  // "Отмена" during a batch: it stops after the file being analysed.
  void cancelBatch();
  // The results of the last batch while their window is open; it is deleted
  // when closed, and made anew by the next batch.
  BatchResultsWindow* batchResultsWindow() const;

  // "Сводка анализа": the last run at a glance.
  void showAnalysisSummary();
  ExplainWindows& explainWindows() { return *explainWindows_; }
  QString analysedTextName() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // DesktopScreen: what the session reads of the window and hands it.
  std::string topicLine() const override { return TopicLine(); }
  std::string statusText() const override;
  int progressValue() const override;
  void sessionStateChanged() override { updateActionState(); }
  void showRun(const RunView& view) override;
  void showBatchFile(const RunView& view) override;
  void showBatchEnd(const RunView& view) override;
  void showBatchResults(const QString& folder, std::vector<report::BatchRow> rows, int listed) override;
  void showUnclassifiedDialog() override;
  void showErrorBox(const QString& text) override;
  void showWarningBox(const QString& text) override;

  void buildMenu();
  // Sets every action and button from the phase and from what the run asked
  // of its two buttons; called on every change of either.
  void updateActionState();
  // A change of the text makes the window ready for the next run.
  void resetRunStatus();
  void replaceDocument(std::unique_ptr<QTextDocument> document);
  // The line under the text: the file's name, elided to fit, and what it was.
  void showSource(const QString& path, const QString& description);
  // Sets the text box and the topic line without it counting as a change of
  // the text (the batch shows what its runs read).
  void showBatchText(const std::string& text, const std::string& topic);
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

  // Declared first: the windows below use what it holds.
  DesktopSession session_;

  QLabel* headingLabel_;
  QLabel* topicPromptLabel_;
  QLineEdit* topicEdit_;
  QLabel* textPromptLabel_;
  QPlainTextEdit* textEdit_;
  QLabel* sourceLabel_;         // what the loaded file was: format and encoding
  QString loadedName_;          // the loaded file's path while its text is there
  bool loadedEdited_ = false;   // the loaded text has been edited, not replaced
  std::string forcedEncoding_;  // the encoding chosen by hand for the loaded text
  int textLength_ = 0;          // the document's characterCount before its last change
  bool loadingDocument_ = false;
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
  QPointer<BatchResultsWindow> batchResultsWindow_;

  ProtocolWindow* protocolWindow_ = nullptr;
  MessageDialog* messageDialog_ = nullptr;
  SearchWindow* searchWindow_ = nullptr;
  UnclassifiedResultDialog* unclassifiedResultDialog_ = nullptr;
  FolderBatchDialog* folderBatchDialog_ = nullptr;
  std::unique_ptr<widgets::AnchorLayout> layout_;
  bool clearingAfterRun_ = false;
  bool protocolWindowPlaced_ = false;  // centred over this window at its first showing
  HelpWindow* helpWindow_ = nullptr;   // made at the first F1, owned by this window
  int shownBatchFile_ = 0;             // the file of the batch the text box shows
};

}  // namespace orna::ui
