/*
 * Shows an HTML manual in a window with a contents tree, a page browser and a search over the
 * manual's pages. ShowHelp picks the folder and Load reads its index page, from which the tree and
 * the list of searchable pages are built. Tree entries, search results and the home button open
 * pages through OpenLink; each change of page comes back as the browser's sourceChanged signal,
 * which refits pictures, moves the tree's selection and renews the search marks. Links are kept
 * relative to the loaded folder, so Load must succeed before they lead anywhere.
 */
#include "ui/help_window.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QShortcut>
#include <QTextBlock>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QTextCursor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/keyboard.h"
#include "widgets/window_kit.h"

#ifndef ORNA_INSTALLED_HELP_DIR
#define ORNA_INSTALLED_HELP_DIR ""
#endif

namespace orna::ui {

namespace {

constexpr auto kIndex = "index.html";

// An empty folder is refused first, because joining it to the file name would give "/index.html"
// and test the root of the file system.
bool HoldsManual(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + QLatin1String(kIndex)).isFile();
}

// The manual installed beside the program (<prefix>/bin/orna and
// <prefix>/share/orna/help), as the word lists are found: an install to any
// prefix, or a moved one, opens its own manual. The folder fixed when the
// build was configured is the last resort.
QString& InstalledFolder() {
  // Worked out once, at the first call, which needs the application object to exist for
  // applicationDirPath. The result is returned by reference so that SetInstalledHelpFolder can
  // overwrite it. The configured folder is taken without a test here; ShowHelp tests it with
  // HoldsManual before using it.
  static QString folder = [] {
    const QString besides =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orna/help"));
    return HoldsManual(besides) ? besides : QStringLiteral(ORNA_INSTALLED_HELP_DIR);
  }();
  return folder;
}

QString ReadUtf8(const QString& path, bool* ok = nullptr) {
  QFile file(path);
  bool read = file.open(QIODevice::ReadOnly);
  const QByteArray bytes = read ? file.readAll() : QByteArray();
  // readAll reports no failure of its own, so the file's error state is checked after it. A
  // readable but empty file therefore gives ok = true with empty text, while a failed read gives
  // ok = false and drops any bytes already read.
  read = read && file.error() == QFileDevice::NoError;
  if (ok != nullptr) *ok = read;
  return read ? QString::fromUtf8(bytes) : QString();
}

// Drops tags, decodes entities and folds runs of white space, line breaks included: "<b>A</b>
// &amp;\n B" becomes "A & B".
QString PlainTitle(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText().simplified(); }

// Rows of the contents as tall as their title needs at the column's width:
// the view wraps the text when it paints but sizes its rows for one line.
class WrappedRowsDelegate final : public QStyledItemDelegate {
 public:
  explicit WrappedRowsDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    int depth = 0;
    // Each ancestor costs one indentation step, and a decorated root costs one more. With a
    // viewport of 300, an indentation of 20, an entry one level down and margins of 10, the title
    // has 300 - 20 * 2 - 10 = 250 pixels to wrap in.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
    const int margins = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, view_) + 1) + 4;
    const int width =
        view_->viewport()->width() - view_->indentation() * (depth + (view_->rootIsDecorated() ? 1 : 0)) - margins;
    const QSize single = QStyledItemDelegate::sizeHint(option, index);
    // Before the view has a usable width there is nothing to wrap in, so the one-line size stands
    // until a resize lays the rows out again.
    if (width <= 0) return single;
    const QRect needed = item.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, item.text);
    // The padding of a one-line row is kept around the wrapped text. With a one-line row of 20, a
    // font height of 16 and text needing 32, the row becomes 32 + 20 - 16 = 36; the maximum keeps
    // short titles from falling below the usual height.
    return {single.width(), std::max(single.height(), needed.height() + single.height() - item.fontMetrics.height())};
  }

 private:
  QTreeView* view_;
};

}  // namespace

QString InstalledHelpFolder() { return InstalledFolder(); }
void SetInstalledHelpFolder(const QString& folder) { InstalledFolder() = folder; }

namespace {

// The manual's browser: a link to one of its pictures opens the picture at
// its own size in a window of its own, since the page shows it scaled down
// to its column.
class HelpBrowser final : public QTextBrowser {
 public:
  explicit HelpBrowser(QWidget* owner) : owner_(owner) {}

 protected:
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
    const QString file = name.toLocalFile();
    // Returning before the base call leaves the page, its history and sourceChanged untouched. A
    // URL that is not a local file gives an empty path here and so takes the ordinary route.
    if (file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
      ShowPicture(file);
      return;
    }
    QTextBrowser::doSetSource(name, type);
  }

 private:
  void ShowPicture(const QString& file) {
    const QPixmap picture(file);
    if (picture.isNull()) return;
    // The owner is the parent, so the window goes away with the manual at the latest; Qt::Window
    // is needed because a widget with a parent would otherwise be drawn inside it.
    // WA_DeleteOnClose frees it, with its label, as soon as the user closes it.
    auto* window = new QScrollArea(owner_);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("helpPicture"));
    window->setWindowTitle(QStringLiteral("Справка — снимок %1").arg(QFileInfo(file).fileName()));
    auto* label = new QLabel;
    // The picture is set before the label is handed over, since the scroll area sizes its widget
    // at setWidget from the size hint it has then.
    label->setPixmap(picture);
    window->setWidget(label);
    window->setAlignment(Qt::AlignCenter);
    widgets::CloseOnEscape(window);
    window->resize(widgets::FittedSize(picture.size() + QSize(4, 4), owner_));
    widgets::CentreWindow(window, nullptr);
    window->show();
  }

  QWidget* owner_;
};

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Справка"));
  resize(920, 640);

  browser_ = new HelpBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setOpenExternalLinks(true);

  contents_ = new QTreeWidget;
  contents_->setObjectName(QStringLiteral("HelpContents"));
  contents_->setHeaderHidden(true);
  contents_->setRootIsDecorated(true);
  // Long titles wrap onto a second line rather than end in "…".
  contents_->setWordWrap(true);
  contents_->setTextElideMode(Qt::ElideNone);
  contents_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contents_->header()->setStretchLastSection(true);
  contents_->setItemDelegate(new WrappedRowsDelegate(contents_));
  // eventFilter compares against both browser_ and contents_, and these members have no initial
  // value, so both must be assigned before the first filter is installed.
  contents_->viewport()->installEventFilter(this);

  auto* searchPane = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchPane);
  searchLayout->setContentsMargins(4, 4, 4, 4);
  auto* searchLabel = new QLabel(QStringLiteral("Искать на всех страницах:"));
  searchEdit_ = new QLineEdit;
  searchEdit_->setObjectName(QStringLiteral("HelpSearchEdit"));
  searchEdit_->setPlaceholderText(QStringLiteral("слово или сочетание"));
  searchEdit_->setClearButtonEnabled(true);
  searchLabel->setBuddy(searchEdit_);
  results_ = new QListWidget;
  results_->setObjectName(QStringLiteral("HelpSearchResults"));
  auto* searchHint = new QLabel(QStringLiteral("Enter — следующее место на открытой странице."));
  searchHint->setWordWrap(true);
  searchLayout->addWidget(searchLabel);
  searchLayout->addWidget(searchEdit_);
  searchLayout->addWidget(results_, 1);
  searchLayout->addWidget(searchHint);

  side_ = new QTabWidget;
  side_->addTab(contents_, QStringLiteral("Содержание"));
  side_->addTab(searchPane, QStringLiteral("Поиск"));

  auto* splitter = new QSplitter;
  splitter->addWidget(side_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({300, 620});
  setCentralWidget(splitter);

  QToolBar* bar = addToolBar(QStringLiteral("Переходы"));
  bar->setObjectName(QStringLiteral("HelpNavigation"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  back_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Назад"));
  back_->setShortcut(QKeySequence::Back);
  back_->setEnabled(false);
  forward_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Вперёд"));
  forward_->setShortcut(QKeySequence::Forward);
  forward_->setEnabled(false);
  home_ = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Содержание"));
  home_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
  auto* find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  // This action has no button; adding it to the window is what makes its shortcut work.
  addAction(find);

  connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(home_, &QAction::triggered, this, [this] { OpenLink(QString::fromLatin1(kIndex)); });
  connect(find, &QAction::triggered, this, [this] {
    side_->setCurrentIndex(1);
    searchEdit_->setFocus();
    searchEdit_->selectAll();
  });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
  // Loading a page replaces the document's content, and with it the fitted widths and the cursors
  // that held the marks, so these are made again for each page. This also covers moves through
  // Back and Forward, which do not pass through OpenLink.
  connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
    FitToWidth();
    SelectContentsEntry(source);
    MarkSearchedWords();
  });
  browser_->viewport()->installEventFilter(this);
  // Escape closes the manual, as it closes the program's other windows.
  auto* closeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
  // Activation covers the Enter key and itemClicked the mouse. SelectContentsEntry changes the
  // current entry without causing either signal, so following the page in the tree does not open
  // it again.
  connect(contents_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { OpenLink(item->data(0, Qt::UserRole).toString()); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { OpenLink(item->data(0, Qt::UserRole).toString()); });
  connect(searchEdit_, &QLineEdit::textChanged, this, &HelpWindow::Search);
  connect(searchEdit_, &QLineEdit::returnPressed, this, [this] {
    // Nothing on this page: the first page that holds the words.
    if (FindNext() || results_->count() == 0) return;
    const QString first = results_->item(0)->data(Qt::UserRole).toString();
    // The row saying that nothing was found carries no page, so its data reads as an empty string
    // and Enter stops here.
    if (first.isEmpty()) return;
    results_->setCurrentRow(0);
    OpenLink(first);
    FindNext();
  });
  connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    OpenLink(item->data(Qt::UserRole).toString());
    FindNext();
  });
}

// The resizes are only observed: the base call's result is returned, so the viewports still handle
// the events themselves.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == browser_->viewport() && event->type() == QEvent::Resize) FitToWidth();
  // Row heights depend on the width the titles wrap in.
  if (watched == contents_->viewport() && event->type() == QEvent::Resize) contents_->doItemsLayout();
  return QMainWindow::eventFilter(watched, event);
}

// A picture wider than the page's column is shown scaled down to it, and a
// command line of a <pre> block breaks at a space when it must, so that the
// manual never needs a horizontal scroll bar; narrower pictures keep their
// size. The pictures' widths follow the window's.
void HelpWindow::FitToWidth() {
  QTextDocument* document = browser_->document();
  const qreal column = browser_->viewport()->width() - 2 * document->documentMargin() - 8;
  // With a viewport of 620 and a document margin of 4, the column is 620 - 8 - 8 = 604. A window
  // squeezed to nothing would give a zero or negative width for the pictures, so the pass is left
  // out.
  if (column <= 0) return;
  QTextCursor cursor(document);
  // One edit block joins the format changes below, so the document is not laid out anew after each
  // picture.
  cursor.beginEditBlock();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().nonBreakableLines()) {
      QTextBlockFormat breakable = block.blockFormat();
      breakable.setNonBreakableLines(false);
      cursor.setPosition(block.position());
      cursor.setBlockFormat(breakable);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(image.name()));
      // The size comes from the picture itself, not from the width set by an earlier pass, so a
      // picture that was shrunk can grow back when the window widens. Both types that a loaded
      // image resource may hold are handled.
      const QSize natural =
          resource.canConvert<QImage>() ? resource.value<QImage>().size() : resource.value<QPixmap>().size();
      // A picture that could not be loaded has an empty size; skipping it also keeps the height
      // below from dividing by zero.
      if (natural.isEmpty()) continue;
      const qreal width = std::min<qreal>(natural.width(), column);
      // Pictures already at the right width are not rewritten. In a column of 604, a 1200 by 800
      // picture gets the width 604 and the height 800 * 604 / 1200, about 402.7, while one 300
      // wide stays at 300.
      if (qFuzzyCompare(image.width(), width)) continue;
      image.setWidth(width);
      image.setHeight(natural.height() * width / natural.width());
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(image);
    }
  }
  cursor.endEditBlock();
}

bool HelpWindow::Load(const QString& folder) {
  bool ok = false;
  // The index is read before any member changes, which is what leaves the previous manual whole on
  // failure.
  const QString index = ReadUtf8(folder + QLatin1Char('/') + QLatin1String(kIndex), &ok);
  if (!ok) return false;
  folder_ = QDir(folder).absolutePath();
  // The cache is keyed by file names relative to the folder, so texts of an earlier manual would
  // be taken for pages of the same name in this one.
  plainText_.clear();
  browser_->setSearchPaths({folder_});
  // The contents come before setSource, whose sourceChanged looks for the page's entry in the
  // tree. The search runs last, because it needs the new page list.
  BuildContents(index);
  browser_->clearHistory();
  browser_->setSource(QUrl::fromLocalFile(folder_ + QLatin1Char('/') + QLatin1String(kIndex)));
  Search(searchEdit_->text());
  return true;
}

// The contents are the links of the index page's list of class "contents",
// nested as the list is, so that the index page alone says what the manual
// holds and in which order.
void HelpWindow::BuildContents(const QString& index) {
  contents_->clear();
  pages_.clear();
  static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"),
                                           QRegularExpression::DotMatchesEverythingOption);
  const QString title = PlainTitle(titleTag.match(index).captured(1));
  auto* top = new QTreeWidgetItem(contents_, {title.isEmpty() ? QStringLiteral("Справка") : title});
  top->setData(0, Qt::UserRole, QString::fromLatin1(kIndex));
  // The index page is entered first, so it is searched too, and a later link to it adds no second
  // page.
  pages_.append({QString::fromLatin1(kIndex), top->text(0)});

  const qsizetype start = index.indexOf(QRegularExpression(QStringLiteral("<ul[^>]*class=\"contents\"")));
  if (start < 0) return;
  static const QRegularExpression token(
      QStringLiteral("<ul\\b[^>]*>|</ul>|<a\\s+href=\"([^\"]*)\"[^>]*>(.*?)</a>"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
  // For a list holding A, with B nested under it, and then C: A is met at depth 1 with no parents
  // and goes to the top level; B at depth 2 finds [A] and becomes its child; at C the depth is 1
  // again, so B and A are both removed and C goes to the top level.
  int depth = 0;
  QList<QTreeWidgetItem*> parents;  // the last entry at each depth
  auto it = token.globalMatch(index, start);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    const QString tag = m.captured(0);
    if (tag.startsWith(QLatin1String("<ul"), Qt::CaseInsensitive)) {
      ++depth;
      continue;
    }
    if (tag.startsWith(QLatin1String("</ul"), Qt::CaseInsensitive)) {
      // The scan starts at the contents list's own opening tag, so depth is at least 1 at each
      // link. Closing that list ends the scan, which keeps links further down the page out of the
      // contents.
      if (--depth == 0) break;
      continue;
    }
    const QString link = m.captured(1);
    const QString title = PlainTitle(m.captured(2));
    while (parents.size() >= depth) parents.removeLast();
    QTreeWidgetItem* item =
        parents.isEmpty() ? new QTreeWidgetItem(contents_, {title}) : new QTreeWidgetItem(parents.last(), {title});
    item->setData(0, Qt::UserRole, link);
    item->setToolTip(0, title);
    parents.append(item);
    // Links to "a.html#x" and "a.html#y" give two entries in the tree but one page to search,
    // titled by the first of them. A bare "#x" names no file and adds no page.
    const QString file = link.section(QLatin1Char('#'), 0, 0);
    const bool known = std::any_of(pages_.begin(), pages_.end(), [&](const Page& p) { return p.file == file; });
    if (!file.isEmpty() && !known) pages_.append({file, title});
  }
  contents_->expandAll();
}

void HelpWindow::OpenLink(const QString& link) {
  if (folder_.isEmpty() || link.isEmpty()) return;
  // The anchor is set apart from the path, because fromLocalFile would encode a "#" as part of the
  // file name.
  QUrl url = QUrl::fromLocalFile(folder_ + QLatin1Char('/') + link.section(QLatin1Char('#'), 0, 0));
  const QString anchor = link.section(QLatin1Char('#'), 1);
  if (!anchor.isEmpty()) url.setFragment(anchor);
  browser_->setSource(url);
}

void HelpWindow::SelectContentsEntry(const QUrl& source) {
  const QString relative = QDir(folder_).relativeFilePath(source.toLocalFile());
  const QString link = source.hasFragment() ? relative + QLatin1Char('#') + source.fragment() : relative;
  QTreeWidgetItem* best = nullptr;
  for (QTreeWidgetItemIterator it(contents_); *it != nullptr; ++it) {
    const QString entry = (*it)->data(0, Qt::UserRole).toString();
    if (entry == link) {
      best = *it;
      break;
    }
    // An exact match wins; failing that, the first entry for the page without an anchor is taken.
    // For "a.html#z" with entries "a.html" and "a.html#x", the first is selected. With no match at
    // all, the selection stays where it was.
    if (best == nullptr && entry == relative) best = *it;
  }
  const QSignalBlocker quiet(contents_);
  if (best != nullptr) contents_->setCurrentItem(best);
}

QString HelpWindow::PlainTextOf(const QString& file) {
  auto found = plainText_.constFind(file);
  if (found != plainText_.constEnd()) return *found;
  QTextDocument document;
  // The page is parsed so that its visible text is searched and not its tags. A page that cannot
  // be read is cached as empty text, so it counts no matches and is not tried again until the next
  // Load.
  document.setHtml(ReadUtf8(folder_ + QLatin1Char('/') + file));
  return *plainText_.insert(file, document.toPlainText());
}

void HelpWindow::Search(const QString& words) {
  // Runs at each change of the search field. White space is folded, so "a   b" is looked for as "a
  // b"; the field itself is left as typed.
  searched_ = words.simplified();
  results_->clear();
  MarkSearchedWords();
  if (searched_.isEmpty()) return;
  for (const Page& page : pages_) {
    const qsizetype count = PlainTextOf(page.file).count(searched_, Qt::CaseInsensitive);
    if (count == 0) continue;
    auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(page.title).arg(count), results_);
    item->setData(Qt::UserRole, page.file);
  }
  if (results_->count() == 0) {
    auto* none = new QListWidgetItem(QStringLiteral("Ничего не найдено"), results_);
    none->setFlags(Qt::NoItemFlags);
  }
}

void HelpWindow::MarkSearchedWords() {
  QList<QTextEdit::ExtraSelection> marks;
  if (!searched_.isEmpty()) {
    QTextCursor at(browser_->document());
    // Each find goes on from the end of the previous match and gives a null cursor after the last.
    // Extra selections are drawn over the text, so neither the document nor the reader's own
    // cursor changes; when nothing is searched, the empty list clears the old marks.
    while (!(at = browser_->document()->find(searched_, at)).isNull()) {
      QTextEdit::ExtraSelection mark;
      mark.cursor = at;
      mark.format.setBackground(QColor(0xff, 0xe0, 0x66));
      marks.append(mark);
    }
  }
  browser_->setExtraSelections(marks);
}

bool HelpWindow::FindNext() {
  if (searched_.isEmpty()) return false;
  if (browser_->find(searched_)) return true;
  // No match lies after the cursor, so the search is tried once more from the top. A sole match is
  // thus found again at each call, and false means that the page does not hold the words.
  QTextCursor start(browser_->document());
  browser_->setTextCursor(start);
  return browser_->find(searched_);
}

HelpShown ShowHelp(HelpWindow*& window, QWidget* owner) {
  const QString local = QDir::current().absoluteFilePath(QStringLiteral("help"));
  // The order is the working folder's HTML manual, then its QLV.chm, then the installed manual: a
  // local .chm keeps the folder empty even when an installed manual exists.
  QString folder;
  if (HoldsManual(local))
    folder = local;
  else if (!QFileInfo(local + QStringLiteral("/QLV.chm")).isFile() && HoldsManual(InstalledFolder()))
    folder = InstalledFolder();

  if (folder.isEmpty()) {
    // Relative to the working folder of the moment; a missing file, or one
    // no program opens, is not reported.
    const QString chm = local + QStringLiteral("/QLV.chm");
    if (!QFileInfo(chm).isFile()) return HelpShown::Nothing;
    QDesktopServices::openUrl(QUrl::fromLocalFile(chm));
    return HelpShown::Desktop;
  }

  // The caller's pointer keeps the window between calls. Closing it only hides it, as it is not
  // set to delete itself, so the same window serves the next call.
  const bool first = window == nullptr;
  if (first) window = new HelpWindow(owner);
  // Load stores an absolute path, so the folder is made absolute for the comparison. When it is
  // the same, nothing is reloaded, and the page, its history and the search stay as the reader
  // left them. A new window has no folder yet and so loads.
  if (window->Folder() != QDir(folder).absolutePath() && !window->Load(folder)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(kIndex)));
    return HelpShown::Desktop;
  }
  if (first && owner != nullptr) widgets::CentreWindow(window, owner);
  window->show();
  window->raise();
  window->activateWindow();
  return HelpShown::Window;
}

}  // namespace orna::ui
