#include "formats/convert/FormatReader.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

class TNexusReader : public TFormatReader {
 public:
  explicit TNexusReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

void TNexusReader::Convert() {
  TNexusAlignmentConverter converter;
  TStringList lines;
  // The lines given, which may be an editor's unsaved text, not the file on disk.
  std::string text;
  for (int i = 0; i < InputLines.Count(); ++i) text += InputLines[i] + "\n";
  if (!converter.ConvertText(FileName, text, lines)) throw EKestError(Trim(converter.Messages.Text()));
  OutputLines = lines;
}

}  // namespace

void ConvertNexus(TFormatReader& reader) {
  TNexusReader(reader).Convert();
}

}  // namespace kest
