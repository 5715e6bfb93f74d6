#pragma once
// Saves a workbook as an Excel 97-2003 workbook: a BIFF8 stream (numbers with formats, text, fonts, fills,
// borders, alignment, merges, widths and heights, several sheets) inside a compound document.
#include <filesystem>
#include <string>

#include "core/SpreadsheetWorkbook.h"

namespace kest {

// Throws EKestError with the reason on failure (also when a sheet exceeds 65536 rows or 256 columns).
void SaveWorkbookXls(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file);

// The BIFF8 workbook stream of a workbook (without its container).
std::string BuildBiff8Workbook(const TSpreadsheetWorkbook& wb);
// A compound document holding one stream of that name; streams under 4096 bytes are padded with zeros so
// that they live in regular sectors.
std::string BuildCompoundFile(const std::string& streamName, std::string data);

}  // namespace kest
