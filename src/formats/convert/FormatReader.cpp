/*
 * Gives the format converters access to one TFormatConvertToKest through references to its
 * members. A copied reader refers to the same converter, so the readers derived in each format's
 * unit write straight into its lists and line count. The converter must therefore outlive its
 * readers.
 */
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
  // The throw abandons the conversion under way. Answers are looked up by the question's text, so
  // a repeated reading must ask in the same words to find its answer.
  if (known == FConverter.Answers.end()) throw EReadQuestion{question};
  return known->second;
}

void TFormatReader::Notice(const std::string& text) {
  FConverter.Notices.push_back(text);
}

std::optional<std::string_view> TFormatReader::FileText() const {
  // No value means there is no file text to read, which differs from a file whose text is empty.
  if (!FConverter.FFile) return std::nullopt;
  return FConverter.FText;
}

bool TFormatReader::EntriesOnly() const {
  return FConverter.EntriesOnly;
}

int TFormatReader::ReadThreads() const {
  return FConverter.ReadThreads;
}

size_t TFormatReader::PieceBytes() const {
  return FConverter.PieceBytes;
}

void TFormatReader::LeaveTaxonLinesOut(std::vector<size_t> nameEnds) {
  FConverter.FLeftOutNameEnds = std::move(nameEnds);
}

void TFormatReader::MakeNamesUnique(std::vector<std::string>& names, const std::vector<int>& lines) {
  // The native text takes two names that differ only in letter case for one taxon: such names are told
  // apart as repeats are, or the second taxon's rows would be read as more sites of the first.
  const std::vector<std::string> asWritten = names;
  std::map<std::string, size_t> first;
  // emplace keeps the earliest index: for "Ant" and "ant" the key "ant" stays at 0, so the second
  // name is reported against lines[0]. This must run before the names are changed below.
  for (size_t k = 0; k < names.size(); ++k) first.emplace(LowerCase(names[k]), k);
  for (size_t k : MakeNamesDistinctIgnoringCase(names)) {
    const size_t j = first[LowerCase(asWritten[k])];
    const std::string lineWords = "The names on lines " + IntToStr(lines[j]) + " and " + IntToStr(lines[k]);
    if (asWritten[j] == asWritten[k])
      Warnings.Add(lineWords + " are both \"" + asWritten[k] +
                   "\" as the file writes them; the second is read as \"" + names[k] + "\".");
    else
      Warnings.Add(lineWords + ", \"" + asWritten[j] + "\" and \"" + asWritten[k] +
                   "\", differ only in letter case, which Kest's own format does not tell apart; the second "
                   "is read as \"" +
                   names[k] + "\".");
  }
  // The notice carries all the text in Warnings, including lines put there before this call.
  if (!Warnings.IsEmpty()) Notice(Trim(Warnings.Text()));
}

}  // namespace kest
