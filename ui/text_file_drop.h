// Dropping a text file onto a text box loads it, as the load command would:
// one local file whose name ends in .txt (in any case) or in the extension of
// a document the reader layer opens. Other file drops are refused rather than
// pasted as a file name; dragged text is left to the box.
#pragma once

#include <QString>
#include <functional>

class QPlainTextEdit;

namespace orna::ui {

// load is called with the dropped file's path; it checks, reports and loads.
void AcceptTextFileDrops(QPlainTextEdit* box, std::function<void(const QString&)> load);

}  // namespace orna::ui
