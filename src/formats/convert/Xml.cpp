/*
 * Turns XML lines into native text: a "#" name line for each closed name element, followed by its
 * residues. Convert makes one pass over InputLines, with the current tag carried from line to
 * line, and then a second pass over the collected names to fill in the name lines.
 */
#include "formats/convert/FormatReader.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/PascalRtl.h"
#include "data/NativeTaxonName.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

bool HasNonNucleotideChar(const std::string& s) {
  for (char c : s) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case ' ':
      case '-':
      case '.':
      case '?':
      case 'A':
      case 'C':
      case 'G':
      case 'T':
      case 'U':
        break;
      default:
        return true;
    }
  }
  return false;
}

class TXmlReader : public TFormatReader {
 public:
  explicit TXmlReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

void TXmlReader::Convert() {
  std::string tag;
  // The name lines are written once every name is known: names alike but for case are told apart first.
  std::vector<std::string> names;
  std::vector<int> nameLines, nameAt;
  int lineNo = 0;
  for (const std::string& raw : InputLines) {
    ++lineNo;
    const std::string line = Trim(raw);
    const size_t gt = line.find('>');
    if (gt != std::string::npos) {
      std::string head = line.substr(0, gt);
      const size_t lt = head.find('<');
      if (lt != std::string::npos) head = head.substr(lt + 1);
      // The tag outlives its line: text lines without a ">" belong to the last tag read, so
      // residues wrapped after a seq-data tag are still taken as residues.
      tag = Trim(head);
    }
    std::string out;
    if (tag == "name") {
      if (gt == std::string::npos) {
        out = line;
      } else {
        const size_t lt = line.find('<', gt + 1);
        if (lt == std::string::npos) {
          out = line.substr(gt + 1);
        } else {
          names.push_back(Trim(line.substr(gt + 1, lt - gt - 1)));
          nameLines.push_back(lineNo);
          // Count() is the index the coming Add will give this entry. The "#" below is not empty,
          // so it is sure to be added and holds the place until the final loop.
          nameAt.push_back(OutputLines.Count());
          out = "#";
        }
      }
    } else if (tag == "seq-data") {
      out = gt == std::string::npos ? line : line.substr(gt + 1);
      const size_t lt = out.find('<');
      if (lt != std::string::npos) out = out.substr(0, lt);
    } else {
      // Under other tags only bare nucleotide text passes. Markup fails on its "<", and an empty
      // line passes here but is dropped before the Add.
      if (HasNonNucleotideChar(line)) continue;
      out = line;
    }
    out = Trim(out);
    if (!out.empty()) OutputLines.Add(out);
  }
  MakeNamesUnique(names, nameLines);
  for (size_t k = 0; k < names.size(); ++k) OutputLines[nameAt[k]] = "#" + NativeTaxonToken(names[k]);
}

}  // namespace

void ConvertXml(TFormatReader& reader) {
  TXmlReader(reader).Convert();
}

}  // namespace kest
