// orna-cli: the analyser without windows, for scripts, batch jobs and checks.
// It hosts each run the way the main window does: the text box is the file's
// text, the topic line is --topic or made from the file's name, the protocol
// goes to standard output and the dialogs to standard error.

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "batch/folder_listing.h"
#include "engine/lists/lists_check.h"
#include "engine/lists/lists_folder.h"
#include "cli/options.h"
#include "documents/document_text.h"
#include "cli/parallel_runner.h"
#include "platform/file_system.h"

using namespace orna;

int main(int argc, char** argv) {
  cli::Options options;
  if (const auto exit = cli::ParseCommandLine(argc, argv, options)) return *exit;
  if (options.checkLists) {
    const std::string folder = options.checkLists->empty() ? DefaultListsFolder() : *options.checkLists;
    const ListsCheck check = CheckListsFolder(folder);
    if (!check.ok()) {
      std::fprintf(stderr, "[Ошибка] %s\n", check.message.c_str());
      return cli::kExitUsage;
    }
    std::printf("Списки слов в папке %s прочитаны, пороги надёжных словарных групп — числа.\n", folder.c_str());
    return cli::kExitOk;
  }
  // A lists folder that is not there is a slip of the command line; a folder
  // that lacks a list is the run's own failure, which each run reports.
  if (!options.listsDir.empty() && !fs::DirectoryExists(options.listsDir)) {
    std::fprintf(stderr, "orna-cli: --lists: нет такой папки: %s\n", options.listsDir.c_str());
    return cli::kExitUsage;
  }

  // Without --lists, finding no lists folder at all is no run's failure
  // either: every file would stop at step 2.2 and the program exit 0.
  if (options.listsDir.empty() && !fs::DirectoryExists(DefaultListsFolder())) {
    std::fprintf(stderr, "orna-cli: не найдена папка со списками: нет ни ./lists, ни %s (--lists ПАПКА задаёт её)\n",
                 DefaultListsFolder().c_str());
    return cli::kExitUsage;
  }

  // The paths in one buffer: a folder of a hundred thousand texts keeps no
  // string object per file for the whole series.
  batch::NameList files;
  for (const std::string& file : options.files) files.Add(file);
  if (options.batchDir) {
    const std::string& folder = *options.batchDir;
    std::function<bool(const std::string&)> alsoTake;
    if (options.documents) alsoTake = [](const std::string& name) { return documents::HasDocumentExtension(name); };
    const auto names = batch::ListBatchFolderNames(folder, alsoTake);
    if (!names) {
      std::fprintf(stderr, "orna-cli: --batch: нет такой папки: %s\n", folder.c_str());
      return cli::kExitUsage;
    }
    if (names->empty()) {
      std::fprintf(stderr, "[Ошибка] %s\n", batch::EmptyFolderMessage(folder).c_str());
      return cli::kExitOk;
    }
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::string path;
    for (size_t i = 0; i < names->size(); ++i) {
      path.assign(prefix).append((*names)[i]);
      files.Add(path);
    }
  }

  AnalysisOptions analysisOptions;
  analysisOptions.listsDir = options.listsDir.empty() ? DefaultListsFolder() : options.listsDir;
  // Each file's run catches its own want of memory; what is left is the
  // series' own bookkeeping.
  try {
    return cli::RunFiles(options, files, analysisOptions);
  } catch (const std::bad_alloc&) {
    std::fputs("orna-cli: недостаточно памяти\n", stderr);
    return cli::kExitOutOfMemory;
  }
}
