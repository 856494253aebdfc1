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
#include "document_fuzz_support.h"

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
    EXPECT_NE(read.error.find("бюджет работы (1 с процессорного времени)"), std::string::npos)
        << c.what << ": " << read.error;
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

namespace orna::documents {
namespace {

std::string Repeat(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

const char* const kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string Epub(const std::string& chapter) {
  return fuzz::MakeZip({
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml", "<container><rootfiles><rootfile full-path=\"book.opf\"/></rootfiles></container>"},
      {"book.opf",
       "<package><manifest><item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
       "<spine><itemref idref=\"c\"/></spine></package>"},
      {"c.xhtml", chapter},
  });
}

// A tree of a node per element would swell a small document to gigabytes;
// markup past the budget is refused before it is parsed, in every format.
TEST(MarkupBudget, DocumentsOfTooManyTagsAreRefusedBeforeParsing) {
  const std::string manyA = Repeat("<a/>", 20000);
  ReadOptions small;
  small.budgets.markupMaxTags = 10000;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"docx", fuzz::MakeZip({{"word/document.xml",
                               std::string("<w:document ") + kW + "><w:body>" + manyA + "</w:body></w:document>"}})},
      {"fb2", "<FictionBook><body>" + manyA + "</body></FictionBook>"},
      {"fb2.zip", fuzz::MakeZip({{"b.fb2", "<FictionBook><body>" + manyA + "</body></FictionBook>"}})},
      {"epub", Epub("<html><body>" + Repeat("<br>", 20000) + "</body></html>")},
      {"html", "<html><body>" + Repeat("<p>x", 20000) + "</body></html>"},
  };
  for (const Case& c : cases) {
    const DocumentText read = ReadDocumentBytes(c.bytes, small);
    EXPECT_EQ(read.status, ReadStatus::Refused) << c.what;
    EXPECT_EQ(read.error, "в разметке документа больше 10 000 тегов (бюджет разбора): такой документ не читается")
        << c.what;
  }
  // At the shipped budget: 20 MiB of <a/>, five million elements.
  const DocumentText big = ReadDocumentBytes("<FictionBook><body>" + Repeat("<a/>", 5 << 20) + "</body></FictionBook>");
  EXPECT_NE(big.error.find("больше 4 000 000 тегов"), std::string::npos) << big.error;
}

// libxml2 checks each attribute of a start tag against all before it: one tag
// of 100 000 attributes took minutes. It is refused at once.
TEST(MarkupBudget, AStartTagOfManyAttributesIsRefused) {
  std::string tag = "<html><body><p";
  for (int i = 0; i < 100000; ++i) tag += " a" + std::to_string(i) + "=\"v\"";
  tag += ">слово</p></body></html>";
  const auto start = std::chrono::steady_clock::now();
  const DocumentText read = ReadDocumentBytes(tag);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
  EXPECT_EQ(read.error,
            "в веб-странице есть тег с больше чем 1 000 атрибутами (бюджет разбора): такая страница не читается");
  // A tag of a few dozen, quoted values holding spaces and ">", reads.
  std::string ordinary = "<html><body><p";
  for (int i = 0; i < 50; ++i) ordinary += " data-" + std::to_string(i) + "='a b > c'";
  ordinary += ">\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE</p></body></html>";
  EXPECT_EQ(cp1251::ToUtf8(ReadDocumentBytes(ordinary).text), "слово");
}

// Old pages leave hundreds of inline tags open; the words after the 256th
// are the page's too.
TEST(MarkupBudget, PagesWithHundredsOfUnclosedTagsReadToTheEnd) {
  std::string page = "<html><body>";
  for (int i = 0; i < 1000; ++i) page += "<font size=2>";
  page += "\xD0\xBA\xD0\xBE\xD0\xBD\xD0\xB5\xD1\x86</body></html>";  // "конец"
  EXPECT_EQ(cp1251::ToUtf8(ReadDocumentBytes(page).text), "конец");
  for (const char* wrapper : {"<div>", "<span>", "<b>"}) {
    std::string nested =
        "<html><body>" + Repeat(wrapper, 5000) + "\xD0\xB3\xD0\xBB\xD1\x83\xD0\xB1\xD0\xBE\xD0\xBA\xD0\xBE";
    EXPECT_EQ(cp1251::ToUtf8(ReadDocumentBytes(nested).text), "глубоко") << wrapper;
  }
}

// A doctype's declarations are never text, wherever the doctype stands.
TEST(MarkupBudget, DoctypeDeclarationsAreCutWhereverTheyStand) {
  const std::string subset = "<!DOCTYPE html [<!ENTITY xxe SYSTEM \"file:///etc/passwd\"><!ENTITY lol \"lol\">]>";
  const std::string body = "<html><body><p>\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82</p></body></html>";  // "текст"
  for (const std::string& head :
       {std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"), std::string("<!-- a comment -->\n"),
        std::string("<?xml version=\"1.0\"?><!-- c -->\n"), std::string()}) {
    for (const std::string& doc : {Epub(head + subset + body), head + subset + body}) {
      const DocumentText read = ReadDocumentBytes(doc);
      const std::string text = cp1251::ToUtf8(read.text);
      EXPECT_EQ(text, "текст") << head << " (" << read.format << ") " << read.error;
    }
  }
  const std::string fb2 = "<?xml version=\"1.0\"?><!-- c -->" + subset +
                          "<FictionBook><body><p>\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82</p></body></FictionBook>";
  EXPECT_EQ(cp1251::ToUtf8(ReadDocumentBytes(fb2).text), "текст");
}

// RTF: a run of "{" costs nothing; groups that each change the state are
// counted against their budget.
TEST(MarkupBudget, RtfGroupsCostMemoryOnlyWhenTheyDiffer) {
  const std::string braces = "{\\rtf1 " + std::string(20 << 20, '{') + "\\u1075?" + std::string(20 << 20, '}') + "}";
  EXPECT_EQ(cp1251::ToUtf8(ReadDocumentBytes(braces).text), "г");
  ReadOptions small;
  small.budgets.rtfMaxGroupStates = 1000;
  const std::string states = "{\\rtf1 " + Repeat("{\\uc2{\\uc1", 1000) + "x}";
  const DocumentText read = ReadDocumentBytes(states, small);
  EXPECT_EQ(read.error, "в RTF больше 1 000 вложенных групп с разным оформлением: такой документ не читается");
}

}  // namespace
}  // namespace orna::documents
