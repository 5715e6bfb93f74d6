#pragma once
// What the converter of one foreign format works on: the front door's input and results, the user's
// answers and the notices for the user. Converters show and ask nothing: a question they cannot answer
// from the text stops the reading, and the front door asks it and reads again. Each format's converter is
// a function of its own unit in this folder, declared here from the rows of core/DataFileFormatTable.h.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/KestErrors.h"
#include "core/ReadQuestion.h"
#include "core/StringList.h"

namespace kest {

class TFormatConvertToKest;

// A failure at a line of the input (from 1) that its message does not name; the front door puts the line
// in front of the message.
class EFormatLineError : public EKestError {
 public:
  EFormatLineError(int line, const std::string& message) : EKestError(message), FLine(line) {}
  int Line() const { return FLine; }

 private:
  int FLine;
};

class TFormatReader {
 public:
  explicit TFormatReader(TFormatConvertToKest& converter);

  TStringList& InputLines;
  TStringList& OutputLines;
  TStringList& Sequences;
  TStringList& Warnings;
  int& LinesProcessed;
  const std::string& FileName;

 protected:
  // The user's answer (true for Yes) to the question; while there is none, the reading stops with the
  // question (EReadQuestion).
  bool Answer(const TReadQuestion& question);
  // A message for the user that does not stop the reading; the front door shows it.
  void Notice(const std::string& text);
  // The file's text (after a BOM) when the input is the file's own, not lines of InputLines.
  std::optional<std::string_view> FileText() const;
  // Whether the caller takes the rows from Sequences alone (TFormatConvertToKest::EntriesOnly).
  bool EntriesOnly() const;
  // The threads and the least piece for a reading in pieces (TFormatConvertToKest::ReadThreads).
  int ReadThreads() const;
  size_t PieceBytes() const;
  // The taxa's lines left out: each entry's name ends at its nameEnds (before its "=").
  void LeaveTaxonLinesOut(std::vector<size_t> nameEnds);
  // Names the format made equal are told apart; each pair becomes a line of Warnings and a notice.
  void MakeNamesUnique(std::vector<std::string>& names, const std::vector<int>& lines);
  [[noreturn]] static void Fail(int line, const std::string& message) {
    throw EFormatLineError(line, message);
  }

 private:
  TFormatConvertToKest& FConverter;
};

#define KEST_DATA_FORMAT(...)
#define KEST_FOREIGN_FORMAT(kind, number, label, extensions, flags, leading, test, value, valueNumber, \
                            caption, convert)                                                          \
  void convert(TFormatReader& reader);
#include "core/DataFileFormatTable.h"
#undef KEST_DATA_FORMAT
#undef KEST_FOREIGN_FORMAT

}  // namespace kest
