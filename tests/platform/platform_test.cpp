/*
 * Pins down how text enters and leaves the program: Windows-1251 against UTF-8, dates in Russian
 * form, and files turned into text with uniform line breaks. The decoding cases work on bytes in
 * memory, while the loading cases need real files and make them in a temporary folder named after
 * the process. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/cp1251.h"
#include "platform/regional_settings.h"
#include "platform/text_file.h"

namespace orna {
namespace {

TEST(Cp1251, EveryByteSurvivesARoundTripThroughUtf8) {
  std::string all;
  // Includes 0x98, which Windows-1251 leaves unassigned: it too must come back unchanged.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(cp1251::FromUtf8(cp1251::ToUtf8(all)), all);
  EXPECT_EQ(cp1251::ToUtf8("\xC0\xFF\xA8\xB8\x85\xB9"), "АяЁё…№");
}

TEST(Cp1251, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
  // The expected literal is split because b is a hex digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(cp1251::FromUtf8("a€b"),
            "a\x88"
            "b");
  // One mark stands for a whole character, not for each of its three UTF-8 bytes.
  EXPECT_EQ(cp1251::FromUtf8("日本"), "??");
  EXPECT_EQ(cp1251::FromUtf8("\xFF\xFE"), "??");      // not UTF-8 at all
  EXPECT_FALSE(cp1251::IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(cp1251::IsValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_TRUE(cp1251::IsValidUtf8("Привет"));
}

TEST(Cp1251, UpperAndLowerCase) {
  // The micro sign stays as it is, for the code page has no capital for it.
  EXPECT_EQ(cp1251::ToUtf8(cp1251::Upper(cp1251::W("пре ёж abc ђ ї µ 1"))), "ПРЕ ЁЖ ABC Ђ Ї µ 1");
  EXPECT_EQ(cp1251::ToUtf8(cp1251::Lower(cp1251::W("ОТЧЁТ За 2023-Й ABC"))), "отчёт за 2023-й abc");
}

TEST(DateTimeText, RussianFormsAndMidnight) {
  const RegionalSettings ru = RegionalSettings::Russian();
  EXPECT_EQ(DateTimeText({2024, 12, 14, 9, 5, 7, 0}, ru), "14.12.2024 9:05:07");
  EXPECT_EQ(DateTimeText({2024, 12, 14, 0, 0, 0, 0}, ru), "14.12.2024");
  // The time is dropped only when every part of it is zero; a 1 in the last field brings it back,
  // though that field is not printed.
  EXPECT_EQ(DateTimeText({2024, 12, 14, 0, 0, 0, 1}, ru), "14.12.2024 0:00:00");
  EXPECT_EQ(DateTimeText({2024, 1, 2, 23, 59, 59, 0}, ru), "02.01.2024 23:59:59");
}

TEST(TextFile, DecodingAndLineBreaks) {
  struct Case {
    std::string bytes, want;
  } cases[] = {
      {"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
      {"a\r", "a\r\n"},  // a CR that ends the text
      {"\r\r\n\n\r", "\r\n\r\n\r\n\r\n"},
      {"\n\rx\r\n", "\r\n\r\nx\r\n"},
      {"\xEF\xBB\xBFПривет\n", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n"},  // UTF-8 with a byte-order mark
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2"},  // Windows-1251 stays
      {"ascii only\n", "ascii only\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text;
    ASSERT_TRUE(DecodeTextBytes(c.bytes, text));
    EXPECT_EQ(text, c.want);
  }
  std::string text;
  // The explicit length keeps the NUL in the string; without it the text would end after the a.
  EXPECT_FALSE(DecodeTextBytes(std::string("a\0b", 3), text));
}

TEST(TextFile, LoadFailures) {
  const auto dir = std::filesystem::temp_directory_path() / ("orna-text-" + std::to_string(::getpid()));
  // Makes x.txt a folder, and its parent along with it, which the files below need.
  std::filesystem::create_directories(dir / "x.txt");
  std::ofstream(dir / "big.txt") << std::string(2000, 'a');
  std::ofstream(dir / "bin.txt", std::ios::binary) << std::string("\0\0\0", 3);
  EXPECT_EQ(LoadTextFile((dir / "none.txt").string()).status, TextLoadStatus::Missing);
  EXPECT_EQ(LoadTextFile((dir / "x.txt").string()).status, TextLoadStatus::Unreadable);
  // The same 2000-byte file is refused under a limit of 1000 and loads whole under the default
  // one.
  EXPECT_EQ(LoadTextFile((dir / "big.txt").string(), 1000).status, TextLoadStatus::TooLarge);
  EXPECT_EQ(LoadTextFile((dir / "bin.txt").string()).status, TextLoadStatus::Binary);
  EXPECT_EQ(LoadTextFile((dir / "big.txt").string()).text.size(), 2000u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orna
