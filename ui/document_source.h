// What the windows say about the files they read through the reader layer:
// the open dialog's filters and encodings, the line that names what a loaded
// file turned out to be, and why a file was not loaded.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "documents/document_text.h"

namespace orna::ui {

// The open dialog's filter entries, ";;"-separated, and the one shown at
// first: the texts and documents the reader layer opens.
QString OpenDialogFilter();
QString DocumentsFilterEntry();

// The encodings a user may pick for a plain text; the first lets the bytes
// decide. Each name is empty (the first) or one of the layer's canonical names.
QStringList EncodingChoiceItems();
std::string EncodingChoiceName(int item);

// What a loaded file was, as the line under the text names it, e.g.
// "документ Word (.docx), UTF-8" or "текст, KOI8-R".
QString SourceDescription(const documents::DocumentText& loaded);

// Why the file (as shown to the user) was not loaded: a sentence for the
// error box; empty when it was loaded.
QString LoadFailureMessage(const QString& shownPath, const documents::DocumentText& loaded);

}  // namespace orna::ui
