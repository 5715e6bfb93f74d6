/*
 * Converts alignment text of foreign formats to native-format lines. A table generated from the
 * shared format list ties each format value to its file kind, caption and conversion function, and
 * Read runs the function chosen by ImportFormat. The input is either lines given by the caller or
 * a file, held first as one block of bytes and split into InputLines on demand. A conversion that
 * needs an answer stops with an exception; ConvertOrRaise then asks, notes the answer and has Read
 * start over from the whole input until no question is left.
 */
#include "formats/FormatConvertToKest.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/DataFileFormats.h"
#include "core/FileBytes.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/ThreadRanges.h"
#include "core/UIServices.h"
#include "data/NativeTaxonName.h"
#include "formats/convert/FormatReader.h"
#include "shell/DataFileKind.h"

namespace kest {

namespace {

struct TForeignFormat {
  TImportFormatType Format;
  TDataFileFormat Kind;
  const char* Caption;
  void (*Convert)(TFormatReader& reader);
};

constexpr TForeignFormat kForeignFormats[] = {
#define KEST_DATA_FORMAT(...)
#define KEST_FOREIGN_FORMAT(kind, number, label, extensions, flags, leading, test, value, valueNumber, \
                            caption, convert)                                                          \
  {value, kind, caption, convert},
#include "core/DataFileFormatTable.h"
#undef KEST_DATA_FORMAT
#undef KEST_FOREIGN_FORMAT
};

// The values number the formats from 1 without a gap, so that they index the captions.
constexpr bool ValuesNumberTheRows() {
  // Counts the rows that bear each value: a gap gives 0, a repeat 2 or more, and either fails the
  // build below. As there are as many rows as values, no row can then bear gm_NONE.
  for (std::size_t v = 1; v < kImportFormatCount; ++v) {
    int found = 0;
    for (const TForeignFormat& row : kForeignFormats)
      found += row.Format == static_cast<TImportFormatType>(v);
    if (found != 1) return false;
  }
  return true;
}
static_assert(ValuesNumberTheRows(), "the foreign formats' values are 1, 2, ... each once");

// Every slot gets a caption because the values have no gap; a null left in one would break
// ImportFormatFromCaption, which makes a std::string of it.
constexpr std::array<const char*, kImportFormatCount> CaptionsByValue() {
  std::array<const char*, kImportFormatCount> captions{};
  captions[0] = "NONE";
  for (const TForeignFormat& row : kForeignFormats)
    captions[static_cast<std::size_t>(row.Format)] = row.Caption;
  return captions;
}

const TForeignFormat* RowOf(TImportFormatType format) {
  for (const TForeignFormat& row : kForeignFormats)
    if (row.Format == format) return &row;
  return nullptr;
}

TImportFormatType ImportFormatOfKind(TDataFileFormat kind) {
  for (const TForeignFormat& row : kForeignFormats)
    if (row.Kind == kind) return row.Format;
  return gm_NONE;
}

}  // namespace

const std::array<const char*, kImportFormatCount> ImportFormatCaptions = CaptionsByValue();

TImportFormatType ImportFormatFromExtension(const std::string& fileName) {
  return ImportFormatOfKind(DataFileFormatOfFile(fileName));
}

TImportFormatType ImportFormatFromCaption(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  if (ext.empty()) return gm_NONE;
  for (size_t i = 1; i < ImportFormatCaptions.size(); ++i)
    if (std::string(ImportFormatCaptions[i]).rfind(ext, 0) == 0) return static_cast<TImportFormatType>(i);
  return gm_NONE;
}

void WrapSequenceLines(std::string_view sequence, TStringList& lines) {
  for (size_t at = 0; at < sequence.size(); at += 80) {
    const size_t n = std::min<size_t>(80, sequence.size() - at);
    // Made at its final length, blanks in place, and the pieces copied over: millions of these lines.
    std::string line(n + n / 10, ' ');
    char* out = line.data();
    for (size_t k = 0; k < n; k += 10, out += 11)
      std::memcpy(out, sequence.data() + at + k, std::min<size_t>(10, n - k));
    lines.Add(std::move(line));
  }
}

void AppendTaxonLines(const std::string& name, std::string_view residues, TStringList& lines) {
  lines.Add("#" + NativeTaxonToken(name));
  WrapSequenceLines(residues, lines);
  lines.Add("");
}

TFormatConvertToKest::TFormatConvertToKest(const std::string& fileName)
    : ReadThreads(ReadingThreads()), FileName(fileName) {}

TFormatConvertToKest::~TFormatConvertToKest() = default;

// Splits each entry at the name end recorded for the same index, not by searching for the
// separator, so a '=' within a name does no harm.
bool TFormatConvertToKest::WriteTaxonLines() {
  if (FLeftOutNameEnds.empty()) return false;
  const int n = Sequences.Count();
  // An estimate from the first entry: one of 170 characters counts 3 sequence lines, besides the
  // name line and blank line of each taxon.
  OutputLines.Reserve(OutputLines.Count() + n * 2 +
                      (n > 0 ? n * static_cast<int>((Sequences[0].size() + 79) / 80) : 0));
  for (int s = 0; s < n; ++s) {
    const std::string& entry = Sequences[s];
    const size_t nameEnd = FLeftOutNameEnds[static_cast<size_t>(s)];
    AppendTaxonLines(entry.substr(0, nameEnd), std::string_view(entry).substr(nameEnd + 1), OutputLines);
  }
  // Forgotten once written, so a second call returns false instead of adding the taxa again.
  FLeftOutNameEnds.clear();
  return true;
}

std::unique_ptr<TFormatConvertToKest> TFormatConvertToKest::CreateFromLines(const TStringList& lines,
                                                                            TImportFormatType format) {
  // With an empty file name, Read passes failures on as they are, with no file to name in them.
  auto c = std::make_unique<TFormatConvertToKest>("");
  c->InputLines = lines;
  c->ImportFormat = format;
  return c;
}

void TFormatConvertToKest::DetectFormat(bool load) {
  ImportFormat = ImportFormatOfKind(DataFileFormatForOpening(FileName));
  if (load) LoadIfEmpty();
}

// One read of the whole file: alignments can be large. Its text is split into lines only when a reading
// wants texts of its own.
void TFormatConvertToKest::LoadIfEmpty() {
  // Lines already present, or a file still held, are kept; to read the file again, InputLines must
  // be cleared first.
  if (!InputLines.IsEmpty() || FFile) return;
  try {
    FFile = std::make_unique<TFileBytes>(FileName);
  } catch (const EKestError& e) {
    if (std::string_view(e.what()).starts_with(kFileCutShort)) throw;
    throw EKestError("Unable to open file \"" + FileName + "\"");
  }
  FText = FFile->View();
  if (FText.starts_with("\xEF\xBB\xBF")) FText.remove_prefix(3);
  FInputFromFile = true;
}

void TFormatConvertToKest::TakeLinesAsTexts() {
  if (!InputLines.IsEmpty() || !FFile) return;
  // Lines end at CR, LF or CR LF.
  const char* p = FText.data();
  const char* const end = FText.data() + FText.size();
  const char* lf = p;  // the next LF at or after p, or end; kept across lines for files of CR alone
  while (p < end) {
    if (lf < p) lf = p;
    if (lf < end && *lf != '\n') {
      const void* at = std::memchr(lf, '\n', static_cast<size_t>(end - lf));
      lf = at ? static_cast<const char*>(at) : end;
    }
    // The line ends at a CR before that LF, else at the LF or the end. For A CR LF B CR C the
    // stops are the first CR, the second CR and the end, giving A, B and C. A line end at the very
    // end adds no empty line.
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(lf - p));
    const char* stop = cr ? static_cast<const char*>(cr) : lf;
    InputLines.Add(std::string(p, static_cast<size_t>(stop - p)));
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p < end && *p == '\n') ++p;
  }
  // The view points into the file's bytes, so it is emptied before they are freed.
  FText = {};
  FFile.reset();
}

TStringList* TFormatConvertToKest::Convert() {
  if (!HasInput()) return nullptr;
  try {
    return &ConvertOrRaise();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Conversion failed: ") + e.what());
  }
  return nullptr;
}

TStringList& TFormatConvertToKest::ConvertOrRaise() {
  // Answers and shown notices belong to one conversion; old ones would settle or silence those of
  // this one.
  Answers.clear();
  FShown.clear();
  try {
    while (const std::optional<TReadQuestion> question = Read()) {
      ShowNotices();
      Answers[question->Text] = AskReadQuestion(*question);
    }
  } catch (...) {
    ShowNotices();
    throw;
  }
  ShowNotices();
  return OutputLines;
}

void TFormatConvertToKest::ShowNotices() {
  for (const std::string& notice : Notices)
    if (FShown.insert(notice).second) UI().ShowWarning(notice);
}

std::optional<TReadQuestion> TFormatConvertToKest::Read() {
  // A reading stopped at a question may have taken rows out of the input.
  if (FStoppedAtQuestion) {
    if (FInputFromFile) {
      // A file still held has its text untouched and serves again. Otherwise the lines are cleared
      // first, because LoadIfEmpty does nothing while there are any.
      if (!FFile) {
        InputLines.Clear();
        LoadIfEmpty();
      }
    } else {
      InputLines = FInputCopy;
    }
  } else if (!FInputFromFile) {
    // Copied only while the input is whole. After a stop the copy is put back and kept, since the
    // next reading may stop at a further question.
    FInputCopy = InputLines;
  }
  FStoppedAtQuestion = false;
  OutputLines.Clear();
  Sequences.Clear();
  FLeftOutNameEnds.clear();
  LinesProcessed = 0;
  Warnings.Clear();
  Notices.clear();
  OutputLines.Add("#Kest");
  OutputLines.Add("!Title " + ExtractFileName(FileName) + ";");
  OutputLines.Add("");
  try {
    const TForeignFormat* row = RowOf(ImportFormat);
    if (!row)
      throw EKestError(
          "Unknown data file format. Please use one of the prespecified filename extensions so that Kest "
          "can infer the file format.");
    // The CLUSTAL reading takes its rows from the file's text; every other reading, from texts of its lines.
    if (ImportFormat != gm_ALN) TakeLinesAsTexts();
    TFormatReader reader(*this);
    row->Convert(reader);
  } catch (const EReadQuestion& stop) {
    // A question is no failure: the flag makes the next Read restore the input before it starts.
    FStoppedAtQuestion = true;
    return stop.Question;
  } catch (const EAbort&) {
    throw;
  } catch (const EFormatLineError& e) {
    // Without a file there is no name to add, so the exception goes on as it is. This handler
    // stands before the general one because its exception knows the line; the other reports 0.
    if (FileName.empty()) throw;
    throw EKestError(ReadErrorText(FileName, e.Line(), e.what()));
  } catch (const std::exception& e) {
    if (FileName.empty()) throw;
    throw EKestError(ReadErrorText(FileName, 0, e.what()));
  }
  // Let go only when the output is complete, as a stop at a question still needs it.
  FInputCopy.Clear();
  return std::nullopt;
}

}  // namespace kest
