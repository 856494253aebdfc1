/*
 * Builds two modal dialogs on a shared base that supplies the font, the window frame, the key
 * handling and the OK button. Form3 is reusable: each call replaces its caption and text and then
 * blocks until the user closes it. Form5 has fixed text, so its layout is adjusted to the font
 * once, in the constructor, and ShowModal only runs it. Neither reports how it was closed.
 */
#include "ui/dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/window_kit.h"

namespace orna::ui {

OkDialog::OkDialog(QWidget* parent) : QDialog(parent) {
  // With CustomizeWindowHint the window gets just the decorations listed: a title bar and a close
  // box, without a context help button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Set before the derived constructors create their children, which inherit it; TForm5::FitLabels
  // measures its labels in this font.
  setFont(WindowFont());
}

void OkDialog::keyPressEvent(QKeyEvent* event) {
  // No cancel button: Esc is not an answer.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The button is a child of the dialog, which deletes it. Being the default button it answers
// Enter, and its click calls accept, which ends the modal loop.
QPushButton* OkDialog::MakeOkButton(QRect place) {
  auto* button = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  button->setObjectName(QStringLiteral("BitBtn1"));
  button->setGeometry(place);
  button->setDefault(true);
  button->setAutoDefault(true);
  connect(button, &QPushButton::clicked, this, &QDialog::accept);
  return button;
}

// --- Form3 ------------------------------------------------------------------

TForm3::TForm3(QWidget* parent) : OkDialog(parent) {
  setObjectName(QStringLiteral("Form3"));
  setFixedSize(341, 143);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 8, 325, 95);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  // Messages may quote file names or other outside text; as plain text, "<" and "&" appear
  // literally instead of being read as markup.
  Label1->setTextFormat(Qt::PlainText);
  BitBtn1 = MakeOkButton(QRect(117, 109, 105, 25));
}

// Only decodes the two strings; the QString overload does the rest, so both kinds of caller get
// the same treatment.
void TForm3::ShowMessageDialog(const std::string& caption, const std::string& text) {
  ShowMessageDialog(FromCp1251(caption), FromCp1251(text));
}

void TForm3::ShowMessageDialog(const QString& caption, const QString& text) {
  setWindowTitle(caption);
  QString shown = text;
  // Line ends become single "\n" characters so that a carriage return does not reach the label.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Label1->setText(shown);
  // The dialog is kept between messages, so focus is put back on OK before each showing.
  BitBtn1->setFocus();
  ExecModal(this);
}

// --- Form5 ------------------------------------------------------------------

namespace {

// Word wrap is what lets a label's needed height depend on its width, as FitLabels expects. The
// label belongs to parent.
QLabel* FixedLabel(QWidget* parent, const char* name, QRect place, const QString& text, Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align);
  return label;
}

}  // namespace

TForm5::TForm5(QWidget* parent) : OkDialog(parent) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Результат"));
  setFixedSize(557, 258);
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
  Label1 = FixedLabel(this, "Label1", QRect(16, 16, 521, 25),
                      QStringLiteral("Результат анализа: однозначно отнести текст к свободным или формальным книжным "
                                     "стилям не удалось. Возможные причины: "),
                      Qt::AlignHCenter | Qt::AlignTop);
  Label2 = FixedLabel(
      this, "Label2", QRect(16, 50, 521, 57),
      QStringLiteral("1. Некорректно указаны тематика текста и / или ключевые слова. Для успешного исследования "
                     "потенциальной полисемантичности текста существенное значение имеет частота встречаемости "
                     "определенных групп слов, и если текст тематически связан с определенными словарными группами, "
                     "это может негативно влиять на точность получаемых данных.  "),
      left);
  Label3 = FixedLabel(
      this, "Label3", QRect(16, 106, 521, 42),
      QStringLiteral("2. Содержимое текста сильно зашумлено нестандартными элементами оформления или разметки. "
                     "Анализатор может отсекать только обычные элементы и знаки препинания; избыток посторонних "
                     "символов также способен исказить результаты анализа."),
      left);
  Label4 = FixedLabel(
      this, "Label4", QRect(16, 151, 521, 58),
      QStringLiteral("3. Рассматриваемый текст не моностилистичен, т.е. написан в смешанном стиле. Возможно, это "
                     "образец научно-популярной литературы, или профессионально ориентированная публицистическая "
                     "статья, в которой активно используется научная  / юридическая терминология, или любой иной "
                     "текст, в котором случайно или намеренно допущено смешение различных функциональных стилей."),
      left);
  BitBtn1 = MakeOkButton(QRect(224, 222, 107, 25));
  // Comes last because it moves the four labels and the button, which must all exist by now.
  FitLabels();
}

// The design heights were made for a narrower face. A label whose text needs
// more lines than its height holds grows, the labels below it and the OK
// button move down with it, and the window grows by as much, so that no reason
// is cut off. With a face as narrow as the design's nothing moves.
void TForm5::FitLabels() {
  int shift = 0;
  // Listed from top to bottom, since shift gathers the growth of the labels above. If Label2 (top
  // 50, height 57) needs 70, shift becomes 13: Label3 moves from 106 to 119, Label4 from 151 to
  // 164, the button from 222 to 235, and the window is 271 high. A label that needs less than its
  // height keeps it.
  for (QLabel* label : {Label1, Label2, Label3, Label4}) {
    QRect place = label->geometry().translated(0, shift);
    const int needed = label->heightForWidth(place.width());
    if (needed > place.height()) {
      shift += needed - place.height();
      place.setHeight(needed);
    }
    label->setGeometry(place);
  }
  BitBtn1->move(BitBtn1->x(), BitBtn1->y() + shift);
  setFixedSize(557, 258 + shift);
}

void TForm5::ShowModal() {
  BitBtn1->setFocus();
  ExecModal(this);
}

}  // namespace orna::ui
