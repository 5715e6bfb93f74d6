#pragma once
// The shared vocabulary every module includes first: array and matrix types, shared enumerations, the
// carriers of values queued to the GUI thread, the sequence-search hit, and fixed texts.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace kest {

// The original's 80-bit real: double buys the same accuracy that users see and is faster.
using Extended = double;

// A flag stored in one byte, so that threads may write neighbouring flags of one array (std::vector<bool>
// packs bits and would make such writes race).
struct TBooleanByte {
  bool Value = false;
  TBooleanByte() = default;
  TBooleanByte(bool v) : Value(v) {}  // NOLINT(google-explicit-constructor): used as a bool
  operator bool() const { return Value; }
};

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// 0x00BBGGRR, the colour layout of the drawing settings and spreadsheets.
using TColor = uint32_t;
// The toolkit's default colour, and its colour for disabled text (system colours, resolved by the window
// that draws them).
constexpr TColor clDefault = 0x1FFFFFFF;
constexpr TColor clGrayText = 0x80000011;

constexpr TColor RGBToColor(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr int Red(TColor c) {
  return static_cast<int>(c & 0xFF);
}
constexpr int Green(TColor c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int Blue(TColor c) {
  return static_cast<int>((c >> 16) & 0xFF);
}

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

using TIntArray = std::vector<int32_t>;
using TArrayOfInteger = std::vector<int32_t>;
using T2DArrayOfInteger = std::vector<TIntArray>;
using T2dArrayOfLongInt = std::vector<std::vector<int32_t>>;
using TArrayOfExt = std::vector<Extended>;
using TDivTimesArray = std::vector<Extended>;
using T2DExtArray = std::vector<std::vector<Extended>>;
using T2dArrayOfExtended = std::vector<std::vector<Extended>>;
using TBoolArray = std::vector<TBooleanByte>;
using TArrayOfBoolean = std::vector<TBooleanByte>;
using TBoolArrayArray = std::vector<TBoolArray>;
using TArrayOfString = std::vector<std::string>;
using T2DStringArray = std::vector<TArrayOfString>;
using TPointArray = std::vector<TPoint>;
using TArrayOfPAnsiChar = std::vector<char*>;

// Rows and matrices in manually allocated memory (std::malloc/std::calloc; released with FreeMemAndNil).
// A matrix is an allocated vector of allocated rows, which need not have equal lengths.
using PArrayOfExtended = Extended*;
using PMatrixOfExtended = PArrayOfExtended*;
// The declared bounds of the original's fixed-layout types: the largest counts that fit in 2^31 bytes.
constexpr int64_t kMaxArrayOfExtendedElements = 214748364;
constexpr int64_t kMaxMatrixOfExtendedRows = 536870911;

// Releases a block obtained from std::malloc/std::calloc and sets the pointer to null; a null block is left
// alone, so a second call does nothing. The size is accepted for the callers' sake: the C heap needs none.
template <class T>
void FreeMemAndNil(T*& block, int size = -1) {
  (void)size;
  if (block == nullptr) return;
  std::free(static_cast<void*>(block));
  block = nullptr;
}

enum TRizIvozVarianceMethod { rvmNone, rvmBootstrap, rvmRates, rvmSampling, rvmRatesAndSampling };
enum TTreeStyle { tsTraditional, tsRadiation, tsCircle };
enum TBranchStyle { bsRectangular, bsCurved, bsStraight };
enum TBranchInfoPosition { bipAutomatic, bipAboveBranch, bipBelowBranch };
enum TClockType { ctGlobal, ctLocal, ctUnknown };
enum TClockLevel { clNoStdErr, clOneStdErr, clTwoStdErr, clThreeStdErr, clUnknown };

// A string handed to a call queued to the GUI thread; guarded because the writer and the reader may be
// different threads.
class TASyncString {
 public:
  TASyncString() = default;
  explicit TASyncString(std::string v) : FValue(std::move(v)) {}
  std::string Value() const {
    std::lock_guard<std::mutex> g(FLock);
    return FValue;
  }
  void SetValue(const std::string& v) {
    std::lock_guard<std::mutex> g(FLock);
    FValue = v;
  }

 private:
  mutable std::mutex FLock;
  std::string FValue;
};

// A Boolean handed to a call queued to the GUI thread.
class TASyncBoolean {
 public:
  TASyncBoolean() = default;
  explicit TASyncBoolean(bool v) : FValue(v) {}
  bool Value() const {
    std::lock_guard<std::mutex> g(FLock);
    return FValue;
  }
  void SetValue(bool v) {
    std::lock_guard<std::mutex> g(FLock);
    FValue = v;
  }

 private:
  mutable std::mutex FLock;
  bool FValue = false;
};

// One hit of a motif search over the sequences.
class TSearchResult {
 public:
  int32_t StartSite = 0;      // 0-based site where the match begins
  int32_t TaxonIndex = 0;     // row of the searched taxon
  int32_t EndSite = 0;        // site just after the last covered site
  std::string Motif;          // as the user entered it
  std::string SearchedMotif;  // per motif position: the motif character when it matched, else "?"
  std::string CoveredText;    // the sequence characters of all covered sites, gaps included
};

// Sequence-type words handed to the aligner after "-seqtype=".
constexpr const char* SeqTypeDNA = "DNA";
constexpr const char* SeqTypeProtein = "Protein";
constexpr const char* SeqTypeCDNA = "cDNA";
// Written for fields that cannot be determined in system information and usage reports.
constexpr const char* UnknownText = "Unknown";
// External tools are found on PATH (or by setting) under their Debian names.
constexpr const char* MuscleExeName = "muscle";
constexpr const char* IQTreeExeName = "iqtree2";
// Base names of the external tools' work files.
constexpr const char* IQTreeResultPrefix = "IQTree-2-result";
constexpr const char* MuscleInputBaseName = "SelectedDataFromKest";
constexpr const char* MuscleResultBaseName = "MuscleResultForSelectedData";
constexpr const char* MuscleLogBaseName = "MuscleRunLog";

}  // namespace kest
