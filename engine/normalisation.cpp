#include "engine/normalisation.h"

#include <algorithm>

namespace orna {

void CleanText(std::string& text) {
  std::erase(text, '\xAC');
  std::erase(text, '\t');
  // Deleting "-", CR and the next byte can bring an earlier "-" next to a
  // later CR; building the result left to right and looking back at its end
  // finds those joins in the same order as searching from the start again.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    const size_t n = out.size();
    if (n >= 2 && out[n - 2] == '-' && out[n - 1] == '\r') {
      out.resize(n - 2);
      ++i;  // the byte after the CR goes too
    }
  }
  text = std::move(out);
}

void NormaliseText(std::string& text) {
  CleanText(text);
  for (char& c : text) {
    if (c == '\xB8') c = '\xE5';
    else if (c == '\xA8') c = '\xC5';
    else if (c == '\x85') c = '.';
  }
}

}  // namespace orna
