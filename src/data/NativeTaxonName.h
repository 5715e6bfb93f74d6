#pragma once
// Taxon names as the native text format writes them, so that its reader gives back the same name.
#include <string>

namespace kest {

// What the native reader takes into an unquoted name.
bool IsNativeTaxonChar(char c);
// A name in single quotes, a quote inside doubled: read back exactly, blanks and underscores included.
std::string QuotedTaxonName(const std::string& name);
// The name as a taxon token that the reader gives back as the same name: plain when it can be, else quoted.
std::string NativeTaxonToken(const std::string& name);

}  // namespace kest
