// The folder-choice window and the batch run over a folder of texts.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "test_support.h"
#include "ui/batch_results_window.h"

using namespace orna;
using namespace orna::test;

class FolderBatchDialogTest : public QObject {
  Q_OBJECT

  static QStringList Items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }

 private slots:
  // What a Linux user reaches a folder by: the path field (Enter opens the
  // folder typed, not the batch), «Домашняя папка», type-ahead on the bare
  // names, a listing that follows the disk, and the last batch folder at
  // the next start.
  void aFolderIsReachedByPathHomeAndTyping() {
    StartFolder folder;
    QDir().mkpath(folder.File("texts/inner"));
    QDir().mkpath(folder.File("zeta"));
    WriteBytes(folder.File("texts/a.txt"), "x");
    Session s;
    DialogRecorder dialogs;
    auto* dialog = s.windows->folderBatchDialog;
    s.mainWindow().showFolderBatch();
    auto* path = Child<QLineEdit>(dialog, "pathEdit");
    auto* folders = Child<QListWidget>(dialog, "folderList");
    auto* files = Child<QListWidget>(dialog, "fileList");
    QCOMPARE(path->text(), folder.Path());
    path->setText(folder.File("texts"));
    path->setFocus();
    QTest::keyClick(path, Qt::Key_Return);
    QCOMPARE(dialog->CurrentFolder(), folder.File("texts"));
    QVERIFY(dialog->isVisible());  // no batch ran
    QVERIFY(dialogs.dialogs.empty());
    QCOMPARE(Items(files), QStringList{"a.txt"});
    path->setText(folder.File("nowhere"));
    QTest::keyClick(path, Qt::Key_Return);
    QCOMPARE(dialog->CurrentFolder(), folder.File("texts"));
    QCOMPARE(dialogs.dialogs.size(), size_t(1));  // «Папки … нет.»

    // The names stand bare, and typing one goes to it.
    QVERIFY(dialog->OpenFolder(folder.Path()));
    for (int i = 0; i < folders->count(); ++i) QVERIFY(!folders->item(i)->text().startsWith(QLatin1Char(' ')));
    folders->setFocus();
    folders->keyboardSearch(QStringLiteral("ze"));
    QCOMPARE(folders->currentItem()->text(), QStringLiteral("zeta"));

    // A file made or removed shows without opening the folder again.
    QVERIFY(dialog->OpenFolder(folder.File("texts")));
    WriteBytes(folder.File("texts/b.txt"), "x");
    QTRY_COMPARE(Items(files), (QStringList{"a.txt", "b.txt"}));
    QFile::remove(folder.File("texts/a.txt"));
    QTRY_COMPARE(Items(files), QStringList{"b.txt"});

    Child<QPushButton>(dialog, "homeButton")->click();
    QCOMPARE(dialog->CurrentFolder(), QDir::cleanPath(QDir::homePath()));

    // The batch's folder is where the window opens after a restart.
    QVERIFY(dialog->OpenFolder(folder.File("texts")));
    dialog->runFolderBatch();
    QCOMPARE(QSettings().value(QStringLiteral("folders/batch")).toString(), folder.File("texts"));
    Session again;  // which forgets it, as every test's session does
    QSettings().setValue(QStringLiteral("folders/batch"), folder.File("texts"));
    again.mainWindow().showFolderBatch();
    QCOMPARE(again.windows->folderBatchDialog->CurrentFolder(), folder.File("texts"));
  }

  void windowShowsTheStartFolder() {
    StartFolder folder;
    QDir().mkpath(folder.File("texts/inner"));
    QDir().mkpath(folder.File(".hidden-folder"));
    WriteBytes(folder.File("b.txt"), "x");
    WriteBytes(folder.File("A.TXT"), "x");
    WriteBytes(folder.File(".c.txt"), "x");
    WriteBytes(folder.File("d.md"), "x");
    // The order is orna-cli --batch's: by letter without regard to case, "ё"
    // after "я"; a folder named like a text is not a text.
    WriteBytes(folder.File("яр.txt"), "x");
    WriteBytes(folder.File("ёж.txt"), "x");
    WriteBytes(folder.File("Б.txt"), "x");
    WriteBytes(folder.File("а.TXT"), "x");
    QDir().mkpath(folder.File("folder.txt"));
    Session s;
    auto* dialog = s.windows->folderBatchDialog;
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Выбор папки "));
    // The design's size and a row for the path field and «Домашняя папка».
    QCOMPARE(dialog->size(), QSize(518, 346));
    QCOMPARE(dialog->CurrentFolder(), folder.Path());
    auto* files = dialog->findChild<QListWidget*>("fileList");
    QCOMPARE(Items(files), (QStringList{"A.TXT", "b.txt", "а.TXT", "Б.txt", "яр.txt", "ёж.txt"}));
    auto* folders = dialog->findChild<QListWidget*>("folderList");
    // The chain from the root ends in the start folder, then its subfolders.
    QCOMPARE(folders->currentItem()->text().trimmed(), QFileInfo(folder.Path()).fileName());
    QCOMPARE(folders->currentItem()->data(Qt::UserRole).toString(), folder.Path());
    QCOMPARE(folders->item(folders->count() - 2)->text().trimmed(), QStringLiteral("lists"));
    QCOMPARE(folders->item(folders->count() - 1)->text().trimmed(), QStringLiteral("texts"));
    QVERIFY(!Items(folders).join("|").contains(QStringLiteral("hidden-folder")));
    QVERIFY(dialog->findChild<QComboBox*>("driveCombo")->count() >= 1);

    // Browsing: a double click opens a folder and makes it current.
    s.mainWindow().findChild<QAction*>("folderBatchAction")->trigger();
    QVERIFY(dialog->isVisible());
    QListWidgetItem* lists = folders->item(folders->count() - 2);
    emit folders->itemDoubleClicked(lists);
    QCOMPARE(QDir::currentPath(), folder.File("lists"));
    QCOMPARE(files->count(), 0);
    // Esc is "Отмена": back to the start folder, window hidden.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(QDir::currentPath(), folder.Path());
  }

  void batchRunAnalysesEveryTextQuietly() {
    StartFolder folder;
    QDir().mkpath(folder.File("texts"));
    WriteBytes(folder.File("texts/Отчёт_за_2023-й год.txt"), Cp1251(FreeText()));
    WriteBytes(folder.File("texts/short.txt"), Cp1251(QStringLiteral("Короткий текст.")));
    WriteBytes(folder.File("texts/СТАТЬЯ.TXT"), FreeText().toUtf8());
    WriteBytes(folder.File("texts/.hidden.txt"), "x");
    Session s;
    DialogRecorder dialogs;
    auto* dialog = s.windows->folderBatchDialog;
    s.mainWindow().showFolderBatch();
    QVERIFY(dialog->OpenFolder(folder.File("texts")));
    QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->BatchFolder(), folder.File("texts"));
    // The topic line each run read, as the results show them.
    ui::BatchResultsWindow* results = s.mainWindow().batchResultsWindow();
    QVERIFY(results);
    QStringList topics;
    // As the runs read them (the table shows them without leading spaces).
    for (const report::BatchRow& row : results->Rows()) topics << QString::fromStdString(cp1251::ToUtf8(row.topic));
    QCOMPARE(topics, (QStringList{QStringLiteral("  short"), QStringLiteral("  отчёт за 2023й год"),
                                  QStringLiteral("  статья.txt")}));
    // Only the short text's warning: quiet runs show no verdict.
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Предупреждение"));
    const QStringList lines = s.Messages();
    QCOMPARE(lines.count(QStringLiteral("  Исследование запущено")), 3);
    QCOMPARE(lines.count(QStringLiteral("  Исследование завершено")), 2);
    QVERIFY(lines.contains(QStringLiteral("  Текст для анализа слишком короткий. Его длина составляет 15 символов.")));
    QCOMPARE(QDir::currentPath(), folder.Path());  // the runs went back to StartDir
    QVERIFY(s.mainWindow().findChild<QPlainTextEdit*>("textEdit")->toPlainText().isEmpty());
  }

  void emptyFolderIsAnError() {
    StartFolder folder;
    QDir().mkpath(folder.File("empty"));
    WriteBytes(folder.File("empty/.only-hidden.txt"), "x");
    Session s;
    DialogRecorder dialogs;
    auto* dialog = s.windows->folderBatchDialog;
    dialog->show();
    QVERIFY(dialog->OpenFolder(folder.File("empty")));
    QTest::keyClick(dialog->findChild<QListWidget*>("fileList"), Qt::Key_Return);  // OK is the default
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(dialogs.dialogs[0].text,
             QStringLiteral("Вы выбрали папку %1. В этом каталоге нет файлов, которые анализатор может обработать. "
                            "Пожалуйста, назначьте другую папку.")
                 .arg(folder.File("empty")));
    QVERIFY(dialog->isVisible());
    QVERIFY(s.protocol.Lines().empty());
  }

  void aFileThatCannotBeReadEndsTheBatch() {
    StartFolder folder;
    QDir().mkpath(folder.File("texts"));
    WriteBytes(folder.File("texts/a.txt"), Cp1251(QStringLiteral("Короткий текст.")));
    WriteBytes(folder.File("texts/b.txt"), "gone");
    WriteBytes(folder.File("texts/c.txt"), Cp1251(QStringLiteral("Короткий текст.")));
    Session s;
    DialogRecorder dialogs;
    auto* dialog = s.windows->folderBatchDialog;
    QVERIFY(dialog->OpenFolder(folder.File("texts")));
    QFile::remove(folder.File("texts/b.txt"));  // removed after it was listed
    dialog->runFolderBatch();
    QCOMPARE(dialogs.dialogs.size(), size_t(2));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Предупреждение"));  // a.txt is too short
    QCOMPARE(dialogs.dialogs[1].caption, QStringLiteral("ОРНА-анализатор"));
    QVERIFY(dialogs.dialogs[1].text.contains(QStringLiteral("b.txt")));
    QCOMPARE(s.Messages().count(QStringLiteral("  Исследование запущено")), 1);  // c.txt never ran
  }
};

QTEST_MAIN(FolderBatchDialogTest)
#include "tst_folder_batch_dialog.moc"
