/*
 * Supplies Russian text for Qt's own strings through two translators, both children of the
 * application. One loads Qt's qtbase catalogue, the other answers from a small table in the code.
 * Qt asks the translator installed last first, so the table must be installed after the catalogue
 * to take precedence.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orna::ui {

bool InstallRussianQtTranslations(QCoreApplication& app) {
  // Owned by the application, so that it lives as long as the texts it gives.
  auto* translator = new QTranslator(&app);
  // The locale yields the file name: qtbase_ru_RU is tried, then shorter forms such as qtbase_ru.
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

namespace {

class OwnRussianWords final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // The base class counts as empty until a catalogue is loaded, and none is loaded here;
  // installTranslator does not report success for an empty translator.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    struct Word {
      const char* context;
      const char* source;
      const char* russian;
    };
    // Context and source must both match exactly, and %1 must survive in the Russian for the
    // caller to fill in: "%1 File" with TXT reads "Файл TXT".
    static const Word kWords[] = {
        {"QAbstractFileIconProvider", "Folder", "Папка"},
        {"QAbstractFileIconProvider", "Drive", "Диск"},
        {"QAbstractFileIconProvider", "File", "Файл"},
        {"QAbstractFileIconProvider", "%1 File", "Файл %1"},
        {"QAbstractFileIconProvider", "Shortcut", "Ярлык"},
        {"QAbstractFileIconProvider", "Alias", "Псевдоним"},
        {"QPlatformTheme", "Yes", "Да"},
        {"QPlatformTheme", "No", "Нет"},
        {"QPlatformTheme", "Yes to All", "Да для всех"},
        {"QPlatformTheme", "No to All", "Нет для всех"},
    };
    if (context == nullptr || source == nullptr) return {};
    for (const Word& w : kWords)
      if (qstrcmp(context, w.context) == 0 && qstrcmp(source, w.source) == 0) return QString::fromUtf8(w.russian);
    // A null string means not found, so Qt goes on to the next translator; an empty but non-null
    // one would end the search.
    return {};
  }
};

}  // namespace

void InstallOwnRussianWords(QCoreApplication& app) {
  // Affects only QLocale objects default-constructed from here on; existing ones keep their
  // locale.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // Installed after the toolkit's translation, so looked in first; a word
  // it does not hold goes on to the toolkit's.
  QCoreApplication::installTranslator(new OwnRussianWords(&app));
}

}  // namespace orna::ui
