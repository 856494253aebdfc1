// Loading a text through the reader layer: an 8 MiB text as Windows-1251
// .txt (the platform's loader and the reader), as KOI8-R .txt (statistics and
// recoding), and as the .docx, .odt and .pdf LibreOffice writes of it. The
// inputs are made by bench/make_document_inputs.sh; see README.md.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "documents/document_text.h"
#include "platform/text_file.h"

namespace {

std::string Input(const char* name) {
  const char* dir = std::getenv("ORNA_DOCUMENT_BENCH_DIR");
  return std::string(dir ? dir : "build-bench/document-inputs") + "/" + name;
}

void BM_LoadTextFile(benchmark::State& state) {
  const std::string path = Input("text.txt");
  if (!std::filesystem::exists(path)) return state.SkipWithError(("no " + path).c_str());
  size_t bytes = 0;
  for (auto _ : state) {
    const orna::TextLoadResult r = orna::LoadTextFile(path);
    bytes = r.text.size();
    benchmark::DoNotOptimize(r.text.data());
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadTextFile)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state, const char* name) {
  const std::string path = Input(name);
  if (!std::filesystem::exists(path)) return state.SkipWithError(("no " + path).c_str());
  size_t bytes = 0;
  std::string format, encoding;
  for (auto _ : state) {
    const orna::documents::DocumentText r = orna::documents::ReadDocumentFile(path);
    if (r.status != orna::documents::ReadStatus::Ok) return state.SkipWithError(r.error.c_str());
    bytes = r.text.size();
    format = r.format;
    encoding = r.encoding;
    benchmark::DoNotOptimize(r.text.data());
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.SetLabel(format + "/" + encoding);
}
BENCHMARK_CAPTURE(BM_ReadDocument, txt_cp1251, "text.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDocument, txt_koi8r, "text.koi8r.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDocument, docx, "text.docx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDocument, odt, "text.odt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDocument, pdf, "text.pdf")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
