/*
 * Converts IG entries in two passes, since names can be written only once all are known and made
 * distinct. The first pass drops comment lines and marks a text line right after them as a name;
 * the second writes names and residues to OutputLines and adds nothing to Sequences.
 */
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
  std::vector<int> nameLines;
  TStringList kept;
  std::vector<bool> keptIsName;
  bool nameNext = false;
  int lineNo = 0;
  for (const std::string& raw : InputLines) {
    ++lineNo;
    const std::string t = Trim(raw);
    if (!t.empty() && t[0] == ';') {
      nameNext = true;
      continue;
    }
    const bool isName = nameNext && !t.empty();
    if (isName) {
      names.push_back(t);
      nameLines.push_back(lineNo);
    }
    kept.Add(raw);
    // Runs parallel to kept, blank lines included, so k indexes both below.
    keptIsName.push_back(isName);
    nameNext = false;
  }
  MakeNamesUnique(names, nameLines);
  size_t next = 0;
  for (int k = 0; k < kept.Count(); ++k) {
    std::string t = Trim(kept[k]);
    if (t.empty()) continue;
    if (keptIsName[static_cast<size_t>(k)]) {
      OutputLines.Add("#" + NativeTaxonToken(names[next++]));
      continue;
    }
    // "ACGT1" gives "ACGT" and a lone "1" gives no line; names were handled above, so one ending
    // in 1 stays whole.
    if (t.back() == '1') t = Trim(t.substr(0, t.size() - 1));
    if (!t.empty()) OutputLines.Add(t);
  }
}

}  // namespace

void ConvertIg(TFormatReader& reader) {
  TIgReader(reader).Convert();
}

}  // namespace kest
