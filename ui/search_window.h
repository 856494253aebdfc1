// The search tool: a fixed, modal window over the text of the main window,
// with the string count and the dictionary-group share.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "engine/run/run_state.h"
#include "protocol/protocol.h"
#include "search/search.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orna::ui {

class SearchWindow final : public QDialog {
 public:
  // mainText gives the main window's text exactly as its box holds it.
  SearchWindow(RunState& state, Protocol& protocol, ShowMessageFunction showMessage,
               std::function<std::string()> mainText, QWidget* parent);

  void ShowModal();

  void chooseTypedLetter();   // the letter is typed into the letter box
  void chooseListedLetter();  // the letter is chosen from the list
  void countOccurrences();    // the string count
  void computeGroupShare();   // the dictionary-group share

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RunState& state_;
  Protocol& protocol_;
  ShowMessageFunction showMessage_;
  std::function<std::string()> mainText_;

  QLabel* introLabel_;
  QGroupBox* stringSearchBox_;
  QLabel* stringPromptLabel_;
  QLineEdit* patternEdit_;
  QPushButton* countButton_;
  QLabel* countResultLabel_;
  QGroupBox* groupSearchBox_;
  QLabel* groupPromptLabel_;
  QRadioButton* typedLetterRadio_;
  QLineEdit* letterEdit_;
  QLabel* typedLetterLabel_;
  QLabel* orLabel_;
  QRadioButton* listedLetterRadio_;
  QComboBox* letterCombo_;
  QLabel* listedLetterLabel_;
  QPushButton* shareButton_;
  QLabel* shareResultLabel_;
  // The manual, opened by F1: a window of this one, since the search tool is
  // modal and would block one of the main window.
  class HelpWindow* helpWindow_ = nullptr;
};

}  // namespace orna::ui
