#pragma once
// Saves a workbook as an OpenDocument spreadsheet: a zip package (through libzip) whose content.xml holds
// the sheets with their cell styles, number styles, merges, column widths and row heights.
#include <filesystem>

#include "core/SpreadsheetWorkbook.h"

namespace kest {

// Throws EKestError with the reason on failure; an existing file is replaced only by a complete one.
void SaveWorkbookOds(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file);

}  // namespace kest
