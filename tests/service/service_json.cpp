// Prints what the analysis service records for each file, in the form
// orna-cli --json --no-stamp prints it, so that the test can compare the two
// line by line. Arguments: [--topic T] [--lists DIR] [--encoding NAME]
// [--explain [--explain-window N]] [--stdin] FILE...; with --stdin the files'
// bytes are handed over as a host that read them itself would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "documents/document_text.h"
#include "platform/file_system.h"
#include "report/json_report.h"
#include "service/analyse_document.h"

int main(int argc, char** argv) {
  using namespace orna;
  service::DocumentRequest common;
  bool asBytes = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(2);
      return argv[++i];
    };
    if (arg == "--topic")
      common.topic = value();
    else if (arg == "--lists")
      common.lists.folder = value();
    else if (arg == "--encoding")
      common.encoding = documents::CanonicalEncodingName(value());
    else if (arg == "--explain")
      common.explain = true;
    else if (arg == "--explain-window")
      common.explainWindow = static_cast<std::uint32_t>(std::stoul(value()));
    else if (arg == "--stdin")
      asBytes = true;
    else
      files.push_back(arg);
  }
  int status = 0;
  for (const std::string& file : files) {
    service::DocumentRequest request = common;
    request.path = file;
    if (asBytes) {
      fs::ReadResult read = fs::ReadWholeFile(file);
      if (read.status != fs::ReadStatus::Ok) return 3;
      request.bytes = std::move(read.bytes);
      request.path = "-";
    }
    const service::DocumentRun run = service::AnalyseDocument(std::move(request));
    if (!run.read) {
      std::fprintf(stderr, "%s\n", run.readFailure.c_str());
      status = 3;
      continue;
    }
    const std::string line = report::RenderRecordJson(run.record);
    std::printf("%s\n", line.c_str());
  }
  return status;
}
