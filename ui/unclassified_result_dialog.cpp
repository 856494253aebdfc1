#include "ui/unclassified_result_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "engine/run/dialog_texts.h"
#include "report/unclassified_reasons.h"
#include "widgets/window_kit.h"

namespace orna::ui {

namespace {

QLabel* FixedLabel(QWidget* parent, const char* name, QRect place, const QString& text, Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align);
  return label;
}

QString FromText(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace

UnclassifiedResultDialog::UnclassifiedResultDialog(QWidget* parent) : OkDialog(parent) {
  setObjectName(QStringLiteral("unclassifiedResultDialog"));
  setWindowTitle(FromText(texts::kCaptionResult));
  setFixedSize(557, 258);
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
  summaryLabel_ = FixedLabel(this, "summaryLabel", QRect(16, 16, 521, 25), FromText(texts::kUnclassifiedFirstLabel),
                             Qt::AlignHCenter | Qt::AlignTop);
  topicReasonLabel_ =
      FixedLabel(this, "topicReasonLabel", QRect(16, 50, 521, 57), FromText(report::kUnclassifiedReasons[0]), left);
  noiseReasonLabel_ =
      FixedLabel(this, "noiseReasonLabel", QRect(16, 106, 521, 42), FromText(report::kUnclassifiedReasons[1]), left);
  mixedStyleReasonLabel_ = FixedLabel(this, "mixedStyleReasonLabel", QRect(16, 151, 521, 58),
                                      FromText(report::kUnclassifiedReasons[2]), left);
  okButton_ = MakeOkButton(QRect(224, 222, 107, 25));
  FitLabels();
}

// The design heights were made for a narrower face. A label whose text needs
// more lines than its height holds grows, the labels below it and the OK
// button move down with it, and the window grows by as much, so that no reason
// is cut off. Each reason starts below the text of the one before it by the
// design's gap between the second and the third, so that no two run together.
// With a face as narrow as the design's nothing moves.
void UnclassifiedResultDialog::FitLabels() {
  constexpr int kReasonGap = 3;  // 151 - (106 + 42)
  int shift = 0;
  int textBottom = 0;  // below the text of the label before
  for (QLabel* label : {summaryLabel_, topicReasonLabel_, noiseReasonLabel_, mixedStyleReasonLabel_}) {
    QRect place = label->geometry().translated(0, shift);
    if (label != summaryLabel_ && label != topicReasonLabel_ && place.top() < textBottom + kReasonGap) {
      shift += textBottom + kReasonGap - place.top();
      place.moveTop(textBottom + kReasonGap);
    }
    const int needed = label->heightForWidth(place.width());
    if (needed > place.height()) {
      shift += needed - place.height();
      place.setHeight(needed);
    }
    label->setGeometry(place);
    textBottom = place.top() + needed;
  }
  okButton_->move(okButton_->x(), okButton_->y() + shift);
  setFixedSize(557, 258 + shift);
}

void UnclassifiedResultDialog::ShowModal() {
  okButton_->setFocus();
  widgets::ExecModal(this);
}

}  // namespace orna::ui
