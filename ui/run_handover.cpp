#include "ui/run_handover.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "platform/cp1251.h"
#include "widgets/cp1251_text.h"

namespace orna::ui {

// The window's part in a run, on the worker: the text box and the topic line
// hold what the view holds, the indicators are noted for the window, and the
// dialogs are shown by the window while the run waits.
class RunHandover::ViewHost final : public RunHost {
 public:
  explicit ViewHost(RunHandover& handover) : handover_(handover) {}

  std::string Text() override { return handover_.view_.text; }
  std::string TopicLine() override { return handover_.view_.topic; }
  void StepProgress() override {
    handover_.view_.progress = std::min(101, handover_.view_.progress + 25);
    // A long text may take a while: the window hears of it during its run too.
    handover_.Publish(false);
  }
  void SetProgressToMaximum() override { handover_.view_.progress = 101; }
  void SetStatus(const std::string& status) override { handover_.view_.status = status; }
  void SetButtonEnabled(Button button, bool enabled) override {
    (button == Button::Start ? handover_.view_.startEnabled : handover_.view_.protocolEnabled) = enabled;
  }
  // The text goes from the box; the windows that explain the last run keep it.
  void ClearText() override {
    handover_.clearedText_ = std::move(handover_.view_.text);
    handover_.view_.text = std::string();
    handover_.view_.textCleared = true;
  }
  void ClearTopicLine() override {
    handover_.view_.topic.clear();
    handover_.view_.topicCleared = true;
  }
  // The run's own text first; in a batch the file it speaks of after it,
  // since the batch asks nothing between its files and the dialog would not
  // say which.
  void ShowMessageDialog(const std::string& caption, const std::string& text) override {
    RunScreen& screen = handover_.screen_;
    const std::string shown =
        handover_.options_.namesFileInDialogs
            ? text + "\r\n\r\n" + cp1251::W("Файл: ") + widgets::ToCp1251(QFileInfo(handover_.view_.file).fileName())
            : text;
    handover_.Dialog([&screen, caption, shown] { screen.showDialog(caption, shown); });
  }
  void ShowUnclassifiedDialog() override {
    RunScreen& screen = handover_.screen_;
    handover_.Dialog([&screen] { screen.showUnclassifiedDialog(); });
  }

 private:
  RunHandover& handover_;
};

RunHandover::RunHandover(widgets::WorkerJob& job, Protocol& protocol, RunScreen& screen, RunView start, Options options)
    : job_(job),
      protocol_(protocol),
      screen_(screen),
      options_(options),
      host_(std::make_unique<ViewHost>(*this)),
      relay_(protocol.GetClock(), protocol.Settings()),
      view_(std::move(start)) {
  relay_.OnAppend([this](const Protocol::Line& line) { pending_.push_back(line); });
}

RunHandover::~RunHandover() = default;

RunHost& RunHandover::Host() { return *host_; }

void RunHandover::Publish(bool force) {
  // Closed while a run works: it ends here, as it did at its next line when
  // every line waited for the window.
  if (job_.Cancelled()) throw widgets::JobCancelled{};
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastPublished_ < kShowInterval) return;
  lastPublished_ = now;
  RunView shown;
  shown.number = view_.number;
  shown.count = view_.count;
  if (options_.sendsText) {
    shown.textCut = view_.text.size() > kShownTextBytes;
    shown.text = shown.textCut ? view_.text.substr(0, kShownTextBytes) : view_.text;
  }
  shown.textCleared = view_.textCleared;
  shown.topicCleared = view_.topicCleared;
  shown.topic = view_.topic;
  shown.file = view_.file;
  shown.source = view_.source;
  shown.status = view_.status;
  shown.progress = view_.progress;
  shown.startEnabled = view_.startEnabled;
  shown.protocolEnabled = view_.protocolEnabled;
  {
    const std::lock_guard lock(mutex_);
    if (lines_.empty()) {
      lines_.swap(pending_);
    } else {
      lines_.insert(lines_.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
      pending_.clear();
    }
    shown_ = std::move(shown);
    if (delivery_) return;
    delivery_ = true;
  }
  job_.Post([this] { Deliver(); });
}

void RunHandover::Deliver() {
  std::vector<Protocol::Line> lines;
  std::optional<RunView> shown;
  {
    const std::lock_guard lock(mutex_);
    lines.swap(lines_);
    shown.swap(shown_);
    delivery_ = false;
  }
  if (!lines.empty()) protocol_.AppendLines(lines);
  if (shown) screen_.showView(*shown);
}

void RunHandover::Dialog(const std::function<void()>& show) {
  Publish(true);
  job_.CallOnGui([this, show, start = view_.startEnabled, protocol = view_.protocolEnabled] {
    // Every line before the dialog is in the protocol, and the text it
    // speaks of in the box, before it shows.
    Deliver();
    screen_.dialogOpens(start, protocol);
    show();
    screen_.dialogClosed();
  });
}

}  // namespace orna::ui
