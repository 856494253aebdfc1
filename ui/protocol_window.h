// The protocol window: shows the protocol's lines as they are written,
// empties the protocol and saves it to a file named after the moment of the
// save.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "protocol/protocol.h"

class QPlainTextEdit;
class QPushButton;
class QTimer;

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

  // The lines the view holds: all of the protocol's while the window is
  // shown, but for those that came in the last moment; none while hidden.
  size_t shownLines() const { return shownLines_; }

  // How often lines that keep coming are appended to the view.
  static constexpr int kAppendIntervalMs = 250;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Too narrow for the three buttons side by side: «Сводка анализа» goes up
  // a row, over «Очистить», and the protocol gives it the room.
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Appends the lines the view lacks, in one block.
  void appendNewLines();
  // Lines came: appended now, or, when lines came a moment ago, with the
  // next block.
  void linesCame();

  Protocol& protocol_;
  QPlainTextEdit* protocolView_;
  QPushButton* clearButton_;
  QPushButton* saveButton_;
  QPushButton* analysisSummaryButton_;
  std::function<void()> showAnalysisSummary_;
  std::string LogStamp_;  // Windows-1251
  std::unique_ptr<widgets::AnchorLayout> layout_;
  int appendListener_ = 0, clearListener_ = 0;
  size_t shownLines_ = 0;
  QTimer* appendTimer_;
  QElapsedTimer sinceAppend_;  // invalid: the next line is appended at once
};

}  // namespace orna::ui
