// The help window over the shipped manual: it opens with its contents, every
// entry of the contents leads to a page, anchor and pictures that exist, the
// history and the search work; and the help command finds the manual of the
// working folder, else the installed one, else a QLV.chm, else nothing.

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

#include "ui/help_window.h"

using orna::ui::HelpShown;
using orna::ui::HelpWindow;

namespace {

// Copies a folder with all its subfolders. QFile::copy does not overwrite, so the target must not
// yet hold files of the same names. A failed QVERIFY marks the test as failed but by default
// returns only from this call, so the caller carries on.
void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (entry.isDir())
      CopyFolder(entry.filePath(), to + '/' + entry.fileName());
    else
      QVERIFY(QFile::copy(entry.filePath(), to + '/' + entry.fileName()));
  }
}

// The bare name of the page shown: toLocalFile leaves out the anchor, and fileName leaves out the
// folder, so pages compare equal wherever the manual was copied.
QString SourceFile(const HelpWindow& w) { return QFileInfo(w.Browser()->source().toLocalFile()).fileName(); }

// Makes a folder current for the length of a test.
class CurrentFolder {
 public:
  // The old folder is stored before the body switches to the new one, so the destructor can return
  // to it.
  explicit CurrentFolder(const QString& path) : previous_(QDir::currentPath()) { QDir::setCurrent(path); }
  ~CurrentFolder() { QDir::setCurrent(previous_); }

 private:
  QString previous_;
};

}  // namespace

// One object serves all the tests, and QTest calls init and cleanup around each test and each data
// row. Files that the help code hands to the desktop arrive in openUrl instead and collect in
// opened, so a test can tell a manual shown in the window from one passed to another program.
class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    opened.clear();
    // The handler is found by its name as a string, so renaming openUrl must be followed here; the
    // compiler would not notice.
    QDesktopServices::setUrlHandler("file", this, "openUrl");
    // This folder is not created, so no installed manual is found unless a test names one. Setting
    // it each time also undoes the folder chosen by an earlier data row.
    orna::ui::SetInstalledHelpFolder(scratch.filePath("nothing-installed"));
  }
  // Runs after a failed test too, so file links do not stay routed to this object.
  void cleanup() { QDesktopServices::unsetUrlHandler("file"); }

  void opensTheManualWithItsContents();
  void everyContentsEntryLeadsToAPageItsAnchorAndItsPictures();
  void historyGoesBackAndForth();
  void picturesFitTheWindowEntriesShowWholeEscapeCloses();
  void searchListsThePagesAndFindsThePlaces();
  void helpCommandFindsTheManual_data();
  void helpCommandFindsTheManual();

 public slots:
  // Must be a slot taking a QUrl, as setUrlHandler calls it by name.
  void openUrl(const QUrl& url) { opened << url; }

 private:
  QTemporaryDir scratch;
  QList<QUrl> opened;
};

void HelpWindowTest::opensTheManualWithItsContents() {
  QTemporaryDir start;
  // The manual goes into a subfolder named help, which is where ShowHelp looks beneath the current
  // folder.
  CopyFolder(ORNA_HELP_DIR, start.filePath("help"));
  // Declared after the temporary folder and so destroyed before it: the process has left the
  // folder by the time it is deleted.
  CurrentFolder current(start.path());
  HelpWindow* window = nullptr;
  QCOMPARE(orna::ui::ShowHelp(window, nullptr), HelpShown::Window);
  // ShowHelp puts the new window into the pointer it was given; from here the test owns it and
  // deletes it on every way out.
  std::unique_ptr<HelpWindow> owned(window);
  QVERIFY(window->isVisible());
  QCOMPARE(window->windowTitle(), QStringLiteral("Справка"));
  QCOMPARE(SourceFile(*window), QStringLiteral("index.html"));
  QVERIFY(window->Browser()->toPlainText().contains(QStringLiteral("Содержание")));
  QVERIFY(opened.isEmpty());

  // The contents follow the index page's list: its first entry is the index
  // itself, then the chapters with their sections beneath.
  QTreeWidget* contents = window->Contents();
  QVERIFY(contents->topLevelItemCount() >= 10);
  // Each entry keeps its link in the user role of column 0, and the other tests navigate by it.
  QCOMPARE(contents->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("index.html"));
  QCOMPARE(contents->topLevelItem(1)->text(0), QStringLiteral("Что определяет анализатор и на чём он основан"));
  int sections = 0;
  for (int i = 0; i < contents->topLevelItemCount(); ++i) sections += contents->topLevelItem(i)->childCount();
  QVERIFY(sections >= 8);

  // A second F1 shows the same window again.
  window->hide();
  // A copy of the pointer is passed, so that a second window, had one been made, would differ from
  // the first in the comparison below.
  HelpWindow* again = window;
  QCOMPARE(orna::ui::ShowHelp(again, nullptr), HelpShown::Window);
  QCOMPARE(again, window);
  QVERIFY(window->isVisible());
}

void HelpWindowTest::everyContentsEntryLeadsToAPageItsAnchorAndItsPictures() {
  HelpWindow window;
  QVERIFY(window.Load(ORNA_HELP_DIR));
  // The iterator goes through the whole tree, sections as well as chapters.
  for (QTreeWidgetItemIterator it(window.Contents()); *it != nullptr; ++it) {
    const QString link = (*it)->data(0, Qt::UserRole).toString();
    window.Contents()->setCurrentItem(*it);
    // Selecting an item from code does not emit itemClicked, so the signal is sent by hand to
    // follow the link as a mouse click would.
    emit window.Contents()->itemClicked(*it, 0);
    // A link of the form page.html#part gives page.html here and part as the anchor below; without
    // a # the anchor is empty and its check is skipped.
    const QString file = link.section('#', 0, 0);
    QCOMPARE(SourceFile(window), file);
    QTextDocument* page = window.Browser()->document();
    QVERIFY2(!page->toPlainText().trimmed().isEmpty(), qPrintable(link));
    // Opening the page must not move the selection, for instance from a section to its chapter.
    QCOMPARE(window.Contents()->currentItem(), *it);

    const QString anchor = link.section('#', 1);
    if (!anchor.isEmpty()) {
      // The anchor is sought in the HTML source, written as name="part"; an id attribute alone
      // would not satisfy this check.
      QFile html(QString(ORNA_HELP_DIR) + '/' + file);
      QVERIFY(html.open(QIODevice::ReadOnly));
      QVERIFY2(QString::fromUtf8(html.readAll()).contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(link));
    }
    // Every picture of the page is found beside it.
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
      for (auto f = block.begin(); !f.atEnd(); ++f) {
        const QTextCharFormat format = f.fragment().charFormat();
        if (!format.isImageFormat()) continue;
        const QString name = format.toImageFormat().name();
        // Relative picture names are resolved against the page now open, so this has to run before
        // the next entry is clicked. A null result means the picture was not found.
        QVERIFY2(!window.Browser()->loadResource(QTextDocument::ImageResource, QUrl(name)).isNull(),
                 qPrintable(file + ": " + name));
      }
    }
  }
}

void HelpWindowTest::picturesFitTheWindowEntriesShowWholeEscapeCloses() {
  HelpWindow window;
  // Wrapping and picture scaling depend on the width, so the size is set first, and nothing is
  // measured until the window is exposed.
  window.resize(760, 560);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(window.Load(ORNA_HELP_DIR));
  QTreeWidget* contents = window.Contents();
  for (QTreeWidgetItemIterator it(contents); *it != nullptr; ++it) {
    // Every title fits its row, wrapped if need be, never cut short.
    const QRect row = contents->visualItemRect(*it);
    // Measures the title wrapped to the row's width less 8 pixels, so a 200-pixel row wraps at
    // 192; the height of 10000 only leaves room. An entry inside a collapsed branch has an empty
    // row rectangle and would fail, so the contents must stand expanded.
    const QRect needed =
        contents->fontMetrics().boundingRect(QRect(0, 0, row.width() - 8, 10000), Qt::TextWordWrap, (*it)->text(0));
    QVERIFY2(needed.height() <= row.height() && needed.width() <= row.width(),
             qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                            .arg((*it)->text(0))
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(row.width())
                            .arg(row.height())));

    // Pages with pictures wider than the window: scaled to it, no horizontal
    // scroll bar, the picture's proportions kept.
    emit contents->itemClicked(*it, 0);
    QTextDocument* page = window.Browser()->document();
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
      for (auto f = block.begin(); !f.atEnd(); ++f) {
        if (!f.fragment().charFormat().isImageFormat()) continue;
        const QTextImageFormat image = f.fragment().charFormat().toImageFormat();
        const QVariant resource = page->resource(QTextDocument::ImageResource, QUrl(image.name()));
        // The document may hold the picture as a QImage or as a QPixmap, and the natural size is
        // taken from whichever it is.
        const QSize natural =
            resource.canConvert<QImage>() ? resource.value<QImage>().size() : resource.value<QPixmap>().size();
        QVERIFY(!natural.isEmpty());
        // The format must carry an explicit width: one that was never set reads as 0 and fails
        // here.
        QVERIFY(image.width() > 0 && image.width() <= window.Browser()->viewport()->width());
        // Pictures may be shrunk but not enlarged.
        QVERIFY(image.width() <= natural.width());
        // The tolerance allows for rounding to whole pixels: 1200x800 shown as 700x467 has the
        // ratio 0.6671 against 0.6667.
        QVERIFY(qAbs(image.height() / image.width() - qreal(natural.height()) / natural.width()) < 0.01);
      }
    }
    QVERIFY2(window.Browser()->horizontalScrollBar()->maximum() == 0, qPrintable(SourceFile(window)));
  }
  // A click on a picture opens it at its own size beside the page, which stays.
  window.Browser()->setSource(QUrl::fromLocalFile(QStringLiteral(ORNA_HELP_DIR "/windows.html")));
  const QUrl page = window.Browser()->source();
  // QTextBrowser follows a clicked link through setSource, so this call takes the same path as the
  // click. The source must then still be the page.
  window.Browser()->setSource(QUrl::fromLocalFile(QStringLiteral(ORNA_HELP_DIR "/images/batch-results.png")));
  QCOMPARE(window.Browser()->source(), page);
  // The picture's window is found by its object name among the children of the help window, so
  // both the name and the parentage matter.
  auto* picture = window.findChild<QWidget*>(QStringLiteral("helpPicture"));
  QVERIFY(picture != nullptr && picture->isVisible());
  auto* label = picture->findChild<QLabel*>();
  QVERIFY(label != nullptr);
  QCOMPARE(label->pixmap().size(), QPixmap(QStringLiteral(ORNA_HELP_DIR "/images/batch-results.png")).size());
  picture->close();
  QTest::keyClick(&window, Qt::Key_Escape);
  QVERIFY(!window.isVisible());
}

void HelpWindowTest::historyGoesBackAndForth() {
  HelpWindow window;
  QVERIFY(window.Load(ORNA_HELP_DIR));
  // Loading the manual must not itself leave a step to go back to.
  QVERIFY(!window.BackAction()->isEnabled());
  // The visits run index, steps, lists, so one step back lands on steps.html and one forward on
  // lists.html again.
  window.Browser()->setSource(QUrl::fromLocalFile(QString(ORNA_HELP_DIR) + "/steps.html"));
  window.Browser()->setSource(QUrl::fromLocalFile(QString(ORNA_HELP_DIR) + "/lists.html"));
  QVERIFY(window.BackAction()->isEnabled());
  window.BackAction()->trigger();
  QCOMPARE(SourceFile(window), QStringLiteral("steps.html"));
  QVERIFY(window.ForwardAction()->isEnabled());
  window.ForwardAction()->trigger();
  QCOMPARE(SourceFile(window), QStringLiteral("lists.html"));
  window.HomeAction()->trigger();
  QCOMPARE(SourceFile(window), QStringLiteral("index.html"));
}

void HelpWindowTest::searchListsThePagesAndFindsThePlaces() {
  HelpWindow window;
  QVERIFY(window.Load(ORNA_HELP_DIR));
  // Typed words list every page that holds them, case ignored.
  window.SearchEdit()->setText(QStringLiteral("ПОРОГ"));
  QListWidget* results = window.SearchResults();
  QStringList pages;
  for (int i = 0; i < results->count(); ++i) pages << results->item(i)->data(Qt::UserRole).toString();
  QVERIFY2(pages.contains("steps.html") && pages.contains("lists.html"), qPrintable(pages.join(' ')));
  // That the word is missing from search.html also makes it a fit starting page for the next
  // check.
  QVERIFY(!pages.contains("search.html"));

  // Enter on a page without them opens the first page that has them and
  // selects the first place; the next Enter the next place.
  window.Browser()->setSource(QUrl::fromLocalFile(QString(ORNA_HELP_DIR) + "/search.html"));
  QTest::keyClick(window.SearchEdit(), Qt::Key_Return);
  QCOMPARE(SourceFile(window), pages.first());
  // textCursor returns a copy, so this one keeps the first place while the browser moves on to the
  // next.
  const QTextCursor first = window.Browser()->textCursor();
  QCOMPARE(first.selectedText().toLower(), QStringLiteral("порог"));
  QTest::keyClick(window.SearchEdit(), Qt::Key_Return);
  QVERIFY(window.Browser()->textCursor().position() != first.position());
  // The extra selections mark the places found on the page; a search without hits must clear them,
  // as checked below.
  QVERIFY(!window.Browser()->extraSelections().isEmpty());

  // Words found nowhere: one line that says so and leads nowhere.
  window.Search(QStringLiteral("абракадабра"));
  QCOMPARE(results->count(), 1);
  QCOMPARE(results->item(0)->text(), QStringLiteral("Ничего не найдено"));
  // Without flags the line can be neither selected nor activated.
  QCOMPARE(results->item(0)->flags(), Qt::NoItemFlags);
  QVERIFY(window.Browser()->extraSelections().isEmpty());
}

// The first two rows also provide the sources that should lose, so they prove the order of
// preference and not merely that a manual is found.
void HelpWindowTest::helpCommandFindsTheManual_data() {
  QTest::addColumn<bool>("localManual");
  QTest::addColumn<bool>("localChm");
  QTest::addColumn<bool>("installedManual");
  QTest::addColumn<QString>("shown");  // "local", "installed", "chm", "index url" or ""
  QTest::newRow("manual of the working folder first") << true << true << true << "local";
  QTest::newRow("a QLV.chm of the working folder before the installed manual") << false << true << true << "chm";
  QTest::newRow("else the installed manual") << false << false << true << "installed";
  QTest::newRow("nothing: nothing happens") << false << false << false << "";
}

void HelpWindowTest::helpCommandFindsTheManual() {
  QFETCH(bool, localManual);
  QFETCH(bool, localChm);
  QFETCH(bool, installedManual);
  QFETCH(QString, shown);
  QTemporaryDir start, installed;
  if (localManual) CopyFolder(ORNA_HELP_DIR, start.filePath("help"));
  if (localChm) {
    QDir().mkpath(start.filePath("help"));
    QFile chm(start.filePath("help/QLV.chm"));
    QVERIFY(chm.open(QIODevice::WriteOnly));
    // Four bytes will do, since openUrl only records the address. The file is closed at the end of
    // this block, before ShowHelp looks for it.
    chm.write("ITSF");
  }
  if (installedManual) {
    CopyFolder(ORNA_HELP_DIR, installed.filePath("help"));
    // Replaces the absent folder that init set for this row.
    orna::ui::SetInstalledHelpFolder(installed.filePath("help"));
  }
  CurrentFolder current(start.path());
  HelpWindow* window = nullptr;
  const HelpShown result = orna::ui::ShowHelp(window, nullptr);
  // In the rows that open no window the pointer stays null, and the owner then has nothing to
  // delete.
  std::unique_ptr<HelpWindow> owned(window);
  if (shown == "local" || shown == "installed") {
    QCOMPARE(result, HelpShown::Window);
    QCOMPARE(window->Folder(), shown == "local" ? start.filePath("help") : installed.filePath("help"));
    QVERIFY(opened.isEmpty());
  } else if (shown == "chm") {
    QCOMPARE(result, HelpShown::Desktop);
    QCOMPARE(window, nullptr);
    // Comparing the whole list also proves that the file was handed over exactly once.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(start.filePath("help/QLV.chm"))});
  } else {
    QCOMPARE(result, HelpShown::Nothing);
    QCOMPARE(window, nullptr);
    QVERIFY(opened.isEmpty());
  }
}

// Supplies main with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(HelpWindowTest)
#include "tst_help_window.moc"
