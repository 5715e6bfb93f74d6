#include "formats/convert/FormatReader.h"

#include <string>
#include <vector>

#include "core/PascalRtl.h"
#include "data/NativeTaxonName.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

class TIgReader : public TFormatReader {
 public:
  explicit TIgReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

// IG entries: ";" comment lines, a name line, residue lines, the last ended by the terminator "1".
void TIgReader::Convert() {
  std::vector<std::string> names;
  TStringList kept;
  bool nameNext = false;
  for (const std::string& raw : InputLines) {
    const std::string t = Trim(raw);
    if (!t.empty() && t[0] == ';') {
      nameNext = true;
      continue;
    }
    if (nameNext) {
      names.push_back(t);
      nameNext = false;
    }
    kept.Add(raw);
  }
  for (const std::string& raw : kept) {
    std::string t = Trim(raw);
    if (t.empty()) continue;
    bool isName = false;
    for (const std::string& n : names)
      if (n == t) isName = true;
    if (isName) {
      OutputLines.Add("#" + NativeTaxonToken(t));
      continue;
    }
    if (t.back() == '1') t = Trim(t.substr(0, t.size() - 1));
    if (!t.empty()) OutputLines.Add(t);
  }
}

}  // namespace

void ConvertIg(TFormatReader& reader) {
  TIgReader(reader).Convert();
}

}  // namespace kest
