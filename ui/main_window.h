// The main window Form1: the text and the topic line of a run, the run's
// status, progress and buttons, and the menu that leads to everything else.
// It hosts the analysis run and the folder batch run.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "batch/batch_window.h"
#include "engine/analysis.h"
#include "engine/run_host.h"
#include "engine/run_state.h"
#include "protocol/protocol.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orna::ui {

class AnchorLayout;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;

class TForm1 final : public QMainWindow, public RunHost, public BatchHost {
 public:
  TForm1(RunState& state, Protocol& protocol);
  ~TForm1() override;

  // The other five windows, created after this one (see CreateWindows).
  void SetWindows(TForm2* form2, TForm3* form3, TForm4* form4, TForm5* form5, TForm6* form6);

  void FormCreate();
  void Memo1Change();
  void Button1Click();
  void Button2Click();
  void N4Click();
  void N2Click();
  void N14Click();
  void N11Click();
  void N12Click();
  void N5Click();
  void N6Click();
  void N7Click();
  void N10Click();

  const std::string& StartDir() const { return state_.StartDir; }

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

  // BatchHost
  void SetTopicLine(const std::string& topic) override;
  bool LoadTextFile(const QString& path) override;
  RunOutcome RunQuietAnalysis() override;

  QLabel* Label1;
  QLabel* Label5;
  QLineEdit* Edit1;
  QLabel* Label2;
  QPlainTextEdit* Memo1;
  QLabel* Label3;
  QLabel* Label4;
  QPushButton* Button1;
  QProgressBar* ProgressBar1;
  QPushButton* Button2;

  QAction *N1, *N4, *N2, *N14, *N11, *N12, *N5, *N6, *N3, *N7, *N10;

 private:
  void BuildMenu();

  RunState& state_;
  Protocol& protocol_;
  AnalysisOptions options_;
  TForm2* Form2_ = nullptr;
  TForm3* Form3_ = nullptr;
  TForm4* Form4_ = nullptr;
  TForm5* Form5_ = nullptr;
  TForm6* Form6_ = nullptr;
  std::unique_ptr<AnchorLayout> layout_;
  bool clearingAfterRun_ = false;
  bool protocolWindowPlaced_ = false;  // centred over this window at its first showing
};

// The six windows of the program, created once in this order and living
// until it ends; all but the main window start hidden.
struct Windows {
  std::unique_ptr<TForm1> Form1;
  TForm2* Form2;  // owned by Form1
  TForm3* Form3;
  TForm4* Form4;
  std::unique_ptr<TForm5> Form5;  // centred on the screen, so without owner
  TForm6* Form6;
  ~Windows();
};

std::unique_ptr<Windows> CreateWindows(RunState& state, Protocol& protocol);

}  // namespace orna::ui
