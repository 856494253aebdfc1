#include "ui/folder_batch_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

#include "batch/folder_listing.h"
#include "documents/document_text.h"
#include "engine/run/dialog_texts.h"
#include "engine/run/file_name_topic.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "widgets/window_kit.h"

namespace orna::ui {

using cp1251::W;

namespace {

QString FromLocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToLocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A relative path is resolved against the working directory of the moment, and "." and ".." parts
// are folded, so FillFolders can compare the result with a volume's root as plain text.
QString Clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The instruction's two design lines were made for a narrower face than the
// window font, in which it takes three. Where its text needs more than the
// design's height, the label takes the margin above it and the gap down to
// the drive selector; where even that is too little, its font gets smaller a
// pixel at a time. The window keeps its design size.
void FitInstruction(QLabel* label) {
  constexpr int kTop = 2;
  constexpr int kBottom = 45;  // the drive selector starts at 46
  if (label->heightForWidth(label->width()) <= label->height()) return;
  // From 2 to 45 the label is 43 pixels high instead of the design's 33.
  label->setGeometry(label->x(), kTop, label->width(), kBottom - kTop);
  QFont font = label->font();
  // A font sized in points reports a pixel size of -1, so the loop does not touch it; otherwise 8
  // pixels is the floor, even if the text still does not fit.
  while (label->heightForWidth(label->width()) > label->height() && font.pixelSize() > 8) {
    font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
  }
}

// The folder list's items are the folders' bare names, so that typing a
// name finds it; the tree's depth is drawn as an indent instead.
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 12;

class IndentedFolders final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem indented = option;
    indented.rect.adjust(index.data(kDepthRole).toInt() * kIndentPixels, 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(index.data(kDepthRole).toInt() * kIndentPixels, 0);
  }
};

// The user's last batch folder, kept between starts in the user's
// configuration folder (~/.config/orna/orna.conf).
const QString kRememberedKind = QStringLiteral("batch");

}  // namespace

FolderBatchDialog::FolderBatchDialog(RunState& state, BatchHost& host, QWidget* parent)
    : QDialog(parent), state_(state), host_(host) {
  setObjectName(QStringLiteral("folderBatchDialog"));
  setWindowTitle(QStringLiteral("Выбор папки "));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(widgets::WindowFont());
  // The design's 518 × 314 and a row below the lists for the path field
  // and «Домашняя папка»; the buttons move down by that row.
  constexpr int kRow = 32;
  setFixedSize(518, 314 + kRow);

  instructionLabel_ = new QLabel(this);
  instructionLabel_->setObjectName(QStringLiteral("instructionLabel"));
  instructionLabel_->setGeometry(8, 8, 504, 33);
  instructionLabel_->setWordWrap(true);
  instructionLabel_->setAlignment(Qt::AlignCenter);
  instructionLabel_->setTextFormat(Qt::PlainText);
  instructionLabel_->setText(
      QStringLiteral("Выберите папку, содержимое которой необходимо последовательно обработать, и нажмите "
                     "кнопку \"ОК\". Анализатор автоматически загрузит и исследует все находящиеся в ней "
                     "тексты."));
  FitInstruction(instructionLabel_);
  filesCaptionLabel_ = new QLabel(QStringLiteral("Файлы, доступные для анализа:"), this);
  filesCaptionLabel_->setObjectName(QStringLiteral("filesCaptionLabel"));
  filesCaptionLabel_->move(303, 49);
  filesCaptionLabel_->adjustSize();

  driveCombo_ = new QComboBox(this);
  driveCombo_->setObjectName(QStringLiteral("driveCombo"));
  driveCombo_->setGeometry(6, 46, 250, 19);
  folderList_ = new QListWidget(this);
  folderList_->setObjectName(QStringLiteral("folderList"));
  folderList_->setGeometry(6, 70, 250, 204);
  folderList_->installEventFilter(this);
  folderList_->setItemDelegate(new IndentedFolders(folderList_));
  fileList_ = new QListWidget(this);
  fileList_->setObjectName(QStringLiteral("fileList"));
  fileList_->setGeometry(262, 71, 250, 203);

  // Left of OK, where the window has room; the default keeps to *.txt.
  documentsCheck_ = new QCheckBox(QStringLiteral("Включать документы"), this);
  documentsCheck_->setObjectName(QStringLiteral("documentsCheck"));
  documentsCheck_->setToolTip(QStringLiteral(
      "Обрабатывать не только файлы *.txt, но и документы: .docx, .doc, .odt, .rtf, .pdf, .djvu, .fb2, .fb2.zip, "
      ".epub, .html, .htm; файл, который не читается, получает строку с причиной, и пакет идёт дальше"));
  documentsCheck_->setGeometry(6, 283 + kRow, 147, 20);

  okButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setGeometry(155, 281 + kRow, 101, 25);
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Отмена"), this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  cancelButton_->setGeometry(262, 280 + kRow, 101, 26);
  cancelButton_->setAutoDefault(false);

  // A folder typed or pasted, with its subfolders completed as it is typed.
  pathEdit_ = new QLineEdit(this);
  pathEdit_->setObjectName(QStringLiteral("pathEdit"));
  pathEdit_->setGeometry(6, 281, 370, 24);
  pathEdit_->setPlaceholderText(QStringLiteral("Путь к папке"));
  pathEdit_->setToolTip(QStringLiteral("Путь к папке: введите или вставьте его и нажмите Enter"));
  pathEdit_->installEventFilter(this);
  auto* folders = new QFileSystemModel(this);
  folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders->setRootPath(QStringLiteral("/"));
  auto* completer = new QCompleter(folders, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  pathEdit_->setCompleter(completer);
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this] { OpenTypedFolder(); });
  homeButton_ = new QPushButton(QStringLiteral("Домашняя папка"), this);
  homeButton_->setObjectName(QStringLiteral("homeButton"));
  homeButton_->setGeometry(382, 280, 130, 26);
  homeButton_->setAutoDefault(false);
  homeButton_->setToolTip(QDir::toNativeSeparators(QDir::homePath()));

  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { FolderChanged(); });

  setTabOrder(folderList_, driveCombo_);
  setTabOrder(driveCombo_, cancelButton_);
  setTabOrder(cancelButton_, okButton_);
  setTabOrder(okButton_, fileList_);
  setTabOrder(fileList_, pathEdit_);
  setTabOrder(pathEdit_, homeButton_);
  setTabOrder(homeButton_, documentsCheck_);

  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelFolderChoice(); });
  connect(okButton_, &QPushButton::clicked, this, [this] { runFolderBatch(); });
  connect(folderList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenFolder(item->data(Qt::UserRole).toString()); });
  connect(driveCombo_, &QComboBox::activated, this, [this](int index) { DriveChosen(index); });
  connect(documentsCheck_, &QCheckBox::toggled, this, [this] { FillFiles(); });
  connect(homeButton_, &QPushButton::clicked, this, [this] { OpenHomeFolder(); });

  // The start-up directory, shown and remembered.
  BatchReturnDir_ = fs::CurrentDirectory();
  folder_ = Clean(FromLocalPath(BatchReturnDir_));
  FillDrives();
  FillFolders();
  FillFiles();
  WatchFolder();
}

void FolderBatchDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_ || event->spontaneous()) return;
  shownOnce_ = true;
  // The first showing opens the folder of the last batch, also after a
  // restart; the start-up folder when there is none or it is gone.
  const QString remembered = widgets::RememberedFolder(kRememberedKind, QString());
  if (!remembered.isEmpty() && Clean(remembered) != folder_) OpenFolder(remembered);
}

void FolderBatchDialog::OpenTypedFolder() {
  const QString typed = QDir::fromNativeSeparators(pathEdit_->text().trimmed());
  if (typed.isEmpty()) return;
  const QString path = typed.startsWith(QLatin1String("~")) ? QDir::homePath() + typed.mid(1) : typed;
  if (!QFileInfo(path).isDir()) {
    widgets::ShowErrorBox(this, QStringLiteral("Папки %1 нет.").arg(QDir::toNativeSeparators(typed)));
    return;
  }
  OpenFolder(path);
}

void FolderBatchDialog::OpenHomeFolder() { OpenFolder(QDir::homePath()); }

void FolderBatchDialog::WatchFolder() {
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  watcher_->addPath(folder_);
  pathEdit_->setText(QDir::toNativeSeparators(folder_));
}

void FolderBatchDialog::FolderChanged() {
  const QString chosen =
      folderList_->currentItem() ? folderList_->currentItem()->data(Qt::UserRole).toString() : QString();
  const QString file = fileList_->currentItem() ? fileList_->currentItem()->text() : QString();
  if (!QFileInfo(folder_).isDir()) return;  // gone: the lists stay as they were until another folder is opened
  FillFolders();
  FillFiles();
  for (int i = 0; i < folderList_->count(); ++i)
    if (folderList_->item(i)->data(Qt::UserRole).toString() == chosen) folderList_->setCurrentRow(i);
  const QList<QListWidgetItem*> same = fileList_->findItems(file, Qt::MatchExactly);
  if (!file.isEmpty() && !same.isEmpty()) fileList_->setCurrentItem(same.first());
  // A folder made anew (removed and created) is watched again.
  if (!watcher_->directories().contains(folder_)) watcher_->addPath(folder_);
}

bool FolderBatchDialog::OpenFolder(const QString& path) {
  const QString folder = Clean(path);
  // The window lists and runs from folder_, never from the working
  // directory; the working directory follows the browsing all the same,
  // because the help command and the protocol's save dialog look there
  // until "Отмена" or the next run puts the start folder back.
  if (!fs::SetCurrentDirectory(ToLocalPath(folder))) {
    widgets::ShowErrorBox(this, QStringLiteral("Не удалось открыть папку %1.").arg(QDir::toNativeSeparators(folder)));
    return false;
  }
  folder_ = folder;
  FillDrives();
  FillFolders();
  FillFiles();
  WatchFolder();
  return true;
}

void FolderBatchDialog::FillDrives() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    // Bind mounts of single files are volumes too, but not drives to browse.
    if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir()) roots << volume.rootPath();
  const QString current = QStorageInfo(folder_).rootPath();
  // The current folder's volume is added even if the filter above left it out, so that it can be
  // selected below. Where it was already listed, removeDuplicates drops the second copy.
  if (!current.isEmpty()) roots << current;
  roots.removeDuplicates();
  std::sort(roots.begin(), roots.end());
  const QSignalBlocker block(driveCombo_);
  driveCombo_->clear();
  driveCombo_->addItems(roots);
  // With no known volume for the folder, indexOf gives -1 and the box shows no selection.
  driveCombo_->setCurrentIndex(static_cast<int>(roots.indexOf(current)));
}

void FolderBatchDialog::DriveChosen(int index) {
  if (index < 0) return;
  const QString root = driveCombo_->itemText(index);
  // When the drive cannot be entered, the box already shows it, so FillDrives puts the selection
  // back to the drive of folder_. After a success OpenFolder has refilled the box itself.
  if (root != QStorageInfo(folder_).rootPath() && !OpenFolder(root)) FillDrives();
}

void FolderBatchDialog::FillFolders() {
  folderList_->clear();
  // From the volume's root down to the current folder, then its subfolders.
  QString root = QStorageInfo(folder_).rootPath();
  if (root.isEmpty() || !folder_.startsWith(root)) root = QStringLiteral("/");
  QStringList chain{root};
  const QString rest = folder_.mid(root.size());
  for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) chain << part;

  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  QString path = root;
  int depth = 0;
  for (const QString& part : chain) {
    if (depth > 0) path = QDir::cleanPath(path + QLatin1Char('/') + part);
    auto* item = new QListWidgetItem(open, part, folderList_);
    item->setData(Qt::UserRole, path);
    item->setData(kDepthRole, depth);
    ++depth;
  }
  folderList_->setCurrentRow(folderList_->count() - 1);
  const QFileInfoList subfolders =
      QDir(folder_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& sub : subfolders) {
    auto* item = new QListWidgetItem(closed, sub.fileName(), folderList_);
    item->setData(Qt::UserRole, sub.absoluteFilePath());
    item->setData(kDepthRole, depth);
  }
}

void FolderBatchDialog::FillFiles() {
  fileList_->clear();
  // The same listing as orna-cli --batch: which texts, and in which order.
  std::function<bool(const std::string&)> alsoTake;
  if (documentsCheck_->isChecked())
    alsoTake = [](const std::string& name) { return documents::HasDocumentExtension(name); };
  const auto names = batch::ListBatchFolder(QFile::encodeName(folder_).toStdString(), alsoTake);
  if (!names) return;
  for (const std::string& name : *names) fileList_->addItem(QFile::decodeName(QByteArray::fromStdString(name)));
}

bool FolderBatchDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the path field opens the folder typed, not the batch.
  if (watched == pathEdit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (pathEdit_->completer() == nullptr || !pathEdit_->completer()->popup()->isVisible()) OpenTypedFolder();
      return true;
    }
  }
  // Enter in the folder list opens the folder, as a double click does.
  if (watched == folderList_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && folderList_->currentItem()) {
      OpenFolder(folderList_->currentItem()->data(Qt::UserRole).toString());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FolderBatchDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // QDialog's own answer to Escape would close the window without restoring the working
    // directory.
    cancelFolderChoice();
    return;
  }
  QDialog::keyPressEvent(event);
}

void FolderBatchDialog::cancelFolderChoice() {
  fs::SetCurrentDirectory(BatchReturnDir_);
  hide();
}

void FolderBatchDialog::runFolderBatch() {
  BatchFolder_ = folder_;
  // RememberFolderOf keeps the folder of a file: any name in it does.
  widgets::RememberFolderOf(kRememberedKind, QDir(folder_).filePath(QStringLiteral("batch")));
  if (fileList_->count() == 0) {
    host_.showMessageDialog(W(texts::kCaptionError),
                            W(batch::EmptyFolderMessage(QDir::toNativeSeparators(BatchFolder_).toStdString())));
    return;
  }
  hide();
  const QString separator = BatchFolder_.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
  std::vector<BatchEntry> entries;
  entries.reserve(static_cast<size_t>(fileList_->count()));
  for (int i = 0; i < fileList_->count(); ++i) {
    const QString name = fileList_->item(i)->text();
    BatchEntry entry;
    entry.path = BatchFolder_ + separator + name;
    entry.name = widgets::ToCp1251(name);
    // A document's topic is made from its name as a .txt's would be.
    const std::string topicName = documents::TopicFileName(name.toStdString());
    entry.topic = CleanFileNameTopic(state_, widgets::ToCp1251(QString::fromStdString(topicName)));
    entry.goesOnIfUnread = documentsCheck_->isChecked();
    entries.push_back(std::move(entry));
  }
  host_.runBatch(BatchFolder_, std::move(entries));
}

}  // namespace orna::ui
