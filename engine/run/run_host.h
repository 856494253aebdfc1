// What an analysis run needs of the window that hosts it: the text, the topic
// line, the progress bar, the status label, the two buttons and the dialogs.
// The main window implements it; tests implement it with a recorder and
// orna-cli with standard output and standard error. Every text is
// Windows-1251.
#pragma once

#include <string>

namespace orna {

class RunHost {
 public:
  // "Запустить анализ" and "Просмотреть протокол".
  enum class Button { Start, Protocol };

  virtual ~RunHost() = default;

  // The text box exactly as it holds the text: CR LF between lines, none added.
  virtual std::string Text() = 0;
  // The topic line, in lower case.
  virtual std::string TopicLine() = 0;

  virtual void StepProgress() = 0;          // one step of 25
  virtual void SetProgressToMaximum() = 0;  // 101
  virtual void SetStatus(const std::string& status) = 0;
  virtual void SetButtonEnabled(Button button, bool enabled) = 0;
  // Empties the text box without counting as a change of the text.
  virtual void ClearText() = 0;
  virtual void ClearTopicLine() = 0;

  // Modal: returns when the user has closed the dialog.
  virtual void ShowMessageDialog(const std::string& caption, const std::string& text) = 0;
  // The unclassified-result dialog, modal.
  virtual void ShowUnclassifiedDialog() = 0;
};

}  // namespace orna
