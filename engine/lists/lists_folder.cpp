/*
 * Tries the start folder, then a place relative to the running executable, and last the path fixed
 * at build time, which is returned without a check that it exists.
 */
#include "engine/lists/lists_folder.h"

#include <unistd.h>

#include "platform/file_system.h"

namespace orna {

std::string ResolvedAgainst(const std::string& startDir, const std::string& path) {
  if (path.empty() || path.front() == '/' || startDir.empty() || !fs::DirectoryExists(startDir)) return path;
  return startDir.back() == '/' ? startDir + path : startDir + "/" + path;
}

std::string DefaultListsFolder(const std::string& startDir) {
  if (fs::DirectoryExists(ResolvedAgainst(startDir, "lists"))) return "lists";
  // Installed beside the program: <prefix>/bin/orna-cli and <prefix>/share/orna/lists.
  std::string exe(4096, '\0');
  // readlink writes no terminating zero, so the string is cut to the length it returns.
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n > 0) {
    exe.resize(static_cast<size_t>(n));
    // /opt/bin/orna-cli gives /opt/bin, hence /opt/bin/../share/orna/lists.
    const std::string bin = exe.substr(0, exe.rfind('/'));
    const std::string besides = bin + "/../share/orna/lists";
    if (fs::DirectoryExists(besides)) return besides;
  }
  return ORNA_INSTALLED_LISTS_DIR;
}

}  // namespace orna
