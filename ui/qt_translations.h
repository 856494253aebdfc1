// The toolkit's own words (file dialogs, message box buttons, context menus)
// in Russian, like the rest of the program, whatever the user's locale.
#pragma once

class QCoreApplication;

namespace orna::ui {

// Installs Qt's Russian translations into the application; false when they
// are not installed on this system (the toolkit then speaks English).
bool InstallRussianQtTranslations(QCoreApplication& app);

}  // namespace orna::ui
