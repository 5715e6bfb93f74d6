#include "formats/LexDist.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/FreshMemory.h"
#include "core/PascalRtl.h"
#include "core/ThreadRanges.h"
#include "data/D_InputDistData.h"
#include "data/GeographicalInfo.h"
#include "data/OtuInfo.h"

namespace kest {

TLexDist::TLexDist() {
  OnFormatVariable = [this](const std::string& n, const std::string& v) { FormatVariable(n, v); };
  OnFormatEnd = [this] { FormatEnd(); };
}

TLexDist::~TLexDist() = default;

void TLexDist::CellAt(int64_t cell, int32_t& row, int32_t& col) const {
  const int64_t n = FSquareSize;
  if (DataFormat == snUpperMatrix) {
    // Row r begins at r (n - 1) - r (r - 1) / 2.
    auto begin = [n](int64_t r) { return r * (n - 1) - r * (r - 1) / 2; };
    auto r = static_cast<int64_t>(std::floor(
        (2.0 * n - 1 - std::sqrt((2.0 * n - 1) * (2.0 * n - 1) - 8.0 * static_cast<double>(cell))) / 2));
    r = std::clamp<int64_t>(r, 0, n - 2);
    while (r > 0 && begin(r) > cell) --r;
    while (r < n - 2 && begin(r + 1) <= cell) ++r;
    row = static_cast<int32_t>(r);
    col = static_cast<int32_t>(r + 1 + cell - begin(r));
  } else {
    // Row r (from 1) begins at r (r - 1) / 2.
    auto r = static_cast<int64_t>(std::floor((1 + std::sqrt(1 + 8.0 * static_cast<double>(cell))) / 2));
    r = std::clamp<int64_t>(r, 1, n - 1);
    while (r > 1 && r * (r - 1) / 2 > cell) --r;
    while (r < n - 1 && (r + 1) * r / 2 <= cell) ++r;
    row = static_cast<int32_t>(r);
    col = static_cast<int32_t>(cell - r * (r - 1) / 2);
  }
}

void TLexDist::ReadHeader() {
  FHeaderEndedOnCommand = ReadHeaderCommands();
}

void TLexDist::FormatVariable(const std::string& name, const std::string& value) {
  Information.Add(name + "=" + value);
  const std::string n = LowerCase(name);
  const std::string v = LowerCase(value);
  if (n == "datatype") {
    if (v != "distance") Error("Invalid Property");
    DataType = snDistance;
  } else if (n == "ntaxa") {
    NoOfTaxa = StrToInt(v);
  } else if (n == "dataformat") {
    if (v == "lowerleft")
      DataFormat = snLowerMatrix;
    else if (v == "upperright")
      DataFormat = snUpperMatrix;
    else if (v == "column")
      DataFormat = snColumn;
    else
      Error("Invalid Property");
  } else {
    Error("Invalid statement in format");
  }
}

void TLexDist::FormatEnd() {
  if (DataFormat == snNoToken) DataFormat = snLowerMatrix;
}

bool TLexDist::Read(bool swapFirstAndLast) {
  FormatEnd();
  ReadData();
  if (swapFirstAndLast && NoOfTaxa > 1) {
    // Rows, then columns: the square of the taxa in their new order.
    const auto n = static_cast<std::size_t>(FSquareSize);
    double* const first = FSquare.get();
    double* const last = first + (n - 1) * n;
    std::swap_ranges(first, first + n, last);
    for (double* row = first; row <= last; row += n) std::swap(row[0], row[n - 1]);
    SwapTaxa(0, NoOfTaxa - 1);
  }
  return true;
}

void TLexDist::ReadData() {
  if (FHeaderEndedOnCommand) Error("Command statements are not allowed in the distance data files.");
  uint8_t kind = NextToken();
  int32_t count = 0;
  // Names as the list compares them, ignoring case: looking each up in the list would take n^2 steps.
  std::unordered_set<std::string> seen;
  for (;; kind = NextToken()) {
    if (kind == '!') Error("Command statements are not allowed in the distance data files.");
    if (SkipCommentOrQuote(kind)) continue;
    if (kind == tkEnd) Error("Unexpected end of file while reading taxa names.");
    if (kind != '#') break;
    ReadTaxonName();
    if (!seen.insert(LowerCase(CurrentTaxon.Name)).second) Error("Kest has detected duplicate taxa labels.");
    AddCurrentTaxon();
    ++count;
  }
  if (NoOfTaxa > 0 && NoOfTaxa != count)
    Error(Format(
        "Number of declared taxa (%d in !Format section) doens't match the number Kest read (%d).  Check for "
        "invalid characters in taxa names; Taxa which are missing or added but not declared in the !Format "
        "section.",
        NoOfTaxa, count));
  if (count < 3) ErrorNoLine("Pairwise distance for at least 3 taxa should be included in the file.");
  // No reading of the column layout is defined: zeros in its place would pass for distances.
  if (DataFormat == snColumn)
    Error("Distances in the column layout cannot be read; write them lower-left or upper-right.");
  FSquare.reset();
  FSquareSize = 0;
  FLargest = -1.0;
  FSquare =
      NewFaultedInDoubles(static_cast<std::size_t>(count) * static_cast<std::size_t>(count), ReadThreads);
  FSquareSize = count;
  double* const square = FSquare.get();

  const int32_t n = count;
  const bool upper = DataFormat == snUpperMatrix;
  // The cells in reading order, row by row of the triangle the format names.
  const int64_t cells = upper || DataFormat == snLowerMatrix ? static_cast<int64_t>(n) * (n - 1) / 2 : 0;
  int32_t row = upper ? 0 : 1;
  int32_t col = upper ? 1 : 0;
  auto advance = [&](int32_t& r, int32_t& c) {
    if (++c < (upper ? n : r)) return;
    ++r;
    c = upper ? r + 1 : 0;
  };
  // The token that ended the taxon list is the first value.
  double number = 0;
  bool parsed = false;
  // Runs of plain values are read ahead on several threads; after a run cut short by something else (a
  // comment, a bad value) the next try waits longer, so that a file full of comments is read as fast.
  int64_t nextBulk = 0;
  int64_t bulkGap = 4096;
  const auto storeRun = [&](int64_t first, const double* values, std::size_t count) {
    int32_t r = 0, c = 0;
    CellAt(first, r, c);
    for (std::size_t i = 0; i < count; ++i) {
      square[static_cast<int64_t>(r) * n + c] = values[i] < 0 ? MissingDistance : values[i];
      advance(r, c);
    }
  };
  for (int64_t k = 0; k < cells; ++k) {
    const bool last = k + 1 == cells;
    double value = MissingDistance;
    if (TokenKind() == tkWord) {
      const std::string& w = TokenText();
      if (w == "?") {
        value = MissingDistance;
      } else if (parsed || (IsNumericText(w) && TryStrToFloat(w, value))) {
        if (parsed) value = number;
        if (value < 0) value = MissingDistance;
        // Some editors end a file without a line end; a file cut short inside its last number ends so too
        // ("0.35" cut to "0"): the matrix is read, and the user is asked to check that number.
        if (last && AtInputEnd())
          Warning =
              "The file ends right after its last distance, " + w +
              ", with no line end. If the file was cut short, that value may be incomplete: please check "
              "it.";
      } else {
        Error("Expecting a distance value, but found :" + w);
      }
    }
    square[static_cast<int64_t>(row) * n + col] = value;
    if (last) break;
    // The last value is left to the loop, which looks at what follows it.
    if (k >= nextBulk && cells - k - 2 > 0) {
      const int64_t from = k + 1;
      const int64_t taken = TakePlainNumbers(cells - k - 2, MissingDistance, ReadThreads,
                                             [&](int64_t first, const double* values, std::size_t count) {
                                               storeRun(from + first, values, count);
                                             });
      if (taken < cells - k - 2) {
        nextBulk = k + taken + bulkGap;
        bulkGap *= 2;
      }
      k += taken;
      CellAt(k, row, col);
    }
    uint8_t next = NextNumberToken(number, parsed);
    while (next == '[' || next == '"') {
      ReadUntil(next == '[' ? ']' : '"');
      next = NextNumberToken(number, parsed);
    }
    if (next == tkEnd) {
      int32_t nextRow = row, nextCol = col;
      advance(nextRow, nextCol);
      if (nextRow == row)
        Error(Format("End of file seen prematurely while reading the distance pair %d,%d", row + 1,
                     nextCol + 1));
      Error(Format("End of file seen prematurely at the distance pair %d,%d", nextRow + 1, col + 2));
    }
    advance(row, col);
  }
  MirrorSquare();
  NoOfTaxa = count;
}

void TLexDist::MirrorSquare() {
  const auto n = static_cast<std::size_t>(FSquareSize);
  double* const square = FSquare.get();
  const bool fromUpper = DataFormat == snUpperMatrix;
  // A block of rows and columns at a time (a column read cell by cell misses the cache at every cell),
  // blocks of rows on several threads.
  constexpr std::size_t kBlock = 64;
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  // The largest distance is found on the way: every value read passes through here once.
  std::vector<double> most(blocks, 0.0);
  RunPiecesOnDemand(ReadThreads, static_cast<int64_t>(blocks), [&](int64_t piece) {
    const auto b = static_cast<std::size_t>(piece);
    const std::size_t i0 = b * kBlock, i1 = std::min(n, i0 + kBlock);
    double m = 0.0;
    for (std::size_t j0 = i0; j0 < n; j0 += kBlock)
      for (std::size_t j = std::max(j0, i0 + 1); j < std::min(n, j0 + kBlock); ++j)
        for (std::size_t i = i0; i < std::min(i1, j); ++i) {
          // (i, j) above the diagonal, (j, i) below it.
          const double d = fromUpper ? square[i * n + j] : square[j * n + i];
          square[fromUpper ? j * n + i : i * n + j] = d;
          m = d > m ? d : m;
        }
    most[b] = m;
  });
  FLargest = most.empty() ? 0.0 : *std::max_element(most.begin(), most.end());
}

double TLexDist::GetDistance(int32_t i, int32_t j) const {
  if (i == j) return 0.0;
  if (!FSquare || i < 0 || j < 0 || i >= FSquareSize || j >= FSquareSize)
    throw EKestError("Index overrun in TLexDist.");
  return FSquare[static_cast<std::size_t>(i) * static_cast<std::size_t>(FSquareSize) +
                 static_cast<std::size_t>(j)];
}

std::unique_ptr<TD_InputDistdata> TLexDist::BuildDistData() const {
  auto d = std::make_unique<TD_InputDistdata>();
  d->NoOfTaxa = NoOfTaxa;
  d->OtuInfos = std::make_unique<TAllOtuInfo>();
  d->OtuInfos->SetNoOfOtus(NoOfTaxa);
  const auto n = static_cast<std::size_t>(std::max(0, NoOfTaxa));
  // Before a reading, the rows of what GetDistance answers.
  std::shared_ptr<double[]> square = FSquare;
  if (!square || FSquareSize != NoOfTaxa) {
    square = std::shared_ptr<double[]>(new double[std::max<std::size_t>(1, n * n)]());
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        square[i * n + j] = GetDistance(static_cast<int32_t>(i), static_cast<int32_t>(j));
  }
  for (int32_t i = 0; i < NoOfTaxa; ++i) {
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i;
    o->Name = GetOtuName(i);
    if (const TGeographicalInfo* g = GetGeographicalInfo(i)) o->AssignGeographicalInfo(*g);
    o->GeoInfo->Group = GetGroupName(i);
    o->IsOutgroup = IsOutgroupTaxon(i);
    // Every taxon of a read matrix takes part until the user leaves one out.
    o->IsUsed = true;
    o->SetDistanceRow(square, static_cast<std::size_t>(i) * n);
    d->OtuInfos->SetInfo(i, std::move(o));
  }
  if (square == FSquare && FLargest >= 0)
    d->Initialize(FLargest);
  else
    d->Initialize();
  return d;
}

}  // namespace kest
