// orna-server on loopback: the analysis as orna-cli records it, LanguageTool's
// check with the marks of a paragraph, and every bad request refused with a
// Russian message while the server goes on answering.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/cp1251.h"
#include "platform/file_system.h"
#include "report/json_report.h"
#include "server/analysis_server.h"
#include "server/language_tool.h"
#include "service/analyse_document.h"

namespace orna::server {
namespace {

// Puts a real server on a free loopback port for each OrnaServer test and talks to it through
// cpp-httplib, or through a bare socket where the client has to misbehave. RunningServer binds in
// its constructor, serves on its own thread, and stops and joins in its destructor, so a test only
// has to keep it alive while it sends requests. The expected analysis is worked out in the test
// process from the same lists folder. LanguageTool matches arrive as UTF-16 offsets, which the
// helpers turn back into words. The form parser is also tested directly, without a server.
const std::string kSource = ORNA_SOURCE_DIR;
const std::string kLists = kSource + "/lists";

std::string FileText(const std::string& path) { return fs::ReadWholeFile(path).bytes; }

// A server on a free loopback port, serving on a thread of its own for the
// test's length; what it logs is kept.
class RunningServer {
 public:
  // The host, port, lists folder, start folder and log set here replace whatever the caller gave.
  // A test can choose only the other settings, such as size limits, threads and the timeout.
  explicit RunningServer(ServerSettings settings = {}) {
    settings.host = "127.0.0.1";
    // Port 0 lets the system pick a free one, so tests running side by side do not collide; port()
    // tells which it was.
    settings.port = 0;
    settings.listsFolder = kLists;
    settings.startDir = fs::CurrentDirectory();
    settings.log = [this](const std::string& line) {
      // The callback runs on the server's side while the test may be reading the log, so both take
      // the mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(line);
    };
    server_ = std::make_unique<AnalysisServer>(settings);
    std::string error;
    // Binding comes before the thread starts. A failure then throws in the test's own thread with
    // the server's reason, and there is no running thread yet that would have to be joined.
    if (!server_->Bind(error)) throw std::runtime_error(error);
    thread_ = std::thread([this] { server_->Serve(); });
  }
  ~RunningServer() {
    // Stop has to come before join, since the thread ends only when Serve returns. Without the
    // join, destroying a std::thread that is still joinable would end the whole process.
    server_->Stop();
    thread_.join();
  }
  int port() const { return server_->port(); }
  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", port());
    // A server that hangs then gives a failed request after 30 seconds of waiting, and the test's
    // ASSERT reports it.
    client.set_read_timeout(30, 0);
    return client;
  }
  // Returns a copy made under the lock, so a test can walk through it while the server goes on
  // logging.
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

 private:
  std::unique_ptr<AnalysisServer> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

nlohmann::json Json(const std::string& body) { return nlohmann::json::parse(body); }

TEST(OrnaServer, AnalyseAnswersTheRecordOrnaCliPrints) {
  RunningServer server;
  httplib::Client client = server.Client();
  const std::string text = FileText(kSource + "/tests/documents/fixtures/utf-8/sci_0036.txt");
  for (const bool explain : {false, true}) {
    nlohmann::json request = {{"text", text}, {"topic", "Правовое государство"}};
    // The field is left out, not sent as false, in the first pass, so that pass also covers the
    // default.
    if (explain) request["explain"] = true;
    const auto answer = client.Post("/v1/analyse", request.dump(), "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
    // The same request is run in this process. The answer has to match its record byte for byte,
    // with one line feed added, so a change in the order or form of the JSON fails here too.
    service::DocumentRequest same;
    same.bytes = text;
    same.topic = "Правовое государство";
    same.explain = explain;
    same.lists.folder = kLists;
    EXPECT_EQ(answer->body, report::RenderRecordJson(service::AnalyseDocument(same).record) + "\n");
    EXPECT_EQ(Json(answer->body).contains("explain"), explain);
  }
  // Without a topic, the topic line is made of the file's name.
  const auto named = client.Post("/v1/analyse", nlohmann::json({{"text", text}, {"file", "Отчёт_за год.txt"}}).dump(),
                                 "application/json");
  ASSERT_TRUE(named);
  // The extension is dropped, the underscore becomes a space, the letters go to lower case, and
  // two spaces stand in front.
  EXPECT_EQ(Json(named->body)["topic"], "  отчёт за год");
}

// The text of a match as the client counts it: UTF-16 units.
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    // DecodeUtf8 gives the number of bytes it took, which moves i to the next character.
    i += cp1251::DecodeUtf8(utf8, i, cp);
    if (cp >= 0x10000) {
      // Code points from 0x10000 up take two units, ten bits in each. For U+1F600 the rest is
      // 0xF600: the high bits 0x3D give 0xD83D and the low bits 0x200 give 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// Encodes each unit by itself, so it takes text without surrogate pairs, which the marked Russian
// words are. For example "г", 0x433, gives 0xD0 and 0xB3.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// "ё" and "Ё" lie outside the two alphabetical ranges in Unicode and have to be named one by one.
bool IsLetter(char16_t c) { return (c >= u'а' && c <= u'я') || (c >= u'А' && c <= u'Я') || c == u'ё' || c == u'Ё'; }

// The words the matches cover, each checked to be whole: no letter just
// before or just after it.
std::vector<std::string> MarkedWords(const std::string& sent, const nlohmann::json& answer) {
  // Offsets and lengths in the answer count UTF-16 units of the text as sent, so they are applied
  // to this string and not to the UTF-8 bytes.
  const std::u16string text = Utf16(sent);
  std::vector<std::string> words;
  for (const auto& m : answer["matches"]) {
    const size_t offset = m["offset"].get<size_t>(), length = m["length"].get<size_t>();
    // The ASSERT macros of GoogleTest work only in functions that return void, so this helper uses
    // EXPECT.
    EXPECT_LE(offset + length, text.size());
    // A match at the very start has no character before it, and one at the very end has none after
    // it; the bounds are tested first for that reason.
    EXPECT_FALSE(offset > 0 && IsLetter(text[offset - 1])) << offset;
    EXPECT_FALSE(offset + length < text.size() && IsLetter(text[offset + length])) << offset;
    words.push_back(Utf8(text.substr(offset, length)));
  }
  return words;
}

// The emoji takes four bytes in UTF-8 and two units in UTF-16, so the words after it come out
// whole only if the server counts in UTF-16. The text holds no "&", "=", "+" or "%", which lets
// the same string also go out as a raw form.
const std::string kParagraph =
    "Он говорил, что гордился работой 😀 и ходил туда, потому что ему нравилось; "
    "государственные учреждения обеспечивают исполнение законодательства.";

TEST(OrnaServer, CheckMarksWholeWordsInUtf16AsLibreOfficeAndFormEncodersSendThem) {
  RunningServer server;
  httplib::Client client = server.Client();
  // LibreOffice 7.4 sends the form unencoded; others percent-encode it.
  const auto raw =
      client.Post("/v2/check", "text=" + kParagraph + "&language=ru-RU", "application/x-www-form-urlencoded");
  const auto encoded = client.Post("/v2/check", httplib::Params{{"text", kParagraph}, {"language", "ru-RU"}});
  ASSERT_TRUE(raw && encoded);
  ASSERT_EQ(raw->status, 200) << raw->body;
  // Both ways of sending have to give the same bytes, so the checks below on the raw answer hold
  // for the encoded one as well.
  EXPECT_EQ(raw->body, encoded->body);
  const nlohmann::json answer = Json(raw->body);
  EXPECT_EQ(answer["language"]["code"], "ru-RU");
  // Formal by default: the strongly polysemantic words, each a whole word,
  // those after the emoji (two UTF-16 units) in their place too.
  const std::vector<std::string> words = MarkedWords(kParagraph, answer);
  EXPECT_EQ(words, (std::vector<std::string>{"говорил", "гордился", "туда", "государственные"}))
      << ::testing::PrintToString(words);
  for (const auto& m : answer["matches"]) {
    EXPECT_EQ(m["rule"]["issueType"], "style");
    EXPECT_EQ(m["rule"]["category"]["id"], "STYLE");
    // A match only advises: it offers no replacement the editor could put in.
    EXPECT_TRUE(m["replacements"].empty());
    EXPECT_NE(m["message"].get<std::string>().find("сближают текст со свободными стилями"), std::string::npos);
  }
  // A target of free: the weakly polysemantic words; the service words
  // ("потому что", "ему") are never marked, whatever the target.
  const auto free =
      client.Post("/v2/check", httplib::Params{{"text", kParagraph}, {"language", "ru"}, {"target", "free"}});
  ASSERT_TRUE(free);
  const std::vector<std::string> freeWords = MarkedWords(kParagraph, Json(free->body));
  // Without this check an empty answer would pass the loop below without testing anything.
  EXPECT_FALSE(freeWords.empty());
  for (const std::string& w : freeWords) {
    // The two targets mark different words: none of those marked for free may be among those
    // marked by default.
    EXPECT_EQ(std::find(words.begin(), words.end(), w), words.end()) << w;
    EXPECT_TRUE(w != "потому" && w != "что" && w != "ему") << w;
  }
}

TEST(OrnaServer, CheckCountsMarkupInOffsetsOfData) {
  RunningServer server;
  httplib::Client client = server.Client();
  // Markup counts by its own length, and interpretAs does not count at all. "Он " and "<b>" take
  // three units each, so "говорил" starts at 6. The word ends at 13, "</b>" at 17 and "<p>" at 20,
  // which puts "гордился" at 22; counting the two line feeds in place of "<p>" would give 21.
  const nlohmann::json data = {{"annotation",
                                {{{"text", "Он "}},
                                 {{"markup", "<b>"}},
                                 {{"text", "говорил"}},
                                 {{"markup", "</b>"}},
                                 {{"markup", "<p>"}, {"interpretAs", "\n\n"}},
                                 {{"text", "и гордился."}}}}};
  const auto answer = client.Post("/v2/check", httplib::Params{{"data", data.dump()}, {"language", "ru-RU"}});
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  // The text and markup pieces joined in order, which is the string the offsets refer to.
  const std::string sent = "Он <b>говорил</b><p>и гордился.";
  EXPECT_EQ(MarkedWords(sent, Json(answer->body)), (std::vector<std::string>{"говорил", "гордился"}));
}

TEST(OrnaServer, LanguagesAndHealth) {
  RunningServer server;
  httplib::Client client = server.Client();
  const auto languages = client.Get("/v2/languages");
  ASSERT_TRUE(languages);
  EXPECT_EQ(Json(languages->body)[0]["longCode"], "ru-RU");
  const auto health = client.Get("/v1/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(Json(health->body)["status"], "ok");
  EXPECT_EQ(Json(health->body)["lists_ok"], true);
}

TEST(OrnaServer, BadRequestsGetARussianMessageAndTheServerGoesOn) {
  ServerSettings settings;
  // The check limit is well below the body limit, so a text of 1001 letters gets past the general
  // limit and is refused by the check's own, whose message names --max-check-bytes.
  settings.maxCheckBytes = 1000;
  settings.maxBodyBytes = 100000;
  RunningServer server(settings);
  httplib::Client client = server.Client();
  struct Case {
    const char* method;
    std::string path, body;
    int status;
    const char* says;
  };
  // The bytes FF and FE never occur in valid UTF-8, so the string is refused although it begins
  // with a well-formed letter.
  const std::string invalidUtf8 = "\xD0\xBF\xFF\xFE";
  // A text of the wrong type counts as missing. The control characters are written as JSON
  // escapes, so the request itself parses and the refusal is 422, not 400. A known address with
  // the wrong method gives 405, while an unknown address gives 404.
  const std::vector<Case> cases = {
      {"POST", "/v1/analyse", "{\"topic\": \" \"}", 400, "нет поля text"},
      {"POST", "/v1/analyse", "{\"text\": \"слово\"}", 400, "нет поля topic"},
      {"POST", "/v1/analyse", "не JSON", 400, "объектом JSON"},
      {"POST", "/v1/analyse", "{\"text\": \"" + invalidUtf8 + "\", \"topic\": \" \"}", 400, "UTF-8"},
      {"POST", "/v1/analyse", "{\"text\": 5, \"topic\": \" \"}", 400, "нет поля text"},
      {"POST", "/v1/analyse", "{\"text\": \"a\", \"topic\": \" \", \"explain\": true, \"explain_window\": 3}", 400,
       "explain_window"},
      {"POST", "/v1/analyse", "{\"text\": \"\\u0000\\u0001\\u0002\\u0003bin\\u0000\\u0000\", \"topic\": \" \"}", 422,
       ""},
      {"POST", "/v1/analyse", "{\"text\": \"" + std::string(100001, 'a') + "\"}", 413, "больше"},
      {"POST", "/v2/check", "language=ru-RU", 400, "нет поля text или data"},
      {"POST", "/v2/check", "text=слово", 400, "нет поля language"},
      {"POST", "/v2/check", "text=word&language=en-US", 400, "только русские"},
      {"POST", "/v2/check", "text=слово&language=ru&target=grand", 400, "formal или free"},
      {"POST", "/v2/check", "text=" + invalidUtf8 + "&language=ru", 400, "UTF-8"},
      {"POST", "/v2/check", "data=[1]&language=ru", 400, "annotation"},
      {"POST", "/v2/check", "text=" + std::string(1001, 'a') + "&language=ru", 413, "--max-check-bytes"},
      {"GET", "/v2/check", "", 405, "только POST"},
      {"POST", "/v1/health", "", 405, "только GET"},
      {"GET", "/v3/anything", "", 404, "нет такого адреса"},
      {"DELETE", "/v1/analyse", "", 405, "только POST"},
  };
  for (const Case& c : cases) {
    // Every case other than GET and DELETE is posted as text/plain, so the form and JSON handlers
    // must read the body without relying on its content type.
    httplib::Result answer = std::string(c.method) == "GET"      ? client.Get(c.path.c_str())
                             : std::string(c.method) == "DELETE" ? client.Delete(c.path.c_str())
                                                                 : client.Post(c.path.c_str(), c.body, "text/plain");
    ASSERT_TRUE(answer) << c.method << " " << c.path;
    EXPECT_EQ(answer->status, c.status) << c.path << " " << c.body.substr(0, 60) << ": " << answer->body;
    EXPECT_NE(answer->body.find(c.says), std::string::npos) << answer->body;
    // Some requests carry broken UTF-8, so the message must not bring those bytes back unchanged.
    EXPECT_TRUE(cp1251::IsValidUtf8(answer->body));
    // A new client opens a new connection, so this asks whether the server still accepts others,
    // whatever became of the connection the bad request used.
    const auto health = server.Client().Get("/v1/health");
    ASSERT_TRUE(health) << "after " << c.path;
    EXPECT_EQ(health->status, 200);
  }
}

TEST(OrnaServer, PreflightAndCrossOriginHeaders) {
  RunningServer server;
  httplib::Client client = server.Client();
  // This is the question a browser asks before it lets a page post to another origin.
  httplib::Request preflight;
  preflight.method = "OPTIONS";
  preflight.path = "/v2/check";
  preflight.headers = {{"Origin", "https://example.org"},
                       {"Access-Control-Request-Method", "POST"},
                       {"Access-Control-Request-Headers", "content-type"}};
  const auto answer = client.send(preflight);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 204);
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(answer->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  // The server has to allow the header that the request asked for.
  EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Headers"), "content-type");
  const auto error = client.Get("/nowhere");
  ASSERT_TRUE(error);
  // A browser hides an answer without this header from the page, so an error needs it as much as a
  // success does.
  EXPECT_EQ(error->get_header_value("Access-Control-Allow-Origin"), "*");
}

// A connection to the server, for a client that sends by hand.
int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // The caller has to close the descriptor it gets. After a failure it is closed here and only
    // -1 comes back.
    close(fd);
    return -1;
  }
  return fd;
}

TEST(OrnaServer, ASlowClientIsCutOffAndBlocksNoOne) {
  ServerSettings settings;
  // With two threads, the stalled client leaves exactly one to answer the others; a single thread
  // would make the health request wait for the timeout.
  settings.threads = 2;
  settings.timeoutSeconds = 1;
  RunningServer server(settings);
  // A client that starts a request and stops: it holds one of the two
  // threads until the timeout, and the other answers meanwhile.
  const int slow = Connect(server.port());
  ASSERT_GE(slow, 0);
  // The header promises 100 bytes of body and only 11 follow, five for "text=" and six for three
  // Cyrillic letters, so the server is left waiting for the rest.
  const std::string start = "POST /v2/check HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\ntext=сло";
  ASSERT_EQ(send(slow, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
  const auto health = server.Client().Get("/v1/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  // Within a few timeouts the server closes the stalled connection.
  timeval wait{5, 0};
  // Limits each wait on the test's own side. If the server kept the connection open, recv would
  // otherwise block for good.
  setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const auto began = std::chrono::steady_clock::now();
  char buffer[4096];
  ssize_t got = 0;
  // The server may send an answer before it closes, so the loop reads on until recv gives 0 for a
  // closed connection or -1 for an error or a timeout.
  for (int reads = 0; reads < 100; ++reads) {
    got = recv(slow, buffer, sizeof buffer, 0);
    if (got <= 0) break;
  }
  close(slow);
  // The loop also ends when the test's own five seconds run out. The time passed is what tells
  // that from a close by the server.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << "the connection was kept";
  const auto after = server.Client().Get("/v1/health");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

std::string PercentEncoded(const std::string& s) {
  std::string out;
  // The bytes have to be unsigned. A negative char is not a valid argument for isalnum, and it
  // would print as more than two hex digits; as it is, 0xD0 gives "%D0".
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

TEST(OrnaServer, TheLogNamesRequestsButNotTheirTextsUnlessAsked) {
  const std::string inQuery = "запросныйсекрет", inBody = "секретный абзац о государстве";
  for (const bool logTexts : {false, true}) {
    ServerSettings settings;
    settings.logTexts = logTexts;
    RunningServer server(settings);
    // The text stands in the query and the body is empty. The answer is still 200, so the check
    // takes its fields from the query as well.
    const auto queried = server.Client().Post("/v2/check?text=" + PercentEncoded(inQuery) + "&language=ru", "",
                                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(queried);
    EXPECT_EQ(queried->status, 200) << queried->body;
    const auto posted =
        server.Client().Post("/v2/check", "text=" + inBody + "&language=ru", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    // The library logs a request once its answer is written: the client may
    // have it a moment before.
    for (int waits = 0; waits < 200 && server.Log().size() < 2; ++waits)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string log;
    for (const std::string& line : server.Log()) log += line + "\n";
    EXPECT_NE(log.find("POST /v2/check 200"), std::string::npos) << log;
    // Looked for in the encoded form in which it was sent. It must be absent in both passes, even
    // when texts are logged.
    EXPECT_EQ(log.find(PercentEncoded(inQuery)), std::string::npos) << log;  // the query never
    // One comparison serves both passes: the body's text is in the log exactly when logTexts is
    // set.
    EXPECT_EQ(log.find(inBody) != std::string::npos, logTexts) << log;
  }
}

TEST(LanguageToolForm, UnencodedBodiesKeepTheirOwnAmpersands) {
  // " она = пара" has the look of a name and a value, yet it has to stay in the text, while
  // language and username after it are still split off.
  const FormFields raw = ParseFormFields("text=Он & она = пара&language=ru-RU&username=u");
  EXPECT_EQ(raw.at("text"), "Он & она = пара");
  EXPECT_EQ(raw.at("language"), "ru-RU");
  EXPECT_EQ(raw.at("username"), "u");
  // The encoded "&" and "=" become part of the value and do not split it, and "+" stands for a
  // space.
  const FormFields encoded = ParseFormFields("text=%D0%9E%D0%BD+%26+x%3Dy&language=ru");
  EXPECT_EQ(encoded.at("text"), "Он & x=y");
  // A "%" without two hex digits after it stays as it is, and the "&" behind it still ends the
  // field.
  EXPECT_EQ(ParseFormFields("text=100%&language=ru").at("text"), "100%");
}

}  // namespace
}  // namespace orna::server
