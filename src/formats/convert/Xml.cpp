#include "formats/convert/FormatReader.h"

#include <cctype>
#include <string>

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
  for (const std::string& raw : InputLines) {
    const std::string line = Trim(raw);
    const size_t gt = line.find('>');
    if (gt != std::string::npos) {
      std::string head = line.substr(0, gt);
      const size_t lt = head.find('<');
      if (lt != std::string::npos) head = head.substr(lt + 1);
      tag = Trim(head);
    }
    std::string out;
    if (tag == "name") {
      if (gt == std::string::npos) {
        out = line;
      } else {
        const size_t lt = line.find('<', gt + 1);
        out = lt == std::string::npos ? line.substr(gt + 1)
                                      : "#" + NativeTaxonToken(Trim(line.substr(gt + 1, lt - gt - 1)));
      }
    } else if (tag == "seq-data") {
      out = gt == std::string::npos ? line : line.substr(gt + 1);
      const size_t lt = out.find('<');
      if (lt != std::string::npos) out = out.substr(0, lt);
    } else {
      if (HasNonNucleotideChar(line)) continue;
      out = line;
    }
    out = Trim(out);
    if (!out.empty()) OutputLines.Add(out);
  }
}

}  // namespace

void ConvertXml(TFormatReader& reader) {
  TXmlReader(reader).Convert();
}

}  // namespace kest
