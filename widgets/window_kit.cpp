/*
 * Gives windows their fonts, places their controls as they are resized, and runs their message
 * boxes and file dialogs. Message boxes, and file dialogs with an extra choice, go through
 * ExecModal, which either enters a modal loop or hands the shown dialog to an installed handler.
 * The public file dialog functions fill in a request and pass it to RunFileDialog, which first
 * looks for an answer set in advance. Handler, advance answers and last request are static and
 * shared by the whole program, so an answer must be set before the dialog it is meant for is asked
 * for.
 */
#include "widgets/window_kit.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QFileInfo>
#include <QSettings>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orna::widgets {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  // The 0 asks glibc to keep no spare room at the top of the heap. With another C library the
  // function does nothing.
  malloc_trim(0);
#endif
}

QString ApplicationTitle() { return QStringLiteral("ОРНА-анализатор"); }

QFont WindowFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  // Pixels rather than points: the text keeps its proportion to control places given in pixels,
  // whatever the screen's DPI setting.
  font.setPixelSize(11);
  return font;
}

QFont BoldFont(int pixelSize) {
  QFont font = WindowFont();
  font.setPixelSize(pixelSize);
  font.setBold(true);
  return font;
}

QString CountOf(long long n, const char* one, const char* few, const char* many) {
  // The last two digits decide first, because 11 to 14 take the third form in spite of their last
  // digit: 112 gives 12 and so many, while 101 gives 1 and so one. The sign is dropped only for
  // choosing the noun; -3 takes few and is still printed as -3.
  const long long last2 = (n < 0 ? -n : n) % 100, last = last2 % 10;
  const char* noun = last2 >= 11 && last2 <= 14 ? many : last == 1 ? one : last >= 2 && last <= 4 ? few : many;
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(noun));
}

void ForceLowerCase(QLineEdit* edit) {
  // textChanged comes for typed text and for setText alike, unlike textEdited. The setText below
  // raises it once more, and the comparison with the lowered text ends that second round.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    const QString lower = text.toLower();
    if (lower == text) return;
    // setText moves the caret to the end, which would throw off anyone typing in the middle of the
    // text, so the position is put back.
    const int caret = edit->cursorPosition();
    edit->setText(lower);
    edit->setCursorPosition(caret);
  });
}

// --- AnchorLayout -----------------------------------------------------------

class AnchorLayout::Filter : public QObject {
 public:
  Filter(AnchorLayout* layout, QObject* parent) : QObject(parent), layout_(layout) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The container already has its new size when this event arrives, so Apply can read it. The
    // false result lets the container handle the resize too.
    if (event->type() == QEvent::Resize) layout_->Apply();
    return false;
  }
  AnchorLayout* layout_;
};

AnchorLayout::AnchorLayout(QWidget* container, QSize designSize)
    : container_(container), design_(designSize), filter_(new Filter(this, container)) {
  container_->installEventFilter(filter_);
}

// The layout lives as long as the window that owns it, so the container is
// still there when it goes.
AnchorLayout::~AnchorLayout() { delete filter_; }

void AnchorLayout::Add(QWidget* control, QRect designPlace, int anchors) {
  // The design place is stored for good and every Apply starts from it, not from the current
  // geometry, so rounding does not build up over many resizes. Anchors take effect at the next
  // resize or call of Apply.
  entries_.push_back({control, designPlace, anchors});
  control->setGeometry(designPlace);
}

namespace {

// One axis: start and length of a control from its design place.
void Place(int start, int length, int designTotal, int total, bool nearEdge, bool farEdge, int& outStart,
           int& outLength) {
  // Take a design width of 400, now 500, and a control at 300 that is 80 long. The far edge alone
  // moves it to 400, both edges stretch it to 180, and the near edge alone changes nothing. With
  // neither, its centre goes from 340 to 425 and its start to 385.
  const int grow = total - designTotal;
  outStart = start;
  outLength = length;
  if (nearEdge && farEdge) {
    outLength = std::max(0, length + grow);
  } else if (farEdge) {
    outStart = start + grow;
  } else if (!nearEdge) {
    // Neither edge: the centre keeps its fraction of the width.
    const double centre = (start + length / 2.0) * total / designTotal;
    outStart = static_cast<int>(centre - length / 2.0 + 0.5);
  }
}

}  // namespace

void AnchorLayout::Apply() {
  const QSize now = container_->size();
  for (const Entry& e : entries_) {
    // A control may be destroyed before the layout; its QPointer is then null and the entry is
    // passed over.
    if (e.control.isNull()) continue;
    int x, w, y, h;
    Place(e.place.x(), e.place.width(), design_.width(), now.width(), e.anchors & Left, e.anchors & Right, x, w);
    Place(e.place.y(), e.place.height(), design_.height(), now.height(), e.anchors & Top, e.anchors & Bottom, y, h);
    e.control->setGeometry(x, y, w, h);
  }
}

// --- Modal dialogs ----------------------------------------------------------

namespace {
ModalHandler& Handler() {
  // Empty until SetModalHandler is called; ExecModal tests for that. Setting an empty function
  // brings the real modal loop back.
  static ModalHandler handler;
  return handler;
}
std::optional<QString>& NextFileName() {
  // No value means that the user is asked. An empty string is a value and answers as a cancelled
  // dialog.
  static std::optional<QString> name;
  return name;
}
std::optional<int>& NextChoice() {
  static std::optional<int> item;
  return item;
}
FileDialogRequest& LastRequest() {
  static FileDialogRequest request;
  return request;
}
}  // namespace

void SetModalHandler(ModalHandler handler) { Handler() = std::move(handler); }

namespace {

QMargins KnownFrameMargins(const QWidget* window) {
  // Without a native window on display there are no margins to read. The null result tells
  // CentreWindow to try another window.
  if (window == nullptr || !window->isVisible() || window->windowHandle() == nullptr) return {};
  return window->windowHandle()->frameMargins();
}

}  // namespace

void CentreWindow(QWidget* window, const QWidget* over) {
  QMargins frame = KnownFrameMargins(window);
  if (frame.isNull()) frame = KnownFrameMargins(over);
  if (frame.isNull()) {
    // Last resort: any window on display with a known frame. If there is none, the margins stay
    // zero and the window is centred without its frame.
    for (const QWidget* shown : QApplication::topLevelWidgets()) {
      frame = KnownFrameMargins(shown);
      if (!frame.isNull()) break;
    }
  }
  QRect area;
  if (over != nullptr) {
    area = over->frameGeometry();
  } else {
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    area = screen->availableGeometry();
  }
  const QSize outer = window->size().grownBy(frame);
  // A window's position is that of its frame.
  QPoint at(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  // Wholly on the screen, when it fits there: a large window over a small
  // one near the screen's edge would otherwise run off it.
  const QScreen* screen = over != nullptr && over->screen() != nullptr ? over->screen()
                          : window->screen() != nullptr                ? window->screen()
                                                                       : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect desk = screen->availableGeometry();
    // right() is the last pixel inside the area, hence the + 1. On a desk 1366 wide starting at 0,
    // a window 500 wide meant for 1000 is moved to 866. The max comes last, so a window wider than
    // the desk starts at its left edge; the next line likewise keeps the title bar in view.
    at.setX(std::max(desk.left(), std::min(at.x(), desk.right() + 1 - outer.width())));
    at.setY(std::max(desk.top(), std::min(at.y(), desk.bottom() + 1 - outer.height())));
  }
  window->move(at);
}

QSize FittedSize(QSize wanted, const QWidget* window) {
  const QScreen* screen =
      window != nullptr && window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return wanted;
  // Room for the frame and title bar a window manager adds.
  const QSize room = screen->availableGeometry().size() - QSize(16, 48);
  // On a free area of 1366×768 the room is 1350×720, so a wanted 1400×700 becomes 1350×700. The
  // room never counts as less than 320×240, even on a tiny screen, and a smaller wanted size is
  // left as it is.
  return wanted.boundedTo(room.expandedTo(QSize(320, 240)));
}

int ExecModal(QDialog* dialog) {
  // The toolkit lays a message box out only as it shows it, so it places it itself.
  if (qobject_cast<QMessageBox*>(dialog) == nullptr) {
    const QWidget* parent = dialog->parentWidget();
    CentreWindow(dialog, parent != nullptr ? parent->window() : nullptr);
  }
  if (Handler()) {
    // As after a modal loop, the window that was active is active again,
    // also once the window system's events of the showing have been served.
    const QPointer<QWidget> active = QApplication::activeWindow();
    dialog->show();
    // The handler's result stands in for that of exec(). It gets a dialog already shown and must
    // return by itself, since no loop is waiting here.
    const int result = Handler()(dialog);
    dialog->hide();
    if (active != nullptr && active->isVisible()) active->activateWindow();
    return result;
  }
  return dialog->exec();
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("errorBox"));
  ExecModal(&box);
}

void ShowWarningBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("warningBox"));
  ExecModal(&box);
}

bool AskToConfirm(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
  QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("questionBox"));
  QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
  yesButton->setObjectName(QStringLiteral("yesButton"));
  QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
  noButton->setObjectName(QStringLiteral("noButton"));
  // Enter pressed at once answers no, just as Esc does, so yes takes a deliberate choice.
  box.setDefaultButton(noButton);
  box.setEscapeButton(noButton);
  ExecModal(&box);
  // The answer is the button clicked, not the result of ExecModal. A modal handler has to click
  // yesButton to confirm; returning Accepted is not enough.
  return box.clickedButton() == yesButton;
}

void SetNextFileName(std::optional<QString> name) { NextFileName() = std::move(name); }

void SetNextChoice(std::optional<int> item) { NextChoice() = item; }

const FileDialogRequest& LastFileDialogRequest() { return LastRequest(); }

namespace {

// The file dialog's size and date columns in Russian whatever the user's
// locale: the toolkit writes them in the system's, with "KiB" and "MiB".
class RussianFileColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  static constexpr int kSizeColumn = 1;
  static constexpr int kDateColumn = 3;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || role != Qt::DisplayRole || (index.column() != kSizeColumn && index.column() != kDateColumn))
      return QIdentityProxyModel::data(index, role);
    // The index belongs to this proxy, and the file model understands only its own, so it is
    // mapped before size or date is asked for.
    const QModelIndex source = mapToSource(index);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (index.column() == kDateColumn)
      return russian.toString(files->lastModified(source), QStringLiteral("dd.MM.yyyy HH:mm"));
    if (files->isDir(source)) return QString();
    return Size(files->size(source), russian);
  }

  static QString Size(qint64 bytes, const QLocale& russian) {
    // 1023 bytes stay in bytes, 1536 become 1,5 КБ and 20480 become 20 КБ: one decimal below 10,
    // none from there on. The limit of 3 on unit is the last index of kUnits, so larger sizes stay
    // in ТБ.
    if (bytes < 1024) return QStringLiteral("%1 Б").arg(bytes);
    static const char* const kUnits[] = {"КБ", "МБ", "ГБ", "ТБ"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
      value /= 1024;
      ++unit;
    }
    return russian.toString(value, 'f', value < 10 ? 1 : 0) + QLatin1Char(' ') + QString::fromUtf8(kUnits[unit]);
  }
};

// Room for the widest type and date the columns show, so that they are not
// cut to «Тек…ент».
void WidenFileColumns(QFileDialog& dialog) {
  // Found by the name Qt gives the detail view inside its own dialog. If it is not there, the
  // columns keep their widths.
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (details == nullptr) return;
  const QFontMetrics metrics(details->font());
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  // The name column takes up whatever the three fixed ones leave, which is why stretching the last
  // section is turned off.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->resizeSection(RussianFileColumns::kSizeColumn, metrics.horizontalAdvance(QStringLiteral("1023,9 МБ")) + 24);
  header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Текстовый документ")) + 24);
  header->resizeSection(RussianFileColumns::kDateColumn,
                        metrics.horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + 24);
}

OpenFileAnswer RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
  // Recorded before either way of answering, so the request can be looked at after an advance
  // answer too.
  LastRequest() = request;
  OpenFileAnswer answer;
  if (request.choice) answer.choice = request.choice->current;
  if (NextFileName().has_value()) {
    QString name = *NextFileName();
    // An advance answer serves one dialog. The choice is cleared along with it, even when this
    // request has none, so it cannot slip into a later dialog.
    NextFileName().reset();
    if (NextChoice().has_value()) answer.choice = *NextChoice();
    NextChoice().reset();
    // Does what the real dialog does with a default suffix: report with csv becomes report.csv,
    // while report.txt stays. An empty name is left empty, as it means cancelled.
    if (!name.isEmpty() && !request.defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
      name += QLatin1Char('.') + request.defaultSuffix;
    answer.path = name;
    return answer;
  }
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("fileDialog"));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The toolkit's own dialog always: a desktop's native one speaks the
  // system's language, which need not be Russian.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new RussianFileColumns(&dialog));
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(FittedSize(QSize(820, 500), parent));
  WidenFileColumns(dialog);
  QComboBox* choice = nullptr;
  if (request.choice) {
    // The toolkit's dialog lays its fields out in a grid: label, field,
    // button. The choice takes a row of its own below the filter.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      // rowCount() is the index of the first free row. If the layout is not a grid, choice stays
      // null and the answer keeps the item given as current.
      const int row = grid->rowCount();
      auto* label = new QLabel(request.choice->label, &dialog);
      choice = new QComboBox(&dialog);
      choice->setObjectName(request.choice->objectName);
      choice->addItems(request.choice->items);
      choice->setCurrentIndex(request.choice->current);
      label->setBuddy(choice);
      grid->addWidget(label, row, 0);
      grid->addWidget(choice, row, 1);
    }
  }
  dialog.setNameFilter(request.filter);
  // Only after setNameFilter, since it selects among the entries set there.
  if (!request.selectedFilter.isEmpty()) dialog.selectNameFilter(request.selectedFilter);
  dialog.setSizeGripEnabled(true);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  if (!request.directory.isEmpty()) dialog.setDirectory(request.directory);
  if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
  // Only a dialog with a choice reaches an installed modal handler. The others enter a real modal
  // loop, so a run without a user must call SetNextFileName first.
  const int result = request.choice ? ExecModal(&dialog) : dialog.exec();
  // Cancelling gives an empty path and choice 0, not the item shown at first; callers should test
  // the path before using the choice.
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  answer.path = dialog.selectedFiles().first();
  if (choice != nullptr) answer.choice = choice->currentIndex();
  return answer;
}

}  // namespace

QString GetOpenFileName(QWidget* parent, const QString& filter) {
  FileDialogRequest request;
  request.filter = filter;
  return RunFileDialog(parent, request).path;
}

OpenFileAnswer GetOpenFileNameWithChoice(QWidget* parent, const QString& filter, const QString& selectedFilter,
                                         const FileDialogChoice& choice, const QString& directory) {
  FileDialogRequest request;
  request.directory = directory;
  request.filter = filter;
  request.selectedFilter = selectedFilter;
  request.choice = choice;
  return RunFileDialog(parent, request);
}

QString GetSaveFileName(QWidget* parent, const QString& directory, const QString& proposedName, const QString& filter,
                        const QString& defaultSuffix) {
  FileDialogRequest request;
  // In save mode Qt's dialog itself asks before an existing file is replaced. A name from
  // SetNextFileName skips that question.
  request.save = true;
  request.directory = directory;
  request.proposedName = proposedName;
  request.filter = filter;
  request.defaultSuffix = defaultSuffix;
  return RunFileDialog(parent, request).path;
}

QString RememberedFolder(const QString& kind, const QString& fallback) {
  // QSettings without arguments relies on the organization and application names set on the
  // application, so these must be set before the first call.
  const QString folder = QSettings().value(QStringLiteral("folders/") + kind).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

void RememberFolderOf(const QString& kind, const QString& chosenFile) {
  // A cancelled dialog gives an empty name, and the folder remembered earlier stays.
  if (chosenFile.isEmpty()) return;
  QSettings().setValue(QStringLiteral("folders/") + kind, QFileInfo(chosenFile).absolutePath());
}

}  // namespace orna::widgets
