// The toolkit's own words (file dialogs, message box buttons, context menus)
// in Russian, like the rest of the program, whatever the user's locale.
#pragma once

class QCoreApplication;

namespace orna::ui {

// Installs Qt's Russian translations into the application; false when they
// are not installed on this system (the toolkit then speaks English).
bool InstallRussianQtTranslations(QCoreApplication& app);

// The toolkit's words its Russian translation lacks (the file dialog's
// "Folder" and "%1 File" among them), in Russian, installed over the
// toolkit's translation; and the Russian locale as the default of every
// locale-aware text (file types, dates and sizes of the file dialog), so
// that a user under the C locale still reads Russian. The protocol's date
// and time keep following the user's regional settings: they are read apart.
void InstallOwnRussianWords(QCoreApplication& app);

}  // namespace orna::ui
