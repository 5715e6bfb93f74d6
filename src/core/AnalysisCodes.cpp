#include "core/AnalysisCodes.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "core/ActiveDataType.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"

namespace kest {

namespace {
std::mutex& CoresLock() {
  static std::mutex m;
  return m;
}
std::function<int()>& CoresQuery() {
  static std::function<int()> q;
  return q;
}
}  // namespace

int GetNumberOfCores() {
  std::function<int()> q;
  {
    std::lock_guard<std::mutex> g(CoresLock());
    q = CoresQuery();
  }
  if (q) return q();
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? -1 : static_cast<int>(n);
}

void SetNumberOfCoresQuery(std::function<int()> query) {
  std::lock_guard<std::mutex> g(CoresLock());
  CoresQuery() = std::move(query);
}

bool IsMLTimingOperation(TDistTreeDlgOption op) {
  return HasOperationFlags(op, kOpDating | kOpML);
}

bool IsBlensOrLsOperation(TDistTreeDlgOption op) {
  return HasOperationFlags(op, kOpDating) && !IsMLOperation(op);
}

bool IsBlensOperation(TDistTreeDlgOption op) {
  return HasOperationFlags(op, kOpBlensOnly);
}

bool IsDeduRodaOperation(TDistTreeDlgOption op) {
  return InRun(op, kDeduRodaOps);
}

bool IsRizIvozFamilyOperation(TDistTreeDlgOption op) {
  return HasOperationFlags(op, kOpDating);
}

int MaxThreadsForOperation(TDistTreeDlgOption op) {
  int n = GetNumberOfCores() - 1;
  switch (op) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoMLTree:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMLComputePattern:
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLInferSiteBySiteRates:
    case dtdoMLComputeUserTreeBLens:
    case dtdoRizIvozML:
    case dtdoMLInferAncSeqVorel:
    case dtdoDeduRodaML:
    case dtdoEpML:
    case dtdoRidtML:
    case dtdoZEZI:
      n = std::min(n, 4);
      break;
    case dtdoMLModelTest:
    case dtdoMLDorirOzodu: {
      const TActiveSeqDataKind kind = ActiveSeqDataKind();
      n = std::min(n, kind.HasSeqData && (kind.IsAmino || kind.IsCoding) ? 8 : 6);
      break;
    }
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoMPTree:
    case dtdoUPGMATree:
      n = std::min(n, 8);
      break;
    default:
      break;
  }
  // One processor, or a failed query, must still leave one thread to run on.
  return std::max(n, 1);
}

std::string DataTypeToDisplayString(int code) {
  switch (code) {
    case kDataTypeNoncoding:
      return "Nucleotide (Non-coding)";
    case kDataTypeCoding:
      return "Nucleotide(Coding)";
    case kDataTypeAmino:
      return "Amino Acid";
    case kDataTypeDistance:
      return "Distance Matrix (Kest format)";
    default:
      return std::string();
  }
}

int StringToDataType(const std::string& text) {
  if (text == "Nucleotide (Non-coding)" || text == "Nucleotide(Coding)") return kDataTypeNoncoding;
  if (text == "Amino Acid") return kDataTypeAmino;
  if (text == "Distance Matrix (Kest format)") return kDataTypeDistance;
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "dna" || lower == "rna" || lower == "nucleotide" || lower == "snnucleotide")
    return kDataTypeNoncoding;
  if (lower == "protein" || lower == "snprotein") return kDataTypeAmino;
  if (lower == "distance" || lower == "sndistance") return kDataTypeDistance;
  return 0;
}

int ExportTypeToSpreadsheetFormat(int kind) {
  switch (kind) {
    case 0:
      return 8;
    case 2:
    case 3:
      return 4;
    case 4:
    case 5:
      return 3;
    case 6:
    case 7:
      return 1;
    case 8:
    case 9:
      return 0;
    case 10:
      return 6;
    case 12:
    case 13:
      return 2;
    default:
      return 7;
  }
}

std::string ExportTypeExtension(int kind) {
  return SpreadsheetFormatExtension(ExportTypeToSpreadsheetFormat(kind));
}

std::string SpreadsheetFormatExtension(int format) {
  static const char* const kExt[] = {".xlsx", ".xls", ".ods", ".csv", ".txt", ".kst", ".fas"};
  if (format < 0 || format > 6) return std::string();
  return kExt[format];
}

bool IsDisplayExportType(int kind) {
  return kind == 4 || kind == 6 || kind == 8 || kind == 12;
}
bool IsSpreadsheetExportType(int kind) {
  return IsSpreadsheetFormat(ExportTypeToSpreadsheetFormat(kind));
}
bool IsSaveOnlyExportType(int kind) {
  return kind == 5 || kind == 7 || kind == 9 || kind == 13;
}
bool IsTextExportType(int kind) {
  return kind == 2 || kind == 3;
}
bool IsSpreadsheetFormat(int format) {
  return format >= 0 && format <= 3;
}
bool CanOfferXlsExport() {
  return false;
}

TSessionVersionPair GetSessionVersionPair() {
  return {1, 10};
}

bool TargetUsesExtendedFloats(int targetCode) {
  switch (targetCode) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 10:
      return true;
    default:
      return false;
  }
}

int DensityKindToCalibrationType(int densityKind) {
  switch (densityKind) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 8;
    default:
      return 9;
  }
}

void WriteKaoHeader(TStringList& list, const TKaoKeyValueFormat& keyValueFormat) {
  list.Insert(0, keyValueFormat("ver", GetBuildString() + " " + PlatformName()));
  list.Insert(0, "[ Kestinfo ]");
  list.Insert(
      0, "; Instead of modifying this file, simply create a new Kest Analysis Options file by using Kest.");
  list.Insert(0, "; Please do not edit this file! If this file is modified, results are unpredictable.");
}

int ShowCustomMessageDlg(const std::string& message, const std::string& caption,
                         const std::string& checkBoxCaption, bool& checked, int optionFlags,
                         int helpContext) {
  TCustomMsgRequest request;
  request.Caption = caption;
  request.Message = message;
  request.CheckBoxCaption = checkBoxCaption;
  request.Checked = checked;
  request.OptionSwitch = (optionFlags & kCustomMsgOptionSwitch) != 0;
  request.CloseQuestion = message == kCloseQuestion;
  request.HelpContext = helpContext;
  const int result = UI().CustomMessageDlg(request);
  checked = request.Checked;
  return result;
}

}  // namespace kest
