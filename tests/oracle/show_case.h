// How the property tests show a text or a list when a case fails: bytes
// outside printable ASCII as \xNN, so that a failing case can be copied back.
#pragma once

#include <string>
#include <vector>

namespace orna::oracle {

inline std::string Show(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "\"";
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F)
      out.push_back(static_cast<char>(c));
    else
      out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
  }
  return out + "\"";
}

inline std::string ShowList(const std::vector<std::string>& list) {
  std::string out = "[";
  for (const std::string& e : list) out += Show(e) + " ";
  return out + "]";
}

}  // namespace orna::oracle
