// Documents and every Cyrillic encoding reach the main window through the
// reader layer: by the open dialog, with or without a chosen encoding, by a
// drop and by the folder batch run, which takes documents only when asked.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>
#include <algorithm>

#include "documents/document_text.h"
#include "test_support.h"
#include "ui/batch_results_window.h"
#include "ui/document_source.h"

using namespace orna;
using namespace orna::test;

namespace {

const QString kFixtures = QStringLiteral(ORNA_SOURCE_DIR "/tests/documents/fixtures");

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A text in KOI8-R, as a file of a Linux machine of the nineties holds it.
QByteArray QTextCodecFreeKoi8(const QString& text) {
  static const QString kKoi8Letters =
      QStringLiteral("юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ");
  QByteArray bytes;
  for (const QChar c : text) {
    const qsizetype at = kKoi8Letters.indexOf(c);
    bytes += at >= 0 ? char(0xC0 + at) : c == QChar(0x0451) ? char(0xA3) : c.toLatin1();
  }
  return bytes;
}

int EncodingItem(const char* name) {
  for (int i = 0; i < ui::EncodingChoiceItems().size(); ++i)
    if (ui::EncodingChoiceName(i) == name) return i;
  qFatal("no encoding %s among the choices", name);
}

}  // namespace

class DocumentLoading : public QObject {
  Q_OBJECT

 private slots:
  void openDialogOffersDocumentsAndEncodings() {
    // Every encoding offered is one the layer knows; the first lets it decide.
    const QStringList items = ui::EncodingChoiceItems();
    QCOMPARE(ui::EncodingChoiceName(0), std::string());
    for (int i = 1; i < items.size(); ++i)
      QCOMPARE(documents::CanonicalEncodingName(ui::EncodingChoiceName(i)), ui::EncodingChoiceName(i));
    // Every extension of a document the layer names is in the filter.
    const QString filter = ui::DocumentsFilterEntry();
    for (const char* ext : {"txt", "docx", "odt", "rtf", "doc", "pdf", "fb2", "zip", "epub", "html", "htm"})
      QVERIFY2(filter.contains(QStringLiteral("*.%1 ").arg(ext)) || filter.contains(QStringLiteral("*.%1)").arg(ext)),
               ext);
  }

  void loadsWhatTheLayerReads_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");  // the line under the text
    QTest::newRow("docx") << "documents/jour_0117.docx"
                          << "jour_0117.docx — документ Word (.docx), UTF-8";
    QTest::newRow("odt") << "documents/sci_0036.odt"
                         << "sci_0036.odt — документ OpenDocument (.odt), UTF-8";
    QTest::newRow("pdf") << "documents/sci_0036.pdf"
                         << "sci_0036.pdf — документ PDF";
    QTest::newRow("KOI8-R, detected") << "koi8-r/jour_0117.txt"
                                      << "jour_0117.txt — текст, KOI8-R";
    QTest::newRow("UTF-16 with its mark") << "utf-16le/sci_0036.txt"
                                          << "sci_0036.txt — текст, UTF-16 LE";
    QTest::newRow("Windows-1251, as ever") << "source/jour_0117.txt"
                                           << "jour_0117.txt — текст, WINDOWS-1251";
  }

  void loadsWhatTheLayerReads() {
    QFETCH(QString, file);
    QFETCH(QString, source);
    StartFolder start;
    Session s;
    DialogRecorder dialogs;
    const QString path = kFixtures + "/" + file;
    widgets::SetNextFileName(path);
    Child<QAction>(&s.mainWindow(), "loadTextAction")->trigger();
    const widgets::FileDialogRequest& request = widgets::LastFileDialogRequest();
    QCOMPARE(request.selectedFilter, ui::DocumentsFilterEntry());
    QVERIFY(request.filter.split(";;").contains(ui::DocumentsFilterEntry()));
    QCOMPARE(request.filter.split(";;").last(), QStringLiteral("Все файлы (*)"));
    QVERIFY(request.choice.has_value());
    QCOMPARE(request.choice->current, 0);
    QVERIFY(dialogs.dialogs.empty());
    QCOMPARE(s.mainWindow().Text(), documents::ReadDocumentFile(Local(path)).text);
    QCOMPARE(Child<QLabel>(&s.mainWindow(), "statusLabel")->text(), QStringLiteral("готов"));
    auto* sourceLabel = Child<QLabel>(&s.mainWindow(), "sourceLabel");
    QCOMPARE(sourceLabel->text(), source);
    // The line goes with the text.
    Child<QPlainTextEdit>(&s.mainWindow(), "textEdit")->clear();
    QVERIFY(sourceLabel->text().isEmpty());
  }

  void chosenEncodingOverridesDetection() {
    StartFolder start;
    // Windows-1251, found so; read as KOI8-R when the user says so.
    WriteBytes(start.File("short.txt"), Cp1251(QStringLiteral("Привет, мир")));
    documents::ReadOptions asKoi8;
    asKoi8.encoding = "koi8-r";
    const QString forced =
        widgets::FromCp1251(documents::ReadDocumentFile(Local(start.File("short.txt")), asKoi8).text);
    QVERIFY(forced != QStringLiteral("Привет, мир"));
    Session s;
    DialogRecorder dialogs;
    auto* text = Child<QPlainTextEdit>(&s.mainWindow(), "textEdit");
    widgets::SetNextFileName(start.File("short.txt"));
    s.mainWindow().loadTextFromFile();
    QCOMPARE(text->toPlainText(), QStringLiteral("Привет, мир"));
    // The toolkit's own dialog, with the choice below the file name.
    int shownChoice = -1;
    dialogs.onShow = [&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      QVERIFY(files != nullptr);
      auto* combo = Child<QComboBox>(files, "encodingCombo");
      shownChoice = combo->currentIndex();
      combo->setCurrentIndex(EncodingItem("koi8-r"));
      files->selectFile(start.File("short.txt"));
    };
    s.mainWindow().loadTextFromFile();
    QCOMPARE(shownChoice, 0);
    QCOMPARE(text->toPlainText(), forced);
    QCOMPARE(Child<QLabel>(&s.mainWindow(), "sourceLabel")->text(), QStringLiteral("short.txt — текст, KOI8-R"));
    // The next dialog is back at automatic: a Windows-1251 file reads right.
    WriteBytes(start.File("next.txt"), Cp1251(QStringLiteral("Здравствуй, мир")));
    widgets::SetNextFileName(start.File("next.txt"));
    s.mainWindow().loadTextFromFile();
    QCOMPARE(widgets::LastFileDialogRequest().choice->current, 0);
    QCOMPARE(text->toPlainText(), QStringLiteral("Здравствуй, мир"));
  }

  // What replaces the loaded text makes it the user's: the line under the
  // text and the summary stop naming the file. A few letters typed keep the
  // file's name, marked as edited.
  void theSourceFollowsWhatReplacesTheLoadedText_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("select all and paste") << 0;
    QTest::newRow("select all and type") << 1;
    QTest::newRow("a drop of plain text") << 2;
    QTest::newRow("one letter typed") << 3;
  }
  void theSourceFollowsWhatReplacesTheLoadedText() {
    QFETCH(int, how);
    StartFolder start;
    WriteBytes(start.File("loaded.txt"), Cp1251(FreeText()));
    Session s;
    DialogRecorder dialogs;
    auto* box = Child<QPlainTextEdit>(&s.mainWindow(), "textEdit");
    auto* source = Child<QLabel>(&s.mainWindow(), "sourceLabel");
    QVERIFY(s.mainWindow().loadTextFile(start.File("loaded.txt")));
    QVERIFY(source->text().startsWith(QStringLiteral("loaded.txt — ")));
    box->setFocus();
    if (how == 0) {
      box->selectAll();
      QGuiApplication::clipboard()->setText(FreeText());
      s.mainWindow().pasteText();
    } else if (how == 1) {
      box->selectAll();
      QTest::keyClicks(box, QStringLiteral("another text"));
    } else if (how == 2) {
      QMimeData data;
      data.setText(QStringLiteral("вставка перетаскиванием"));
      QDropEvent drop(QPointF(box->viewport()->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QDragEnterEvent enter(box->viewport()->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(box->viewport(), &enter);
      QCoreApplication::sendEvent(box->viewport(), &drop);
      QVERIFY(box->toPlainText().contains(QStringLiteral("вставка перетаскиванием")));
    } else {
      QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
      QTest::keyClicks(box, QStringLiteral("x"));
    }
    if (how == 3) {
      QVERIFY(source->text().startsWith(QStringLiteral("loaded.txt — ")));
      QVERIFY(source->text().endsWith(QStringLiteral(" (изменён в поле)")));
      QVERIFY(s.mainWindow().analysedTextName().endsWith(QStringLiteral("loaded.txt (изменён в поле)")));
    } else {
      QCOMPARE(source->text(), QStringLiteral("текст, введённый или вставленный в поле"));
      QCOMPARE(s.mainWindow().analysedTextName(), QStringLiteral("введённый или вставленный в поле"));
    }
  }

  // A file dropped on the topic line loads into the text box, and the topic
  // line keeps what it held.
  void aFileDroppedOnTheTopicLineLoads() {
    StartFolder start;
    Session s;
    DialogRecorder dialogs;
    auto* topic = Child<QLineEdit>(&s.mainWindow(), "topicEdit");
    topic->setText(QStringLiteral("тема"));
    const QString docx = kFixtures + "/documents/sci_0036.docx";
    QVERIFY(Drop(topic, {QUrl::fromLocalFile(docx)}));
    QCOMPARE(topic->text(), QStringLiteral("тема"));
    QCOMPARE(s.mainWindow().Text(), documents::ReadDocumentFile(Local(docx)).text);
    // Not a text file: refused, and nothing goes into the line.
    QVERIFY(!Drop(topic, {QUrl::fromLocalFile(kFixtures + "/documents")}));
    QCOMPARE(topic->text(), QStringLiteral("тема"));
  }

  // A text that does not look like Russian prose gets its verdict as ever,
  // and a warning box after it; a forced encoding is named in it.
  void aTextThatIsNoRussianProseIsWarnedAbout_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");     // the open dialog's choice
    QTest::addColumn<QString>("warning");  // empty: none
    QTest::newRow("Russian") << Cp1251(FreeText()) << 0 << QString();
    QTest::newRow("English")
        << QStringLiteral("The quick brown fox jumps over the lazy dog again. ").repeated(120).toLatin1() << 0
        << QStringLiteral("лишь 0 % его букв — кириллица");
    QTest::newRow("KOI8-R read as Windows-1251")
        << QTextCodecFreeKoi8(FreeText()) << EncodingItem("windows-1251")
        << QStringLiteral(
               "прописные: так бывает, когда текст прочитан не в той кодировке; кодировка windows-1251 "
               "выбрана вручную");
  }
  void aTextThatIsNoRussianProseIsWarnedAbout() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, warning);
    StartFolder start;
    WriteBytes(start.File("text.txt"), bytes);
    Session s;
    DialogRecorder dialogs;
    widgets::SetNextFileName(start.File("text.txt"));
    widgets::SetNextChoice(encoding);
    s.mainWindow().loadTextFromFile();
    Child<QLineEdit>(&s.mainWindow(), "topicEdit")->setText(QStringLiteral("тема"));
    s.mainWindow().startAnalysis();
    QCOMPARE(s.Messages().count(QStringLiteral("  Исследование завершено")), 1);
    const auto warned = std::find_if(dialogs.dialogs.begin(), dialogs.dialogs.end(), [](const ShownDialog& d) {
      return d.text.startsWith(QStringLiteral("Текст не похож на русскую прозу"));
    });
    if (warning.isEmpty()) {
      QVERIFY(warned == dialogs.dialogs.end());
      return;
    }
    QVERIFY(warned != dialogs.dialogs.end());
    QVERIFY2(warned->text.contains(warning), qPrintable(warned->text));
    QCOMPARE(warned->caption, QStringLiteral("ОРНА-анализатор"));
    // After the run's own dialogs: the run is as it would be without it.
    QCOMPARE(warned - dialogs.dialogs.begin(), std::ptrdiff_t(dialogs.dialogs.size()) - 1);
  }

  void droppedDocumentLoadsAsTheOpenedOne() {
    StartFolder start;
    Session s;
    DialogRecorder dialogs;
    auto* box = Child<QPlainTextEdit>(&s.mainWindow(), "textEdit");
    const QString docx = kFixtures + "/documents/sci_0036.docx";
    QVERIFY(Drop(box->viewport(), {QUrl::fromLocalFile(docx)}));
    QVERIFY(dialogs.dialogs.empty());
    QCOMPARE(s.mainWindow().Text(), documents::ReadDocumentFile(Local(docx)).text);
    QCOMPARE(Child<QLabel>(&s.mainWindow(), "sourceLabel")->text(),
             QStringLiteral("sci_0036.docx — документ Word (.docx), UTF-8"));
  }

  void refusedFileKeepsTheTextAndSaysWhy_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a DjVu scan") << "hostile/scan.djvu"
                                 << "в DjVu нет текстового слоя";
    QTest::newRow("a scan") << "hostile/scan.pdf"
                            << "нет текстового слоя";
    QTest::newRow("a password") << "hostile/password.odt"
                                << "защищён паролем";
  }

  void refusedFileKeepsTheTextAndSaysWhy() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    StartFolder start;
    Session s;
    DialogRecorder dialogs;
    auto* box = Child<QPlainTextEdit>(&s.mainWindow(), "textEdit");
    box->setPlainText(QStringLiteral("прежний текст"));
    const QString path = kFixtures + "/" + file;
    QVERIFY(Drop(box->viewport(), {QUrl::fromLocalFile(path)}));  // a drop refuses as the open command does
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
    QVERIFY2(dialogs.dialogs[0].text.startsWith(QStringLiteral("Не удалось прочитать файл %1: ").arg(path)),
             qPrintable(dialogs.dialogs[0].text));
    QVERIFY2(dialogs.dialogs[0].text.contains(reason), qPrintable(dialogs.dialogs[0].text));
    QCOMPARE(box->toPlainText(), QStringLiteral("прежний текст"));
  }

  void lostLettersAreWarnedOf() {
    StartFolder start;
    // Greek letters: about a quarter of the text's letters have no place in Windows-1251.
    WriteBytes(start.File("greek.txt"), QStringLiteral("Слово λόγος значит слово. ").repeated(20).toUtf8());
    WriteBytes(start.File("few.txt"), (QStringLiteral("Слово значит слово. ").repeated(200) + "λ").toUtf8());
    Session s;
    DialogRecorder dialogs;
    widgets::SetNextFileName(start.File("few.txt"));
    s.mainWindow().loadTextFromFile();
    QVERIFY(dialogs.dialogs.empty());
    widgets::SetNextFileName(start.File("greek.txt"));
    s.mainWindow().loadTextFromFile();
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("ОРНА-анализатор"));
    QVERIFY2(dialogs.dialogs[0].text.startsWith(
                 QStringLiteral("В тексте %1 100 из 420 букв (около 24 %)").arg(start.File("greek.txt"))),
             qPrintable(dialogs.dialogs[0].text));
    // The text is loaded all the same, with what was lost made '?'.
    QVERIFY(Child<QPlainTextEdit>(&s.mainWindow(), "textEdit")
                ->toPlainText()
                .startsWith(QStringLiteral("Слово ????? значит")));
  }

  void batchTakesDocumentsWhenAsked() {
    StartFolder start;
    QDir().mkpath(start.File("texts"));
    WriteBytes(start.File("texts/short.txt"), Cp1251(QStringLiteral("Короткий текст.")));
    QFile::copy(kFixtures + "/documents/jour_0117.docx", start.File("texts/Отчёт_за год.docx"));
    QFile::copy(kFixtures + "/documents/sci_0036.pdf", start.File("texts/статья.pdf"));
    QFile::copy(kFixtures + "/documents/jour_0117.doc", start.File("texts/яма.doc"));
    QFile::copy(kFixtures + "/hostile/password.docx", start.File("texts/шифр.docx"));
    QFile::copy(kFixtures + "/documents/sci_0036.odt", start.File("texts/ящик.odt"));
    WriteBytes(start.File("texts/notes.md"), "# заметки");
    Session s;
    DialogRecorder dialogs;
    // The topic line as each dialog of the batch finds it.
    QStringList topicsAtDialogs;
    dialogs.onShow = [&](QDialog*) { topicsAtDialogs << Child<QLineEdit>(&s.mainWindow(), "topicEdit")->text(); };
    auto* dialog = s.windows->folderBatchDialog;
    auto* check = Child<QCheckBox>(dialog, "documentsCheck");
    auto* files = Child<QListWidget>(dialog, "fileList");
    QVERIFY(!check->isChecked());
    QVERIFY(dialog->OpenFolder(start.File("texts")));
    QCOMPARE(files->count(), 1);  // *.txt only, as ever
    check->setChecked(true);
    QStringList listed;
    for (int i = 0; i < files->count(); ++i) listed << files->item(i)->text();
    QCOMPARE(listed, (QStringList{"short.txt", "Отчёт_за год.docx", "статья.pdf", "шифр.docx", "яма.doc", "ящик.odt"}));

    dialog->runFolderBatch();
    // Each topic is made from the name as a .txt's would be; the .doc is read
    // as a document, and the batch goes on past the one it cannot read, with
    // its row, its protocol line and no box to stop it.
    ui::BatchResultsWindow* results = s.mainWindow().batchResultsWindow();
    QVERIFY(results);
    QStringList topics;
    // As the runs read them (the table shows them without leading spaces).
    for (const report::BatchRow& row : results->Rows()) topics << QString::fromStdString(cp1251::ToUtf8(row.topic));
    QCOMPARE(topics, (QStringList{"  short", "  отчёт за год", "  статья", "  шифр", "  яма", "  ящик"}));
    QCOMPARE(results->CellText(3, report::kColumnVerdict), QString());
    QCOMPARE(results->CellText(3, report::kColumnStep),
             QStringLiteral("файл не прочитан: документ защищён паролем: снимите пароль и сохраните документ заново"));
    // Not read is not stopped: the summary counts it apart.
    const QString summary = Child<QLabel>(results, "summaryLabel")->text();
    QVERIFY2(summary.contains(QStringLiteral("; не прочитаны: 1.")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("остановлен: 1;")), qPrintable(summary));  // short.txt
    QCOMPARE(topicsAtDialogs, (QStringList{"  short"}));
    QCOMPARE(s.Messages().count(QStringLiteral("  Исследование запущено")), 5);
    QCOMPARE(s.Messages().count(QStringLiteral("  Файл шифр.docx не прочитан: документ защищён паролем: снимите "
                                               "пароль и сохраните документ заново. Файл пропущен")),
             1);
    QCOMPARE(dialogs.dialogs.size(), size_t(1));
    QCOMPARE(dialogs.dialogs[0].caption, QStringLiteral("Предупреждение"));  // short.txt is too short
    check->setChecked(false);
    QCOMPARE(files->count(), 1);
  }
};

QTEST_MAIN(DocumentLoading)
#include "tst_document_loading.moc"
