#pragma once
// The export kinds, the program-wide vocabulary for what to do with a result, and the rules of the
// output-format choice that do not depend on a window: the offered formats, their entry texts, the kind of a
// choice and the file-name check.
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// Pairs: the even kind shows the result, the odd kind saves it to a file the user named.
enum TExportType : uint8_t {
  EXInvalid,
  EXNone,
  EXText,
  EXTextSave,
  EXCsvDisp,
  EXCsvSave,
  EXXlsDisp,
  EXXlsSave,
  EXXlsxDisp,
  EXXlsxSave,
  EXFasta,
  EXFastaSave,
  EXOdsDisp,
  EXOdsSave,
  EXKest
};

// The format list's entry text of a kind ("XLSX: MS Excel workbook (2007+)" ...); empty for 0, 1 and 14.
std::string ExportTypeEntryText(TExportType kind);
// The save kind of an entry text, or its display kind when displayOnly; EXNone for any other text.
TExportType ExportTypeOfEntryText(const std::string& entryText, bool displayOnly);
// The extension of the save kind of a kind's pair (".txt", ".csv", ".xls", ".xlsx", ".fas", ".ods").
std::string SaveKindExtension(TExportType kind);
// A kind handed back by an accepted format choice; raises "Prompt user for output format returned EXNone,
// rather than a valid result type." for 0 and 1.
TExportType CheckPromptedExportType(TExportType kind);

// True only for a name without " * / : < > ? \ |, with a file-name part of at least 3 characters and an
// extension (with its dot) of at least 2.
bool IsValidFileName(const std::string& name);

// The formats a format list offers and the selected entry, kept in pairs of kinds 2 to 13.
class TOutputFormatChoice {
 public:
  TOutputFormatChoice();  // every format but FASTA, the last entry ("TXT: Text File") selected

  bool IsAvailable(TExportType kind) const { return kind < 16 && FAvailable.test(kind); }
  void AddFormatOption(TExportType kind);
  void RemoveFormatOption(TExportType kind);
  // Rebuilds the entries in the fixed order XLSX, XLS, ODS, CSV, TXT, FASTA, keeping the selected text
  // when it is still there, else selecting the first entry.
  void RefreshFormatList();
  // Entry index of a kind's text; -1 when absent or above 13; raises "invalid export type" for 0 and 1.
  int IndexOfFormat(TExportType kind) const;
  // Selects the kind's entry when offered; answers whether it was.
  bool SelectOutputFormat(TExportType kind);
  void SelectIndex(int index);

  const std::vector<std::string>& Entries() const { return FEntries; }
  int SelectedIndex() const { return FSelected; }
  const std::string& SelectedFormatText() const { return FSelectedText; }
  TExportType GetExportType(bool displayOnly) const {
    return ExportTypeOfEntryText(FSelectedText, displayOnly);
  }

 private:
  std::bitset<16> FAvailable;
  std::vector<std::string> FEntries;
  int FSelected = -1;
  std::string FSelectedText;
};

}  // namespace kest
