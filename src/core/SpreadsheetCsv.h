#pragma once
// Delimited text of a workbook sheet: every row up to the sheet's used width, fields quoted with double
// quotes when they hold the delimiter, a quote or a line break. Numbers are written either as their formats
// show them or, exactly, as the shortest text that reads back as the stored value.
#include <filesystem>
#include <string>
#include <vector>

#include "core/SpreadsheetWorkbook.h"

namespace kest {

std::vector<std::string> WorkbookCsvLines(const TSpreadsheetWorkbook& wb, int sheet, char delimiter,
                                          bool exactNumbers = false);
// Writes the first sheet, one line per row ending in "\n"; throws EKestError on failure.
void SaveWorkbookCsv(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file, char delimiter,
                     bool exactNumbers = false);

}  // namespace kest
