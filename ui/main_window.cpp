#include "ui/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "documents/document_text.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "report/prose_check.h"
#include "platform/version.h"
#include "ui/analysis_summary_window.h"
#include "ui/command_line.h"
#include "ui/explain_windows.h"
#include "ui/batch_results_window.h"
#include "ui/document_source.h"
#include "ui/help_window.h"
#include "ui/message_dialog.h"
#include "ui/protocol_window.h"
#include "ui/search_window.h"
#include "ui/text_file_drop.h"
#include "ui/threaded_run.h"
#include "ui/unclassified_result_dialog.h"
#include "widgets/scope_exit.h"
#include "widgets/keyboard.h"
#include "widgets/window_kit.h"

namespace orna::ui {

namespace {

constexpr int kDesignWidth = 562;
constexpr int kDesignHeight = 383;

template <typename T>
T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = Make<QLabel>(parent, name);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

MainWindow::MainWindow(RunState& state, Protocol& protocol) : session_(state, protocol) {
  session_.SetScreen(*this);
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Анализатор"));
  setFont(widgets::WindowFont());

  const RegionalSettings& settings = session_.GetProtocol().Settings();
  analysisSummaryWindow_ = new AnalysisSummaryWindow(settings, this);
  explainWindows_ = std::make_unique<ExplainWindows>(session_.Explained(), settings, this);
  analysisSummaryWindow_->setExplainActions([this] { explainWindows_->ShowTextExplanation(); },
                                            [this] { explainWindows_->ShowStyleProfile(); });

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("clientArea"));
  setCentralWidget(client);

  headingLabel_ = MakeLabel(client, "headingLabel", QStringLiteral("ОРНА-анализатор текстов"));
  headingLabel_->setFont(widgets::BoldFont(19));
  headingLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  topicPromptLabel_ =
      MakeLabel(client, "topicPromptLabel",
                QStringLiteral("Введите тему / название текста и / или ключевые слова, разделяемые пробелами:"));
  topicPromptLabel_->setWordWrap(true);
  topicEdit_ = Make<QLineEdit>(client, "topicEdit");
  textPromptLabel_ =
      MakeLabel(client, "textPromptLabel",
                QStringLiteral("Вставьте текст для исследования или загрузите его через меню \"Операции\", а "
                               "затем нажмите кнопку \"Запустить анализ\". "));
  textPromptLabel_->setWordWrap(true);
  textPromptLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  textEdit_ = Make<QPlainTextEdit>(client, "textEdit");
  textEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textEdit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  textEdit_->setTabChangesFocus(true);
  sourceLabel_ = MakeLabel(client, "sourceLabel", QString());
  statusCaptionLabel_ = MakeLabel(client, "statusCaptionLabel", QStringLiteral("Состояние: "));
  statusLabel_ = MakeLabel(client, "statusLabel", QStringLiteral("готов"));
  startButton_ = Make<QPushButton>(client, "startButton");
  startButton_->setText(QStringLiteral("Запустить анализ"));
  progressBar_ = Make<QProgressBar>(client, "progressBar");
  progressBar_->setRange(0, 101);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  protocolButton_ = Make<QPushButton>(client, "protocolButton");
  protocolButton_->setText(QStringLiteral("Просмотреть протокол"));
  cancelBatchButton_ = Make<QPushButton>(client, "cancelBatchButton");
  cancelBatchButton_->setText(QStringLiteral("Отмена"));
  cancelBatchButton_->setShortcut(QKeySequence(Qt::Key_Escape));
  cancelBatchButton_->setToolTip(QStringLiteral("Остановить пакетную обработку после текущего файла (Esc)"));
  cancelBatchButton_->hide();

  layout_ = std::make_unique<widgets::AnchorLayout>(client, QSize(kDesignWidth, kDesignHeight));
  using A = widgets::AnchorLayout;
  // The design places were made for a narrower face; a label whose text is
  // wider than its place grows around the same centre or to the right.
  const int headingWidth = std::max(265, headingLabel_->sizeHint().width());
  layout_->Add(headingLabel_, QRect(153 + 265 / 2 - headingWidth / 2, 9, headingWidth, 23), A::Top);
  layout_->Add(topicPromptLabel_, QRect(16, 46, 529, 15), A::Left | A::Top | A::Right);
  layout_->Add(topicEdit_, QRect(16, 74, 529, 21), A::Left | A::Top | A::Right);
  layout_->Add(textPromptLabel_, QRect(16, 108, 529, 28), A::Left | A::Top | A::Right);
  // The text box gives 8 pixels of its design height to the line under it,
  // which would otherwise touch the buttons.
  layout_->Add(textEdit_, QRect(16, 152, 529, 153), A::Left | A::Top | A::Right | A::Bottom);
  // Under the text, in the gap above the status line, so that the status
  // keeps its own texts.
  layout_->Add(sourceLabel_, QRect(16, 308, 529, 14), A::Left | A::Right | A::Bottom);
  const int statusWidth = std::max(61, statusCaptionLabel_->sizeHint().width());
  layout_->Add(statusCaptionLabel_, QRect(167, 328, statusWidth, 13), A::Left | A::Bottom);
  // The status label is as wide as its text can get: up to the end of the bar.
  layout_->Add(statusLabel_, QRect(167 + statusWidth - 1, 328, 393 - (167 + statusWidth - 1), 13), A::Left | A::Bottom);
  layout_->Add(startButton_, QRect(16, 332, 140, 33), A::Left | A::Bottom);
  layout_->Add(cancelBatchButton_, QRect(16, 332, 140, 33), A::Left | A::Bottom);
  layout_->Add(progressBar_, QRect(167, 346, 226, 19), A::Left | A::Right | A::Bottom);
  layout_->Add(protocolButton_, QRect(405, 332, 140, 33), A::Right | A::Bottom);

  setTabOrder(startButton_, protocolButton_);
  setTabOrder(protocolButton_, topicEdit_);
  setTabOrder(topicEdit_, textEdit_);

  widgets::ForceLowerCase(topicEdit_);
  connect(textEdit_, &QPlainTextEdit::textChanged, this, [this] {
    // An emptied box (by a run or the user) comes from nowhere.
    if (textEdit_->document()->isEmpty()) {
      sourceLabel_->clear();
      sourceLabel_->setToolTip(QString());
      forgetLoadedFile();
    }
    if (!clearingAfterRun_) resetRunStatus();
  });
  watchTextEdits();
  connect(startButton_, &QPushButton::clicked, this, [this] { startAnalysis(); });
  connect(protocolButton_, &QPushButton::clicked, this, [this] { showProtocol(); });
  connect(cancelBatchButton_, &QPushButton::clicked, this, [this] { cancelBatch(); });

  buildMenu();
  widgets::UseMenuKeysOnAnyLayout(this);
  // A text file dropped onto the text box loads as the load command does,
  // whenever that command is available.
  AcceptTextFileDrops(textEdit_, [this](const QString& path) {
    if (loadTextAction_->isEnabled()) loadTextFile(path);
  });
  // Onto the topic line too: the file loads into the text box, and its
  // address does not go into the topic.
  AcceptTextFileDrops(topicEdit_, [this](const QString& path) {
    if (loadTextAction_->isEnabled()) loadTextFile(path);
  });

  const int menuHeight = menuBar()->sizeHint().height();
  client->setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight + menuHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  session_.RememberStartDirectory();
  updateActionState();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu() {
  // Each caption marks the letter that Alt (in the menu bar) or the letter
  // alone (in an open menu) chooses it by; the caption shown is the same.
  auto action = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                       const std::function<void()>& handler) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  operationsMenu_ = menuBar()->addMenu(QStringLiteral("&Операции"));
  operationsMenu_->setObjectName(QStringLiteral("operationsMenu"));
  operationsMenu_->menuAction()->setObjectName(QStringLiteral("operationsMenuAction"));
  loadTextAction_ = action(operationsMenu_, "loadTextAction", QStringLiteral("&Загрузить текст..."),
                           QKeySequence(Qt::CTRL | Qt::Key_O), [this] { loadTextFromFile(); });
  pasteTextAction_ = action(operationsMenu_, "pasteTextAction", QStringLiteral("&Вставить текст..."),
                            QKeySequence(Qt::CTRL | Qt::Key_I), [this] { pasteText(); });
  folderBatchAction_ = action(operationsMenu_, "folderBatchAction", QStringLiteral("&Пакетная обработка..."),
                              QKeySequence(Qt::CTRL | Qt::Key_D), [this] { showFolderBatch(); });
  operationsMenu_->addSeparator();
  // The menu's run and protocol commands press the buttons, so that a
  // disabled button stops them too.
  startAnalysisAction_ = action(operationsMenu_, "startAnalysisAction", QStringLiteral("Запустить &анализ..."),
                                QKeySequence(Qt::CTRL | Qt::Key_B), [this] { startButton_->click(); });
  showProtocolAction_ = action(operationsMenu_, "showProtocolAction", QStringLiteral("Просмотреть п&ротокол..."),
                               QKeySequence(Qt::CTRL | Qt::Key_L), [this] { protocolButton_->click(); });
  operationsMenu_->addSeparator();
  searchToolAction_ = action(operationsMenu_, "searchToolAction", QStringLiteral("&Инструменты"),
                             QKeySequence(Qt::CTRL | Qt::Key_T), [this] { showSearchTool(); });
  operationsMenu_->addSeparator();
  exitAction_ = action(operationsMenu_, "exitAction", QStringLiteral("В&ыход"), QKeySequence(Qt::ALT | Qt::Key_F4),
                       [this] { close(); });

  extrasMenu_ = menuBar()->addMenu(QStringLiteral("&Дополнительно"));
  extrasMenu_->setObjectName(QStringLiteral("extrasMenu"));
  extrasMenu_->menuAction()->setObjectName(QStringLiteral("extrasMenuAction"));
  helpAction_ =
      action(extrasMenu_, "helpAction", QStringLiteral("&Справка"), QKeySequence(Qt::Key_F1), [this] { showHelp(); });
  // F1 in every window of the program that is not modal; the search tool,
  // which is, has its own.
  helpAction_->setShortcutContext(Qt::ApplicationShortcut);
  aboutAction_ =
      action(extrasMenu_, "aboutAction", QStringLiteral("&О программе..."), QKeySequence(), [this] { showAbout(); });
  analysisSummaryAction_ = action(extrasMenu_, "analysisSummaryAction", QStringLiteral("Сво&дка анализа..."),
                                  QKeySequence(), [this] { showAnalysisSummary(); });
  textExplanationAction_ = action(extrasMenu_, "textExplanationAction", QStringLiteral("Ра&збор текста..."),
                                  QKeySequence(), [this] { explainWindows_->ShowTextExplanation(); });
  styleProfileAction_ = action(extrasMenu_, "styleProfileAction", QStringLiteral("Про&филь стиля..."), QKeySequence(),
                               [this] { explainWindows_->ShowStyleProfile(); });
  batchResultsAction_ = action(extrasMenu_, "batchResultsAction", QStringLiteral("Р&езультаты пакетной обработки..."),
                               QKeySequence(), [this] { reopenBatchResults(); });
}

void MainWindow::setWindows(ProtocolWindow* protocolWindow, MessageDialog* messageDialog, SearchWindow* searchWindow,
                            UnclassifiedResultDialog* unclassifiedResultDialog, FolderBatchDialog* folderBatchDialog) {
  protocolWindow_ = protocolWindow;
  messageDialog_ = messageDialog;
  searchWindow_ = searchWindow;
  unclassifiedResultDialog_ = unclassifiedResultDialog;
  folderBatchDialog_ = folderBatchDialog;
  protocolWindow_->setShowAnalysisSummary([this] { showAnalysisSummary(); });
  updateActionState();  // the folder window follows the phase too
}

void MainWindow::resetRunStatus() {
  statusLabel_->setText(QStringLiteral("готов"));
  progressBar_->setValue(0);
}

// What the summary calls the text: the file it was loaded from, else that it
// was typed or pasted. Taken before the run, which empties the text box.
QString MainWindow::analysedTextName() const {
  if (loadedName_.isEmpty()) return QStringLiteral("введённый или вставленный в поле");
  return loadedEdited_ ? loadedName_ + QStringLiteral(" (изменён в поле)") : loadedName_;
}

void MainWindow::forgetLoadedFile() {
  loadedName_.clear();
  loadedEdited_ = false;
  forcedEncoding_.clear();
}

// The document's changes tell what became of a loaded text: a paste, a drop
// or typing over the whole of it replaces it, and the text is then the
// user's own; a few letters typed or deleted leave it the file's, edited.
void MainWindow::watchTextEdits() {
  QTextDocument* document = textEdit_->document();
  textLength_ = document->characterCount();
  connect(document, &QTextDocument::contentsChange, this, [this, document](int, int removed, int added) {
    const int before = textLength_;
    textLength_ = document->characterCount();
    if (clearingAfterRun_ || loadingDocument_ || document->isEmpty()) return;
    // characterCount counts the closing paragraph mark, which no edit removes.
    const bool replaced = removed >= before - 1 || added > 1;
    if (replaced || loadedName_.isEmpty()) {
      if (!loadedName_.isEmpty() || sourceLabel_->text().isEmpty() || replaced) showTypedSource();
      return;
    }
    if (!loadedEdited_) {
      loadedEdited_ = true;
      sourceLabel_->setText(sourceLabel_->text() + QStringLiteral(" (изменён в поле)"));
    }
  });
}

void MainWindow::showTypedSource() {
  forgetLoadedFile();
  sourceLabel_->setText(QStringLiteral("текст, введённый или вставленный в поле"));
  sourceLabel_->setToolTip(QString());
}

void MainWindow::startAnalysis() {
  const QString name = analysedTextName();
  const std::string forced = forcedEncoding_;
  const RunOutcome outcome = session_.Analyse(false, name);
  analysisSummaryWindow_->ShowRun(outcome, name);
  showProseWarnings(outcome, forced);
}

// Beside the run, which stays as it is: that its text does not look like
// Russian prose, so that the verdict is not taken for a finding.
void MainWindow::showProseWarnings(const RunOutcome& outcome, const std::string& forcedEncoding) {
  if (session_.Closing()) return;
  const std::vector<std::string> warnings = report::ProseWarnings(session_.LastLetters(), outcome, forcedEncoding);
  if (warnings.empty()) return;
  QStringList lines;
  for (const std::string& w : warnings) lines << widgets::FromCp1251(w);
  lines << QString() << QStringLiteral("Анализ выполнен как обычно, но его вердикт для такого текста мало что значит.");
  widgets::ShowWarningBox(this, lines.join(QLatin1Char('\n')));
}

BatchResultsWindow* MainWindow::batchResultsWindow() const { return batchResultsWindow_.data(); }

// The batch runs in the session; the bar goes back to a run's range and the
// memory its files took back to the system, also when it throws.
void MainWindow::runBatch(const QString& folder, std::vector<BatchEntry> entries) {
  shownBatchFile_ = 0;
  const widgets::ScopeExit done([this] {
    progressBar_->setRange(0, 101);
    widgets::ReturnFreedMemory();
  });
  session_.RunBatch(folder, std::move(entries));
}

void MainWindow::cancelBatch() {
  if (!session_.CancelBatch()) return;
  statusLabel_->setText(QStringLiteral("остановка пакета…"));
  updateActionState();
}

void MainWindow::showBatchText(const std::string& text, const std::string& topic) {
  clearingAfterRun_ = true;
  const widgets::ScopeExit done([this] { clearingAfterRun_ = false; });
  topicEdit_->setText(widgets::FromCp1251(topic));
  textEdit_->setPlainText(widgets::FromCp1251WithLfBreaks(text));
}

void MainWindow::showBatchFile(const RunView& view) {
  // The text box is laid out anew only for another file.
  if (view.number != shownBatchFile_ || view.text.empty() != textEdit_->document()->isEmpty()) {
    shownBatchFile_ = view.number;
    showBatchText(view.text, view.topic);
    if (!view.file.isEmpty() && !view.text.empty()) showSource(view.file, view.source);
  }
  if (!session_.BatchStopRequested())
    statusLabel_->setText(QStringLiteral("файл %1 из %2").arg(view.number).arg(view.count));
  // The bar goes over the whole batch: the files done of all.
  progressBar_->setRange(0, std::max(1, view.count));
  progressBar_->setValue(std::max(0, view.number - 1));
}

void MainWindow::showBatchEnd(const RunView& view) {
  showBatchText(view.text, view.topic);
  if (!view.file.isEmpty() && !view.text.empty()) showSource(view.file, view.source);
  statusLabel_->setText(widgets::FromCp1251(view.status));
  progressBar_->setRange(0, 101);
  progressBar_->setValue(view.progress);
  updateActionState();
  forgetLoadedFile();
  if (!view.file.isEmpty() && !view.text.empty()) loadedName_ = ShownPath(view.file);
  // The session hands the explaining windows the same run after this.
  if (view.summary) analysisSummaryWindow_->ShowRun(*view.summary, ShownPath(view.summaryFile));
}

// A single run as it stands; the end of the run empties the text box and the
// topic line, which does not count as a change of the text.
void MainWindow::showRun(const RunView& view) {
  progressBar_->setValue(std::clamp(view.progress, 0, progressBar_->maximum()));
  statusLabel_->setText(widgets::FromCp1251(view.status));
  if (view.textCleared && !textEdit_->document()->isEmpty()) {
    clearingAfterRun_ = true;
    textEdit_->clear();
    clearingAfterRun_ = false;
  }
  if (view.topicCleared) topicEdit_->clear();
}

// The results window is made for a batch and deleted when it is closed, so
// that the rows of a big folder do not stay in memory behind a hidden window;
// the session keeps them for "Результаты пакетной обработки...".
void MainWindow::showBatchResults(const QString& folder, std::vector<report::BatchRow> rows, int listed) {
  openBatchResults(folder, std::move(rows), listed);
}

// The results window, made anew when the last one was closed, with rows.
void MainWindow::openBatchResults(const QString& folder, std::vector<report::BatchRow> rows, int listed) {
  const bool placed = batchResultsWindow_;
  if (!batchResultsWindow_) {
    batchResultsWindow_ = new BatchResultsWindow(session_.GetProtocol().Settings(), this);
    batchResultsWindow_->setAttribute(Qt::WA_DeleteOnClose);
    // Its children go after its destroyed signal; the memory is handed back
    // once they are gone.
    connect(batchResultsWindow_, &QObject::destroyed, this,
            [] { QTimer::singleShot(0, [] { widgets::ReturnFreedMemory(); }); });
  }
  batchResultsWindow_->ShowResults(folder, std::move(rows), listed);
  if (!placed) widgets::CentreWindow(batchResultsWindow_, this);
  batchResultsWindow_->show();
  batchResultsWindow_->raise();
}

void MainWindow::reopenBatchResults() {
  const DesktopSession::LastBatch* lastBatch = session_.LastBatchResults();
  if (lastBatch == nullptr) return;
  if (batchResultsWindow_) {
    batchResultsWindow_->show();
    batchResultsWindow_->raise();
    batchResultsWindow_->activateWindow();
    return;
  }
  openBatchResults(lastBatch->folder, lastBatch->rows, lastBatch->listed);
}

void MainWindow::showAnalysisSummary() {
  if (!analysisSummaryPlaced_) {
    widgets::CentreWindow(analysisSummaryWindow_, this);
    analysisSummaryPlaced_ = true;
  }
  analysisSummaryWindow_->show();
  analysisSummaryWindow_->raise();
  analysisSummaryWindow_->activateWindow();
}

// While a job runs the window keeps painting and taking input, which it
// never did while a run had the GUI thread. What would start a second job,
// show the dialog the run may need, use the run state, or change what the
// run reads or the folder it reads its lists from is closed until the job
// ends, and through the whole of a batch. The two buttons follow what the
// run asked of them, as they always did: a run that stops at its input
// checks never disables them.
void MainWindow::updateActionState() {
  const Phase phase = session_.CurrentPhase();
  const bool idle = phase == Phase::Idle;
  const bool batch = phase == Phase::Batch;
  const bool startButtonWanted = session_.StartButtonWanted();
  const bool protocolButtonWanted = session_.ProtocolButtonWanted();
  for (QAction* action : {loadTextAction_, pasteTextAction_, folderBatchAction_, searchToolAction_, aboutAction_})
    action->setEnabled(idle);
  for (QAction* action :
       {exitAction_, helpAction_, analysisSummaryAction_, textExplanationAction_, styleProfileAction_})
    action->setEnabled(true);
  // The last batch's results, once a batch has ended.
  batchResultsAction_->setEnabled(session_.LastBatchResults() != nullptr && !batch);
  // No run starts during a batch; in its place "Отмена" stops the batch.
  const bool startEnabled = startButtonWanted && !batch;
  startButton_->setEnabled(startEnabled);
  protocolButton_->setEnabled(protocolButtonWanted);
  startButton_->setVisible(!batch);
  cancelBatchButton_->setVisible(batch);
  cancelBatchButton_->setEnabled(batch && session_.InBatch() && !session_.BatchStopRequested());
  // These two press the buttons and are usable when the buttons are.
  startAnalysisAction_->setEnabled(startEnabled);
  showProtocolAction_->setEnabled(protocolButtonWanted);
  textEdit_->setReadOnly(!idle);
  topicEdit_->setReadOnly(!idle);
  if (folderBatchDialog_ != nullptr) folderBatchDialog_->setEnabled(idle);
}

// Closing the main window ends the program, also while a job runs: the job
// stops at its next call to the windows, and nothing more of it reaches them.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (session_.CurrentPhase() == Phase::Batch && !session_.Closing() && !closeDuringBatchConfirmed()) {
    event->ignore();
    return;
  }
  session_.Close();
  QMainWindow::closeEvent(event);
}

bool MainWindow::closeDuringBatchConfirmed() {
  const QString where = session_.InBatch() && shownBatchFile_ > 0
                            ? QStringLiteral(" (файл %1 из %2)").arg(shownBatchFile_).arg(progressBar_->maximum())
                            : QString();
  return widgets::AskToConfirm(this,
                               QStringLiteral("Идёт пакетная обработка папки%1. Если закрыть программу, обработка "
                                              "прервётся, а таблица её результатов и несохранённый протокол "
                                              "пропадут.\n\nЗакрыть программу?")
                                   .arg(where),
                               QStringLiteral("Закрыть"), QStringLiteral("Продолжить обработку"));
}

void MainWindow::showProtocol() {
  if (protocolWindow_->isVisible()) return;
  if (!protocolWindowPlaced_) {
    widgets::CentreWindow(protocolWindow_, this);
    protocolWindowPlaced_ = true;
  }
  protocolWindow_->show();
}

void MainWindow::loadTextFromFile() {
  // The dialog opens where the last text came from, also after a restart;
  // the first time in the working folder, as the toolkit's dialog would.
  const widgets::OpenFileAnswer answer = widgets::GetOpenFileNameWithChoice(
      this, OpenDialogFilter(), DocumentsFilterEntry(),
      // Automatic every time: a choice made for one odd file would read
      // every later file wrongly.
      {QStringLiteral("encodingCombo"), QStringLiteral("Кодировка:"), EncodingChoiceItems(), 0},
      widgets::RememberedFolder(QStringLiteral("open"), QString()));
  if (answer.path.isEmpty()) return;
  widgets::RememberFolderOf(QStringLiteral("open"), answer.path);
  const std::string encoding = EncodingChoiceName(answer.choice);
  if (loadFile(answer.path, encoding)) forcedEncoding_ = encoding;
}

bool MainWindow::loadTextFile(const QString& path) { return loadFile(path, {}); }

bool MainWindow::loadFile(const QString& path, const std::string& encoding) {
  if (session_.JobRunning() || session_.Closing()) return false;
  // Reading, decoding and comparing a text of many megabytes run on the
  // worker; only handing the text to the text box is left to this thread.
  const std::string localPath = QFile::encodeName(path).toStdString();
  const QString current = documentText();
  QThread* const windowThread = thread();
  documents::DocumentText loaded;
  std::unique_ptr<QTextDocument> replacement;
  bool outOfMemory = false;
  const bool done = session_.RunJob(Phase::Loading, [&] {
    // Memory that runs out in the reading is this file's failure alone.
    try {
      WorkerStepBegins(localPath);
      documents::ReadOptions options;
      options.encoding = encoding;
      loaded = documents::ReadDocumentFile(localPath, options);
    } catch (const std::bad_alloc&) {
      loaded = {};
      outOfMemory = true;
      return;
    }
    // Only a text that differs from the current one counts as a change.
    if (loaded.status == documents::ReadStatus::Ok && loaded.text != widgets::DocumentTextToCp1251(current)) {
      // The text box's document is built here, off the window's thread: on a
      // text of many megabytes splitting it into blocks takes a second or
      // more, handing a finished document to the text box a few hundredths.
      // It gets its layout on the window's thread: laying text out needs the
      // fonts of the thread that paints it.
      replacement = std::make_unique<QTextDocument>();
      replacement->setPlainText(widgets::FromCp1251WithLfBreaks(loaded.text));
      replacement->moveToThread(windowThread);
    }
    std::string().swap(loaded.text);
  });
  if (!done) return false;
  if (outOfMemory) {
    widgets::ShowErrorBox(this, QStringLiteral("Не удалось прочитать файл %1: %2.")
                                    .arg(ShownPath(path), QString::fromUtf8(kOutOfMemoryReason)));
    return false;
  }
  const QString problem = LoadFailureMessage(ShownPath(path), loaded);
  if (!problem.isEmpty()) {
    widgets::ShowErrorBox(this, problem);
    return false;
  }
  if (replacement) replaceDocument(std::move(replacement));
  forgetLoadedFile();
  showSource(path, SourceDescription(loaded));
  loadedName_ = ShownPath(path);
  // The batch tells it between its files too (WindowBatch).
  if (loaded.ManyLettersLost()) {
    QString warning = QString::fromStdString(documents::LostLettersWarning(ShownPath(path).toStdString(), loaded));
    warning[0] = warning[0].toUpper();
    widgets::ShowWarningBox(this, warning + QLatin1Char('.'));
  }
  return true;
}

void MainWindow::showSource(const QString& path, const QString& description) {
  const QString name = QFileInfo(path).fileName();
  const QString shown = QStringLiteral(" — ") + description;
  const QFontMetrics metrics(sourceLabel_->font());
  const int room = sourceLabel_->width() - metrics.horizontalAdvance(shown);
  sourceLabel_->setText(metrics.elidedText(name, Qt::ElideMiddle, room) + shown);
  sourceLabel_->setToolTip(ShownPath(path) + shown);
}

void MainWindow::replaceDocument(std::unique_ptr<QTextDocument> document) {
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setDefaultFont(textEdit_->font());
  document->setParent(textEdit_);
  // The text box deletes only the document it made itself; one it was given
  // is ours to delete when it gives it up.
  const QPointer<QTextDocument> previous = textEdit_->document();
  {
    loadingDocument_ = true;
    const widgets::ScopeExit loaded([this] { loadingDocument_ = false; });
    textEdit_->setDocument(document.release());
    delete previous.data();
    // The text changed as far as the user can see, as with setPlainText.
    emit textEdit_->textChanged();
  }
  watchTextEdits();
}

void MainWindow::pasteText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return;
  textEdit_->paste();
}

void MainWindow::showFolderBatch() {
  if (!folderBatchDialog_->isVisible()) widgets::CentreWindow(folderBatchDialog_, this);
  folderBatchDialog_->show();
  folderBatchDialog_->raise();
  folderBatchDialog_->activateWindow();
}

void MainWindow::showSearchTool() {
  if (searchWindow_->isVisible()) return;
  // The tool's own F1 while it shows, which would otherwise meet this one.
  helpAction_->setShortcutContext(Qt::WindowShortcut);
  const widgets::ScopeExit restore([this] { helpAction_->setShortcutContext(Qt::ApplicationShortcut); });
  searchWindow_->ShowModal();
}

void MainWindow::showHelp() { ShowHelp(helpWindow_, this); }

void MainWindow::showAbout() {
  if (messageDialog_->isVisible()) return;
  // The description and its author as they always stood; the program's
  // name, version and licence under them.
  messageDialog_->ShowAbout(
      QStringLiteral("Анализатор русскоязычных текстов на предмет функционально-стилевой принадлежности, основанный на "
                     "упрощенном алгоритме исследования с использованием базовых формальных маркеров стиля\r\n\r\n"
                     "Разработчик - Тивран\r\n\r\nОРНА-анализатор, версия %1\r\n%2")
          .arg(QString::fromLatin1(kVersion), LicenceNotice()));
}

// --- What the session reads and shows -----------------------------------------

// The raw text keeps no-break spaces; its paragraphs become CR LF lines.
QString MainWindow::documentText() const { return textEdit_->document()->toRawText(); }

std::string MainWindow::Text() const { return widgets::DocumentTextToCp1251(documentText()); }

std::string MainWindow::TopicLine() const { return cp1251::Lower(widgets::ToCp1251(topicEdit_->text())); }

std::string MainWindow::statusText() const { return widgets::ToCp1251(statusLabel_->text()); }

int MainWindow::progressValue() const { return progressBar_->value(); }

void MainWindow::showMessageDialog(const std::string& caption, const std::string& text) {
  messageDialog_->ShowMessageDialog(caption, text);
}

void MainWindow::showUnclassifiedDialog() { unclassifiedResultDialog_->ShowModal(); }

void MainWindow::showErrorBox(const QString& text) { widgets::ShowErrorBox(this, text); }

void MainWindow::showWarningBox(const QString& text) { widgets::ShowWarningBox(this, text); }

}  // namespace orna::ui
