// Not a test: the pictures of "Разбор текста" and "Профиль стиля" for docs/
// and the manual. It runs a text as the main window does (the verdict dialog
// answered at once), opens the two windows and saves a picture of each.
// With a fifth argument it also saves "Сводка анализа" of the same run.
// Usage: orna_explain_shots_driver TEXT_FILE TOPIC TEXT_PNG PROFILE_PNG [SUMMARY_PNG]

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "ui/analysis_summary_window.h"
#include "ui/explain_windows.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/style_profile_window.h"
#include "ui/text_explanation_window.h"
#include "ui/windows.h"
#include "widgets/window_kit.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 5 && argc != 6) return 2;
  QApplication::setFont(orna::widgets::WindowFont());
  orna::ui::InstallRussianQtTranslations(app);
  orna::widgets::SetModalHandler([](QDialog*) { return int(QDialog::Accepted); });
  orna::SystemClock clock;
  orna::Protocol protocol(clock, orna::RegionalSettings::FromEnvironment());
  orna::RunState state;
  const auto windows = orna::ui::CreateWindows(state, protocol);
  orna::ui::MainWindow& main = *windows->mainWindow;
  main.show();
  if (!main.loadTextFile(QFile::decodeName(argv[1]))) return 1;
  main.findChild<QLineEdit*>(QStringLiteral("topicEdit"))->setText(QString::fromUtf8(argv[2]));
  main.startAnalysis();

  orna::ui::ExplainWindows& explain = main.explainWindows();
  explain.ShowTextExplanation();
  orna::ui::TextExplanationWindow* text = explain.textWindow();
  // A reliable group chosen when the run got that far, else a counted word.
  if (text->reliableList_->count() > 0) {
    text->reliableList_->setCurrentRow(0);
  } else {
    text->textView_->moveCursor(QTextCursor::Start);
    text->GoToMark(true);
  }
  explain.ShowStyleProfile();
  orna::ui::StyleProfileWindow* profile = explain.profileWindow();
  if (!profile->Windows().empty()) profile->HoverWindow(static_cast<int>(profile->Windows().size() / 2));

  orna::ui::AnalysisSummaryWindow* summary = nullptr;
  if (argc == 6) {
    main.findChild<QAction*>(QStringLiteral("analysisSummaryAction"))->trigger();
    summary = main.findChild<orna::ui::AnalysisSummaryWindow*>();
  }

  QTimer::singleShot(1500, [&] {
    text->grab().save(QFile::decodeName(argv[3]));
    profile->grab().save(QFile::decodeName(argv[4]));
    if (summary) summary->grab().save(QFile::decodeName(argv[5]));
    app.quit();
  });
  return app.exec();
}
