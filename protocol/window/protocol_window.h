// The protocol window Form2: shows the protocol's lines as they are written,
// empties the protocol and saves it to a file named after the moment of the
// save.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "protocol/protocol.h"

class QPlainTextEdit;
class QPushButton;

namespace orna::ui {

class AnchorLayout;

class TForm2 final : public QWidget {
 public:
  TForm2(Protocol& protocol, QWidget* parent);
  ~TForm2() override;

  void Button1Click();  // "Сохранить протокол"
  void Button2Click();  // "Очистить"

  // Every occurrence of ch in LogStamp becomes "-", and one "-" goes in front.
  void Cleanup(const std::string& ch);

  const std::string& LogStamp() const { return LogStamp_; }

  QPlainTextEdit* Memo1;
  QPushButton* Button2;
  QPushButton* Button1;

 private:
  Protocol& protocol_;
  std::string LogStamp_;  // Windows-1251
  std::unique_ptr<AnchorLayout> layout_;
  int appendListener_ = 0, clearListener_ = 0;
};

}  // namespace orna::ui
