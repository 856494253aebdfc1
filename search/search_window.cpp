/*
 * Builds the search window in code and carries its fields to CountString and GroupShare. A click
 * converts the typed text to Windows-1251, fetches the main window's text afresh and hands both
 * over with the shared run state; the label that comes back is converted for display. The choice
 * between typing a letter and picking one is kept nowhere but in the enabled state of Edit2 and
 * ComboBox1, which the radio buttons switch and Button2Click reads.
 */
#include "search/search_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/window_kit.h"

namespace orna::ui {

namespace {

// The parent owns the widget and deletes it, so callers keep a plain pointer. The place is in the
// parent's coordinates, which matters for controls inside a group box.
template <typename T>
T* Make(QWidget* parent, const char* name, QRect place) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(place);
  return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect place, const QString& text, bool bold = false) {
  auto* label = Make<QLabel>(parent, name, place);
  label->setText(text);
  // Plain text keeps Qt from guessing at markup, also in the results set later on the same label.
  label->setTextFormat(Qt::PlainText);
  if (bold) label->setFont(BoldFont());
  return label;
}

}  // namespace

// The state and the protocol are kept by reference and must outlive the window. The widgets are
// created before the tab order and the connections, which use their pointers.
TForm4::TForm4(RunState& state, Protocol& protocol, MessageDialog dialog, std::function<std::string()> mainText,
               QWidget* parent)
    : QDialog(parent), state_(state), protocol_(protocol), dialog_(std::move(dialog)), mainText_(std::move(mainText)) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("Средство поиска"));
  // CustomizeWindowHint drops the default title bar buttons, so just the listed ones appear; there
  // is no maximise button, in keeping with the fixed size.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setFixedSize(582, 317);

  Label1 = MakeLabel(this, "Label1", QRect(8, 8, 566, 30),
                     QStringLiteral("Поисковый инструмент предназначен для выполнения расчетов отдельных "
                                    "статистических параметров введенного текста без запуска автоматического "
                                    "анализатора."));
  Label1->setWordWrap(true);

  GroupBox1 = Make<QGroupBox>(this, "GroupBox1", QRect(8, 44, 566, 96));
  GroupBox1->setTitle(QStringLiteral("Поиск слов и словосочетаний"));
  Label2 = MakeLabel(GroupBox1, "Label2", QRect(12, 22, 430, 15),
                     QStringLiteral("Рассчитать количество вхождений определенной строки:"));
  Edit1 = Make<QLineEdit>(GroupBox1, "Edit1", QRect(12, 42, 430, 21));
  Edit1->setToolTip(QStringLiteral("Введите образец для поиска..."));
  Button1 = Make<QPushButton>(GroupBox1, "Button1", QRect(454, 40, 100, 25));
  Button1->setText(QStringLiteral("Искать!"));
  Label3 = MakeLabel(GroupBox1, "Label3", QRect(12, 68, 542, 24), QStringLiteral("Готов..."), true);
  Label3->setWordWrap(true);
  Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  GroupBox2 = Make<QGroupBox>(this, "GroupBox2", QRect(8, 146, 566, 163));
  GroupBox2->setTitle(QStringLiteral("Поиск словарных групп"));
  Label4 = MakeLabel(GroupBox2, "Label4", QRect(12, 22, 430, 15),
                     QStringLiteral("Рассчитать количество слов, принадлежащих к одной словарной группе:"));
  Button2 = Make<QPushButton>(GroupBox2, "Button2", QRect(454, 18, 100, 25));
  Button2->setText(QStringLiteral("Искать!"));
  Edit2 = Make<QLineEdit>(GroupBox2, "Edit2", QRect(40, 58, 60, 21));
  Edit2->setMaxLength(1);
  // Edit2 and ComboBox1 both start disabled, so a search before either radio button is clicked
  // reaches GroupShare as GroupVariant::None.
  Edit2->setEnabled(false);
  Label7 = MakeLabel(GroupBox2, "Label7", QRect(40, 84, 200, 15), QStringLiteral("Введите первую букву группы"));
  Label6 = MakeLabel(GroupBox2, "Label6", QRect(250, 61, 40, 15), QStringLiteral("или"), true);
  ComboBox1 = Make<QComboBox>(GroupBox2, "ComboBox1", QRect(318, 58, 80, 21));
  // 29 letters: ё, ъ, ы and ь are not in the list.
  for (const char* letter : {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о",
                             "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "э", "ю", "я"})
    ComboBox1->addItem(QString::fromUtf8(letter));
  // Adding the first item to an empty box selects it; -1 undoes that, so that Button2Click can
  // tell that nothing was chosen.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEnabled(false);
  Label8 = MakeLabel(GroupBox2, "Label8", QRect(318, 84, 200, 15), QStringLiteral("выберите группу из списка..."));
  // Room for two lines: the share's result is longer than the box is wide.
  Label5 = MakeLabel(GroupBox2, "Label5", QRect(12, 118, 542, 32), QStringLiteral("Готов..."), true);
  Label5->setWordWrap(true);
  Label5->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

  // The two radio buttons belong to the window, not to the group box, and
  // stand directly left of the controls they enable.
  const QPoint inBox = GroupBox2->pos();
  // The box's position turns box coordinates into window coordinates: with the box at (8, 146) the
  // buttons stand at (28, 206) and (306, 206), each ending 3 pixels left of its control. Sharing
  // one parent also makes them exclude each other.
  RadioButton1 = Make<QRadioButton>(this, "RadioButton1", QRect(inBox.x() + 20, inBox.y() + 60, 17, 17));
  RadioButton2 = Make<QRadioButton>(this, "RadioButton2", QRect(inBox.x() + 298, inBox.y() + 60, 17, 17));
  // The buttons are siblings of GroupBox2 and lie within its area, so they have to be above it to
  // be seen and clicked.
  RadioButton1->raise();
  RadioButton2->raise();

  ForceLowerCase(Edit2);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
  // one of them.
  for (QPushButton* b : {Button1, Button2}) b->setAutoDefault(false);

  // Each call links one pair, so the chain is built from front to back, every call starting at the
  // widget the last one ended with.
  setTabOrder(Edit1, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Edit2);
  setTabOrder(Edit2, ComboBox1);
  setTabOrder(ComboBox1, RadioButton1);
  setTabOrder(RadioButton1, RadioButton2);

  connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Edit1, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
  connect(Edit2, &QLineEdit::returnPressed, this, [this] { Button2Click(); });
}

void TForm4::ShowModal() { ExecModal(this); }

// The edits' returnPressed has already started the search when the key arrives here. Accepting it
// keeps QDialog from looking for a default button; other keys, such as Escape, still get QDialog's
// handling.
void TForm4::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the edit that has the focus; no button is the default.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Enables one input and disables the other, so that at most one is enabled, as Button2Click
// expects. The choice in ComboBox1 is kept and is there again when the user switches back.
void TForm4::RadioButton1Click() {
  if (ComboBox1->isEnabled()) ComboBox1->setEnabled(false);
  Label8->setEnabled(false);
  Edit2->setEnabled(true);
  Label7->setEnabled(true);
}

void TForm4::RadioButton2Click() {
  if (Edit2->isEnabled()) Edit2->setEnabled(false);
  Label7->setEnabled(false);
  ComboBox1->setEnabled(true);
  Label8->setEnabled(true);
}

void TForm4::Button1Click() {
  const auto label = CountString(state_, protocol_, dialog_, ToCp1251(Edit1->text()), mainText_());
  // After a warning there is no label, and Label3 keeps the text it had.
  if (label) Label3->setText(FromCp1251(*label));
}

void TForm4::Button2Click() {
  GroupVariant variant = GroupVariant::None;
  std::string letter;
  if (Edit2->isEnabled()) {
    variant = GroupVariant::Typed;
    letter = ToCp1251(Edit2->text());
  } else if (ComboBox1->isEnabled()) {
    variant = GroupVariant::Listed;
    // With nothing chosen the index is -1 and letter stays empty, which GroupShare answers with
    // the warning for a list choice.
    if (ComboBox1->currentIndex() >= 0) letter = ToCp1251(ComboBox1->currentText());
  }
  const auto result = GroupShare(state_, protocol_, dialog_, variant, letter, mainText_());
  if (result) Label5->setText(FromCp1251(result->label));
}

}  // namespace orna::ui
