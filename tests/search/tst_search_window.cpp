// The search tool window: its variant controls and both searches over the
// main window's text, opened modally from the menu.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "search/search_window.h"
#include "test_support.h"

using namespace orna;
using namespace orna::test;

class SearchWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void variantControlsAndLetters() {
    StartFolder folder;
    Session s;
    auto* form4 = s.windows->Form4;
    auto* edit2 = form4->findChild<QLineEdit*>("Edit2");
    auto* combo = form4->findChild<QComboBox*>("ComboBox1");
    auto* label7 = form4->findChild<QLabel*>("Label7");
    auto* label8 = form4->findChild<QLabel*>("Label8");
    QCOMPARE(form4->windowTitle(), QStringLiteral("Средство поиска"));
    QCOMPARE(form4->size(), QSize(582, 317));
    QVERIFY(!edit2->isEnabled() && !combo->isEnabled() && label7->isEnabled() && label8->isEnabled());
    QCOMPARE(combo->count(), 29);
    QCOMPARE(combo->itemText(0), QStringLiteral("а"));
    QCOMPARE(combo->itemText(26), QStringLiteral("э"));
    QCOMPARE(combo->currentIndex(), -1);
    // The radio buttons belong to the window and exclude each other.
    auto* radio1 = form4->findChild<QRadioButton*>("RadioButton1");
    auto* radio2 = form4->findChild<QRadioButton*>("RadioButton2");
    QCOMPARE(radio1->parentWidget(), form4);
    form4->show();
    QTest::mouseClick(radio1, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(radio1->isChecked() && edit2->isEnabled() && !combo->isEnabled() && !label8->isEnabled());
    QTest::mouseClick(radio2, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(!radio1->isChecked() && !edit2->isEnabled() && combo->isEnabled() && !label7->isEnabled() &&
            label8->isEnabled());
    edit2->setText(QStringLiteral("Ж"));
    QCOMPARE(edit2->text(), QStringLiteral("ж"));
    QCOMPARE(edit2->maxLength(), 1);
    form4->hide();
  }

  // Opened from the menu, modally: both searches over the main window's text.
  // The last word, with no separator after it, is not counted: 2 of 3.
  void bothSearchesFromTheMenu() {
    StartFolder folder;
    Session s;
    DialogRecorder dialogs;
    s.Form1().findChild<QPlainTextEdit*>("Memo1")->setPlainText(QStringLiteral("жук дом жир\naabb"));
    bool opened = false;
    dialogs.onShow = [&](QDialog* dialog) {
      auto* form4 = dynamic_cast<ui::TForm4*>(dialog);
      if (!form4) return;
      opened = true;
      dialogs.onShow = nullptr;  // the warnings inside are recorded only
      form4->findChild<QPushButton*>("Button2")->click();  // no variant yet
      form4->findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("ab"));
      form4->findChild<QPushButton*>("Button1")->click();
      QTest::mouseClick(form4->findChild<QRadioButton*>("RadioButton2"), Qt::LeftButton, {}, QPoint(5, 8));
      form4->findChild<QComboBox*>("ComboBox1")->setCurrentIndex(6);  // "ж"
      form4->findChild<QPushButton*>("Button2")->click();
    };
    s.Form1().findChild<QAction*>("N5")->trigger();
    QVERIFY(opened);
    auto* form4 = s.windows->Form4;
    QCOMPARE(form4->findChild<QLabel*>("Label3")->text(), QStringLiteral("В исследуемом тексте найдено 2 совпадений"));
    QCOMPARE(form4->findChild<QLabel*>("Label5")->text(),
             QStringLiteral("В исследуемом тексте найдено 2 (66,6667%) слов, принадлежащих к заданной группе"));
    QCOMPARE(dialogs.dialogs.size(), size_t(2));  // the search window, then the one warning
    QCOMPARE(dialogs.dialogs[1].caption, QStringLiteral("Предупреждение"));
    QCOMPARE(s.Messages(), (QStringList{QStringLiteral("  Не выбран вариант поиска словарной группы"),
                                        QStringLiteral("  Инструмент поиска обрабатывал образец \"ab\". Обнаружено 2 "
                                                       "совпадений")}));
    // The window keeps its state between showings.
    QVERIFY(form4->findChild<QComboBox*>("ComboBox1")->isEnabled());
  }
};

QTEST_MAIN(SearchWindowTest)
#include "tst_search_window.moc"
