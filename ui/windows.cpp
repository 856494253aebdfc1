/*
 * Creates the main window first because the later windows take it as owner or argument, then the
 * rest, and last gives the main window pointers to them.
 */
#include "ui/windows.h"

#include "ui/folder_batch_dialog.h"
#include "ui/main_window.h"
#include "ui/message_dialog.h"
#include "ui/protocol_window.h"
#include "ui/search_window.h"
#include "ui/unclassified_result_dialog.h"

namespace orna::ui {

// Defined here because the unique_ptr members need the complete window classes to delete them.
Windows::~Windows() = default;

std::unique_ptr<Windows> CreateWindows(RunState& state, Protocol& protocol) {
  auto w = std::make_unique<Windows>();
  w->mainWindow = std::make_unique<MainWindow>(state, protocol);
  MainWindow* mainWindow = w->mainWindow.get();
  w->protocolWindow = new ProtocolWindow(protocol, mainWindow);
  w->messageDialog = new MessageDialog(mainWindow);
  // The callbacks capture plain window pointers, not w, which is a local that is moved out on
  // return.
  w->searchWindow = new SearchWindow(
      state, protocol,
      [messageDialog = w->messageDialog](const std::string& caption, const std::string& text) {
        messageDialog->ShowMessageDialog(caption, text);
      },
      [mainWindow] { return mainWindow->Text(); }, mainWindow);
  w->unclassifiedResultDialog = std::make_unique<UnclassifiedResultDialog>(nullptr);
  w->folderBatchDialog = new FolderBatchDialog(state, *mainWindow, mainWindow);
  mainWindow->setWindows(w->protocolWindow, w->messageDialog, w->searchWindow, w->unclassifiedResultDialog.get(),
                         w->folderBatchDialog);
  return w;
}

}  // namespace orna::ui
