#include "formats/convert/FormatReader.h"

#include <string>

#include "core/StringList.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

class TPirReader : public TFormatReader {
 public:
  explicit TPirReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

// A PIR or NBRF entry is a header (">" code ";" name), a title line and residues ended by "*". The title
// is text about the sequence, never residues, even when it is empty.
void TPirReader::Convert() {
  TStringList rewritten;
  bool titleNext = false;
  for (const std::string& raw : InputLines) {
    if (titleNext) {
      // Kept as an empty line, which FASTA passes over: the lines keep their numbers in its messages.
      rewritten.Add("");
      titleNext = false;
      continue;
    }
    std::string line = raw;
    const size_t semi = line.find(';');
    if (semi != std::string::npos) {
      line = ">" + line.substr(semi + 1);
      titleNext = true;
    } else {
      const size_t star = line.find('*');
      if (star != std::string::npos) line.erase(star, 1);
    }
    rewritten.Add(line);
  }
  InputLines = rewritten;
  ConvertFasta(*this);
}

}  // namespace

void ConvertPir(TFormatReader& reader) {
  TPirReader(reader).Convert();
}

}  // namespace kest
