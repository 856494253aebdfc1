// The search tool Form4: a fixed, modal window over the text of the main
// window, with the string count and the dictionary-group share.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "engine/run_state.h"
#include "protocol/protocol.h"
#include "search/search.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orna::ui {

class TForm4 final : public QDialog {
 public:
  // mainText gives the main window's text exactly as its box holds it.
  TForm4(RunState& state, Protocol& protocol, MessageDialog dialog, std::function<std::string()> mainText,
         QWidget* parent);

  void ShowModal();

  void RadioButton1Click();
  void RadioButton2Click();
  void Button1Click();  // the string count
  void Button2Click();  // the dictionary-group share

  QLabel* Label1;
  QGroupBox* GroupBox1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QLabel* Label3;
  QGroupBox* GroupBox2;
  QLabel* Label4;
  QRadioButton* RadioButton1;
  QLineEdit* Edit2;
  QLabel* Label7;
  QLabel* Label6;
  QRadioButton* RadioButton2;
  QComboBox* ComboBox1;
  QLabel* Label8;
  QPushButton* Button2;
  QLabel* Label5;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RunState& state_;
  Protocol& protocol_;
  MessageDialog dialog_;
  std::function<std::string()> mainText_;
};

}  // namespace orna::ui
