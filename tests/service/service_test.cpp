// The analysis service: what it reads, how it reads the lists, what a
// session carries from run to run, and the marks of a passage against the
// marks of the whole text they stand in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "documents/document_text.h"
#include "engine/explain/explain.h"
#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "platform/regional_settings.h"
#include "report/json_report.h"
#include "service/analyse_document.h"
#include "service/passage_marks.h"

namespace orna::service {
namespace {

namespace stdfs = std::filesystem;

// Runs the analysis service in the test process and compares routes that must end in the same
// record: a document by path or as bytes, lists from a folder or as bytes, a text the service
// keeps or one the host holds. These tests make one request, copy or repeat it with a single
// difference, and compare the rendered JSON, so a difference in any rendered field shows. Others
// check which documents are refused, what a session carries over to its next run, and whether a
// paragraph marked on its own gets the marks it has within the whole text.
const std::string kSource = ORNA_SOURCE_DIR;
const std::string kFixtures = kSource + "/tests/documents/fixtures";
const std::string kLists = kSource + "/lists";

std::string FileBytes(const std::string& path) {
  fs::ReadResult read = fs::ReadWholeFile(path);
  // A failed read is recorded with its path, and the caller goes on with the bytes it got.
  EXPECT_EQ(read.status, fs::ReadStatus::Ok) << path;
  return read.bytes;
}

// The keys are the lists' file names, the same names the folder uses. The map is shared as const,
// so a test that needs another list has to copy it first.
std::shared_ptr<const ListBytes> ListsOf(const std::string& folder) {
  auto bytes = std::make_shared<ListBytes>();
  for (const char* name : {lists::kServiceWords, lists::kPunctuation, lists::kLow, lists::kHigh, lists::kLowExtended,
                           lists::kHighExtended, lists::kSure})
    (*bytes)[name] = FileBytes(folder + "/" + name);
  return bytes;
}

DocumentRequest Request(const std::string& path) {
  DocumentRequest request;
  request.path = path;
  request.lists.folder = kLists;
  return request;
}

TEST(AnalyseDocument, BytesReadByTheHostGiveTheRecordOfTheFile) {
  // A text in KOI8-R, a docx and a zipped fb2: bytes handed over have to go through the same
  // detection and unpacking as a file.
  for (const char* name : {"koi8-r/jour_0117.txt", "documents/sci_0036.docx", "documents/jour_0117.fb2.zip"}) {
    const std::string path = kFixtures + "/" + name;
    DocumentRequest fromPath = Request(path);
    fromPath.explain = true;
    DocumentRequest fromBytes = fromPath;
    // The path stays in the request beside the bytes, so both records are made for the same file
    // name.
    fromBytes.bytes = FileBytes(path);
    const DocumentRun a = AnalyseDocument(fromPath), b = AnalyseDocument(fromBytes);
    ASSERT_TRUE(a.read && b.read) << name;
    EXPECT_EQ(report::RenderRecordJson(a.record), report::RenderRecordJson(b.record)) << name;
    EXPECT_TRUE(a.record.explanation.has_value());
    EXPECT_TRUE(a.record.source.known);
  }
}

TEST(AnalyseDocument, ATextHeldByTheHostDuringTheRunIsExplainedAlike) {
  const std::string path = kFixtures + "/documents/sci_0036.docx";
  DocumentRequest copied = Request(path);
  copied.explain = true;
  DocumentRequest held = Request(path);
  held.explain = true;
  held.releaseRunBuffers = true;
  std::string outside;
  int gets = 0;
  // The service hands the text out through holdText and asks for it back through heldText when it
  // explains the run. Both lambdas refer to local variables here, which have to live until
  // AnalyseDocument returns.
  held.holdText = [&outside](const std::string& text) { outside = text; };
  held.heldText = [&outside, &gets] {
    ++gets;
    return outside;
  };
  const DocumentRun a = AnalyseDocument(copied), b = AnalyseDocument(held);
  ASSERT_TRUE(a.read && b.read);
  // The text as the run read it, before the run emptied it.
  EXPECT_EQ(outside, documents::ReadDocumentFile(path).text);
  // The text is asked for once only, so a host may make that call costly.
  EXPECT_EQ(gets, 1);
  EXPECT_EQ(report::RenderRecordJson(a.record), report::RenderRecordJson(b.record));
  // Two records without marks would also be equal, so this makes sure there was something to
  // compare.
  EXPECT_FALSE(b.record.explanation->marks.empty());
}

TEST(AnalyseDocument, ListsAlreadyReadGiveTheRecordOfTheFolder) {
  DocumentRequest fromFolder = Request(kFixtures + "/source/sci_0036.txt");
  fromFolder.explain = true;
  DocumentRequest fromBytes = fromFolder;
  // The folder is still set in this copy; the bytes are given beside it.
  fromBytes.lists.bytes = ListsOf(kLists);
  EXPECT_EQ(report::RenderRecordJson(AnalyseDocument(fromFolder).record),
            report::RenderRecordJson(AnalyseDocument(fromBytes).record));
}

// A list past the size cap handed over as bytes stops the run as the same
// file in the folder does, naming it.
TEST(AnalyseDocument, ListsAlreadyReadAreHeldToTheSizeCapOfFiles) {
  // With the line end the list is two bytes past the limit.
  const std::string big = std::string(kMaxListBytes, 'a') + "\r\n";
  // The process number keeps test runs at the same time out of each other's folder, and the
  // removal clears what an earlier process with the same number may have left.
  const stdfs::path folder = stdfs::temp_directory_path() / ("orna-service-lists-" + std::to_string(::getpid()));
  stdfs::remove_all(folder);
  stdfs::create_directories(folder);
  // The full set is copied first, so the oversized list written next is the only thing wrong with
  // the folder.
  for (const char* name : lists::kAll) stdfs::copy_file(kLists + "/" + name, folder / name);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the analysis reads it.
  std::ofstream(folder / lists::kServiceWords, std::ios::binary | std::ios::trunc) << big;
  DocumentRequest fromFolder = Request(kFixtures + "/source/sci_0036.txt");
  fromFolder.lists.folder = folder.string();
  DocumentRequest fromBytes = fromFolder;
  // ListsOf gives a const map, so a copy is made to replace one list.
  auto lists = std::make_shared<ListBytes>(*ListsOf(kLists));
  (*lists)[lists::kServiceWords] = big;
  fromBytes.lists.bytes = lists;
  const std::string a = report::RenderRecordJson(AnalyseDocument(fromFolder).record);
  EXPECT_NE(a.find("256"), std::string::npos) << a;
  EXPECT_EQ(a, report::RenderRecordJson(AnalyseDocument(fromBytes).record));
  stdfs::remove_all(folder);
}

TEST(AnalyseDocument, ADocumentNotReadIsNoRun) {
  struct Case {
    std::string path;
    std::optional<std::string> bytes;
    documents::ReadStatus status;
  };
  // The binary case gives its length of 16, because the string would otherwise end at the first
  // zero byte. Its literal is split after "\x7f", since the "E" that follows would be read as
  // another hex digit. The last case is one byte over the limit, the smallest size refused.
  const std::vector<Case> cases = {
      {kFixtures + "/no such file.txt", std::nullopt, documents::ReadStatus::Missing},
      {"-",
       std::string("\x7f"
                   "ELF\0\0\0\0binary\0\0",
                   16),
       documents::ReadStatus::Binary},
      {kFixtures + "/hostile/encrypted.docx", std::nullopt, documents::ReadStatus::Refused},
      {"-", std::string(kMaxTextBytes + 1, 'a'), documents::ReadStatus::TooLarge},
  };
  for (const Case& c : cases) {
    DocumentRequest request = Request(c.path);
    request.bytes = c.bytes;
    const DocumentRun run = AnalyseDocument(std::move(request));
    EXPECT_FALSE(run.read) << c.path;
    EXPECT_EQ(run.readStatus, c.status) << c.path;
    EXPECT_FALSE(run.readFailure.empty()) << c.path;
    // An empty protocol shows that the analysis never began.
    EXPECT_TRUE(run.record.protocol.empty()) << c.path;
  }
}

TEST(AnalyseDocument, TopicFromTheFileNameOrAsTyped) {
  DocumentRequest request = Request(kFixtures + "/source/jour_0117.txt");
  request.bytes = FileBytes(request.path);
  // The topic comes from the path even though the bytes were handed over.
  EXPECT_EQ(AnalyseDocument(request).record.topic, cp1251::W("  jour 0117"));
  request.topic = "Полёт ШАТТЛА";
  // A typed topic goes to lower case too, but gets no spaces in front and keeps its "ё".
  EXPECT_EQ(AnalyseDocument(request).record.topic, cp1251::W("полёт шаттла"));
}

// A session is one window's run state: a run that stops before a metric
// shows the metric of the run before it; a document on its own shows none.
TEST(AnalysisSession, CarriesTheFiguresOfTheRunBeforeAsOneWindow) {
  const FixedClock clock({2024, 12, 14, 9, 5, 7, 0});
  AnalysisSession session(clock, RegionalSettings::Russian(), fs::CurrentDirectory());
  const DocumentRun full = session.Analyse(Request(kFixtures + "/source/sci_0036.txt"));
  // If this figure were 0, the comparison after the short text would prove nothing.
  ASSERT_NE(full.record.figures.avgWordLength, 0);
  DocumentRequest shortText = Request("-");
  shortText.bytes = "коротко";
  shortText.topic = " ";
  // The one-word text stops before the average is worked out, so the session still shows the
  // figure of the full run. The same request on its own, below, gives 0.
  EXPECT_EQ(session.Analyse(shortText).record.figures.avgWordLength, full.record.figures.avgWordLength);
  EXPECT_EQ(AnalyseDocument(shortText).record.figures.avgWordLength, 0);
}

// The marks of a paragraph are the marks the explanation of the whole text
// puts in it: the same words, of the same kind, by the same group.
using Mark = std::tuple<std::uint32_t, std::uint32_t, MarkKind, std::string>;

// Takes the marks that start in the range from "from" up to but not including "to", and counts
// them from shift: with a shift of 1200, a mark at 1205 becomes 5. Reliable marks are left out on
// both sides, so the comparison says nothing about them.
std::vector<Mark> MarksIn(const Explanation& e, std::uint32_t from, std::uint32_t to, std::uint32_t shift) {
  std::vector<Mark> marks;
  for (const ExplainMark& m : e.marks)
    if (m.start >= from && m.start < to && m.kind != MarkKind::Reliable)
      marks.emplace_back(m.start - shift, m.length, m.kind, e.GroupOf(m));
  return marks;
}

TEST(MarkPassage, AParagraphGetsTheMarksOfTheWholeTextInIt) {
  AnalysisOptions options;
  options.listsDir = kLists;
  for (const char* name : {"source/jour_0117.txt", "source/sci_0036.txt"}) {
    DocumentRequest request = Request(kFixtures + "/" + name);
    request.explain = true;
    const DocumentRun whole = AnalyseDocument(request);
    ASSERT_TRUE(whole.record.explanation) << name;
    const std::string text = documents::ReadDocumentFile(request.path).text;
    size_t paragraphs = 0, marks = 0;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      // The last paragraph may have no line end after it.
      if (end == std::string::npos) end = text.size();
      const std::string paragraph = text.substr(start, end - start);
      const auto from = static_cast<std::uint32_t>(start), to = static_cast<std::uint32_t>(end);
      const std::vector<Mark> expected = MarksIn(*whole.record.explanation, from, to, from);
      // MarkPassage counts from the start of the paragraph, so its marks need no shift, while
      // those of the whole text were moved back by "from".
      EXPECT_EQ(MarksIn(MarkPassage(paragraph, options, fs::CurrentDirectory()), 0, to - from, 0), expected)
          << name << ", paragraph at " << start;
      ++paragraphs;
      marks += expected.size();
      // Skips the two bytes of the line end. After the last paragraph this goes past the end of
      // the text and stops the loop.
      start = end + 2;
    }
    // Guards against a pass on nothing: a text that did not split, or one without marks, would
    // match trivially.
    EXPECT_GT(paragraphs, 10u) << name;
    EXPECT_GT(marks, 100u) << name;
  }
}

TEST(MarkPassage, WordsTheRunTakesOutAreNeverCounted) {
  AnalysisOptions options;
  options.listsDir = kLists;
  // "потому" and "что" are service words: they are never a group's word,
  // though groups begin them; a capitalised word inside the paragraph goes
  // as a name.
  const std::string passage = cp1251::W("говорил он потому что Говоров гордился");
  const Explanation e = MarkPassage(passage, options, fs::CurrentDirectory());
  std::vector<std::string> words;
  for (const ExplainMark& m : e.marks) {
    // CP1251 has one byte for each character, so the mark's start and length cut out the word
    // directly.
    const std::string word = cp1251::ToUtf8(passage.substr(m.start, m.length));
    words.push_back(std::string(MarkKindName(m.kind)) + ":" + word);
  }
  EXPECT_NE(std::find(words.begin(), words.end(), "service:потому"), words.end()) << ::testing::PrintToString(words);
  for (const std::string& w : words) {
    EXPECT_EQ(w.find("Говоров"), std::string::npos) << w;
    // "потому" may appear as a service word, but under no other kind.
    if (w.rfind("service:", 0) != 0) {
      EXPECT_EQ(w.find("потому"), std::string::npos) << w;
    }
  }
  // "говорил" must be marked, which an empty list of marks would fail although it passes the loop
  // above.
  EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const std::string& w) {
    return w.find(":говорил") != std::string::npos;
  })) << ::testing::PrintToString(words);
}

}  // namespace
}  // namespace orna::service
