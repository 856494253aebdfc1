// The dialog shown when a run could put the text neither among the free nor
// among the formal styles: the result and its three possible reasons.
#pragma once

#include "widgets/ok_dialog.h"

class QLabel;
class QPushButton;

namespace orna::ui {

class UnclassifiedResultDialog final : public widgets::OkDialog {
 public:
  explicit UnclassifiedResultDialog(QWidget* parent);
  void ShowModal();

 private:
  void FitLabels();

  QLabel* summaryLabel_;
  QLabel* topicReasonLabel_;
  QLabel* noiseReasonLabel_;
  QLabel* mixedStyleReasonLabel_;
  QPushButton* okButton_;
};

}  // namespace orna::ui
