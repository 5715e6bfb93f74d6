#pragma once
// The sequence data export writer: the active sequence data as the explorer shows them, written in the
// native text format, NEXUS, PHYLIP, FASTA or a spreadsheet.
#include <string>

namespace kest {

class TD_InputSeqData;
class TExcelWrite;
class TSeqExportOptions;
class TStringList;

constexpr const char* kNoSitesToExportMessage =
    "Error: There are 0 selected sites in the currently chosen data subset.\r\nIf there is data then check "
    "your export settings for excluding gaps and ambiguous data.  This may cause there to be no valid sites.";

// See TD_InputSeqData::WriteExportToFile.
bool WriteSeqDataExport(TD_InputSeqData& data, const TSeqExportOptions& options, const std::string& fileName,
                        TExcelWrite* workbook, TStringList* list);

}  // namespace kest
