// The readers' budgets (documents/read_budgets.h): what a hostile document
// may make a parser do is bounded, and the refusal names the budget it hit.
// The hostile files are made here by the generators of hostile_generators.h.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "documents/document_text.h"
#include "platform/cp1251.h"
#include "tests/documents/hostile_generators.h"

namespace orna::documents {
namespace {

const std::string kFixtures = std::string(ORNA_TEST_DATA_DIR) + "/documents/fixtures/";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Poppler is not safe on two threads at once; the reader process makes it so
// for every caller: sixteen threads reading one PDF at the same moment read
// what one thread reads.
TEST(PdfBudget, SixteenThreadsReadOnePdfAsOneDoes) {
  const std::string pdf = Slurp(kFixtures + "documents/sci_0036.pdf");
  const DocumentText alone = ReadDocumentBytes(pdf);
  ASSERT_EQ(alone.status, ReadStatus::Ok) << alone.error;
  std::vector<std::string> texts(16);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < texts.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round) {
        const DocumentText read = ReadDocumentBytes(pdf);
        texts[t] = read.status == ReadStatus::Ok ? read.text : "refused: " + read.error;
        if (texts[t] != alone.text) return;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& text : texts) EXPECT_EQ(text, alone.text);
}

// Small PDFs that would keep poppler busy for hours are ended at the work
// budget, and the message says which budget it was.
TEST(PdfBudget, EndlessWorkEndsAtTheBudget) {
  ReadOptions options;
  options.budgets.pdfCpuSeconds = 1;
  options.budgets.pdfWallSeconds = 10;
  struct Case {
    const char* what;
    std::string pdf;
  } cases[] = {
      {"forms nested 9 deep, each drawing the one below ten times", testing::NestedFormsPdf(9)},
      {"19 999 pages sharing one 4 MB content stream", testing::SharedContentPdf(19999, 4 << 20)},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const DocumentText read = ReadDocumentBytes(c.pdf, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(read.status, ReadStatus::Refused) << c.what;
    EXPECT_NE(read.error.find("бюджет работы (1 с процессорного времени)"), std::string::npos) << c.what << ": " << read.error;
    EXPECT_LT(seconds, 10.5) << c.what;
  }
  // A wall-clock budget ends a reader that does not use the processor either.
  options.budgets.pdfCpuSeconds = 60;
  options.budgets.pdfWallSeconds = 1;
  const DocumentText read = ReadDocumentBytes(testing::NestedFormsPdf(9), options);
  EXPECT_NE(read.error.find("бюджет работы"), std::string::npos) << read.error;
}

}  // namespace
}  // namespace orna::documents
