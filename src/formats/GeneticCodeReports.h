#pragma once
// What the genetic-code selection window shows of a code table: the table as a codon grid and the numbers
// of synonymous and nonsynonymous sites of its codons, each as text lines and as a sheet; and how a code
// is found by name.
#include <string>
#include <vector>

#include "core/ExportType.h"

namespace kest {

class TExcelWrite;
class TStringList;

// The title, five separators and one line per first and third base with the four codons of that row.
void WriteCodeTableText(const std::string& name, const std::string& table, TStringList& lines);
// A title row and the same 16 rows of four cells, on the writer's first sheet.
void WriteCodeTableSheet(const std::string& name, const std::string& table, TExcelWrite& sheet);
// The name of the sheet of WriteCodeTableSheet.
std::string CodeTableSheetName(const std::string& name);

// Nei-Gojobori synonymous and nonsynonymous sites of every codon of the table.
void WriteSynSiteStatisticsText(const std::string& name, const std::string& table, TStringList& lines);
void WriteSynSiteStatisticsSheet(const std::string& name, const std::string& table, TExcelWrite& sheet);

// Hands a report over by the output kind: display kinds of a spreadsheet save the sheet to the (temporary)
// file and open it with the desktop's application, save kinds save it; EXTextSave writes the lines to the
// file; any other kind shows the lines in the text editor under the caption.
void DeliverReport(TExportType kind, const std::string& fileName, const TStringList& lines,
                   TExcelWrite& sheet, const std::string& editorCaption);

// The index of the name that equals the wanted one, both trimmed with blanks as underscores, ignoring
// case; -1 when none does.
int FindCodeTableName(const std::vector<std::string>& names, const std::string& wanted);

}  // namespace kest
