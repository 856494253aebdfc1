#include "ui/document_source.h"

#include <array>
#include <utility>

#include "platform/text_file.h"

namespace orna::ui {

namespace {

struct Encoding {
  const char* shown;
  const char* name;  // canonical, as the reader layer spells it
};

// Ordered by how often a Russian text comes in each: the Windows and Unix
// code pages first, then what Notepad calls "Unicode", then the older ones.
constexpr std::array<Encoding, 10> kEncodings{{
    {"определить автоматически", ""},
    {"Windows-1251", "windows-1251"},
    {"UTF-8", "utf-8"},
    {"UTF-16 LE («Юникод» Блокнота)", "utf-16le"},
    {"UTF-16 BE", "utf-16be"},
    {"KOI8-R", "koi8-r"},
    {"KOI8-U", "koi8-u"},
    {"CP866 (DOS)", "cp866"},
    {"Mac Cyrillic", "maccyrillic"},
    {"ISO-8859-5", "iso-8859-5"},
}};

// Gives an empty result for an empty name, which SourceDescription relies on to leave out the
// comma. Names without a spelling of their own are put in capitals: "koi8-r" becomes "KOI8-R".
QString ShownEncoding(const std::string& name) {
  if (name.empty()) return {};
  // Plain ASCII reads the same in every code page; the run takes it as Windows-1251.
  if (name == "ascii") return QStringLiteral("Windows-1251");
  if (name == "utf-16le") return QStringLiteral("UTF-16 LE");
  if (name == "utf-16be") return QStringLiteral("UTF-16 BE");
  if (name == "cp866") return QStringLiteral("CP866 (DOS)");
  if (name == "maccyrillic") return QStringLiteral("Mac Cyrillic");
  return QString::fromStdString(name).toUpper();
}

QString ShownFormat(const std::string& format) {
  // The Office formats with their extension, which tells the two Word ones apart.
  QString shown = QString::fromStdString(documents::FormatName(format));
  if (format == "docx" || format == "doc" || format == "odt")
    shown += QStringLiteral(" (.") + QString::fromStdString(format) + QStringLiteral(")");
  return shown;
}

}  // namespace

QString DocumentsFilterEntry() {
  return QStringLiteral(
      "Тексты и документы (*.txt *.docx *.odt *.rtf *.doc *.pdf *.djvu *.djv *.fb2 *.zip *.epub *.html *.htm *.xhtml)");
}

QString OpenDialogFilter() {
  // Reuses DocumentsFilterEntry so that the entry a dialog is told to preselect matches the one in
  // this list character for character.
  return QStringLiteral("Текстовые файлы (*.txt);;") + DocumentsFilterEntry() + QStringLiteral(";;Все файлы (*)");
}

QStringList EncodingChoiceItems() {
  QStringList items;
  for (const Encoding& e : kEncodings) items << QString::fromUtf8(e.shown);
  return items;
}

std::string EncodingChoiceName(int item) {
  // A number outside the table, such as the -1 of a combo box with no selection, gives the same
  // empty name as item 0, so it also means detection. Item 5 gives "koi8-r".
  if (item < 0 || item >= static_cast<int>(kEncodings.size())) return {};
  return kEncodings[static_cast<size_t>(item)].name;
}

QString SourceDescription(const documents::DocumentText& loaded) {
  QString text = ShownFormat(loaded.format);
  const QString encoding = ShownEncoding(loaded.encoding);
  if (!encoding.isEmpty()) text += QStringLiteral(", ") + encoding;
  return text;
}

QString LoadFailureMessage(const QString& shownPath, const documents::DocumentText& loaded) {
  using documents::ReadStatus;
  const auto limit = static_cast<qulonglong>(kMaxTextBytes >> 20);
  switch (loaded.status) {
    case ReadStatus::Ok:
      return {};
    case ReadStatus::Missing:
    case ReadStatus::Unreadable:
    case ReadStatus::Refused:
      return QStringLiteral("Не удалось прочитать файл %1: %2.").arg(shownPath, QString::fromStdString(loaded.error));
    case ReadStatus::TooLarge:
      // A document may be small and its text, unpacked, not.
      if (!loaded.format.empty() && loaded.format != "txt")
        return QStringLiteral(
                   "Документ %1 слишком велик: его текст, распакованный или извлечённый, больше %2 МБ, "
                   "а анализатор загружает тексты не больше %2 МБ.")
            .arg(shownPath)
            .arg(limit);
      return QStringLiteral("Файл %1 слишком велик: анализатор загружает тексты не больше %2 МБ.")
          .arg(shownPath)
          .arg(limit);
    case ReadStatus::Binary:
      return QStringLiteral("Файл %1 не является текстовым: в нём есть двоичные данные.").arg(shownPath);
  }
  return {};
}

}  // namespace orna::ui
