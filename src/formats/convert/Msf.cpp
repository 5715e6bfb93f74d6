#include "formats/convert/FormatReader.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "data/NativeTaxonName.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

void AppendEntry(TStringList& list, const std::string& name, const std::string& piece) {
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list.Names(i) == name) {
      list[i] += piece;
      return;
    }
  list.Add(name + "=" + piece);
}

class TMsfReader : public TFormatReader {
 public:
  explicit TMsfReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

// MSF marks gaps with "." or "~"; in native text "." is the identical symbol, so they become "-".
void TMsfReader::Convert() {
  int slashes = -1;
  for (int i = 0; i < InputLines.Count(); ++i)
    if (Trim(InputLines[i]) == "//") {
      slashes = i;
      break;
    }
  // Named at the file's end, where the search for it stopped.
  if (slashes < 0) Fail(InputLines.Count(), "the MSF alignment has no \"//\" line ending its header");
  // The header's names with their declared lengths; the rows are then taken in one pass.
  struct TMsfSeq {
    std::string Name;
    long Declared = -1;
    int Line = 0;
    std::vector<std::string> Pieces;
  };
  std::vector<TMsfSeq> seqs;
  std::unordered_map<std::string, std::size_t> byName;
  for (int i = 0; i < slashes; ++i)
    if (FirstWord(InputLines[i]) == "Name:") {
      const std::string after = AfterFirstWord(InputLines[i]);
      const std::string name = FirstWord(after);
      if (name.empty()) continue;
      TMsfSeq seq{name, -1, i + 1, {}};
      const std::size_t len = after.find("Len:");
      if (len != std::string::npos) {
        int declared = 0;
        if (TryStrToInt(FirstWord(after.substr(len + 4)), declared)) seq.Declared = declared;
      }
      // Rows are told apart only by their names: a second taxon of one name would take the first's rows.
      const auto [known, added] = byName.emplace(name, seqs.size());
      if (!added)
        throw EKestError("The names on lines " + IntToStr(seqs[known->second].Line) + " and " +
                         IntToStr(i + 1) + " are both \"" + name +
                         "\": every row of the alignment needs a name of its own");
      seqs.push_back(std::move(seq));
    }
  for (int k = slashes + 1; k < InputLines.Count(); ++k) {
    const auto found = byName.find(FirstWord(InputLines[k]));
    if (found == byName.end()) continue;
    std::string rest = AfterFirstWord(InputLines[k]);
    for (char& c : rest)
      if (c == '.' || c == '~') c = '-';
    if (!rest.empty()) seqs[found->second].Pieces.push_back(std::move(rest));
  }
  std::vector<std::string> names;
  std::vector<int> nameLines;
  for (const TMsfSeq& seq : seqs) {
    names.push_back(seq.Name);
    nameLines.push_back(seq.Line);
  }
  MakeNamesUnique(names, nameLines);
  for (std::size_t s = 0; s < seqs.size(); ++s) {
    const TMsfSeq& seq = seqs[s];
    OutputLines.Add("#" + NativeTaxonToken(names[s]));
    std::size_t residues = 0;
    for (const std::string& rest : seq.Pieces) {
      OutputLines.Add(rest);
      const std::string data = WithoutBlanks(rest);
      residues += data.size();
      AppendEntry(Sequences, names[s], data);
    }
    // A file shorter than its header says was cut.
    if (seq.Declared >= 0 && residues < static_cast<std::size_t>(seq.Declared))
      throw EKestError("the MSF sequence " + seq.Name + " holds " + IntToStr(static_cast<int>(residues)) +
                       " residues but its Len: in line " + IntToStr(seq.Line) + " is " +
                       IntToStr(static_cast<int>(seq.Declared)));
    OutputLines.Add("");
  }
}

}  // namespace

void ConvertMsf(TFormatReader& reader) {
  TMsfReader(reader).Convert();
}

}  // namespace kest
