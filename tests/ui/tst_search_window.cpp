// The search tool window: its variant controls and both searches over the
// main window's text, opened modally from the menu.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "test_support.h"

using namespace orna;
using namespace orna::test;

// Checks the search window in two ways: directly, for how the radio buttons enable the letter
// inputs, and through the main window's menu action, for what the two searches report. In the
// second test the window is modal, so the work is done in the recorder's onShow callback while
// trigger() is still running, and the results are read from the labels and the protocol
// afterwards.
class SearchWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void variantControlsAndLetters() {
    StartFolder folder;
    Session s;
    auto* searchWindow = s.windows->searchWindow;
    auto* letterEdit = searchWindow->findChild<QLineEdit*>("letterEdit");
    auto* letterCombo = searchWindow->findChild<QComboBox*>("letterCombo");
    auto* typedLetterLabel = searchWindow->findChild<QLabel*>("typedLetterLabel");
    auto* listedLetterLabel = searchWindow->findChild<QLabel*>("listedLetterLabel");
    QCOMPARE(searchWindow->windowTitle(), QStringLiteral("Средство поиска"));
    QCOMPARE(searchWindow->size(), QSize(582, 317));
    // Before a variant is chosen both inputs are off but both labels are on; choosing one later
    // turns off the other's label.
    QVERIFY(!letterEdit->isEnabled() && !letterCombo->isEnabled() && typedLetterLabel->isEnabled() &&
            listedLetterLabel->isEnabled());
    // The count and positions fit the 33-letter Russian alphabet without ё, ъ, ы and ь: 33 - 4 =
    // 29, with э straight after щ at index 26.
    QCOMPARE(letterCombo->count(), 29);
    QCOMPARE(letterCombo->itemText(0), QStringLiteral("а"));
    QCOMPARE(letterCombo->itemText(26), QStringLiteral("э"));
    QCOMPARE(letterCombo->currentIndex(), -1);
    // The radio buttons belong to the window and exclude each other.
    auto* typedLetterRadio = searchWindow->findChild<QRadioButton*>("typedLetterRadio");
    auto* listedLetterRadio = searchWindow->findChild<QRadioButton*>("listedLetterRadio");
    // Qt makes radio buttons exclude each other only among children of the same parent, hence the
    // check.
    QCOMPARE(typedLetterRadio->parentWidget(), searchWindow);
    searchWindow->show();
    // mouseClick aims at the widget's centre by default, which can miss the clickable part of a
    // wide radio button; this point lies near its left edge.
    QTest::mouseClick(typedLetterRadio, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(typedLetterRadio->isChecked() && letterEdit->isEnabled() && !letterCombo->isEnabled() &&
            !listedLetterLabel->isEnabled());
    QTest::mouseClick(listedLetterRadio, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(!typedLetterRadio->isChecked() && !letterEdit->isEnabled() && letterCombo->isEnabled() &&
            !typedLetterLabel->isEnabled() && listedLetterLabel->isEnabled());
    letterEdit->setText(QStringLiteral("Ж"));
    // The field lowers the letter's case even when the text is set from code.
    QCOMPARE(letterEdit->text(), QStringLiteral("ж"));
    QCOMPARE(letterEdit->maxLength(), 1);
    searchWindow->hide();
  }

  // Opened from the menu, modally: both searches over the main window's text.
  // The last word, with no separator after it, is not counted: 2 of 3.
  void bothSearchesFromTheMenu() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    s.mainWindow().findChild<QPlainTextEdit*>("textEdit")->setPlainText(QStringLiteral("жук дом жир\naabb"));
    bool opened = false;
    dialogs.onShow = [&](QDialog* dialog) {
      auto* searchWindow = dynamic_cast<ui::SearchWindow*>(dialog);
      if (!searchWindow) return;
      opened = true;
      // Assigning nullptr destroys the stored callback, so the lines below use only the local
      // searchWindow and no captured variable.
      dialogs.onShow = nullptr;                                       // the warnings inside are recorded only
      searchWindow->findChild<QPushButton*>("shareButton")->click();  // no variant yet
      searchWindow->findChild<QLineEdit*>("patternEdit")->setText(QStringLiteral("ab"));
      searchWindow->findChild<QPushButton*>("countButton")->click();
      QTest::mouseClick(searchWindow->findChild<QRadioButton*>("listedLetterRadio"), Qt::LeftButton, {}, QPoint(5, 8));
      searchWindow->findChild<QComboBox*>("letterCombo")->setCurrentIndex(6);  // "ж"
      searchWindow->findChild<QPushButton*>("shareButton")->click();
    };
    s.mainWindow().findChild<QAction*>("searchToolAction")->trigger();
    QVERIFY(opened);
    auto* searchWindow = s.windows->searchWindow;
    QCOMPARE(searchWindow->findChild<QLabel*>("countResultLabel")->text(),
             QStringLiteral("В исследуемом тексте найдено 2 совпадений"));
    // жук and жир begin with the chosen ж and дом does not; the line break ends жир, so it counts,
    // while aabb is left out. That gives 2 / 3 = 66,6667%, written with a decimal comma.
    QCOMPARE(searchWindow->findChild<QLabel*>("shareResultLabel")->text(),
             QStringLiteral("В исследуемом тексте найдено 2 (66,6667%) слов, принадлежащих к заданной группе"));
    QCOMPARE(dialogs.dialogs.size(), size_t(2));  // the search window, then the one warning
    QCOMPARE(dialogs.dialogs[1].caption, QStringLiteral("Предупреждение"));
    // The whole list is compared, so order and number matter: the refused share search leaves its
    // warning, the count search one line, and the successful share search none.
    QCOMPARE(s.Messages(), (QStringList{QStringLiteral("  Не выбран вариант поиска словарной группы"),
                                        QStringLiteral("  Инструмент поиска обрабатывал образец \"ab\". Обнаружено 2 "
                                                       "совпадений")}));
    // The window keeps its state between showings.
    QVERIFY(searchWindow->findChild<QComboBox*>("letterCombo")->isEnabled());
  }
};

QTEST_MAIN(SearchWindowTest)
#include "tst_search_window.moc"
