/*
 * Lays out a genetic code table, and the synonymous site counts of its codons, both as text lines
 * and as spreadsheet rows. The text and sheet writers come in pairs that share the same cell text
 * and codon order, or the same TCodonInfo calculation. The writers fill only the list or sheet
 * they are given; DeliverReport then saves or shows the finished result.
 */
#include "formats/GeneticCodeReports.h"

#include "core/AnalysisCodes.h"
#include "core/ExcelWrite.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"
#include "data/Codons.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

constexpr const char* kSeparator = " +----------+----------+----------+----------+";

// The codon number indexes the table directly with no bounds check, so callers must run CheckTable
// first.
std::string Cell(const std::string& table, int codon) {
  return TCodons::DecodeCodon(codon) + "  " +
         AminoAcidThreeLetterCode(table[static_cast<std::size_t>(codon)]);
}

void CheckTable(const std::string& table) {
  // The highest codon number used is 16 * 3 + 4 * 3 + 3 = 63, so 64 letters suffice and longer
  // tables pass. The writers call this before their first output, so a refused table leaves the
  // lines or sheet untouched.
  if (table.size() < 64) throw EKestError("Invalid code table: 64 letters are needed");
}

}  // namespace

void WriteCodeTableText(const std::string& name, const std::string& table, TStringList& lines) {
  CheckTable(table);
  lines.Add("Code Table: " + name);
  lines.Add(kSeparator);
  for (int first = 0; first < 4; ++first) {
    for (int third = 0; third < 4; ++third) {
      std::string line = " | ";
      // The second base runs across the row and the third runs down, which is why the number steps
      // by 4 between cells: first 0 and third 1 give codons 1, 5, 9 and 13.
      for (int second = 0; second < 4; ++second) line += Cell(table, 16 * first + 4 * second + third) + " | ";
      lines.Add(line);
    }
    lines.Add(kSeparator);
  }
}

std::string CodeTableSheetName(const std::string& name) {
  return "Code Table " + name;
}

void WriteCodeTableSheet(const std::string& name, const std::string& table, TExcelWrite& sheet) {
  CheckTable(table);
  sheet.SetIsSpreadsheet(true);
  sheet.WriteValueLine("Code Table: " + name);
  for (int first = 0; first < 4; ++first)
    for (int third = 0; third < 4; ++third) {
      // The index is the one the text grid uses, so both forms show the same codons in the same
      // places.
      for (int second = 0; second < 4; ++second) sheet.Add(Cell(table, 16 * first + 4 * second + third));
      sheet.WriteLine(0);
    }
}

void WriteSynSiteStatisticsText(const std::string& name, const std::string& table, TStringList& lines) {
  CheckTable(table);
  TCodonInfo info;
  // The table has to be set before the site table is generated, because the counts depend on which
  // codons share an amino acid.
  info.SetCodeTable(table);
  info.GenerateSynSiteTable();
  lines.Add("Code Table: " + name);
  lines.Add("Method:     Nei-Gojobori (1986) methodology");
  info.WriteSynSiteTable(lines, true, false);
}

void WriteSynSiteStatisticsSheet(const std::string& name, const std::string& table, TExcelWrite& sheet) {
  CheckTable(table);
  TCodonInfo info;
  info.SetCodeTable(table);
  info.GenerateSynSiteTable();
  sheet.SetIsSpreadsheet(true);
  sheet.WriteValueLine("Code Table: " + name);
  sheet.WriteValueLine("(Method:  Nei-Gojobori (1986) methodology");
  info.WriteSynSiteTableToSpreadsheet(sheet, true, false);
  // Row 5 holds the headings over the two site columns and over the three redundancy columns.
  sheet.MergeCells({1, 5, 2, 5});
  // The merge positions rely on the rows written above, so adding or removing a title line means
  // moving both ranges.
  sheet.MergeCells({3, 5, 5, 5});
}

void DeliverReport(TExportType kind, const std::string& fileName, const TStringList& lines,
                   TExcelWrite& sheet, const std::string& editorCaption) {
  // Only one of the two forms is used: spreadsheet kinds ignore the lines, and the other kinds
  // ignore the sheet.
  if (IsSpreadsheetExportType(kind))
    SaveSpreadsheetOfKind(sheet, kind, fileName);
  else if (kind == EXTextSave)
    lines.SaveToFile(fileName);
  else
    OpenStringListInEditor(&lines, editorCaption);
}

int FindCodeTableName(const std::vector<std::string>& names, const std::string& wanted) {
  // With several equal names the first one wins.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameCodeTableName(names[i], wanted)) return static_cast<int>(i);
  return -1;
}

}  // namespace kest
