#include "formats/LexDist.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/PascalRtl.h"
#include "data/D_InputDistData.h"
#include "data/GeographicalInfo.h"
#include "data/OtuInfo.h"

namespace kest {

TLexDist::TLexDist() {
  OnFormatVariable = [this](const std::string& n, const std::string& v) { FormatVariable(n, v); };
  OnFormatEnd = [this] { FormatEnd(); };
}

TLexDist::~TLexDist() {
  FreeDistMatrix(FDistMat, FMatrixRows);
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
    SwapTaxaLower(FDistMat, NoOfTaxa, 0, NoOfTaxa - 1);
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
  FreeDistMatrix(FDistMat, FMatrixRows);
  FDistMat = NewDistMatrix(count, false);
  FMatrixRows = count;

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
    if (upper)
      FDistMat[col][row] = value;
    else
      FDistMat[row][col] = value;
    if (last) break;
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
  NoOfTaxa = count;
}

double TLexDist::GetDistance(int32_t i, int32_t j) const {
  if (i == j) return 0.0;
  if (!FDistMat || i < 0 || j < 0 || i >= FMatrixRows || j >= FMatrixRows)
    throw EKestError("Index overrun in TLexDist.");
  return FDistMat[std::max(i, j)][std::min(i, j)];
}

std::unique_ptr<TD_InputDistdata> TLexDist::BuildDistData() const {
  auto d = std::make_unique<TD_InputDistdata>();
  d->NoOfTaxa = NoOfTaxa;
  d->OtuInfos = std::make_unique<TAllOtuInfo>();
  d->OtuInfos->SetNoOfOtus(NoOfTaxa);
  for (int32_t i = 0; i < NoOfTaxa; ++i) {
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i;
    o->Name = GetOtuName(i);
    if (const TGeographicalInfo* g = GetGeographicalInfo(i)) o->AssignGeographicalInfo(*g);
    o->GeoInfo->Group = GetGroupName(i);
    o->IsOutgroup = IsOutgroupTaxon(i);
    // Every taxon of a read matrix takes part until the user leaves one out.
    o->IsUsed = true;
    // The lower triangle's row, then its column below the diagonal: GetDistance's checks per cell of the
    // square were a tenth of the reading.
    std::vector<double> row(static_cast<std::size_t>(NoOfTaxa), 0.0);
    if (FDistMat && NoOfTaxa <= FMatrixRows) {
      for (int32_t j = 0; j < i; ++j) row[static_cast<std::size_t>(j)] = FDistMat[i][j];
      for (int32_t j = i + 1; j < NoOfTaxa; ++j) row[static_cast<std::size_t>(j)] = FDistMat[j][i];
    } else {
      for (int32_t j = 0; j < NoOfTaxa; ++j) row[static_cast<std::size_t>(j)] = GetDistance(i, j);
    }
    o->SetDistanceRow(std::move(row));
    d->OtuInfos->SetInfo(i, std::move(o));
  }
  d->Initialize();
  return d;
}

}  // namespace kest
