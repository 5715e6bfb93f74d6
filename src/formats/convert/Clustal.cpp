#include "formats/convert/FormatReader.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/FormatConvertToKest.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

std::string StripResidueCount(const std::string& rest) {
  size_t end = rest.size();
  while (end > 0 && IsBlank(rest[end - 1])) --end;
  size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(rest[start - 1]))) --start;
  if (start < end && start > 0 && IsBlank(rest[start - 1])) return Trim(rest.substr(0, start));
  return Trim(rest.substr(0, end));
}

class TClustalReader : public TFormatReader {
 public:
  explicit TClustalReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

// Rows belong to taxa by their place in the block, as the name column may cut two names alike.
void TClustalReader::Convert() {
  const int n = InputLines.Count();
  auto isRow = [&](int i) {
    const std::string& line = InputLines[i];
    const char c0 = line.empty() ? ' ' : line[0];
    return !(IsBlank(c0) || c0 == '*' || c0 == ':' || c0 == '.') && !Trim(line).empty();
  };
  std::vector<std::string> names;
  std::vector<int> nameLines;
  std::vector<std::string> rows;
  size_t inBlock = 0;
  bool firstBlock = true;
  int lastRow = 0;
  for (int i = 1; i < n; ++i) {
    if (!isRow(i)) {
      if (Trim(InputLines[i]).empty() && inBlock > 0) {
        if (!firstBlock && inBlock != names.size())
          throw EKestError("The block ending at line " + IntToStr(i) + " holds " + IntToStr(int(inBlock)) +
                           " sequences but the first block holds " + IntToStr(int(names.size())));
        firstBlock = false;
        inBlock = 0;
      }
      continue;
    }
    const std::string name = FirstWord(InputLines[i]);
    const std::string rest = StripResidueCount(AfterFirstWord(InputLines[i]));
    if (firstBlock) {
      names.push_back(name);
      nameLines.push_back(i + 1);
      rows.emplace_back();
    } else if (inBlock >= names.size() || name != names[inBlock]) {
      throw EKestError("Line " + IntToStr(i + 1) + " names \"" + name + "\" where the block's row " +
                       IntToStr(int(inBlock) + 1) + " belongs to \"" +
                       (inBlock < names.size() ? names[inBlock] : std::string()) + "\"");
    }
    AppendWithoutBlanks(rows[inBlock++], rest);
    lastRow = i + 1;
  }
  if (!firstBlock && inBlock > 0 && inBlock != names.size())
    Fail(lastRow, "The last block holds " + IntToStr(int(inBlock)) + " sequences but the first block holds " +
                      IntToStr(int(names.size())));
  MakeNamesUnique(names, nameLines);
  // A caller that takes the entries gets no text it would only free: the lines can be written later.
  const bool writeText = !EntriesOnly();
  std::vector<size_t> nameEnds;
  Sequences.Reserve(Sequences.Count() + static_cast<int>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    if (writeText)
      AppendTaxonLines(names[k], rows[k], OutputLines);
    else
      nameEnds.push_back(names[k].size());
    std::string entry;
    entry.reserve(names[k].size() + 1 + rows[k].size());
    entry.append(names[k]).append(1, '=').append(rows[k]);
    std::string().swap(rows[k]);
    Sequences.Add(std::move(entry));
  }
  if (!writeText) LeaveTaxonLinesOut(std::move(nameEnds));
}

}  // namespace

void ConvertClustal(TFormatReader& reader) {
  TClustalReader(reader).Convert();
}

}  // namespace kest
