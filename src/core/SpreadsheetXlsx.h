#pragma once
// Saves a workbook as an Office Open XML workbook through libxlsxwriter.
#include <filesystem>
#include <string>
#include <vector>

#include "core/SpreadsheetWorkbook.h"

namespace kest {

// Throws EKestError with the reason on failure; an existing file is replaced only by a complete one.
void SaveWorkbookXlsx(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file);

// Sheet names as the Excel formats accept them: at most 31 characters, no leading or trailing apostrophe,
// unique ignoring case.
std::vector<std::string> ExcelSheetNames(const TSpreadsheetWorkbook& wb);

}  // namespace kest
