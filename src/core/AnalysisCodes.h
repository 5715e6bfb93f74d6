#pragma once
// Small decisions many analyses share: operation families, thread caps, data-type names, export kinds and
// their file formats, stored session targets, the analysis-options file header and the front of the shared
// custom message dialog.
#include <cstdint>
#include <functional>
#include <string>

#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"

namespace kest {

// Operation families of the divergence-time methods.
bool IsMLTimingOperation(TDistTreeDlgOption op);
bool IsBlensOrLsOperation(TDistTreeDlgOption op);
bool IsBlensOperation(TDistTreeDlgOption op);
bool IsDeduRodaOperation(TDistTreeDlgOption op);
bool IsRizIvozFamilyOperation(TDistTreeDlgOption op);

// Data-type codes.
constexpr int kDataTypeNoncoding = 2;
constexpr int kDataTypeCoding = 24;
constexpr int kDataTypeAmino = 3;
constexpr int kDataTypeDistance = 4;

// Processors the platform reports; -1 when the query fails.
int GetNumberOfCores();
// Replaces the processor query (tests); an empty function restores the platform's.
void SetNumberOfCoresQuery(std::function<int()> query);
// The worker threads an operation may use: one fewer than the processors, capped by the operation, and
// never fewer than one.
int MaxThreadsForOperation(TDistTreeDlgOption op);

std::string DataTypeToDisplayString(int code);
int StringToDataType(const std::string& text);

// Export kinds (one byte) and the spreadsheet writer's format codes: 0 XLSX, 1 XLS, 2 ODS, 3 CSV, 4 text,
// 5 native text, 6 FASTA, 7 and 8 none.
int ExportTypeToSpreadsheetFormat(int kind);
std::string ExportTypeExtension(int kind);
std::string SpreadsheetFormatExtension(int format);
bool IsDisplayExportType(int kind);
// CSV, XLS, XLSX or ODS, to display or to save.
bool IsSpreadsheetExportType(int kind);
bool IsSaveOnlyExportType(int kind);
bool IsTextExportType(int kind);
bool IsSpreadsheetFormat(int format);
// The XLS kinds need a desktop spreadsheet application that this platform cannot be asked about.
bool CanOfferXlsExport();

// This build's session target code and the byte width of its reals.
struct TSessionVersionPair {
  int32_t Target;
  int32_t FloatBytes;
};
TSessionVersionPair GetSessionVersionPair();
bool TargetUsesExtendedFloats(int targetCode);

int DensityKindToCalibrationType(int densityKind);

// Formats one line of an analysis-options file from a key and a value.
using TKaoKeyValueFormat = std::function<std::string(const std::string& key, const std::string& value)>;
// Inserts the four header lines at the top of an analysis-options text.
void WriteKaoHeader(TStringList& list, const TKaoKeyValueFormat& keyValueFormat);

// The question asked before the program closes with data open (52 characters, blanks included).
constexpr const char* kCloseQuestion = "Are you sure you want to close Kest?                ";

// Bit 0 of the option flags: OK answers Yes and Cancel No (else OK and Abort).
constexpr int kCustomMsgOptionSwitch = 1;
// Shows the shared custom message dialog; returns its modal result and writes the check box back.
int ShowCustomMessageDlg(const std::string& message, const std::string& caption,
                         const std::string& checkBoxCaption, bool& checked, int optionFlags, int helpContext);

}  // namespace kest
