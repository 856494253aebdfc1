// The one way to analyse a document: read it (documents/), make the topic
// line, run the analysis with a trace, explain the run from that trace when
// asked, and record it all (report/). A front end says what to analyse and
// renders the record; it does none of these steps itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "documents/document_text.h"
#include "engine/lists/lists_cache.h"
#include "engine/run/run_state.h"
#include "engine/lists/word_list.h"
#include "platform/clock.h"
#include "platform/regional_settings.h"
#include "protocol/protocol.h"
#include "report/recorded_run.h"
#include "report/run_record.h"

namespace orna::service {

// Where a run takes its seven word lists from.
struct ListsSource {
  // The lists folder as the user named it; a relative one resolves against
  // the session's start folder. Empty: the default lookup (DefaultListsFolder).
  // The messages of the run name the lists by this folder.
  std::string folder;
  // The lists already read, by file name; when set, the folder is not read
  // (it still names the lists in the messages).
  std::shared_ptr<const ListBytes> bytes;
};

struct DocumentRequest {
  // The document's file name, UTF-8, with or without folders: it is read from
  // there unless bytes are given, the record names it, and the topic line is
  // made of it when no topic is given. "-" for a text that came without a
  // file (standard input, a request's body).
  std::string path = "-";
  // The document's bytes as they would lie in a file, when the host has them.
  std::optional<std::string> bytes;
  // The text a reader already made of the document (status Ok), when the
  // host read it itself (outside a lock its runs share, say) or was handed
  // it: neither path nor bytes is read then.
  std::optional<documents::DocumentText> text;
  // The topic line as the user typed it, UTF-8; it is lower-cased as the
  // topic line of the window is. Absent: made from the file name, as the
  // folder batch run makes it.
  std::optional<std::string> topic;
  // The encoding the user chose for plain text, a canonical name
  // (documents::CanonicalEncodingName); empty lets the bytes decide.
  std::string encoding;
  bool quiet = false;  // no result dialogs, as in the folder batch run
  // Which words decided, in the record's explanation; the profile's window
  // in words (from kMinimumWindowWords).
  bool explain = false;
  std::uint32_t explainWindow = 1000;
  ListsSource lists;
  // Called as each dialog is shown, for a host that prints them as they come.
  report::DialogListener onDialog;
  // Called with the reader's warning (readWarning below) when there is one,
  // before the run begins, for a host that prints it ahead of the protocol.
  std::function<void(const std::string&)> onReadWarning;
  // Called with the progress bar's position, 0 to 101.
  std::function<void(int)> onProgress;
  // Called with the record as soon as the run is recorded, before the
  // explanation is made: for a host that shows the verdict meanwhile.
  std::function<void(const report::RunRecord&)> onRecorded;
  // With explain: the run's buffers (a few copies of the text) are given
  // back before the explanation is made, so that its tables reuse their
  // memory, for a host whose memory never shrinks (the page's engine).
  bool releaseRunBuffers = false;
  // With explain, for a host whose memory never shrinks and that wants the
  // text anyway (the page's engine, whose page shows it): holdText gets the
  // text as read before the run, to keep outside, and heldText gives it back
  // for the explanation. The explanation's copy then takes memory the run
  // has given back (releaseRunBuffers) instead of lying beside the run's own
  // copies for the whole run. Both or neither.
  std::function<void(const std::string&)> holdText;
  std::function<std::string()> heldText;
};

struct DocumentRun {
  // Whether the document was read. When it was not, no run took place:
  // readStatus and readFailure (Russian UTF-8, naming the file) say why.
  bool read = false;
  documents::ReadStatus readStatus = documents::ReadStatus::Ok;
  std::string readFailure;
  // The reader's whole answer when it did not read the document (its status,
  // message and system error code), for a host that raises its own errors.
  documents::DocumentText unread;
  // The reader's warning when the text lost many letters to Windows-1251,
  // Russian UTF-8; empty for most documents. The run goes ahead all the same.
  std::string readWarning;
  // The run, when the document was read: its source (format, encoding,
  // replaced), outcome, figures, dialogs, protocol, warnings, and the
  // explanation when it was asked for.
  report::RunRecord record;
};

// A sequence of runs on one run state and one protocol, as the runs of one
// window share them: a run that stops early keeps the figures of the run
// before it, and the lists of a folder are read again only when a list file
// changed. One session is used by one thread at a time.
class AnalysisSession {
 public:
  // startDir: the folder relative list paths resolve against (the program's
  // start folder); the run never changes the working directory.
  AnalysisSession(const Clock& clock, const RegionalSettings& settings, std::string startDir);
  AnalysisSession(const AnalysisSession&) = delete;
  AnalysisSession& operator=(const AnalysisSession&) = delete;

  DocumentRun Analyse(DocumentRequest request);

  // Every line of the runs goes to the protocol's listeners as it is added
  // (the protocol keeps no list of them: a long series would only grow it).
  Protocol& protocol() { return protocol_; }
  const std::string& startDir() const { return state_.StartDir; }

  // Gives back the run buffers above this size, so that a long-lived session
  // that met one huge text does not keep its memory for the rest of its life.
  void ReleaseBuffersAbove(size_t bytes) { state_.ReleaseBuffersAbove(bytes); }

 private:
  std::shared_ptr<const ListBytes> ListsFor(const ListsSource& lists, std::string& folder);

  Protocol protocol_;
  RunState state_;
  ListsCache listsCache_;
};

// One document on a session of its own, which is what orna-cli gives for a
// single file: nothing is carried over from another run. startDir empty: the
// working directory.
DocumentRun AnalyseDocument(DocumentRequest request, const std::string& startDir = {});

}  // namespace orna::service
