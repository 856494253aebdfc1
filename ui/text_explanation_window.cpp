/*
 * Shows the analysed text with the words that counted in the run's steps coloured, and lets the
 * reader step from one marked word to the next, search, and pick out one reliable group. Refresh
 * splits the text into lines, records in blockStart_ where each begins, and then sets the text, at
 * which MarkHighlighter colours each line from the explanation's marks. Marks hold offsets into
 * the CP1251 text while the view counts its own positions, so OffsetOf and PositionOf translate
 * between them through blockStart_. The searches over the marks need them sorted by start. Cursor
 * movement feeds the position label, so code that wants its own words there writes them after
 * moving the cursor.
 */
#include "ui/text_explanation_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "report/mark_kind_words.h"
#include "ui/explained_run.h"
#include "widgets/cp1251_text.h"
#include "widgets/keyboard.h"
#include "widgets/window_kit.h"

namespace orna::ui {

using namespace orna::widgets;

// Okabe and Ito's palette: its blue (#0072B2) and orange (#E69F00) stay apart
// under every kind of colour blindness, so the two kinds of groups are told
// apart without red and green. The backgrounds are the two colours lightened,
// the text over them a dark shade of each, so that the words stay readable.
QColor MarkColours::WeakBackground() { return QColor(0xBF, 0xDC, 0xEC); }
QColor MarkColours::WeakText() { return QColor(0x00, 0x4A, 0x75); }
QColor MarkColours::StrongBackground() { return QColor(0xF6, 0xDD, 0xA6); }
QColor MarkColours::StrongText() { return QColor(0x6E, 0x48, 0x00); }
QColor MarkColours::Service() { return QColor(0x8C, 0x8C, 0x8C); }
QColor MarkColours::ReliableBackground() { return QColor(0xCC, 0x79, 0xA7); }  // the palette's reddish purple

namespace {

// These are the item indices of goToKind_, compared with its currentIndex in Navigable, so they
// and the list filled in the constructor have to keep the same order.
constexpr int kGoToBoth = 0, kGoToWeak = 1, kGoToStrong = 2, kGoToService = 3, kGoToReliable = 4;

// words goes into the HTML as it is, without escaping, so it has to be text that is valid there.
// All four values are put in by one arg call, so none of them is searched for markers in turn.
QString Swatch(const QColor& background, const QColor& text, const QString& words, bool underline = false) {
  return QStringLiteral("<span style=\"background-color:%1; color:%2;%4\">&nbsp;%3&nbsp;</span>")
      .arg(background.name(), text.name(), words,
           underline ? QStringLiteral(" text-decoration: underline; text-decoration-color: #0072B2;") : QString());
}

QString KindName(MarkKind kind) { return QString::fromStdString(report::MarkKindWords(kind)); }

}  // namespace

// Formats each line of the view from the marks that begin in it, found by a
// binary search, so that a line costs the same in a short text and a long one.
class MarkHighlighter final : public QSyntaxHighlighter {
 public:
  // blockStart is held by reference and read again for each line, so the window can refill its
  // vector without telling the highlighter, as long as it does so before the view's text changes.
  MarkHighlighter(QTextDocument* document, const std::vector<std::uint32_t>& blockStart)
      : QSyntaxHighlighter(document), blockStart_(blockStart) {}

  // Only stores the values. Nothing is recoloured until the text changes or rehighlight() is
  // called, and the explanation must stay alive until the next call.
  void SetMarks(const Explanation* explanation, int chosenReliable) {
    explanation_ = explanation;
    chosenReliable_ = chosenReliable;
  }

 protected:
  // Qt calls this once for each line to be coloured. Without an explanation, or for a line that
  // blockStart_ does not know, the line stays plain.
  void highlightBlock(const QString& text) override {
    const int block = currentBlock().blockNumber();
    if (explanation_ == nullptr || block < 0 || static_cast<size_t>(block) >= blockStart_.size()) return;
    const std::vector<ExplainMark>& marks = explanation_->marks;
    // The offset of the line's first character in the analysed text. It differs from the view's
    // position because a CR LF takes two characters there and one here.
    const std::uint32_t base = blockStart_[static_cast<size_t>(block)];
    const auto length = static_cast<std::uint32_t>(text.length());
    // Finds the first mark at or after the line's start; this needs marks sorted by start. A line
    // at offset 120 with 40 characters then takes the marks that start from 120 to 159.
    auto it = std::lower_bound(marks.begin(), marks.end(), base,
                               [](const ExplainMark& m, std::uint32_t at) { return m.start < at; });
    while (it != marks.end() && it->start < base + length) {
      // All marks of one word: it may count for both lists, and be a reliable group's.
      bool weak = false, strong = false, service = false, chosen = false;
      std::uint32_t wordLength = 0;
      const std::uint32_t start = it->start;
      // Consumes every mark of the word before a colour is chosen, since each setFormat replaces
      // the former one on the same characters and single marks would overwrite each other.
      for (; it != marks.end() && it->start == start; ++it) {
        weak |= it->kind == MarkKind::Weak;
        strong |= it->kind == MarkKind::Strong;
        service |= it->kind == MarkKind::Service;
        chosen |= it->kind == MarkKind::Reliable && static_cast<int>(it->group) == chosenReliable_;
        wordLength = std::max(wordLength, it->length);
      }
      QTextCharFormat format;
      // One look wins for each word: the chosen reliable group, then strong, then weak, then
      // service. A word in both lists keeps the strong colours and gets a blue underline, as the
      // legend shows it.
      if (chosen) {
        format.setBackground(MarkColours::ReliableBackground());
        format.setForeground(Qt::white);
        format.setFontWeight(QFont::Bold);
      } else if (strong) {
        format.setBackground(MarkColours::StrongBackground());
        format.setForeground(MarkColours::StrongText());
        if (weak) {
          format.setFontUnderline(true);
          format.setUnderlineColor(QColor(0x00, 0x72, 0xB2));
        }
      } else if (weak) {
        format.setBackground(MarkColours::WeakBackground());
        format.setForeground(MarkColours::WeakText());
      } else if (service) {
        format.setForeground(MarkColours::Service());
      } else {
        // The inner loop has already moved past this word's marks, so going on from here cannot
        // meet them again.
        continue;  // a reliable group's word while another group is chosen
      }
      const int column = static_cast<int>(start - base);
      // A mark may be longer than what is left of its line, and the format is cut there: a word of
      // 9 characters at column 35 of a 40-character line gets 5 of them coloured.
      setFormat(column, std::min<int>(static_cast<int>(wordLength), text.length() - column), format);
    }
  }

 private:
  const std::vector<std::uint32_t>& blockStart_;
  const Explanation* explanation_ = nullptr;
  // -1 stands for no chosen group, in which case reliable marks alone give a word no colour.
  int chosenReliable_ = -1;
};

// run is kept by reference and must outlive the window, while settings is copied.
TextExplanationWindow::TextExplanationWindow(ExplainedRun& run, const RegionalSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(run), settings_(settings) {
  setObjectName(QStringLiteral("textExplanationWindow"));
  widgets::CloseOnEscape(this);
  setWindowTitle(QStringLiteral("Разбор текста"));
  setFont(WindowFont());

  textLabel_ = new QLabel(this);
  textLabel_->setObjectName(QStringLiteral("textLabel"));
  textLabel_->setWordWrap(true);
  textLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  legendLabel_ = new QLabel(this);
  legendLabel_->setObjectName(QStringLiteral("legendLabel"));
  legendLabel_->setTextFormat(Qt::RichText);
  legendLabel_->setWordWrap(true);
  agreementLabel_ = new QLabel(this);
  agreementLabel_->setObjectName(QStringLiteral("agreementLabel"));
  agreementLabel_->setWordWrap(true);

  textView_ = new QPlainTextEdit(this);
  textView_->setObjectName(QStringLiteral("textView"));
  textView_->setReadOnly(true);
  // Read-only, but the cursor still moves with the keys and shows where one is.
  textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The document owns the highlighter. At this point it has no explanation, so it colours nothing
  // until Refresh supplies one.
  highlighter_ = new MarkHighlighter(textView_->document(), blockStart_);

  reliableTitle_ = new QLabel(this);
  reliableTitle_->setObjectName(QStringLiteral("reliableTitle"));
  reliableTitle_->setWordWrap(true);
  reliableList_ = new QListWidget(this);
  reliableList_->setObjectName(QStringLiteral("reliableList"));
  // A line of the list is wider than the side pane the splitter gives it:
  // wrapped at the pane's width and laid out again as the pane changes, so
  // that whether the threshold was reached is never cut off.
  reliableList_->setWordWrap(true);
  reliableList_->setResizeMode(QListView::Adjust);
  reliableList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  reliableList_->setTextElideMode(Qt::ElideNone);
  reliableList_->setSpacing(2);
  // Fires for the keyboard as well as the mouse, and with -1 when the list loses its current row;
  // ChooseReliable handles both.
  connect(reliableList_, &QListWidget::currentRowChanged, this, [this](int row) { ChooseReliable(row); });

  auto* searchLabel = new QLabel(QStringLiteral("&Найти:"), this);
  searchEdit_ = new QLineEdit(this);
  searchEdit_->setObjectName(QStringLiteral("searchEdit"));
  searchEdit_->setPlaceholderText(QStringLiteral("слово или его часть"));
  searchLabel->setBuddy(searchEdit_);
  auto* findButton = new QPushButton(QStringLiteral("Найти далее (F3)"), this);
  findButton->setObjectName(QStringLiteral("findButton"));
  findButton->setShortcut(QKeySequence(Qt::Key_F3));
  connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { FindNext(); });
  connect(findButton, &QPushButton::clicked, this, [this] { FindNext(); });

  auto* goToLabel = new QLabel(QStringLiteral("&Переход:"), this);
  goToKind_ = new QComboBox(this);
  goToKind_->setObjectName(QStringLiteral("goToKind"));
  goToKind_->addItems({QStringLiteral("по словам шагов 3.1 и 3.2"), QStringLiteral("по словам шага 3.1"),
                       QStringLiteral("по словам шага 3.2"), QStringLiteral("по служебным словам"),
                       QStringLiteral("по словам выбранной надёжной группы")});
  goToLabel->setBuddy(goToKind_);
  previousButton_ = new QPushButton(QStringLiteral("← Предыдущее (Shift+F8)"), this);
  previousButton_->setObjectName(QStringLiteral("previousMarkButton"));
  previousButton_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
  nextButton_ = new QPushButton(QStringLiteral("Следующее (F8) →"), this);
  nextButton_->setObjectName(QStringLiteral("nextMarkButton"));
  nextButton_->setShortcut(QKeySequence(Qt::Key_F8));
  connect(previousButton_, &QPushButton::clicked, this, [this] { GoToMark(false); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { GoToMark(true); });
  positionLabel_ = new QLabel(this);
  positionLabel_->setObjectName(QStringLiteral("positionLabel"));
  positionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Runs at each cursor movement, including those made by Select, ShowPassage and FindNext. It
  // turns the start of the selection into an offset of the analysed text and looks for a mark
  // covering it.
  connect(textView_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    // The text is also cleared when there is no run, and run_.Get() must not be reached then.
    if (!run_.HasRun()) return;
    const QTextCursor c = textView_->textCursor();
    const QTextBlock block = textView_->document()->findBlock(c.selectionStart());
    const std::uint32_t at = OffsetOf(block.blockNumber(), c.selectionStart() - block.position());
    const std::vector<ExplainMark>& marks = run_.Get().marks;
    // The mark of the word the cursor is in, if any.
    auto it = std::upper_bound(marks.begin(), marks.end(), at,
                               [](std::uint32_t a, const ExplainMark& m) { return a < m.start; });
    // Walks back from the last mark that starts at or before the cursor. With the cursor at 105, a
    // mark at 100 with length 8 reaches 108 and is described; one with length 4 ends at 104 and is
    // passed over.
    while (it != marks.begin()) {
      --it;
      if (it->start + it->length > at || it->start == at) {
        DescribeMark(*it);
        return;
      }
      // Ends the walk once a mark starts more than 64 characters back, so that a cursor far from
      // any marked word does not lead to a scan of all the marks before it.
      if (it->start + 64 < at) break;
    }
    positionLabel_->clear();
  });

  auto* side = new QWidget(this);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(reliableTitle_);
  sideLayout->addWidget(reliableList_, 1);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(textView_);
  splitter->addWidget(side);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  // The groups' lines hold their figures: room for them from the start.
  side->setMinimumWidth(220);
  splitter->setSizes({720, 280});

  auto* search = new QHBoxLayout;
  search->addWidget(searchLabel);
  search->addWidget(searchEdit_, 1);
  search->addWidget(findButton);
  search->addSpacing(16);
  search->addWidget(goToLabel);
  search->addWidget(goToKind_);
  search->addWidget(previousButton_);
  search->addWidget(nextButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textLabel_);
  layout->addWidget(legendLabel_);
  layout->addWidget(agreementLabel_);
  layout->addWidget(splitter, 1);
  layout->addLayout(search);
  layout->addWidget(positionLabel_);
  resize(1000, 640);
  // Has to come last, since it fills the widgets made above.
  Refresh();
}

TextExplanationWindow::~TextExplanationWindow() = default;

// Brings the whole window in line with the current run. The choice of a reliable group does not
// survive it, since its index belongs to the former explanation.
void TextExplanationWindow::Refresh() {
  chosenReliable_ = -1;
  reliableGroupOfRow_.clear();
  // Clearing the list changes its current row, and the signal would send ChooseReliable to
  // recolour the old text halfway through the rebuild.
  reliableList_->blockSignals(true);
  reliableList_->clear();
  reliableList_->blockSignals(false);
  positionLabel_->clear();
  const auto showNothing = [this](const QString& why) {
    // The highlighter lets go of the explanation before the text is cleared, because a change of
    // the text can set off colouring.
    highlighter_->SetMarks(nullptr, -1);
    blockStart_.clear();
    textView_->clear();
    textLabel_->setText(why);
    legendLabel_->clear();
    agreementLabel_->clear();
    reliableTitle_->clear();
    reliableList_->hide();
  };
  if (!run_.HasRun())
    return showNothing(QStringLiteral("Анализ ещё не запускался: разбор появится после первого анализа."));
  const Explanation& e = run_.Get();
  if (run_.OutOfMemory())
    return showNothing(QStringLiteral("Текст: %1 — разбор не построен: недостаточно памяти. Результат анализа "
                                      "это не затронуло.")
                           .arg(run_.TextName()));
  const std::string& text = run_.Text();
  textLabel_->setText(QStringLiteral("Текст: %1").arg(run_.TextName()));

  // The view holds one line per line of the text; a CR or LF that is not
  // part of a CR LF pair shows as a space, so that every character of the
  // text keeps its place.
  QString shown = FromCp1251(text);
  // The first line starts at 0, even in an empty text, so after this blockStart_ has an entry for
  // each line of the view.
  blockStart_.assign(1, 0);
  QString lines;
  lines.reserve(shown.size());
  // For аб, CR, LF, в the pair at offsets 2 and 3 becomes one line break and the second line is
  // recorded at offset 4, so blockStart_ is {0, 4} while в stands at position 3 of the view.
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const QChar c = shown[i];
    if (c == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') {
      lines += u'\n';
      ++i;
      blockStart_.push_back(static_cast<std::uint32_t>(i + 1));
    } else {
      // A lone CR or LF left as it is would make the view start a line that blockStart_ does not
      // have, and the offsets of all later lines would be wrong.
      lines += c == u'\r' || c == u'\n' ? QChar(u' ') : c;
    }
  }
  // Setting the text starts the colouring, so blockStart_ and the marks must both be the new ones
  // by then.
  highlighter_->SetMarks(&e, chosenReliable_);
  textView_->setPlainText(lines);

  int service = 0;
  for (const ExplainMark& m : e.marks) service += m.kind == MarkKind::Service;
  // Each arg fills the lowest marker still open, so the calls have to follow the order %1 to %9.
  legendLabel_->setText(
      QStringLiteral("%1 (шаг 3.1): <b>%2</b> &nbsp;&nbsp; %3 (шаг 3.2): <b>%4</b> &nbsp;&nbsp; %5: %6 &nbsp;&nbsp; "
                     "%7 &nbsp;&nbsp; <span style=\"color:%8\">служебные слова</span> (удалены на этапе 1): %9")
          .arg(Swatch(MarkColours::WeakBackground(), MarkColours::WeakText(),
                      QStringLiteral("слабо полисемантизованные группы")))
          .arg(e.weak)
          .arg(Swatch(MarkColours::StrongBackground(), MarkColours::StrongText(),
                      QStringLiteral("сильно полисемантизованные группы")))
          .arg(e.strong)
          .arg(Swatch(MarkColours::StrongBackground(), MarkColours::StrongText(), QStringLiteral("в обоих списках"),
                      true))
          .arg(QStringLiteral("оранжевый фон, синяя черта"))
          .arg(Swatch(MarkColours::ReliableBackground(), Qt::white, QStringLiteral("выбранная надёжная группа")))
          .arg(MarkColours::Service().name())
          .arg(service));

  // The counts against the run's own sums, and what a reader should know
  // about the words the preprocessing joined.
  const StepFigures& steps = run_.Outcome().steps;
  QStringList agreement;
  QString style;
  // The sums are missing when the run stopped before those steps. This test comes first because
  // the next branch reads their values.
  if (!steps.weakSum || !steps.strongSum) {
    agreement << QStringLiteral(
        "Анализ остановился раньше шагов 3.1 и 3.2; отметки показывают, какие слова "
        "посчитали бы списки групп.");
  } else if (*steps.weakSum != e.weak || *steps.strongSum != e.strong) {
    agreement << QStringLiteral(
                     "Числа отметок расходятся с суммами в протоколе: шаг 3.1 — %1, шаг 3.2 — %2. "
                     "Списки слов изменились после анализа?")
                     .arg(*steps.weakSum)
                     .arg(*steps.strongSum);
    style = QStringLiteral("color: #A33A00;");
  } else {
    agreement << QStringLiteral("Числа отметок равны суммам шагов 3.1 и 3.2 в протоколе.");
  }
  // Such a mark looks wrong at first sight, as the word on screen does not begin with the group it
  // counted for; the sentence appears only if there are such words.
  if (e.joined > 0)
    agreement << QStringLiteral(
                     "%1 из отмеченных слов в тексте не начинаются со своей группы: предобработка "
                     "склеила их с соседним куском (убрав дефис или знак внутри слова, перенос или первую "
                     "букву уже посчитанного слова), и анализ посчитал склеенное слово.")
                     .arg(e.joined);
  // Set in every case: an empty style takes away the warning colour left by an earlier run.
  agreementLabel_->setStyleSheet(style);
  agreementLabel_->setText(agreement.join(QLatin1Char(' ')));

  // The reliable groups of step 4.13, in the run's order; their marks are
  // the explanation's last groups.
  if (steps.reachedSureGroups && !steps.sureGroups.empty()) {
    reliableTitle_->setText(QStringLiteral("Надёжные словарные группы (шаг 4.13): выберите группу, чтобы отметить "
                                           "её слова. Групп, достигших порога: %1 из %2.")
                                .arg(steps.sureGroupHits)
                                .arg(steps.sureGroups.size()));
    // Turns a place in the run's list into an index of e.groups, which the marks use. With 250
    // groups of which the last 12 are reliable, first is 238 and row 0 stands for group 238.
    // e.groups must hold at least as many entries as sureGroups.
    const size_t first = e.groups.size() - steps.sureGroups.size();
    // Filling the list must not count as the reader's choice of a group.
    reliableList_->blockSignals(true);
    for (size_t k = 0; k < steps.sureGroups.size(); ++k) {
      const SureGroupFigure& g = steps.sureGroups[k];
      reliableList_->addItem(QStringLiteral("«%1»: %2, доля %3 %, порог %4 % — %5")
                                 .arg(FromCp1251(g.name))
                                 .arg(widgets::CountOf(g.hits, "слово", "слова", "слов"))
                                 .arg(QString::fromStdString(Fixed4ToText(g.share, settings_.decimalSeparator)))
                                 .arg(QString::fromStdString(Fixed4ToText(g.threshold, settings_.decimalSeparator)))
                                 .arg(g.reached ? QStringLiteral("достигнут") : QStringLiteral("не достигнут")));
      // One entry for each row, in the same order, which is what lets ChooseReliable use the row
      // as an index.
      reliableGroupOfRow_.push_back(static_cast<int>(first + k));
    }
    reliableList_->blockSignals(false);
    // Undoes the hide() of an earlier Refresh without such groups.
    reliableList_->show();
  } else {
    reliableTitle_->setText(QStringLiteral("Анализ не дошёл до надёжных словарных групп (шаг 4.13)."));
    reliableList_->hide();
  }
}

// A row outside the list, such as the -1 for no row, takes the choice back and leaves the cursor
// where it is. A valid one recolours the text and goes to the group's first word.
void TextExplanationWindow::ChooseReliable(int row) {
  chosenReliable_ = row >= 0 && static_cast<size_t>(row) < reliableGroupOfRow_.size()
                        ? reliableGroupOfRow_[static_cast<size_t>(row)]
                        : -1;
  highlighter_->SetMarks(run_.HasRun() ? &run_.Get() : nullptr, chosenReliable_);
  // SetMarks alone leaves the old colours on screen, so the whole text is coloured again here.
  highlighter_->rehighlight();
  if (chosenReliable_ >= 0) {
    // Navigable goes by this box, so it has to say reliable before GoToMark is called.
    goToKind_->setCurrentIndex(kGoToReliable);
    // From the very start GoToMark also accepts a mark at offset 0, so the group's first word is
    // not skipped.
    textView_->moveCursor(QTextCursor::Start);
    GoToMark(true);
  }
}

std::uint32_t TextExplanationWindow::OffsetOf(int block, int column) const {
  if (block < 0 || static_cast<size_t>(block) >= blockStart_.size()) return 0;
  return blockStart_[static_cast<size_t>(block)] + static_cast<std::uint32_t>(std::max(0, column));
}

int TextExplanationWindow::PositionOf(std::uint32_t offset) const {
  if (blockStart_.empty()) return 0;
  // The line is the last one that starts at or before offset. blockStart_ begins with 0, so there
  // is always one before the iterator and the index is never negative.
  const auto it = std::upper_bound(blockStart_.begin(), blockStart_.end(), offset);
  const auto block = static_cast<int>(it - blockStart_.begin()) - 1;
  const QTextBlock b = textView_->document()->findBlockByNumber(block);
  const int column = static_cast<int>(offset - blockStart_[static_cast<size_t>(block)]);
  // The length of a block includes its line break, hence the minus one. With blockStart_ {0, 4},
  // offset 3, the LF of the pair, would be column 3 of a two-letter line and is brought back to 2,
  // the line's end.
  return b.position() + std::min(column, b.length() - 1);
}

void TextExplanationWindow::Select(std::uint32_t start, std::uint32_t end) {
  // Removes the band that ShowPassage may have left.
  textView_->setExtraSelections({});
  QTextCursor c(textView_->document());
  c.setPosition(PositionOf(start));
  // The anchor stays at the word's start and the caret goes to its end. GoToMark and the cursor
  // handler read selectionStart, so both still see the word's start.
  c.setPosition(PositionOf(end), QTextCursor::KeepAnchor);
  textView_->setTextCursor(c);
  textView_->centerCursor();
}

// end is exclusive. Without a run there is no text to show, and the call does nothing.
void TextExplanationWindow::ShowPassage(std::uint32_t start, std::uint32_t end) {
  if (!run_.HasRun()) return;
  // A translucent band over the passage rather than a selection, whose
  // colour would hide the marks inside it; the caret at its start.
  QTextEdit::ExtraSelection band;
  band.cursor = QTextCursor(textView_->document());
  band.cursor.setPosition(PositionOf(start));
  band.cursor.setPosition(PositionOf(end), QTextCursor::KeepAnchor);
  band.format.setBackground(QColor(0x20, 0x60, 0xD0, 48));
  textView_->setExtraSelections({band});
  QTextCursor caret(textView_->document());
  caret.setPosition(PositionOf(start));
  textView_->setTextCursor(caret);
  textView_->centerCursor();
  // Written last, because moving the caret runs the cursor handler, which clears the label or
  // describes a word in it.
  positionLabel_->setText(QStringLiteral("Отрывок профиля стиля: символы %1–%2.").arg(start + 1).arg(end));
}

bool TextExplanationWindow::Navigable(const ExplainMark& m) const {
  switch (goToKind_->currentIndex()) {
    case kGoToBoth:
      return m.kind == MarkKind::Weak || m.kind == MarkKind::Strong;
    case kGoToWeak:
      return m.kind == MarkKind::Weak;
    case kGoToStrong:
      return m.kind == MarkKind::Strong;
    case kGoToService:
      return m.kind == MarkKind::Service;
    case kGoToReliable:
      // With no group chosen, chosenReliable_ is -1 and stepping through reliable marks finds
      // nothing.
      return m.kind == MarkKind::Reliable && static_cast<int>(m.group) == chosenReliable_;
    default:
      return false;
  }
}

// Goes to the nearest mark of the chosen kind before or after the start of the selection. Unlike
// FindNext it does not wrap round: at the last mark it says so, returns false and leaves the
// cursor alone.
bool TextExplanationWindow::GoToMark(bool forward) {
  if (!run_.HasRun()) return false;
  const std::vector<ExplainMark>& marks = run_.Get().marks;
  const QTextCursor c = textView_->textCursor();
  const QTextBlock block = textView_->document()->findBlock(c.selectionStart());
  const std::uint32_t at = OffsetOf(block.blockNumber(), c.selectionStart() - block.position());
  // A cursor that stands at the very start has no word behind it: the first
  // mark, even at offset 0, is the next one.
  const bool atStart = !c.hasSelection() && c.selectionStart() == 0;
  const ExplainMark* found = nullptr;
  if (forward) {
    // Marks at the cursor's own offset are passed over except at the very start, or the word just
    // selected would be found again. With 40 selected and marks at 40, 40 and 55, the next one is
    // 55, so a word in both lists is visited once.
    auto it = std::lower_bound(marks.begin(), marks.end(), at,
                               [](const ExplainMark& m, std::uint32_t a) { return m.start < a; });
    for (; it != marks.end(); ++it)
      if ((atStart || it->start > at) && Navigable(*it)) {
        found = &*it;
        break;
      }
  } else {
    // The step back comes before the test, so only marks that start before the cursor are
    // considered. A cursor at 43, inside a word that starts at 40, goes to that word's own start.
    auto it = std::lower_bound(marks.begin(), marks.end(), at,
                               [](const ExplainMark& m, std::uint32_t a) { return m.start < a; });
    while (it != marks.begin()) {
      --it;
      if (Navigable(*it)) {
        found = &*it;
        break;
      }
    }
  }
  if (found == nullptr) {
    positionLabel_->setText(forward ? QStringLiteral("Дальше отмеченных слов этого вида нет.")
                                    : QStringLiteral("Раньше отмеченных слов этого вида нет."));
    return false;
  }
  // The mark's offsets are half-open, start included and start plus length excluded, as Select
  // expects.
  Select(found->start, found->start + found->length);
  DescribeMark(*found);
  return true;
}

// Lists every mark that shares this one's start, so a word counted in several lists shows them
// all, whichever of its marks was passed in.
void TextExplanationWindow::DescribeMark(const ExplainMark& mark) {
  const Explanation& e = run_.Get();
  QStringList kinds;
  for (auto it = std::lower_bound(e.marks.begin(), e.marks.end(), mark.start,
                                  [](const ExplainMark&m, std::uint32_t a) { return m.start < a; });
       it != e.marks.end() && it->start == mark.start; ++it) {
    const ExplainMark& m = *it;
    QString line = QStringLiteral("«%1» — %2").arg(FromCp1251(e.GroupOf(m)), KindName(m.kind));
    if (m.joined) line += QStringLiteral(" (слово склеено предобработкой)");
    kinds << line;
  }
  // The word is cut from the analysed text itself. substr throws when start lies past the end, so
  // the mark has to come from the current run.
  positionLabel_->setText(QStringLiteral("«%1»: %2")
                              .arg(FromCp1251(std::string_view(run_.Text()).substr(mark.start, mark.length)),
                                   kinds.join(QStringLiteral("; "))));
}

// Searches the text as shown, without regard to case, and selects what it finds; the search goes
// on from the cursor, so repeated calls move from match to match.
bool TextExplanationWindow::FindNext() {
  const QString what = searchEdit_->text();
  if (what.isEmpty()) return false;
  if (textView_->find(what)) return true;
  // From the start again, as search boxes do.
  const QTextCursor before = textView_->textCursor();
  textView_->moveCursor(QTextCursor::Start);
  if (textView_->find(what)) return true;
  // The second search began by moving the cursor to the start, so a failure puts the reader's
  // place and selection back.
  textView_->setTextCursor(before);
  // Comes after the cursor is restored, since that movement makes the cursor handler rewrite the
  // label.
  positionLabel_->setText(QStringLiteral("«%1» в тексте нет.").arg(what));
  return false;
}

}  // namespace orna::ui
