#pragma once
// One sequencer trace in memory: four curves (A, C, G, T), the called bases with their peaks and the
// masked ends; read from ABIF and SCF files, written as SCF 3.00.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

using TTrace = std::vector<int16_t>;

// The nucleotide complement (IUPAC, case kept); anything else is '?'.
char ComplementBase(char base);

class TTraceData {
 public:
  int32_t NoOfBases = 0;
  int32_t NoOfPoints = 0;
  std::string FileName;
  std::string SampleName;
  std::array<TTrace, 4> Traces;
  std::vector<char> Bases;
  std::vector<int32_t> PeakPos;
  int32_t MaxValue = 0;
  int32_t LeftClip = 0;
  int32_t RightClip = 0;

  // False for a file that is no trace or is damaged (nothing of it is kept); raises EKestError naming the
  // file when it cannot be read.
  bool LoadFromFile(const std::string& fileName);
  // The same on bytes in hand; fileName only names the trace.
  bool LoadFromBytes(std::string_view bytes, const std::string& fileName);
  // Written to a temporary file that replaces the old one, so a failed write keeps it.
  void SaveToSCF(const std::string& fileName);
  std::string SCFBytes() const;
  void ReverseComplement();
  std::string GetSequence() const;
  void SetNoOfBases(int32_t n);
  void SetNoOfPoints(int32_t n);
  void UpdateMaxValue();
  bool IsMasked(int32_t i) const { return i < LeftClip || i >= RightClip - 1; }

 private:
  void ReadScf(std::string_view bytes);
  void ReadAbif(std::string_view bytes);
};

}  // namespace kest
