#include "data/NativeTaxonName.h"

#include <cstring>

#include "core/TextRoutines.h"

namespace kest {

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// What the native reader takes into an unquoted name.
bool IsTaxonChar(char c) {
  return IsLetter(c) || IsDigit(c) || (c != '\0' && std::strchr("()*+-./:=\\_{|}", c) != nullptr);
}

}  // namespace

std::string QuotedTaxonName(const std::string& name) {
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out += c;
    out += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  }
  return out + "'";
}

std::string NativeTaxonToken(const std::string& name) {
  bool plain = !name.empty() && (IsLetter(name[0]) || IsDigit(name[0]) || std::strchr("+-.", name[0]));
  for (char c : name) plain = plain && IsTaxonChar(c) && c != '_' && c != '{' && c != '}';
  if (plain) {
    std::string cleaned = name;
    CleanTaxonName(cleaned);
    plain = cleaned == name;
  }
  return plain ? name : QuotedTaxonName(name);
}

}  // namespace kest
