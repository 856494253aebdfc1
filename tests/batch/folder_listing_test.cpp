// The folder batch run's listing rule: which files of a folder, in which order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "batch/folder_listing.h"

namespace orna::batch {
namespace {

namespace stdfs = std::filesystem;

// Each test works on a real folder of its own, made anew before it and deleted with its contents
// after it.
class FolderListing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = stdfs::temp_directory_path() / ("orna-listing-" + std::to_string(::getpid()));
    // A run that died before TearDown may have left files here, and they would show up in the
    // listing.
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
  }
  void TearDown() override { stdfs::remove_all(dir_); }
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

  stdfs::path dir_;
};

TEST_F(FolderListing, TextFilesOnlySortedWithoutRegardToCase) {
  for (const char* name : {"b.txt", "A.TXT", "c.Txt", "Ёж.txt", "я.txt", "Б.txt", "а.txt", "z.txt.bak", "note.md",
                           ".hidden.txt", "txt", ".txt"})
    Touch(name);
  // The extension alone is not enough: a folder named like a text is left out, a link to a file is
  // listed under the link's own name, and a link to nothing is dropped.
  stdfs::create_directory(dir_ / "folder.txt");
  stdfs::create_symlink(dir_ / "b.txt", dir_ / "link.txt");
  stdfs::create_symlink(dir_ / "missing", dir_ / "dangling.txt");

  const auto names = ListBatchFolder(dir_.string());
  ASSERT_TRUE(names);
  // Capitals sort with their small letters; ё comes after я, as in the code page's Unicode order.
  EXPECT_EQ(*names,
            (std::vector<std::string>{"A.TXT", "b.txt", "c.Txt", "link.txt", "а.txt", "Б.txt", "я.txt", "Ёж.txt"}));
}

TEST_F(FolderListing, MissingFolderAndEmptyFolder) {
  // A missing folder gives no list at all, while an empty one gives a list of no names.
  EXPECT_FALSE(ListBatchFolder((dir_ / "absent").string()));
  const auto names = ListBatchFolder(dir_.string());
  ASSERT_TRUE(names);
  EXPECT_TRUE(names->empty());
  Touch("plain.txt");
  EXPECT_FALSE(ListBatchFolder((dir_ / "plain.txt").string()));
  EXPECT_EQ(EmptyFolderMessage("/x"),
            "Вы выбрали папку /x. В этом каталоге нет файлов, которые анализатор может обработать. Пожалуйста, "
            "назначьте другую папку.");
}

}  // namespace
}  // namespace orna::batch
