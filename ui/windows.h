// The six windows of the program, created once in this order and living
// until it ends; all but the main window start hidden.
#pragma once

#include <memory>

#include "engine/run/run_state.h"
#include "protocol/protocol.h"

namespace orna::ui {

class FolderBatchDialog;
class MainWindow;
class MessageDialog;
class ProtocolWindow;
class SearchWindow;
class UnclassifiedResultDialog;

struct Windows {
  std::unique_ptr<MainWindow> mainWindow;
  ProtocolWindow* protocolWindow;  // owned by the main window, as are the rest
  MessageDialog* messageDialog;
  SearchWindow* searchWindow;
  std::unique_ptr<UnclassifiedResultDialog> unclassifiedResultDialog;  // centred on the screen, so without owner
  FolderBatchDialog* folderBatchDialog;
  ~Windows();
};

std::unique_ptr<Windows> CreateWindows(RunState& state, Protocol& protocol);

}  // namespace orna::ui
