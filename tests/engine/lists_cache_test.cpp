// The lists kept between runs: read again exactly when a list file changed,
// and a list that is gone or not a file is absent, as the run's own lookup has it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/lists/lists_cache.h"

namespace orna {
namespace {

namespace stdfs = std::filesystem;

TEST(ListsCache, ReadsAgainOnlyWhatChanged) {
  const stdfs::path dir = stdfs::temp_directory_path() / ("orna-lists-cache-" + std::to_string(::getpid()));
  stdfs::remove_all(dir);
  stdfs::create_directories(dir);
  const auto write = [&](const char* name, const std::string& bytes) { std::ofstream(dir / name) << bytes; };
  write(lists::kServiceWords, "и\r\nв\r\n");
  write(lists::kLow, "пр\r\n");

  ListsCache cache;
  const auto first = cache.Refresh(dir.string());
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (ListBytes{{lists::kServiceWords, "и\r\nв\r\n"}, {lists::kLow, "пр\r\n"}}));
  EXPECT_EQ(cache.Refresh(dir.string()), first);  // nothing changed: the same bytes, not read again

  write(lists::kLow, "пр\r\nко\r\n");  // another size
  stdfs::remove(dir / lists::kServiceWords);
  stdfs::create_directory(dir / lists::kHigh);  // a folder where a list should be
  const auto second = cache.Refresh(dir.string());
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (ListBytes{{lists::kLow, "пр\r\nко\r\n"}}));
  EXPECT_EQ(*first,
            (ListBytes{{lists::kServiceWords, "и\r\nв\r\n"}, {lists::kLow, "пр\r\n"}}));  // a run holding it keeps it

  // The same size, a new file in its place (as an editor saves it).
  write("new.qlv", "ко\r\nпр\r\n");
  stdfs::rename(dir / "new.qlv", dir / lists::kLow);
  EXPECT_EQ(cache.Refresh(dir.string())->at(lists::kLow), "ко\r\nпр\r\n");
  stdfs::remove_all(dir);
}

}  // namespace
}  // namespace orna
