/*
 * Both functions trim first, so leading blanks never make the first word empty; a blank line gives
 * an empty string from both.
 */
#include "formats/convert/ConvertText.h"

#include "core/PascalRtl.h"

namespace kest::convert {

std::string FirstWord(const std::string& line) {
  const std::string t = Trim(line);
  size_t i = 0;
  while (i < t.size() && !IsBlank(t[i])) ++i;
  return t.substr(0, i);
}

std::string AfterFirstWord(const std::string& line) {
  const std::string t = Trim(line);
  size_t i = 0;
  while (i < t.size() && !IsBlank(t[i])) ++i;
  return Trim(t.substr(i));
}

}  // namespace kest::convert
