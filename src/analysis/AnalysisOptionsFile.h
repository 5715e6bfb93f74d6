#pragma once
// The shared pieces of analysis-options (.kao) texts: the padded key = value line and the header.
#include <string>

#include "core/SnTokenCode.h"
#include "core/StringList.h"

namespace kest {

// Key and value both left-justified and padded to width; longer texts are written whole.
std::string KaoLine(const std::string& key, const std::string& value, int width);
// Empties the list and puts the header lines at its top.
void BeginKaoText(TStringList& lines, int width);
// "True" or "False".
inline const char* KaoBool(bool value) {
  return value ? "True" : "False";
}
// The datatype line and, for nucleotide data, the coding flag (under the given key spelling).
void AddKaoDataType(TStringList& lines, int width, TSnTokenCode kind, bool coding,
                    const std::string& codingKey = "containsCodingNuc");

// The 64-letter code table of the named genetic code; raises for a name that is no code.
std::string CodeTableOfName(const std::string& name);

}  // namespace kest
