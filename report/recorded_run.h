// One analysis run without a window, recorded for a report. orna-cli runs
// every file through it; a front end that wants the JSON of a text calls
// RecordRun and then JsonReport.
#pragma once

#include <functional>
#include <string>

#include "engine/run/analysis.h"
#include "engine/run/run_state.h"
#include "protocol/protocol.h"
#include "report/run_record.h"

namespace orna::report {

struct RunRequest {
  std::string file;    // the text's file name, Windows-1251; only recorded
  std::string text;    // Windows-1251 with CR LF line breaks, as the text box holds it
  std::string topic;   // the topic line, Windows-1251, already lower case
  bool quiet = false;  // as in the folder batch run: no result dialogs
  // The encoding the text was read in when the user chose it, empty when
  // the bytes did; the record's warnings name it.
  std::string forcedEncoding;
  // Called with the progress bar's position (0 to 101) whenever the run moves
  // it, for a host that shows how far a long text has got.
  std::function<void(int)> onProgress;
};

// Called as each dialog of the run is shown, before the run goes on.
using DialogListener = std::function<void(const DialogRecord&)>;

// Runs Analysis on the text with a host that holds the text and the topic
// line and records the dialogs instead of showing them; the unclassified
// result is recorded as its caption and its first label. The protocol lines
// the run adds are recorded as well (they stay in the protocol too).
RunRecord RecordRun(RunState& state, Protocol& protocol, const AnalysisOptions& options, RunRequest request,
                    const DialogListener& onDialog = {});

}  // namespace orna::report
