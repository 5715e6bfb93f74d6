/*
 * Builds options texts line by line into a caller's list, padding key and value to a common width,
 * and looks up genetic code tables by name.
 */
#include "analysis/AnalysisOptionsFile.h"

#include "core/AnalysisCodes.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"

namespace kest {

namespace {
std::string PadRight(const std::string& text, int width) {
  std::string s = text;
  if (static_cast<int>(s.size()) < width) s.append(static_cast<size_t>(width) - s.size(), ' ');
  return s;
}
}  // namespace

// The value is padded too, so short lines end in spaces: "a" and "b" at width 3 give "a   = b  ".
std::string KaoLine(const std::string& key, const std::string& value, int width) {
  return PadRight(key, width) + " = " + PadRight(value, width);
}

void BeginKaoText(TStringList& lines, int width) {
  lines.Clear();
  WriteKaoHeader(lines, [width](const std::string& k, const std::string& v) { return KaoLine(k, v, width); });
}

void AddKaoDataType(TStringList& lines, int width, TSnTokenCode kind, bool coding,
                    const std::string& codingKey) {
  lines.Add(KaoLine("datatype", TokenCodeName(kind), width));
  if (kind == snNucleotide) lines.Add(KaoLine(codingKey, KaoBool(coding), width));
}

std::string CodeTableOfName(const std::string& name) {
  const int index = FindCodeTable(name);
  // A negative index means that the name was not found.
  if (index >= 0) return CodeTableAt(index);
  throw EKestError("Unknown genetic code: " + name);
}

}  // namespace kest
