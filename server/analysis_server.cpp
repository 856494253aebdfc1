/*
 * Answers HTTP requests for text analysis, text checking, the language list and a health report.
 * The constructor installs all routes and hooks; then Bind must succeed before Serve, which blocks
 * until Stop. A POST first has its announced length checked, then PostRoute reads and counts its
 * body and hands it to a handler, which fills the response or calls SetError. The error hook words
 * the refusals that still have no body, and the logger runs last. Requests run on pool threads and
 * share one Impl, where a mutex guards the lists cache; the body kept for the log is per thread.
 */
#include "server/analysis_server.h"

#include <arpa/inet.h>

#include <mutex>
#include <optional>
#include <utility>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/explain/explain.h"
#include "engine/lists/lists_cache.h"
#include "engine/lists/lists_check.h"
#include "engine/lists/lists_folder.h"
#include "platform/cp1251.h"
#include "platform/version.h"
#include "report/json_report.h"
#include "service/analyse_document.h"

namespace orna::server {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";
// Only the 404 text uses this. A new route has to be entered here, in kKnownRoutes and in Install,
// as none of the three is derived from another.
constexpr const char* kRoutes = "POST /v1/analyse, GET /v1/health, GET /v2/languages, POST /v2/check";

// The routes and the methods they answer; OPTIONS is every route's.
struct Route {
  const char* path;
  const char* method;
};
constexpr Route kKnownRoutes[] = {
    {"/v1/analyse", "POST"}, {"/v1/health", "GET"}, {"/v2/languages", "GET"}, {"/v2/check", "POST"}};

// Compares the whole path, so "/v1/health/" is unknown. The pointer goes into the static table and
// needs no freeing; null means no such route.
const Route* RouteOf(const std::string& path) {
  for (const Route& r : kKnownRoutes)
    if (path == r.path) return &r;
  return nullptr;
}

// rfind from position 0 can match only at the start. Paths outside "/v1/", unknown ones included,
// get their errors as plain text.
bool IsVersionOne(const std::string& path) { return path.rfind("/v1/", 0) == 0; }

// An error in the form its route's clients read: JSON for ours, plain text
// for LanguageTool's, as LanguageTool answers its own errors.
void SetError(const httplib::Request& req, httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  if (IsVersionOne(req.path)) {
    nlohmann::ordered_json body;
    body["error"] = message;
    // The message may quote bytes from the request. With the replace handler, invalid UTF-8
    // becomes a replacement character; the default handler would throw from dump.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", kJson);
  } else {
    res.set_content("Ошибка: " + message + "\n", kPlain);
  }
}

// Uses a larger unit only when it divides evenly, so the limit quoted is exact: 1048576 gives "1
// МиБ", 8192 gives "8 КиБ", but 1536 stays "1536 байт".
std::string Bytes(std::size_t n) {
  if (n % (1u << 20) == 0) return std::to_string(n >> 20) + " МиБ";
  if (n % (1u << 10) == 0) return std::to_string(n >> 10) + " КиБ";
  return std::to_string(n) + " байт";
}

// What the log says of a request: its line without the query (which may
// hold a text), its status and its sizes; the body only when it is given
// (--log-texts).
std::string LogLine(const httplib::Request& req, const httplib::Response& res, std::size_t bodySize,
                    const std::string& text) {
  std::string line = req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status) + ", " +
                     std::to_string(bodySize) + " байт запроса, " + std::to_string(res.body.size()) + " байт ответа";
  if (!text.empty()) {
    // Works on a copy, in which line breaks become spaces, so that a text of many lines does not
    // spread over the log.
    std::string body = text;
    for (char& c : body)
      if (c == '\n' || c == '\r') c = ' ';
    line += ": " + body;
  }
  return line;
}

// Whether a Content-Length announces more than limit bytes; one that is no
// number is left to the library, which refuses it.
bool AnnouncedAbove(const std::string& length, std::size_t limit) {
  // Eighteen digits at most keep stoull from throwing, as 999999999999999999 fits in 64 bits. A
  // length equal to the limit is not above it, which agrees with the count in PostRoute.
  if (length.empty() || length.size() > 18 || length.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoull(length) > limit;
}

}  // namespace

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

// The hooks and routes capture this, so the object must stay at one address while http exists;
// AnalysisServer holds it by pointer for that. Settings and folder names are read by several
// threads without a lock and must not change once serving has begun.
struct AnalysisServer::Impl {
  explicit Impl(ServerSettings s) : settings(std::move(s)) {
    // Reads the member, because the parameter s has already been moved from.
    listsFolder = settings.listsFolder.empty() ? DefaultListsFolder(settings.startDir) : settings.listsFolder;
    resolvedLists = ResolvedAgainst(settings.startDir, listsFolder);
  }

  ServerSettings settings;
  std::string listsFolder;    // as the runs' messages name it
  std::string resolvedLists;  // as it is read
  httplib::Server http;
  // Stays -1 until Bind has obtained a port.
  int port = -1;

  std::mutex listsMutex;
  ListsCache listsCache;

  // The lists as they are now: read once, and again when a file changed.
  std::shared_ptr<const ListBytes> Lists() {
    // The lock covers only the refresh. The returned pointer shares ownership of the bytes, so a
    // request goes on using them after the lock is released, and long analyses do not hold each
    // other up here.
    std::lock_guard<std::mutex> lock(listsMutex);
    return listsCache.Refresh(resolvedLists);
  }

  // Runs on the pool's threads without a lock, so the callback must bear simultaneous calls. An
  // empty callback turns logging off.
  void Log(const std::string& line) const {
    if (settings.log) settings.log(line);
  }

  void Analyse(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void Health(const httplib::Request& req, httplib::Response& res);
  void Check(const httplib::Request& req, const std::string& body, httplib::Response& res);
  // A POST route that reads its body itself, up to limit bytes: the library
  // would refuse a form body above 8 KiB (LibreOffice sends its paragraphs
  // as one), and a body too large is refused as it comes, not after.
  void PostRoute(const char* path, std::size_t limit,
                 void (Impl::*handler)(const httplib::Request&, const std::string&, httplib::Response&));
  void Install();
};

// Checks every field before the run starts, and each failed check answers 400 and returns. Only
// then are the lists fetched and the document analysed.
void AnalysisServer::Impl::Analyse(const httplib::Request& req, const std::string& sent, httplib::Response& res) {
  if (!cp1251::IsValidUtf8(sent)) return SetError(req, res, 400, "тело запроса не в кодировке UTF-8");
  const nlohmann::json body = nlohmann::json::parse(sent, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded() || !body.is_object())
    return SetError(req, res, 400, "тело запроса должно быть объектом JSON: {\"text\": …, \"topic\": …}");
  // Gives nullopt both for an absent field and for one of another type. The wrongType checks below
  // tell the two apart, so a later nullopt can only mean absent.
  const auto stringField = [&](const char* name) -> std::optional<std::string> {
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // An absent field is not a wrong type, which is what makes topic, file and explain optional. A
  // JSON null is present and does count: {"topic": null} is refused.
  const auto wrongType = [&](const char* name, bool (nlohmann::json::*is)() const noexcept) {
    const auto it = body.find(name);
    return it != body.end() && !((*it).*is)();
  };
  if (wrongType("text", &nlohmann::json::is_string) || !body.contains("text"))
    return SetError(req, res, 400, "нет поля text: строки с текстом для анализа");
  if (wrongType("topic", &nlohmann::json::is_string)) return SetError(req, res, 400, "поле topic должно быть строкой");
  if (wrongType("file", &nlohmann::json::is_string)) return SetError(req, res, 400, "поле file должно быть строкой");
  if (wrongType("explain", &nlohmann::json::is_boolean))
    return SetError(req, res, 400, "поле explain должно быть true или false");

  service::DocumentRequest request;
  // The check above has established that text is there and is a string, so the optional holds a
  // value.
  request.bytes = *stringField("text");
  request.topic = stringField("topic");
  if (const auto file = stringField("file")) request.path = *file;
  if (!request.topic && !body.contains("file"))
    return SetError(req, res, 400,
                    "нет поля topic: строки темы (один пробел — анализ без темы) или file, имени файла, из "
                    "которого строка темы составляется");
  // value() would throw on a field of another type; after the check above it can only meet a
  // boolean or take the default.
  request.explain = body.value("explain", false);
  if (body.contains("explain_window")) {
    const nlohmann::json& window = body["explain_window"];
    // Fractions such as 50.5 fail the integer test. An unsigned number too big for long long turns
    // negative in the conversion and falls below the minimum, so the narrowing to 32 bits only
    // sees values up to 1000000. The field is checked even when explain is false.
    if (!window.is_number_integer() || window.get<long long>() < kMinimumWindowWords ||
        window.get<long long>() > 1000000)
      return SetError(req, res, 400, "поле explain_window: нужно число слов от 10 до 1000000");
    request.explainWindow = static_cast<std::uint32_t>(window.get<long long>());
  }
  request.lists.folder = listsFolder;
  request.lists.bytes = Lists();
  const service::DocumentRun run = service::AnalyseDocument(std::move(request), settings.startDir);
  // The request itself was well formed but its document could not be read, hence 422 and not 400.
  // Whatever was read answers 200, with the outcome in the record.
  if (!run.read) return SetError(req, res, 422, run.readFailure);
  res.status = 200;
  res.set_content(report::RenderRecordJson(run.record) + "\n", kJson);
}

// The status field says only that the server answers. Trouble with the lists shows in lists_ok and
// lists_message, and the HTTP status is not changed for it.
void AnalysisServer::Impl::Health(const httplib::Request&, httplib::Response& res) {
  const std::shared_ptr<const ListBytes> lists = Lists();
  const ListsCheck check = CheckListsFolder(resolvedLists, lists.get());
  nlohmann::ordered_json body;
  body["status"] = "ok";
  body["software"] = "orna-server";
  body["version"] = kVersion;
  body["lists"] = listsFolder;
  body["lists_ok"] = check.ok();
  if (!check.ok()) body["lists_message"] = check.message;
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", kJson);
}

void AnalysisServer::Impl::Check(const httplib::Request& req, const std::string& body, httplib::Response& res) {
  // The query's fields, then the body's over them.
  FormFields fields;
  // Takes the raw target, so that the query goes through the same parser as the body. With
  // language=auto in the query and language=ru-RU in the body, ru-RU is used.
  const size_t query = req.target.find('?');
  if (query != std::string::npos) fields = ParseFormFields(std::string_view(req.target).substr(query + 1));
  for (auto& [name, value] : ParseFormFields(body)) fields[name] = std::move(value);

  const auto field = [&](const char* name) -> const std::string* {
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };
  const std::string* language = field("language");
  if (!language || language->empty())
    return SetError(req, res, 400, "нет поля language: кода языка текста (ru-RU или auto)");
  if (!IsRussianLanguage(*language))
    return SetError(req, res, 400, "анализатор размечает только русские тексты, а язык запроса — «" + *language + "»");
  // The server's own setting holds unless the request names a target; an unknown name is refused,
  // not replaced by the default.
  TargetStyle target = settings.target;
  if (const std::string* named = field("target")) {
    const auto style = TargetStyleNamed(*named);
    if (!style) return SetError(req, res, 400, "поле target: нужно formal или free, а не «" + *named + "»");
    target = *style;
  }
  CheckText text;
  std::string error;
  // When both fields are sent, text is used and data is not looked at.
  if (const std::string* plain = field("text")) {
    if (!CheckTextOfText(*plain, text, error)) return SetError(req, res, 400, error);
  } else if (const std::string* data = field("data")) {
    if (!cp1251::IsValidUtf8(*data)) return SetError(req, res, 400, "поле data не в кодировке UTF-8");
    if (!CheckTextOfData(*data, text, error)) return SetError(req, res, 400, error);
  } else {
    return SetError(req, res, 400, "нет поля text или data: текста для проверки");
  }
  AnalysisOptions lists;
  lists.listsDir = listsFolder;
  lists.listBytes = Lists();
  res.set_content(CheckResponse(text, target, lists, settings.startDir), kJson);
}

namespace {

// The body of the request this thread answers, for the log line the library
// asks for once the answer is written, on the same thread.
thread_local std::string requestBody;
// Kept apart from the text because the size is logged even when texts are not.
thread_local std::size_t requestBodySize = 0;

}  // namespace

void AnalysisServer::Impl::PostRoute(const char* path, std::size_t limit,
                                     void (Impl::*handler)(const httplib::Request&, const std::string&,
                                                           httplib::Response&)) {
  // The lambda outlives this call, so it captures by value. Of path it copies only the pointer, so
  // callers must pass a string that lasts as long as the server, such as a literal.
  http.Post(path, [this, path, limit, handler](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader& read) {
    std::string body;
    bool tooLarge = false;
    const bool complete = read([&](const char* data, std::size_t length) {
      // Tested before appending, so body never grows past the limit. With a limit of 1048576 and
      // 1048000 bytes held, a piece of 1000 would make 1049000 and is dropped. Returning false
      // makes read() fail, and tooLarge then tells this case (413) from a broken connection (400).
      if (body.size() + length > limit) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    // Recorded before any return, so refused requests are logged too, with the bytes kept up to
    // then.
    requestBodySize = body.size();
    requestBody.clear();
    if (settings.logTexts) requestBody = body;
    if (!complete) {
      // What is left of the body is not read: the connection cannot go on.
      res.set_header("Connection", "close");
      if (tooLarge) {
        const bool check = std::string_view(path) == "/v2/check";
        return SetError(req, res, 413, "тело запроса больше " + Bytes(limit) + (check ? " (--max-check-bytes)" : ""));
      }
      return SetError(req, res, 400, "тело запроса не дочитано");
    }
    (this->*handler)(req, body, res);
  });
}

void AnalysisServer::Impl::Install() {
  // The library calls this when it starts listening and takes ownership of the pool.
  http.new_task_queue = [n = settings.threads] { return new httplib::ThreadPool(n); };
  http.set_payload_max_length(settings.maxBodyBytes);
  http.set_read_timeout(settings.timeoutSeconds, 0);
  http.set_write_timeout(settings.timeoutSeconds, 0);
  http.set_keep_alive_timeout(settings.timeoutSeconds);
  // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, with which a
  // second server would share the port instead of saying it is taken.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // An answer goes out whole at once; without this, Nagle's algorithm and
  // the client's delayed acknowledgement hold every small answer 40 ms.
  http.set_tcp_nodelay(true);
  // These go out with every response, errors included, which is why the preflight handler below
  // does not set the allowed origin itself.
  http.set_default_headers({{"Access-Control-Allow-Origin", "*"}, {"Vary", "Origin"}});

  // Before a body is read: a body announced larger than its route takes is
  // refused unread, and the connection closed.
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Unhandled lets routing go on. A chunked body announces no length and passes here; PostRoute
    // counts it as it arrives.
    if (req.method != "POST" || !req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
    const bool check = req.path == "/v2/check";
    if (!check && req.path != "/v1/analyse") return httplib::Server::HandlerResponse::Unhandled;
    // Must name the same limits as the PostRoute calls below.
    const std::size_t limit = check ? settings.maxCheckBytes : settings.maxBodyBytes;
    if (!AnnouncedAbove(req.get_header_value("Content-Length"), limit))
      return httplib::Server::HandlerResponse::Unhandled;
    SetError(req, res, 413, "тело запроса больше " + Bytes(limit) + (check ? " (--max-check-bytes)" : ""));
    // The unread body is still on its way; on a connection kept open its bytes would be taken for
    // the next request.
    res.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  });

  PostRoute("/v1/analyse", settings.maxBodyBytes, &Impl::Analyse);
  http.Get("/v1/health", [this](const httplib::Request& req, httplib::Response& res) { Health(req, res); });
  http.Get("/v2/languages",
           [](const httplib::Request&, httplib::Response& res) { res.set_content(LanguagesResponse(), kJson); });
  PostRoute("/v2/check", settings.maxCheckBytes, &Impl::Check);
  // The preflight of a browser's cross-origin POST.
  http.Options(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    // This 404 has no body yet; the error handler below adds the text.
    if (!RouteOf(req.path)) {
      res.status = 404;
      return;
    }
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    // Allows whatever headers the browser asked for. The answer may be cached for 86400 seconds,
    // that is 24 hours.
    const std::string asked = req.get_header_value("Access-Control-Request-Headers");
    res.set_header("Access-Control-Allow-Headers", asked.empty() ? "Content-Type" : asked);
    res.set_header("Access-Control-Max-Age", "86400");
  });

  // The library's own refusals get a Russian body; a known path asked with
  // another method is 405, not 404.
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
        // A body means SetError has already worded this error, so it is left alone.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Handled;
        const Route* route = RouteOf(req.path);
        switch (res.status) {
          case 404:
            // The library reports 404 when no handler fits the method as well. GET /v1/analyse
            // finds its route with POST, and becomes 405 with "Allow: POST, OPTIONS".
            if (route && req.method != route->method) {
              res.set_header("Allow", std::string(route->method) + ", OPTIONS");
              SetError(req, res, 405, "адрес " + req.path + " принимает только " + route->method);
            } else {
              SetError(req, res, 404, "нет такого адреса: " + req.path + "; есть " + kRoutes);
            }
            break;
          case 413:
            SetError(req, res, 413, "тело запроса больше " + Bytes(settings.maxBodyBytes));
            break;
          case 414:
            SetError(req, res, 414, "адрес запроса слишком длинный");
            break;
          case 400:
            SetError(req, res, 400, "запрос не разобран: это не запрос HTTP/1.1 или в нём ошибка");
            break;
          default:
            SetError(req, res, res.status, "запрос не выполнен (" + std::to_string(res.status) + ")");
            break;
        }
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Whatever a handler throws (memory, above all) ends that request only.
  http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "неизвестная ошибка";
    // bad_alloc has to come before std::exception, its base class. Anything not derived from that
    // leaves the general wording in place.
    try {
      std::rethrow_exception(ep);
    } catch (const std::bad_alloc&) {
      what = "недостаточно памяти";
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    Log("ошибка при обработке " + req.method + " " + req.path + ": " + what);
    SetError(req, res, 500, "запрос не выполнен: " + what);
  });
  http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    Log(LogLine(req, res, requestBodySize, requestBody));
    // The thread goes on to other requests, and a GET does not set these, so without the reset it
    // would be logged with the previous body. The swap also frees the memory, which clear() could
    // keep.
    requestBodySize = 0;
    std::string().swap(requestBody);
  });
}

AnalysisServer::AnalysisServer(ServerSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {
  impl_->Install();
}

AnalysisServer::~AnalysisServer() = default;

// Port 0 lets the system choose, and the number chosen is stored for port(). In both branches a
// failure leaves -1, which the test below turns into the message.
bool AnalysisServer::Bind(std::string& error) {
  const ServerSettings& s = impl_->settings;
  if (s.port == 0) {
    impl_->port = impl_->http.bind_to_any_port(s.host);
  } else {
    impl_->port = impl_->http.bind_to_port(s.host, s.port) ? s.port : -1;
  }
  if (impl_->port <= 0) {
    error = "не удалось занять адрес " + s.host + ":" + std::to_string(s.port) +
            " (порт занят другой программой или адрес не принадлежит этой машине)";
    return false;
  }
  return true;
}

// After a Bind with port 0 this is how the caller learns the real port.
int AnalysisServer::port() const { return impl_->port; }

// Blocks the calling thread while requests are served, so Stop has to come from another thread.
bool AnalysisServer::Serve() { return impl_->http.listen_after_bind(); }

void AnalysisServer::Stop() { impl_->http.stop(); }

}  // namespace orna::server
