/*
 * Lets the user browse to a folder and then runs the analysis over the .txt files listed there.
 * The path in folder_ drives all three views: the constructor sets it from the process's current
 * directory, OpenFolder replaces it, and the Fill methods rebuild the drive, folder and file lists
 * from it. OK copies it to BatchFolder_, hides the window and passes each listed file to the host
 * as topic, text and analysis, in that order. Browsing moves the process's current directory too,
 * so Cancel puts back the one remembered at start-up.
 */
#include "batch/batch_window.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

#include "engine/file_name_topic.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "ui/window_kit.h"

namespace orna::ui {

using cp1251::W;

namespace {

// Paths for the fs calls are bytes in the system's file name encoding, unlike the Windows-1251
// texts given to the host. This pair must stay inverse, or a path shown in the lists would not
// open.
QString FromLocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToLocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Resolves a relative path against the process's current directory and tidies it by text alone,
// without following links: "/a/b/../c/" becomes "/a/c". Only a root keeps its final slash, which
// BitBtn2Click relies on.
QString Clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

TForm6::TForm6(RunState& state, BatchHost& host, QWidget* parent) : QDialog(parent), state_(state), host_(host) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QStringLiteral("Выбор папки "));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setFixedSize(518, 314);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 8, 504, 33);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setText(QStringLiteral("Выберите папку, содержимое которой необходимо последовательно обработать, и нажмите "
                                 "кнопку \"ОК\". Анализатор автоматически загрузит и исследует все находящиеся в ней "
                                 "тексты."));
  Label2 = new QLabel(QStringLiteral("Файлы, доступные для анализа:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->move(303, 49);
  Label2->adjustSize();

  DriveComboBox1 = new QComboBox(this);
  DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
  DriveComboBox1->setGeometry(6, 46, 250, 19);
  DirectoryListBox1 = new QListWidget(this);
  DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
  DirectoryListBox1->setGeometry(6, 70, 250, 204);
  DirectoryListBox1->installEventFilter(this);
  FileListBox1 = new QListWidget(this);
  FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
  FileListBox1->setGeometry(262, 71, 250, 203);

  BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(155, 281, 101, 25);
  BitBtn2->setDefault(true);
  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Отмена"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(262, 280, 101, 26);
  // Buttons in a dialog are auto-default unless told otherwise, and a focused one takes over the
  // default role. With this off, OK stays the default button while the focus is here.
  BitBtn1->setAutoDefault(false);

  setTabOrder(DirectoryListBox1, DriveComboBox1);
  setTabOrder(DriveComboBox1, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, FileListBox1);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  // The path is copied out of the item before OpenFolder runs, because FillFolders clears the list
  // and deletes that item.
  connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenFolder(item->data(Qt::UserRole).toString()); });
  // The activated signal comes from a user's choice only, so the selection FillDrives makes does
  // not come back here.
  connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) { DriveChosen(index); });

  // FormCreate: the start-up directory, shown and remembered.
  BatchReturnDir_ = fs::CurrentDirectory();
  // Has to be set before the three fills, which all read folder_.
  folder_ = Clean(FromLocalPath(BatchReturnDir_));
  FillDrives();
  FillFolders();
  FillFiles();
}

bool TForm6::OpenFolder(const QString& path) {
  const QString folder = Clean(path);
  // The directory change doubles as the test that the folder can be entered. It comes before any
  // member is touched, so a failure leaves folder_ and the lists as they were.
  if (!fs::SetCurrentDirectory(ToLocalPath(folder))) {
    ShowErrorBox(this, QStringLiteral("Не удалось открыть папку %1.").arg(QDir::toNativeSeparators(folder)));
    return false;
  }
  folder_ = folder;
  FillDrives();
  FillFolders();
  FillFiles();
  return true;
}

void TForm6::FillDrives() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    // Bind mounts of single files are volumes too, but not drives to browse.
    if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir()) roots << volume.rootPath();
  const QString current = QStorageInfo(folder_).rootPath();
  // The current folder's volume may have been left out by the filter above. Adding it here, with
  // duplicates dropped afterwards, lets indexOf find it; if it has no root path, the index is -1
  // and the box shows no choice.
  if (!current.isEmpty()) roots << current;
  roots.removeDuplicates();
  std::sort(roots.begin(), roots.end());
  const QSignalBlocker block(DriveComboBox1);
  DriveComboBox1->clear();
  DriveComboBox1->addItems(roots);
  DriveComboBox1->setCurrentIndex(static_cast<int>(roots.indexOf(current)));
}

void TForm6::DriveChosen(int index) {
  if (index < 0) return;
  const QString root = DriveComboBox1->itemText(index);
  // Choosing the drive already in use keeps the current folder instead of jumping to its root. If
  // the new root cannot be entered, the box already shows the wrong drive, and FillDrives sets it
  // back.
  if (root != QStorageInfo(folder_).rootPath() && !OpenFolder(root)) FillDrives();
}

void TForm6::FillFolders() {
  DirectoryListBox1->clear();
  // From the volume's root down to the current folder, then its subfolders.
  QString root = QStorageInfo(folder_).rootPath();
  // A folder reached through a link can lie on a volume whose root is not the start of its path.
  // The chain then begins at "/", so that cutting off the root's length below stays meaningful.
  if (root.isEmpty() || !folder_.startsWith(root)) root = QStringLiteral("/");
  QStringList chain{root};
  // With root "/home" and folder "/home/u/txt" the rest is "/u/txt", so the chain is "/home", "u",
  // "txt", indented by 0, 2 and 4 spaces. Subfolders then get 6.
  const QString rest = folder_.mid(root.size());
  for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) chain << part;

  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QString path = root;
  int depth = 0;
  for (const QString& part : chain) {
    // Under the root "/" the joined text starts as "//home"; cleanPath folds the double slash.
    if (depth > 0) path = QDir::cleanPath(path + QLatin1Char('/') + part);
    auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + part, DirectoryListBox1);
    item->setData(Qt::UserRole, path);
    ++depth;
  }
  // Selects the open folder, which is the last row only until the subfolders are added below.
  DirectoryListBox1->setCurrentRow(DirectoryListBox1->count() - 1);
  const QFileInfoList subfolders =
      QDir(folder_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& sub : subfolders) {
    auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + sub.fileName(), DirectoryListBox1);
    item->setData(Qt::UserRole, sub.absoluteFilePath());
  }
}

// The list holds bare names; BitBtn2Click puts the folder back in front of them.
void TForm6::FillFiles() {
  FileListBox1->clear();
  // Dot files are the hidden ones; the mask matches without regard to case.
  FileListBox1->addItems(
      QDir(folder_).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the folder list opens the folder, as a double click does.
  if (watched == DirectoryListBox1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && DirectoryListBox1->currentItem()) {
      OpenFolder(DirectoryListBox1->currentItem()->data(Qt::UserRole).toString());
      // Reports the key as handled. Passed on, Enter could reach the dialog's default button and
      // start the batch.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog would answer Escape by closing the window itself, without restoring the start-up
// directory, so a plain Escape takes the Cancel path.
void TForm6::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    BitBtn1Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm6::BitBtn1Click() {
  // Only the process's directory goes back. folder_ and the lists keep the last folder browsed,
  // and BatchFolder_ keeps the last one confirmed.
  fs::SetCurrentDirectory(BatchReturnDir_);
  hide();
}

void TForm6::BitBtn2Click() {
  BatchFolder_ = folder_;
  // With nothing to analyse the window stays open for another choice, though BatchFolder_ already
  // names the empty folder.
  if (FileListBox1->count() == 0) {
    host_.ShowMessageDialog(W("Ошибка"), W("Вы выбрали папку ") + ToCp1251(QDir::toNativeSeparators(BatchFolder_)) +
                                             W(". В этом каталоге нет файлов, которые анализатор может обработать. "
                                               "Пожалуйста, назначьте другую папку."));
    return;
  }
  hide();
  // The names are copied first, so the loop does not depend on the list widget while the host
  // loads and analyses.
  QStringList names;
  for (int i = 0; i < FileListBox1->count(); ++i) names << FileListBox1->item(i)->text();
  // A cleaned path ends in a slash only at a root: "/" gives "/a.txt", while "/t" needs the
  // separator to give "/t/a.txt".
  const QString separator = BatchFolder_.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
  for (const QString& name : names) {
    host_.SetTopicLine(CleanFileNameTopic(state_, ToCp1251(name)));
    // A file that cannot be read, or a word list that cannot, ends the batch.
    if (!host_.LoadTextFile(BatchFolder_ + separator + name)) return;
    if (host_.RunQuietAnalysis().listError) return;
  }
}

}  // namespace orna::ui
