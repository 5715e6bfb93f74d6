#pragma once
// Byte helpers for the option packs' record tests.
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/StringList.h"

namespace kest::test {

// Bytes from hex digits; blanks are ignored.
inline std::string FromHex(const std::string& hex) {
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  if (digits.size() % 2 != 0) throw std::invalid_argument("odd hex");
  std::string out;
  for (size_t i = 0; i < digits.size(); i += 2)
    out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

inline std::string ZeroBytesHex(int n) {
  return std::string(static_cast<size_t>(2 * n), '0');
}

inline TStringList SettingsOf(std::initializer_list<std::string> lines) {
  TStringList s;
  for (const std::string& l : lines) s.Add(l);
  return s;
}

}  // namespace kest::test
