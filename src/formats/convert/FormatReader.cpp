#include "formats/convert/FormatReader.h"

#include <map>

#include "core/PascalRtl.h"
#include "core/UniqueNames.h"
#include "formats/FormatConvertToKest.h"

namespace kest {

TFormatReader::TFormatReader(TFormatConvertToKest& converter)
    : InputLines(converter.InputLines),
      OutputLines(converter.OutputLines),
      Sequences(converter.Sequences),
      Warnings(converter.Warnings),
      LinesProcessed(converter.LinesProcessed),
      FileName(converter.FileName),
      FConverter(converter) {}

bool TFormatReader::Answer(const TReadQuestion& question) {
  const auto known = FConverter.Answers.find(question.Text);
  if (known == FConverter.Answers.end()) throw EReadQuestion{question};
  return known->second;
}

void TFormatReader::Notice(const std::string& text) {
  FConverter.Notices.push_back(text);
}

bool TFormatReader::EntriesOnly() const {
  return FConverter.EntriesOnly;
}

void TFormatReader::LeaveTaxonLinesOut(std::vector<size_t> nameEnds) {
  FConverter.FLeftOutNameEnds = std::move(nameEnds);
}

void TFormatReader::MakeNamesUnique(std::vector<std::string>& names, const std::vector<int>& lines) {
  const std::vector<std::string> asWritten = names;
  std::map<std::string, int> firstLine;
  for (size_t k = 0; k < names.size(); ++k) firstLine.emplace(names[k], lines[k]);
  for (size_t k : MakeNamesDistinct(names))
    Warnings.Add("The names on lines " + IntToStr(firstLine[asWritten[k]]) + " and " + IntToStr(lines[k]) +
                 " are both \"" + asWritten[k] + "\" as the file writes them; the second is read as \"" +
                 names[k] + "\".");
  if (!Warnings.IsEmpty()) Notice(Trim(Warnings.Text()));
}

}  // namespace kest
