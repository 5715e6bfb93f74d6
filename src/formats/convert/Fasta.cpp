/*
 * Reads ">" titles and residue lines into native lines and name=sequence entries. Residue lines go
 * to OutputLines at once, while each title only reserves a place there, since a name is final only
 * after the whole input has been read. Once MakeNamesUnique has settled the names, a last loop
 * fills the reserved places and adds the entries.
 */
#include "formats/convert/FormatReader.h"

#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "data/NativeTaxonName.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

class TFastaReader : public TFormatReader {
 public:
  explicit TFastaReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

void TFastaReader::Convert() {
  std::vector<std::string> names, sequences;
  std::vector<int> nameLines, outputAt;
  for (const std::string& raw : InputLines) {
    ++LinesProcessed;
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '>') {
      // The name is the title's first word, as written.
      const std::string name = FirstWord(line.substr(1));
      if (name.empty())
        throw EKestError("Fasta parse error.  Expected a aName to follow '>', but none found (line " +
                         IntToStr(LinesProcessed) + ")");
      names.push_back(name);
      sequences.emplace_back();
      nameLines.push_back(LinesProcessed);
      outputAt.push_back(OutputLines.Count());
      OutputLines.Add("");
      continue;
    }
    OutputLines.Add(line);
    // Text before the first title reaches OutputLines but belongs to no sequence.
    if (!names.empty()) sequences.back() += line;
  }
  // Titles cut at their first blank may make two names alike.
  MakeNamesUnique(names, nameLines);
  for (size_t k = 0; k < names.size(); ++k) {
    OutputLines[outputAt[k]] = "#" + NativeTaxonToken(names[k]);
    // A title without residues keeps its name line but gets no entry.
    if (!sequences[k].empty()) Sequences.Add(names[k] + "=" + sequences[k]);
  }
}

}  // namespace

void ConvertFasta(TFormatReader& reader) {
  TFastaReader(reader).Convert();
}

}  // namespace kest
