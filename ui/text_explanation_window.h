// The window "Разбор текста": the last analysed text, read-only, with the
// words the run counted marked. The words of the weakly polysemantic groups
// (step 3.1) and of the strongly polysemantic ones (step 3.2) get the blue and
// the orange of the Okabe–Ito palette, a pair that people who do not tell red
// from green still tell apart; the service words stage 1 took out are grey.
// When the run reached the reliable groups, choosing one marks its words.
// A legend gives the counts, which are the run's own sums; a search box and
// keys that go from one marked word to the next help find one's way.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/explain/explain.h"
#include "platform/regional_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orna::ui {

class ExplainedRun;
class MarkHighlighter;

// The colours of the marks, for the window, the legend and the manual.
struct MarkColours {
  static QColor WeakBackground();
  static QColor WeakText();
  static QColor StrongBackground();
  static QColor StrongText();
  static QColor Service();
  static QColor ReliableBackground();
};

class TextExplanationWindow final : public QWidget {
 public:
  TextExplanationWindow(ExplainedRun& run, const RegionalSettings& settings, QWidget* parent);
  ~TextExplanationWindow() override;

  // Shows the run's text and marks anew (after a run).
  void Refresh();
  // Selects the characters [start, end) of the text and scrolls to them.
  void ShowPassage(std::uint32_t start, std::uint32_t end);
  // Goes to the next (or the previous) marked word of the kind chosen for
  // the keys; false when there is none that way.
  bool GoToMark(bool forward);
  // Finds the search box's text from the cursor on, from the start again at
  // the end.
  bool FindNext();

  // The reliable group chosen in the list, an index into the explanation's
  // groups, or -1.
  int ChosenReliableGroup() const { return chosenReliable_; }

  QLabel* textLabel_;
  QLabel* legendLabel_;
  QLabel* agreementLabel_;
  QLabel* reliableTitle_;
  QListWidget* reliableList_;
  QPlainTextEdit* textView_;
  QLineEdit* searchEdit_;
  QComboBox* goToKind_;
  QPushButton* previousButton_;
  QPushButton* nextButton_;
  QLabel* positionLabel_;  // what the word at the cursor is

 private:
  // The offset in the text of a place in the view, and back.
  std::uint32_t OffsetOf(int block, int column) const;
  int PositionOf(std::uint32_t offset) const;
  void Select(std::uint32_t start, std::uint32_t end);
  void ChooseReliable(int row);
  void DescribeMark(const ExplainMark& mark);
  bool Navigable(const ExplainMark& mark) const;

  ExplainedRun& run_;
  RegionalSettings settings_;
  std::vector<std::uint32_t> blockStart_;  // the offset of each line of the view in the text
  std::vector<int> reliableGroupOfRow_;    // the group index of each row of the list
  int chosenReliable_ = -1;
  MarkHighlighter* highlighter_;
};

}  // namespace orna::ui
