// Word 97–2003 and DjVu: the piece table read from streams made here (pieces
// out of file order as a fast save leaves them, both kinds of piece, fields,
// cells, deleted runs, notes after the main text), hostile streams and files
// refused with their reason, and the DjVu line joins. The fixtures made by
// LibreOffice and pdf2djvu are read in documents_test.cpp with the others.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "documents/djvu_text_layer.h"
#include "documents/document_text.h"
#include "documents/word_binary.h"
#include "platform/cp1251.h"

namespace orna::documents {
namespace {

const std::string kFixtures = std::string(ORNA_TEST_DATA_DIR) + "/documents/fixtures/";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put16(std::string& s, size_t at, std::uint16_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, std::uint32_t v) {
  if (s.size() < at + 4) s.resize(at + 4, '\0');
  std::memcpy(&s[at], &v, 4);
}
std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return out;
}

// A Word 97 document's streams: a FIB for a Russian document, the pieces at
// the file positions given, and a piece table naming them in text order.
struct Piece {
  std::string bytes;  // UTF-16LE, or Windows-1251 when compressed
  bool compressed;
  size_t at;  // file position in WordDocument
};
struct DocumentBuilder {
  std::vector<Piece> pieces;
  std::uint32_t ccpText = 0;                                     // 0: every piece is main text
  std::vector<std::pair<std::uint32_t, std::uint32_t>> deleted;  // file ranges marked deleted
  std::uint16_t flags = 0x0200, nFib = 0x00C1;

  WordStreams Build() const {
    WordStreams s;
    std::string& w = s.wordDocument;
    Put16(w, 0, 0xA5EC);
    Put16(w, 2, nFib);
    Put16(w, 6, 0x0419);
    Put16(w, 0x0A, flags);
    Put16(w, 0x20, 14);
    Put16(w, 0x3E, 22);
    Put16(w, 0x98, 93);
    std::uint32_t cp = 0;
    std::string plc, pcds;
    for (const Piece& p : pieces) {
      if (w.size() < p.at + p.bytes.size()) w.resize(p.at + p.bytes.size(), '\0');
      w.replace(p.at, p.bytes.size(), p.bytes);
      Put32(plc, plc.size(), cp);
      const std::uint32_t chars = static_cast<std::uint32_t>(p.compressed ? p.bytes.size() : p.bytes.size() / 2);
      cp += chars;
      std::string pcd(8, '\0');
      Put32(pcd, 2,
            p.compressed ? static_cast<std::uint32_t>(p.at * 2) | 0x40000000u : static_cast<std::uint32_t>(p.at));
      pcds += pcd;
    }
    Put32(plc, plc.size(), cp);
    Put32(w, 0x4C, ccpText ? ccpText : cp);
    std::string& table = (flags & 0x0200) ? s.table1 : s.table0;
    table = "padding.";
    // The CLX: one Pcdt.
    const std::uint32_t fcClx = static_cast<std::uint32_t>(table.size());
    table += '\x02';
    Put32(table, table.size(), static_cast<std::uint32_t>(plc.size() + pcds.size()));
    table += plc + pcds;
    Put32(w, 0x9A + 8 * 33, fcClx);
    Put32(w, 0x9A + 8 * 33 + 4, static_cast<std::uint32_t>(table.size() - fcClx));
    if (!deleted.empty()) {
      // One ChpxFkp page after the text: a run for each deleted range, each
      // with sprmCFRMarkDel on.
      const size_t page = (w.size() / 512 + 1) * 512;
      w.resize(page + 512, '\0');
      const unsigned crun = static_cast<unsigned>(deleted.size());
      for (unsigned r = 0; r < crun; ++r) {
        Put32(w, page + 4 * r, deleted[r].first);
        if (r + 1 == crun) Put32(w, page + 4 * (r + 1), deleted[r].second);
        const unsigned offset = 400 + 8 * r;  // even: the page stores it halved
        w[page + 4 * (crun + 1) + r] = static_cast<char>(offset / 2);
        w[page + offset] = 3;
        Put16(w, page + offset + 1, 0x0800);
        w[page + offset + 3] = 1;
      }
      w[page + 511] = static_cast<char>(crun);
      const std::uint32_t fcChpx = static_cast<std::uint32_t>(table.size());
      Put32(table, table.size(), deleted.front().first);
      Put32(table, table.size(), deleted.back().second);
      Put32(table, table.size(), static_cast<std::uint32_t>(page / 512));
      Put32(w, 0x9A + 8 * 12, fcChpx);
      Put32(w, 0x9A + 8 * 12 + 4, 12);
    }
    return s;
  }
};

DocumentText Read(const WordStreams& streams) {
  DocumentText result;
  try {
    LineBuilder lines(1 << 20, false);
    ReadWordStreams(streams, lines);
    lines.Finish(result);
  } catch (const ReadFailure& f) {
    result.status = f.status;
    result.error = f.message;
  }
  return result;
}

std::string Text(const DocumentText& read) {
  std::string text = cp1251::ToUtf8(read.text);
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
  return text;
}

TEST(WordBinary, PiecesInTextOrderWithFieldsCellsAndDeletionsLeftOut) {
  DocumentBuilder doc;
  // Text order: a 16-bit paragraph with a field and a deleted word, then an
  // 8-bit piece of table cells that a fast save put before it in the file,
  // then a note after the main text.
  const std::string first = Utf16(
      u"Первый абзац \x13 HYPERLINK \"x\" \x14ссылка\x15 удалено\r"
      u"\x13 REF a \x13 SEQ b\x15 \x14итог\x15\x01\x02\r");
  const std::string cells = "\xFF\xF7\xE5\xE9\xEA\xE0\x07\xE2\xF2\xEE\xF0\xE0\xFF\x07\x07\xEA\xEE\xED\xE5\xF6";
  const std::string note = Utf16(u"\rсноска\r");
  doc.pieces = {{first, false, 0x1000}, {cells, true, 0x800}, {note, false, 0x1800}};
  doc.ccpText = static_cast<std::uint32_t>(first.size() / 2 + cells.size());
  // " удалено": 8 characters before the paragraph mark of the first line.
  const size_t deletedAt = first.find(Utf16(u" удалено"));
  doc.deleted = {{static_cast<std::uint32_t>(0x1000 + deletedAt), static_cast<std::uint32_t>(0x1000 + deletedAt + 16)}};
  const DocumentText read = Read(doc.Build());
  ASSERT_EQ(read.status, ReadStatus::Ok) << read.error;
  EXPECT_EQ(Text(read), "Первый абзац ссылка\nитог\nячейка\nвторая\nконец");
}

TEST(WordBinary, LibreOfficeLayoutReadsAsTheOdtDoes) {
  // layout.doc is layout.fodt saved by LibreOffice: a header, a footnote, a
  // hyperlink and a page-number field, a deleted revision, a table and a list.
  const DocumentText read = ReadDocumentFile(kFixtures + "documents/layout.doc");
  ASSERT_EQ(read.status, ReadStatus::Ok) << read.error;
  EXPECT_EQ(read.format, "doc");
  EXPECT_EQ(Text(read),
            "Заголовок документа\nПервый абзац со сноской и ссылкой на сайт, стоит дальше.\nСтраница 1 из документа.\n"
            "ячейка один\nячейка два\nтри\nчетыре\nпункт списка\nПоследний абзац.");
}

TEST(WordBinary, RefusesWhatItCannotReadWithTheReason) {
  struct Case {
    const char* what;
    DocumentBuilder doc;
    void (*spoil)(WordStreams&);
    const char* says;
  };
  DocumentBuilder plain;
  plain.pieces = {{Utf16(u"Текст\r"), false, 0x800}};
  DocumentBuilder encrypted = plain;
  encrypted.flags |= 0x0100;
  DocumentBuilder word95 = plain;
  word95.nFib = 0x0065;
  const Case cases[] = {
      {"encrypted: as an encrypted .docx", encrypted, nullptr, "документ защищён паролем: снимите пароль"},
      {"Word 6.0/95", word95, nullptr, "Word 6.0/95"},
      {"cut inside the FIB", plain, [](WordStreams& s) { s.wordDocument.resize(0x90); }, "повреждён или обрезан"},
      {"cut inside the text", plain, [](WordStreams& s) { s.wordDocument.resize(0x804); },
       "часть текста за концом потока"},
      {"no table stream", plain, [](WordStreams& s) { s.table1.clear(); }, "нет потока таблиц"},
      {"a piece table that claims 4 GiB", plain,
       [](WordStreams& s) { Put32(s.wordDocument, 0x9A + 8 * 33 + 4, 0xFFFFFFF0u); }, "таблица частей текста"},
      {"a piece table of a billion pieces", plain, [](WordStreams& s) { Put32(s.table1, 9, 0xFFFFFF00u); },
       "таблица частей текста"},
      {"character runs on a million pages", plain,
       [](WordStreams& s) {
         const std::uint32_t fc = static_cast<std::uint32_t>(s.table1.size());
         s.table1.append(8000000, '\0');
         Put32(s.wordDocument, 0x9A + 8 * 12, fc);
         Put32(s.wordDocument, 0x9A + 8 * 12 + 4, 8000000);
       },
       "таблица свойств знаков"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WordStreams streams = c.doc.Build();
    if (c.spoil) c.spoil(streams);
    const DocumentText read = Read(streams);
    EXPECT_EQ(read.status, ReadStatus::Refused);
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
  }
  // A main text that claims more characters than its pieces hold reads what
  // they hold.
  DocumentBuilder longer = plain;
  longer.ccpText = 0x7FFFFFFF;
  EXPECT_EQ(Text(Read(longer.Build())), "Текст");
}

// The fixture's WordDocument stream, found by its FIB at a sector's start.
size_t FibOffset(const std::string& file) {
  for (size_t at = 512; at + 4 < file.size(); at += 512)
    if (file.compare(at, 2, "\xEC\xA5", 2) == 0) return at;
  return std::string::npos;
}

TEST(WordBinary, HostileFilesAreRefusedClearly) {
  const std::string doc = Slurp(kFixtures + "documents/sci_0036.doc");
  const size_t fib = FibOffset(doc);
  ASSERT_NE(fib, std::string::npos);
  std::string encrypted = doc;
  encrypted[fib + 0x0B] = static_cast<char>(encrypted[fib + 0x0B] | 0x01);
  // The directory entry of WordDocument claiming 2 GiB.
  std::string huge = doc;
  const std::string name = std::string("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
  const size_t entry = huge.find(name);
  ASSERT_NE(entry, std::string::npos);
  Put32(huge, entry + 0x78, 0x7FFFFFF0u);
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"cut in half", doc.substr(0, doc.size() / 2), "повреждён или обрезан"},
      {"cut after the header", doc.substr(0, 600), "повреждён или обрезан"},
      {"encrypted", encrypted, "документ защищён паролем: снимите пароль и сохраните документ заново"},
      {"a stream larger than the file", huge, "повреждён"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DocumentText read = ReadDocumentBytes(c.bytes);
    EXPECT_EQ(read.format, "doc");
    EXPECT_EQ(read.status, ReadStatus::Refused);
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
  }
  // The same message as an encrypted .docx gets.
  EXPECT_EQ(ReadDocumentBytes(encrypted).error, ReadDocumentFile(kFixtures + "hostile/password.docx").error);
}

// A compound file whose directory is one chain of `entries` siblings, each
// the right sibling of the one before: libgsf walks it recursively, a frame
// an entry, so 40 000 of them (a 5 MB file) overflow a thread's 8 MiB stack.
std::string DeepDirectoryCompoundFile(unsigned entries) {
  const unsigned dirSectors = (entries + 1 + 3) / 4;
  unsigned fatSectors = 1;
  while ((dirSectors + fatSectors + 127) / 128 > fatSectors) ++fatSectors;
  std::string file(512, '\0');
  file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  Put16(file, 0x18, 0x3E);
  Put16(file, 0x1A, 3);
  Put16(file, 0x1C, 0xFFFE);
  Put16(file, 0x1E, 9);
  Put16(file, 0x20, 6);
  Put32(file, 0x2C, fatSectors);
  Put32(file, 0x30, fatSectors);  // the directory follows the FAT
  Put32(file, 0x38, 4096);
  Put32(file, 0x3C, 0xFFFFFFFE);
  Put32(file, 0x44, 0xFFFFFFFE);
  for (unsigned i = 0; i < 109; ++i) Put32(file, 0x4C + 4 * i, i < fatSectors ? i : 0xFFFFFFFF);
  std::string fat;
  for (unsigned i = 0; i < fatSectors; ++i) Put32(fat, fat.size(), 0xFFFFFFFD);
  for (unsigned i = 0; i < dirSectors; ++i)
    Put32(fat, fat.size(), i + 1 < dirSectors ? fatSectors + i + 1 : 0xFFFFFFFE);
  fat.resize(fatSectors * 512, '\xFF');
  file += fat;
  const auto entry = [](const std::u16string& name, char type, std::uint32_t right, std::uint32_t child) {
    std::string e(128, '\0');
    const std::string n = Utf16(name) + std::string(2, '\0');
    e.replace(0, n.size(), n);
    Put16(e, 0x40, static_cast<std::uint16_t>(n.size()));
    e[0x42] = type;
    e[0x43] = 1;
    Put32(e, 0x44, 0xFFFFFFFF);
    Put32(e, 0x48, right);
    Put32(e, 0x4C, child);
    Put32(e, 0x74, 0xFFFFFFFE);
    return e;
  };
  std::string directory = entry(u"Root Entry", 5, 0xFFFFFFFF, 1);
  for (unsigned i = 1; i <= entries; ++i) {
    std::u16string name = u"s";
    for (unsigned k = i; k > 0; k /= 10) name.insert(name.begin() + 1, static_cast<char16_t>(u'0' + k % 10));
    directory += entry(name, 2, i < entries ? i + 1 : 0xFFFFFFFF, 0xFFFFFFFF);
  }
  directory.resize(dirSectors * 512, '\0');
  return file + directory;
}

TEST(WordBinary, ACompoundFileThatCrashesLibgsfEndsOnlyItsReaderProcess) {
  const DocumentText read = ReadDocumentBytes(DeepDirectoryCompoundFile(40000));
  EXPECT_EQ(read.format, "doc");
  EXPECT_EQ(read.status, ReadStatus::Refused);
  // "… повреждён: его разбор завершился аварийно"; under ThreadSanitizer,
  // whose shadow memory the reader process counts as its own, the crash
  // reads as the memory budget's end instead.
  EXPECT_TRUE(read.error.find("его разбор завершился аварийно") != std::string::npos ||
              read.error.find("превысил бюджет памяти") != std::string::npos)
      << read.error;
  // This process goes on reading.
  EXPECT_EQ(ReadDocumentFile(kFixtures + "documents/layout.doc").status, ReadStatus::Ok);
}

// A DjVu whose text layer makes DjVuLibre dereference a null pointer (found
// by the reader's fuzz target): only its reader process ends.
TEST(Djvu, AFileThatCrashesDjvuLibreEndsOnlyItsReaderProcess) {
  const DocumentText read = ReadDocumentFile(kFixtures + "hostile/crashes-djvulibre.djvu");
  EXPECT_EQ(read.format, "djvu");
  EXPECT_EQ(read.status, ReadStatus::Refused);
  EXPECT_TRUE(read.error.find("его разбор завершился аварийно") != std::string::npos ||
              read.error.find("превысил бюджет памяти") != std::string::npos)
      << read.error;
  EXPECT_EQ(ReadDocumentFile(kFixtures + "documents/sci_0036.djvu").status, ReadStatus::Ok);
}

TEST(Djvu, HostileFilesAreRefusedClearly) {
  const std::string djvu = Slurp(kFixtures + "documents/sci_0036.djvu");
  const DocumentText cut = ReadDocumentBytes(djvu.substr(0, djvu.size() / 2));
  EXPECT_EQ(cut.status, ReadStatus::Refused);
  EXPECT_NE(cut.error.find("DjVu повреждён или обрезан"), std::string::npos) << cut.error;
  EXPECT_EQ(ReadDocumentBytes(djvu.substr(0, 40)).status, ReadStatus::Refused);
  ReadOptions fewPages;
  fewPages.budgets.djvuMaxPages = 1;
  const DocumentText pages = ReadDocumentBytes(djvu, fewPages);
  EXPECT_EQ(pages.status, ReadStatus::Refused);
  EXPECT_NE(pages.error.find("в DjVu больше 1 страниц"), std::string::npos) << pages.error;
}

TEST(Djvu, HyphenatedLineEndsAreJoined) {
  const struct {
    std::vector<std::string> lines;
    const char* expected;
  } cases[] = {
      {{"пере-", "ход дальше"}, "переход дальше\n"}, {{"пере\xC2\xAD", "ход"}, "переход\n"},
      {{"кто-", "Нибудь"}, "кто-\nНибудь\n"},        // a capital goes on a new sentence or name
      {{"1990-", "е годы"}, "1990-\nе годы\n"},      // no letter before the hyphen
      {{"слово -", "другое"}, "слово -\nдругое\n"},  // a dash, not a hyphen
      {{"пере-  ", "   ход"}, "переход\n"},          {{"строка", "", "  "}, "строка\n\n\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    JoinPageLines(c.lines, out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(Documents, WordAndDjvuReadOnManyThreadsAsOnOne) {
  const std::vector<std::string> files = {kFixtures + "documents/sci_0036.doc", kFixtures + "documents/jour_0117.djvu"};
  std::vector<std::string> once;
  for (const std::string& f : files) once.push_back(ReadDocumentFile(f).text);
  std::vector<std::thread> threads;
  std::vector<int> differ(16, 0);
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 4; ++i)
        if (ReadDocumentFile(files[(t + i) % 2]).text != once[(t + i) % 2]) ++differ[t];
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 16; ++t) EXPECT_EQ(differ[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace orna::documents
