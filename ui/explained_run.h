// The last analysed text kept for the windows that explain the run ("Разбор
// текста", "Профиль стиля"): the main window empties its text box after a
// run, so the text the run read is kept here, with the run's outcome and its
// trace (which holds the lists as the run read them), and the explanation is
// made from them the first time a window asks, on the worker the main window
// gives it (SetMaker): nothing is read from disk for it, so lists edited
// after the run do not change it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/analysis.h"
#include "engine/explain/explain.h"

namespace orna::ui {

class ExplainedRun {
 public:
  ExplainedRun();

  // A new run: its text as the text box held it, its outcome, the trace it
  // kept and how the summary names the text. Every listener is told.
  void SetRun(const QString& documentText, const RunOutcome& outcome, std::shared_ptr<const RunTrace> trace,
              const QString& textName);
  bool HasRun() const { return hasRun_; }

  // The run's text, Windows-1251 with CR LF line breaks, as the run read it.
  const std::string& Text() const { return text_; }
  const RunOutcome& Outcome() const { return outcome_; }
  const QString& TextName() const { return textName_; }
  // The explanation, made at the first call after a run. When memory runs
  // out while it is made, it is empty and OutOfMemory() says so until the
  // next run; the windows then say why instead of showing it.
  const Explanation& Get();
  bool OutOfMemory() const { return outOfMemory_; }
  // Where that is done: maker runs make (on a worker) and returns true once
  // it has, or false when it cannot; then, and without a maker, it is made
  // on the calling thread. Windows may ask again while maker waits: they
  // get it made on their thread, and the maker's result is dropped.
  void SetMaker(std::function<bool(const std::function<void()>& make)> maker) { maker_ = std::move(maker); }

  // The profile's window in words: a setting kept between sessions. A new
  // size remakes the profile; the listeners are not told.
  std::uint32_t WindowWords() const { return settings_.windowWords; }
  void SetWindowWords(std::uint32_t words);

  void OnChange(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

  // A passage of the text to show, asked for by the profile.
  void ShowPassage(std::uint32_t start, std::uint32_t end);
  void OnShowPassage(std::function<void(std::uint32_t, std::uint32_t)> listener) {
    passageListeners_.push_back(std::move(listener));
  }

 private:
  void Make();
  void Changed();

  bool hasRun_ = false;
  std::string text_;
  RunOutcome outcome_;
  std::shared_ptr<const RunTrace> trace_;
  QString textName_;
  ExplainSettings settings_;
  std::optional<Explanation> explanation_;
  bool outOfMemory_ = false;
  std::function<bool(const std::function<void()>&)> maker_;
  bool making_ = false;
  std::uint64_t runs_ = 0;  // counts SetRun, so that a result made for an earlier run is dropped
  std::vector<std::function<void()>> listeners_;
  std::vector<std::function<void(std::uint32_t, std::uint32_t)>> passageListeners_;
};

}  // namespace orna::ui
