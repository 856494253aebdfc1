// The search tool's two computations over the run state: the number of
// occurrences of a string in the main window's text, and the share of the
// text's words that begin with one letter. They show their warnings through
// the given dialog operation and write their lines to the protocol; the window
// only gathers the inputs and shows the result label. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/run/fixed4.h"
#include "engine/run/run_state.h"
#include "protocol/protocol.h"

namespace orna {

// Modal: returns when the user has closed the dialog.
using ShowMessageFunction = std::function<void(const std::string& caption, const std::string& text)>;

// The result label's text, or nothing when a warning stopped the count.
std::optional<std::string> CountString(RunState& state, Protocol& protocol, const ShowMessageFunction& dialog,
                                       const std::string& pattern, const std::string& text);

// How the group's letter was given: typed into the letter box, chosen from the
// letter list, or not at all (neither way chosen yet).
enum class GroupVariant { None, Typed, Listed };

struct GroupShareResult {
  std::int32_t groupCount = 0;
  std::int32_t wordCount = 0;
  Fixed4 share = 0;
  std::string label;  // the result label's text
};

// letter is empty when none was typed or chosen. serviceWordsPath is looked
// up relative to the working directory at the moment of the call; empty, it
// is srv.qlv of the default lists folder (DefaultListsFolder) at that moment.
std::optional<GroupShareResult> GroupShare(RunState& state, Protocol& protocol, const ShowMessageFunction& dialog,
                                           GroupVariant variant, const std::string& letter, const std::string& text,
                                           const std::string& serviceWordsPath = {});

}  // namespace orna
