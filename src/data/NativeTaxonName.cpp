/*
 * Chooses between writing a taxon name bare and quoting it: the token function tests each
 * character, then checks that cleaning leaves the name unchanged, and quotes it otherwise.
 */
#include "data/NativeTaxonName.h"

#include <cstring>

#include "core/TextRoutines.h"

namespace kest {

bool IsNativeTaxonChar(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z') ||
         (c != '\0' && std::strchr("()*+-./:=\\_{|}", c) != nullptr);
}

std::string QuotedTaxonName(const std::string& name) {
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out += c;
    out += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  }
  return out + "'";
}

std::string NativeTaxonToken(const std::string& name) {
  // A plain name begins with a letter, a digit, "+", "-" or ".".
  bool plain = !name.empty() && IsNativeTaxonChar(name[0]) && !std::strchr("()*/:=\\_{|}", name[0]);
  // Underscores and braces pass the character test but still force quotes, so a_b is written as
  // 'a_b'.
  for (char c : name) plain = plain && IsNativeTaxonChar(c) && c != '_' && c != '{' && c != '}';
  if (plain) {
    std::string cleaned = name;
    CleanTaxonName(cleaned);
    plain = cleaned == name;
  }
  return plain ? name : QuotedTaxonName(name);
}

}  // namespace kest
