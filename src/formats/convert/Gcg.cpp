/*
 * Turns GCG text into native lines by editing a copy of the input in OutputLines, or hands it to
 * ConvertMsf before anything has been added. Names are marked first and leading numbers cut
 * second: the "#" then shields a name that starts with a digit.
 */
#include "formats/convert/FormatReader.h"

#include <cctype>
#include <string>

#include "core/PascalRtl.h"
#include "data/NativeTaxonName.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

class TGcgReader : public TFormatReader {
 public:
  explicit TGcgReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

void TGcgReader::Convert() {
  // Most GCG alignments are MSF files (a "Name:" list ended by "//"); they convert as MSF.
  for (int i = 0; i < InputLines.Count(); ++i) {
    if (Trim(InputLines[i]) == "//") {
      for (int k = 0; k < i; ++k)
        if (FirstWord(InputLines[k]) == "Name:") {
          ConvertMsf(*this);
          return;
        }
      break;
    }
  }
  const int start = OutputLines.Count();
  for (const std::string& line : InputLines) OutputLines.Add(line);
  for (int i = start; i < OutputLines.Count(); ++i) {
    const std::string t = Trim(OutputLines[i]);
    // A longer line counts only if its last 12 characters begin with CHECK, in any letter case:
    // "LENGTH: 50 CHECK: 12345" does.
    const std::string tail = t.size() > 12 ? t.substr(t.size() - 12) : t;
    if (tail.size() >= 5 && SameText(tail.substr(0, 5), "CHECK") && i > start) {
      OutputLines[i - 1] = "#" + NativeTaxonToken(Trim(OutputLines[i - 1]));
      OutputLines.Delete(i);
      OutputLines.Add("");
      // The following line has moved into place i and must still be tested.
      --i;
    }
  }
  for (int i = start; i < OutputLines.Count(); ++i) {
    const std::string t = Trim(OutputLines[i]);
    if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) {
      const size_t b = t.find(' ');
      // "51 ACGT" becomes "ACGT"; a line without a space becomes empty.
      OutputLines[i] = b == std::string::npos ? std::string() : t.substr(b + 1);
    }
  }
}

}  // namespace

void ConvertGcg(TFormatReader& reader) {
  TGcgReader(reader).Convert();
}

}  // namespace kest
