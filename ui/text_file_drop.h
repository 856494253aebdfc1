// Dropping a text file onto a text box loads it, as the load command would:
// one local file whose name ends in .txt (in any case) or in the extension of
// a document the reader layer opens. Other file drops are refused rather than
// pasted as a file name; dragged text is left to the box.
#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace orna::ui {

// load is called with the dropped file's path; it checks, reports and loads.
void AcceptTextFileDrops(QPlainTextEdit* box, std::function<void(const QString&)> load);
// The same for a line edit (the topic line): a file dropped on it loads into
// the text box rather than putting its address into the line.
void AcceptTextFileDrops(QLineEdit* line, std::function<void(const QString&)> load);

}  // namespace orna::ui
