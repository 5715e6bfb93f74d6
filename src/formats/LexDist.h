#pragma once
// The reader of native-format distance files: a taxon list, then the lower-left or upper-right triangle of
// the pairwise distances.
#include <cstdint>
#include <memory>

#include "core/ThreadRanges.h"
#include "formats/Tokenizer.h"

namespace kest {

class TD_InputDistdata;

class TLexDist : public TTokenizer {
 public:
  TLexDist();
  ~TLexDist() override;

  void ReadHeader();
  // Reads the data part; true or raises. With swapFirstAndLast (the placement of a target taxon on a
  // tree) the first and last taxa change places in the matrix and in every per-taxon list.
  bool Read(bool swapFirstAndLast = false);

  void FormatVariable(const std::string& name, const std::string& value);
  void FormatEnd();

  // 0 on the diagonal; MissingDistance for a missing value.
  double GetDistance(int32_t i, int32_t j) const;
  // The distance data set of what was read: names, groups and sampling data, and the full square, whose
  // rows it shares with this reader.
  std::unique_ptr<TD_InputDistdata> BuildDistData() const;
  // What the reader accepted but the user should check (empty when nothing).
  std::string Warning;
  // Threads that read the values of a large matrix.
  int ReadThreads = ReadingThreads();

 private:
  void ReadData();
  // Row and column of the cell'th value in reading order.
  void CellAt(int64_t cell, int32_t& row, int32_t& col) const;
  // Copies the triangle that was read onto the other half of the square and finds its largest distance.
  void MirrorSquare();

  // The full square, row i at i * FSquareSize; values are read into the triangle the file gives.
  std::shared_ptr<double[]> FSquare;
  int32_t FSquareSize = 0;
  // The largest distance of the square once it is filled (0 when none is positive), else -1.
  double FLargest = -1.0;
  bool FHeaderEndedOnCommand = false;
};

}  // namespace kest
