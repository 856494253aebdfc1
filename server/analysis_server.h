// orna-server's HTTP side: the routes, their limits and their messages over
// the analysis service, on a bounded pool of threads (cpp-httplib). The
// routes: POST /v1/analyse (the record orna-cli --json --no-stamp prints),
// GET /v1/health, and LanguageTool's GET /v2/languages and POST /v2/check
// (the marks of a paragraph), with CORS for browser clients.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/language_tool.h"

namespace orna::server {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 8081;  // 0: any free port (the tests)
  // The lists folder as the user named it (--lists), empty for the default
  // lookup; it resolves against startDir, the folder the server started in.
  std::string listsFolder;
  std::string startDir;
  TargetStyle target = TargetStyle::Formal;  // for /v2/check without a target field
  std::size_t threads = 4;                   // requests served at once
  std::size_t maxBodyBytes = 128u << 20;     // any request's body
  std::size_t maxCheckBytes = 1u << 20;      // the body of /v2/check
  int timeoutSeconds = 10;                   // to read or write a request, and a kept-alive connection's idle time
  bool logTexts = false;                     // the log names each request; with this, its body too
  // Where the log lines go (one line each, without the line break).
  std::function<void(const std::string&)> log;
};

class AnalysisServer {
 public:
  explicit AnalysisServer(ServerSettings settings);
  ~AnalysisServer();
  AnalysisServer(const AnalysisServer&) = delete;
  AnalysisServer& operator=(const AnalysisServer&) = delete;

  // Binds the address; false with the reason (Russian UTF-8) when it cannot.
  bool Bind(std::string& error);
  int port() const;
  // Serves until Stop; false when serving failed.
  bool Serve();
  // Safe from any thread; Serve returns once the requests in hand are done.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether host names this machine only: 127.0.0.0/8, ::1 or "localhost".
bool IsLoopbackHost(const std::string& host);

}  // namespace orna::server
