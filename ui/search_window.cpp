/*
 * Builds a fixed-size dialog with two separate searches over the main window's text: a count of a
 * string, and the share of a dictionary group named by its first letter. The handlers gather input
 * from the widgets, turn it into CP1251 and pass it, with the text fetched anew through mainText_,
 * to CountString or GroupShare. Both answer with an optional, and a result label changes only when
 * it holds a value. The enabled state of the two letter controls is the sole record of where the
 * letter comes from: the radio buttons' handlers set it and computeGroupShare reads it.
 */
#include "ui/search_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include "ui/help_window.h"
#include "widgets/window_kit.h"

namespace orna::ui {

namespace {

// place is relative to parent, so a control of a group box is measured from that box's corner, not
// the window's. The parent owns the new widget and deletes it.
template <typename T>
T* Make(QWidget* parent, const char* name, QRect place) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(place);
  return w;
}

// QLabel guesses by default whether a text is HTML; plain text is forced so that a result holding
// characters such as < is shown as it stands.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect place, const QString& text, bool bold = false) {
  auto* label = Make<QLabel>(parent, name, place);
  label->setText(text);
  label->setTextFormat(Qt::PlainText);
  if (bold) label->setFont(widgets::BoldFont());
  return label;
}

}  // namespace

// state and protocol are kept by reference and must outlive the window.
SearchWindow::SearchWindow(RunState& state, Protocol& protocol, ShowMessageFunction showMessage,
                           std::function<std::string()> mainText, QWidget* parent)
    : QDialog(parent),
      state_(state),
      protocol_(protocol),
      showMessage_(std::move(showMessage)),
      mainText_(std::move(mainText)) {
  setObjectName(QStringLiteral("searchWindow"));
  setWindowTitle(QStringLiteral("Средство поиска"));
  // CustomizeWindowHint drops the default title bar controls, so each one wanted is named.
  // Maximizing is left out, in keeping with the fixed size below.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(widgets::WindowFont());
  setFixedSize(582, 317);

  introLabel_ = MakeLabel(this, "introLabel", QRect(8, 8, 566, 30),
                          QStringLiteral("Поисковый инструмент предназначен для выполнения расчетов отдельных "
                                         "статистических параметров введенного текста без запуска автоматического "
                                         "анализатора."));
  introLabel_->setWordWrap(true);

  stringSearchBox_ = Make<QGroupBox>(this, "stringSearchBox", QRect(8, 44, 566, 96));
  stringSearchBox_->setTitle(QStringLiteral("Поиск слов и словосочетаний"));
  stringPromptLabel_ = MakeLabel(stringSearchBox_, "stringPromptLabel", QRect(12, 22, 430, 15),
                                 QStringLiteral("Рассчитать количество вхождений определенной строки:"));
  patternEdit_ = Make<QLineEdit>(stringSearchBox_, "patternEdit", QRect(12, 42, 430, 21));
  patternEdit_->setToolTip(QStringLiteral("Введите образец для поиска..."));
  countButton_ = Make<QPushButton>(stringSearchBox_, "countButton", QRect(454, 40, 100, 25));
  countButton_->setText(QStringLiteral("Искать!"));
  countResultLabel_ =
      MakeLabel(stringSearchBox_, "countResultLabel", QRect(12, 68, 542, 24), QStringLiteral("Готов..."), true);
  countResultLabel_->setWordWrap(true);
  countResultLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  groupSearchBox_ = Make<QGroupBox>(this, "groupSearchBox", QRect(8, 146, 566, 163));
  groupSearchBox_->setTitle(QStringLiteral("Поиск словарных групп"));
  groupPromptLabel_ = MakeLabel(groupSearchBox_, "groupPromptLabel", QRect(12, 22, 430, 15),
                                QStringLiteral("Рассчитать количество слов, принадлежащих к одной словарной группе:"));
  shareButton_ = Make<QPushButton>(groupSearchBox_, "shareButton", QRect(454, 18, 100, 25));
  shareButton_->setText(QStringLiteral("Искать!"));
  letterEdit_ = Make<QLineEdit>(groupSearchBox_, "letterEdit", QRect(40, 58, 60, 21));
  letterEdit_->setMaxLength(1);
  // Both letter controls start disabled and neither radio button starts checked, so a search
  // before any choice goes out as GroupVariant::None.
  letterEdit_->setEnabled(false);
  typedLetterLabel_ = MakeLabel(groupSearchBox_, "typedLetterLabel", QRect(40, 84, 200, 15),
                                QStringLiteral("Введите первую букву группы"));
  orLabel_ = MakeLabel(groupSearchBox_, "orLabel", QRect(250, 61, 40, 15), QStringLiteral("или"), true);
  letterCombo_ = Make<QComboBox>(groupSearchBox_, "letterCombo", QRect(318, 58, 80, 21));
  // 29 of the alphabet's 33 letters: ё, ъ, ы and ь are not offered.
  for (const char* letter : {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о",
                             "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "э", "ю", "я"})
    letterCombo_->addItem(QString::fromUtf8(letter));
  // Adding the first item to an empty combo box selects it; -1 undoes that, so that
  // computeGroupShare can tell no choice from the letter а.
  letterCombo_->setCurrentIndex(-1);
  letterCombo_->setEnabled(false);
  listedLetterLabel_ = MakeLabel(groupSearchBox_, "listedLetterLabel", QRect(318, 84, 200, 15),
                                 QStringLiteral("выберите группу из списка..."));
  // Room for two lines: the share's result is longer than the box is wide.
  shareResultLabel_ =
      MakeLabel(groupSearchBox_, "shareResultLabel", QRect(12, 118, 542, 32), QStringLiteral("Готов..."), true);
  shareResultLabel_->setWordWrap(true);
  shareResultLabel_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

  // The two radio buttons belong to the window, not to the group box, and
  // stand directly left of the controls they enable.
  const QPoint inBox = groupSearchBox_->pos();
  // With the box at (8, 146) this button lands at (28, 206) and ends at x 45, just before the
  // letter box, which starts at 8 + 40 = 48.
  typedLetterRadio_ = Make<QRadioButton>(this, "typedLetterRadio", QRect(inBox.x() + 20, inBox.y() + 60, 17, 17));
  listedLetterRadio_ = Make<QRadioButton>(this, "listedLetterRadio", QRect(inBox.x() + 298, inBox.y() + 60, 17, 17));
  // The buttons overlap their sibling, the group box, and have to be above it to be seen and
  // clicked.
  typedLetterRadio_->raise();
  listedLetterRadio_->raise();

  widgets::ForceLowerCase(letterEdit_);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
  // then press one of them besides running the edit's own handler.
  for (QPushButton* b : {countButton_, shareButton_}) b->setAutoDefault(false);

  // Each call puts its second widget right after its first, so the pairs form one chain only in
  // this order.
  setTabOrder(patternEdit_, countButton_);
  setTabOrder(countButton_, shareButton_);
  setTabOrder(shareButton_, letterEdit_);
  setTabOrder(letterEdit_, letterCombo_);
  setTabOrder(letterCombo_, typedLetterRadio_);
  setTabOrder(typedLetterRadio_, listedLetterRadio_);

  // clicked does not follow setChecked(), so checking a button from code would not switch the
  // letter controls.
  connect(typedLetterRadio_, &QRadioButton::clicked, this, [this] { chooseTypedLetter(); });
  connect(listedLetterRadio_, &QRadioButton::clicked, this, [this] { chooseListedLetter(); });
  connect(countButton_, &QPushButton::clicked, this, [this] { countOccurrences(); });
  connect(shareButton_, &QPushButton::clicked, this, [this] { computeGroupShare(); });
  connect(patternEdit_, &QLineEdit::returnPressed, this, [this] { countOccurrences(); });
  connect(letterEdit_, &QLineEdit::returnPressed, this, [this] { computeGroupShare(); });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelp(helpWindow_, this); });
}

void SearchWindow::ShowModal() { widgets::ExecModal(this); }

void SearchWindow::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the edit that has the focus; no button is the default.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  // QDialog still has to see the other keys, Escape among them, which closes the dialog.
  QDialog::keyPressEvent(event);
}

void SearchWindow::chooseTypedLetter() {
  if (letterCombo_->isEnabled()) letterCombo_->setEnabled(false);
  listedLetterLabel_->setEnabled(false);
  letterEdit_->setEnabled(true);
  typedLetterLabel_->setEnabled(true);
}

// The letter box must be disabled here, because computeGroupShare asks it first: were both
// enabled, the list would never be read.
void SearchWindow::chooseListedLetter() {
  if (letterEdit_->isEnabled()) letterEdit_->setEnabled(false);
  typedLetterLabel_->setEnabled(false);
  letterCombo_->setEnabled(true);
  listedLetterLabel_->setEnabled(true);
}

// An empty optional leaves the former result on display.
void SearchWindow::countOccurrences() {
  const auto label = CountString(state_, protocol_, showMessage_, widgets::ToCp1251(patternEdit_->text()), mainText_());
  if (label) countResultLabel_->setText(widgets::FromCp1251(*label));
}

void SearchWindow::computeGroupShare() {
  GroupVariant variant = GroupVariant::None;
  std::string letter;
  if (letterEdit_->isEnabled()) {
    variant = GroupVariant::Typed;
    letter = widgets::ToCp1251(letterEdit_->text());
  } else if (letterCombo_->isEnabled()) {
    variant = GroupVariant::Listed;
    // With nothing chosen the letter stays empty while the variant still says Listed, and
    // GroupShare is called all the same.
    if (letterCombo_->currentIndex() >= 0) letter = widgets::ToCp1251(letterCombo_->currentText());
  }
  const auto result = GroupShare(state_, protocol_, showMessage_, variant, letter, mainText_());
  if (result) shareResultLabel_->setText(widgets::FromCp1251(result->label));
}

}  // namespace orna::ui
