#include "ui/text_file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFileInfo>
#include <QUrl>

#include "documents/document_text.h"

namespace orna::ui {

namespace {

// The one text file a drag carries, or an empty path.
QString DroppedTextFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  // Two files dropped together, or a single web address, give the empty path that the filter
  // refuses.
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  const QString path = urls.first().toLocalFile();
  const bool readable = path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
                        documents::HasDocumentExtension(QFileInfo(path).fileName().toStdString());
  return readable ? path : QString();
}

class DropFilter final : public QObject {
 public:
  DropFilter(QObject* parent, std::function<void(const QString&)> load) : QObject(parent), load_(std::move(load)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        // Qt derives the enter and move events from QDropEvent, so one cast serves all three
        // cases.
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;  // dragged text: the box's own business
        const QString path = DroppedTextFile(drop->mimeData());
        if (path.isEmpty()) {
          drop->ignore();
          return true;
        }
        // Reporting a copy, even when the source proposed a move, keeps the source from removing
        // its file afterwards.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop) load_(path);
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  std::function<void(const QString&)> load_;
};

}  // namespace

void AcceptTextFileDrops(QPlainTextEdit* box, std::function<void(const QString&)> load) {
  // The box is the filter's parent and deletes it, so the callback must stay callable as long as
  // the box lives.
  box->setAcceptDrops(true);
  // A scroll area takes its drops through its viewport.
  box->viewport()->installEventFilter(new DropFilter(box, std::move(load)));
}

void AcceptTextFileDrops(QLineEdit* line, std::function<void(const QString&)> load) {
  line->setAcceptDrops(true);
  line->installEventFilter(new DropFilter(line, std::move(load)));
}

}  // namespace orna::ui
