#include "formats/LexSeq.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"
#include "data/GeographicalInfo.h"

namespace kest {

TOtuMetadata TLexSeq::ParseOtuMetadata(const std::string& label) const {
  TOtuMetadata result;
  const auto open = label.find('{');
  if (open == std::string::npos) {
    result.Name = Trim(label);
    return result;
  }
  const auto close = label.find('}');
  if (close == std::string::npos) throw EKestError("Incomplete OTU command statement");
  if (close < open) throw EKestError("Invalid OTU command statement");
  std::string name = Trim(label.substr(0, open));
  // The writer joins name and command with "_".
  if (!name.empty() && name.back() == '_') name = Trim(name.substr(0, name.size() - 1));
  result.Name = name;
  TStringList items;
  SplitTextToStrings(Trim(label.substr(open + 1, close - open - 1)), "|", items, true);
  for (int i = 0; i < items.Count(); ++i) {
    const auto eq = items[i].find('=');
    if (eq == std::string::npos) continue;
    const std::string key = LowerCase(Trim(items[i].substr(0, eq)));
    const std::string value = Trim(items[i].substr(eq + 1));
    for (std::size_t k = 0; k < result.Values.size(); ++k)
      if (key == MetadataKeys[k]) result.Values[k] = value;
  }
  if (SameText(result.Values[0], "outgroup")) result.IsOutgroup = true;
  return result;
}

}  // namespace kest
