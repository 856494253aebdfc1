// The protocol window: shows the protocol's lines as they are written,
// empties the protocol and saves it to a file named after the moment of the
// save.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "protocol/protocol.h"

class QPlainTextEdit;
class QPushButton;

namespace orna::widgets {
class AnchorLayout;
}

namespace orna::ui {

class ProtocolWindow final : public QWidget {
 public:
  ProtocolWindow(Protocol& protocol, QWidget* parent);
  ~ProtocolWindow() override;

  void saveProtocol();   // "Сохранить протокол"
  void clearProtocol();  // "Очистить"

  // Every occurrence of ch in LogStamp becomes "-", and one "-" goes in front.
  void Cleanup(const std::string& ch);

  const std::string& LogStamp() const { return LogStamp_; }

  // What the "Сводка анализа" button opens.
  void setShowAnalysisSummary(std::function<void()> show) { showAnalysisSummary_ = std::move(show); }

 private:
  Protocol& protocol_;
  QPlainTextEdit* protocolView_;
  QPushButton* clearButton_;
  QPushButton* saveButton_;
  QPushButton* analysisSummaryButton_;
  std::function<void()> showAnalysisSummary_;
  std::string LogStamp_;  // Windows-1251
  std::unique_ptr<widgets::AnchorLayout> layout_;
  int appendListener_ = 0, clearListener_ = 0;
};

}  // namespace orna::ui
