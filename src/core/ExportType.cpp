/*
 * Maps export kinds to list texts and file extensions, and keeps the list of formats a user can
 * choose from. Display and save kinds come in pairs, the save kind being the odd value just above
 * its display kind, and both share one list entry. TOutputFormatChoice holds the available kinds
 * as bits and rebuilds its entries from them in the fixed order. The selected index and selected
 * text have to change together, because a rebuild finds the selection again by its text.
 */
#include "core/ExportType.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SpreadsheetWorkbook.h"

namespace kest {

namespace {

// The save kind of each entry, in the list's fixed order.
constexpr TExportType kListOrder[] = {EXXlsxSave, EXXlsSave, EXOdsSave, EXCsvSave, EXTextSave, EXFastaSave};

// Setting the lowest bit turns a display kind into its save kind and leaves a save kind as it is.
// Kinds outside EXText to EXOdsSave give EXNone.
TExportType SaveKindOf(TExportType kind) {
  if (kind < EXText || kind > EXOdsSave) return EXNone;
  return static_cast<TExportType>(kind | 1);
}

}  // namespace

std::string ExportTypeEntryText(TExportType kind) {
  switch (SaveKindOf(kind)) {
    case EXTextSave:
      return "TXT: Text File";
    case EXCsvSave:
      return "CSV: Comma-Separated-Values";
    case EXXlsSave:
      return "XLS: MS Excel Workbook (all versions)";
    case EXXlsxSave:
      return "XLSX: MS Excel workbook (2007+)";
    case EXFastaSave:
      return "FASTA format";
    case EXOdsSave:
      return "ODS: Open/Libre Office Workbook";
    default:
      return {};
  }
}

TExportType ExportTypeOfEntryText(const std::string& entryText, bool displayOnly) {
  for (TExportType k : kListOrder)
    if (!entryText.empty() && entryText == ExportTypeEntryText(k))
      return displayOnly ? static_cast<TExportType>(k - 1) : k;
  return EXNone;
}

std::string SaveKindExtension(TExportType kind) {
  switch (SaveKindOf(kind)) {
    case EXTextSave:
      return ".txt";
    case EXCsvSave:
      return ".csv";
    case EXXlsSave:
      return ".xls";
    case EXXlsxSave:
      return ".xlsx";
    case EXFastaSave:
      return ".fas";
    case EXOdsSave:
      return ".ods";
    default:
      return {};
  }
}

TExportType CheckPromptedExportType(TExportType kind) {
  if (kind == EXInvalid || kind == EXNone)
    throw EKestError("Prompt user for output format returned EXNone, rather than a valid result type.");
  return kind;
}

// Takes a bare name, since path separators are refused. It needs an extension of at least one
// character after the dot and a base of three characters, counted as UTF-8 characters rather than
// bytes: "abc.csv" passes, "ab.csv" does not.
bool IsValidFileName(const std::string& name) {
  if (name.find_first_of("\"*/:<>?\\|") != std::string::npos) return false;
  const std::string ext = ExtractFileExt(name);
  const std::string base = name.substr(0, name.size() - ext.size());
  if (base == ext) return false;
  if (ext.size() < 2) return false;
  return Utf8Length(base) >= 3;
}

TOutputFormatChoice::TOutputFormatChoice() {
  for (int k = EXText; k <= EXXlsxSave; ++k) FAvailable.set(k);
  FAvailable.set(EXOdsDisp);
  FAvailable.set(EXOdsSave);
  RefreshFormatList();
  // Starts on the last entry, overriding the first one that RefreshFormatList picks when there is
  // no earlier selection.
  SelectIndex(static_cast<int>(FEntries.size()) - 1);
}

void TOutputFormatChoice::AddFormatOption(TExportType kind) {
  const TExportType save = SaveKindOf(kind);
  if (save != EXNone) {
    FAvailable.set(save - 1);
    FAvailable.set(save);
  }
  RefreshFormatList();
}

void TOutputFormatChoice::RemoveFormatOption(TExportType kind) {
  const TExportType save = SaveKindOf(kind);
  if (save == EXNone) return;
  FAvailable.reset(save - 1);
  FAvailable.reset(save);
  const int i = IndexOfFormat(kind);
  if (i >= 0) {
    FEntries.erase(FEntries.begin() + i);
    // Removing an entry above the selection shifts it up: with 3 selected, removing entry 1 makes
    // it 2. Removing the selected entry selects the one that slides into its place, or the new
    // last one, or -1 when the list is empty.
    if (i < FSelected) --FSelected;
  }
  while (FSelected > static_cast<int>(FEntries.size()) - 1) --FSelected;
  FSelectedText = FSelected >= 0 ? FEntries[FSelected] : std::string();
}

void TOutputFormatChoice::RefreshFormatList() {
  const std::string previous = FSelectedText;
  FEntries.clear();
  for (TExportType k : kListOrder)
    if (FAvailable.test(k)) FEntries.push_back(ExportTypeEntryText(k));
  // Falls back to the first entry when the earlier selection is no longer listed.
  FSelected = FEntries.empty() ? -1 : 0;
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i] == previous) FSelected = static_cast<int>(i);
  FSelectedText = FSelected >= 0 ? FEntries[FSelected] : std::string();
}

// Raises an error for EXInvalid and EXNone, but returns -1 for a kind that is merely not listed.
int TOutputFormatChoice::IndexOfFormat(TExportType kind) const {
  if (kind == EXInvalid || kind == EXNone) throw EKestError("invalid export type");
  if (kind > EXOdsSave) return -1;
  const std::string text = ExportTypeEntryText(kind);
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i] == text) return static_cast<int>(i);
  return -1;
}

bool TOutputFormatChoice::SelectOutputFormat(TExportType kind) {
  if (IndexOfFormat(kind) < 0) return false;
  RefreshFormatList();
  // The index is looked up again because the list has just been rebuilt.
  SelectIndex(IndexOfFormat(kind));
  return true;
}

void TOutputFormatChoice::SelectIndex(int index) {
  FSelected = (index >= 0 && index < static_cast<int>(FEntries.size())) ? index : -1;
  FSelectedText = FSelected >= 0 ? FEntries[FSelected] : std::string();
}

}  // namespace kest
