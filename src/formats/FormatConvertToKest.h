#pragma once
// Turns alignment text of the foreign formats into native-format text: one "#" line per taxon followed by
// its sequence lines, plus, for the formats whose rows it recognises, a list of name=sequence entries.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/ReadQuestion.h"
#include "core/StringList.h"

namespace kest {

class TFileBytes;

// The foreign formats are the KEST_FOREIGN_FORMAT rows of core/DataFileFormatTable.h, numbered there.
enum TImportFormatType {
  gm_NONE = 0,
#define KEST_DATA_FORMAT(...)
#define KEST_FOREIGN_FORMAT(kind, number, label, extensions, flags, leading, test, value, valueNumber, ...) \
  value = valueNumber,
#include "core/DataFileFormatTable.h"
#undef KEST_DATA_FORMAT
#undef KEST_FOREIGN_FORMAT
};

// gm_NONE and one value per foreign format.
inline constexpr std::size_t kImportFormatCount = 1
#define KEST_DATA_FORMAT(...)
#define KEST_FOREIGN_FORMAT(...) +1
#include "core/DataFileFormatTable.h"
#undef KEST_DATA_FORMAT
#undef KEST_FOREIGN_FORMAT
    ;

// The conversion dialog's captions, indexed by the format value.
extern const std::array<const char*, kImportFormatCount> ImportFormatCaptions;

// The format of a file by its extension, decided by the program's one table of file kinds; gm_NONE for
// kinds that are no foreign alignment format.
TImportFormatType ImportFormatFromExtension(const std::string& fileName);
// The first format whose caption begins with the lower-case extension (".nex", ".fa", ".phy"); gm_NONE
// otherwise. For a format the user names in the conversion dialog, not for a file's kind.
TImportFormatType ImportFormatFromCaption(const std::string& fileName);

// Residues in lines of at most 80 with a blank after every tenth residue of a line.
void WrapSequenceLines(std::string_view sequence, TStringList& lines);
// A taxon's lines of native text: its "#" line, its residues wrapped, a blank line.
void AppendTaxonLines(const std::string& name, std::string_view residues, TStringList& lines);

class TFormatConvertToKest {
 public:
  explicit TFormatConvertToKest(const std::string& fileName);
  ~TFormatConvertToKest();
  static std::unique_ptr<TFormatConvertToKest> CreateFromLines(const TStringList& lines,
                                                               TImportFormatType format);

  // The format of the file as the opening routines take it: its extension's, unless its first bytes show
  // another (a PHYLIP alignment named .phy).
  void DetectFormat(bool load);
  void LoadIfEmpty();
  // Whether there are lines to convert, loaded or given.
  bool HasInput() const { return !InputLines.IsEmpty() || !FText.empty(); }
  // The native-format lines, or null when the input is empty or the conversion failed (the failure has
  // been shown as "Conversion failed: " and its message). The list stays owned by the converter.
  TStringList* Convert();
  // As Convert, but a failure raises EKestError with its message instead of being shown.
  TStringList& ConvertOrRaise();
  // One reading of the input with the answers given so far, showing and asking nothing: the question that
  // the format's converter could not answer from the text, or nothing when the output is complete (a
  // failure raises as in ConvertOrRaise). Convert and ConvertOrRaise ask the question, record the answer
  // in Answers and read again; each reading starts from the whole input.
  std::optional<TReadQuestion> Read();

  TImportFormatType ImportFormat = gm_NONE;
  // Set before converting: a conversion that gives every taxon as an entry of Sequences (PHYLIP, CLUSTAL)
  // leaves the taxa's lines out of OutputLines, which then hold the header alone, for a caller that takes the
  // rows from the entries; WriteTaxonLines puts the lines in when the text is wanted after all. Other
  // formats write their whole text as ever.
  bool EntriesOnly = false;
  // A CLUSTAL file's blocks after the first are read on up to ReadThreads threads, in pieces of at least
  // PieceBytes; tests make both small.
  int ReadThreads;
  std::size_t PieceBytes = std::size_t{1} << 20;
  // Appends the taxa's lines that the last conversion left out, as it would have written them, from the
  // entries (which must be as it left them); false when it left none out.
  bool WriteTaxonLines();

  // The PHYLIP conversion takes the first block's rows out of these lines: they become the entries
  // of Sequences, so that a large file is not held twice. Lines loaded from the file are put here when a
  // reading begins (the CLUSTAL reading reads the file's text itself).
  TStringList InputLines;
  TStringList OutputLines;
  int LinesProcessed = 0;
  std::string FileName;
  TStringList Sequences;
  // Names that the format made equal and how they were read apart, one line each; also shown.
  TStringList Warnings;

  // The user's answers to the questions of the conversion under way (Yes true), by question text.
  std::map<std::string, bool> Answers;
  // What the last reading has for the user (the relaxed PHYLIP layout, names told apart); Convert and
  // ConvertOrRaise show each once.
  std::vector<std::string> Notices;

 private:
  void ShowNotices();
  // The loaded lines as texts of InputLines, the file's text let go.
  void TakeLinesAsTexts();

  bool FInputFromFile = false;
  // The file's bytes and its text after a BOM, while its lines are not yet texts of InputLines.
  std::unique_ptr<TFileBytes> FFile;
  std::string_view FText;
  // The input as it was before a reading that may stop at a question; empty for input from the file,
  // which is read again instead.
  TStringList FInputCopy;
  bool FStoppedAtQuestion = false;
  std::set<std::string> FShown;
  // Where each entry's name ends, for the taxa's lines left out; empty when none were.
  std::vector<size_t> FLeftOutNameEnds;
  friend class TFormatReader;
};

}  // namespace kest
