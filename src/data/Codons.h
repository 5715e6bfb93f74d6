#pragma once
// One genetic code as 64 amino-acid letters, with codon codes, position redundancy and synonymous sites,
// and the Nei-Gojobori tables of synonymous and nonsynonymous changes between every pair of codons.
#include <array>
#include <cstdint>
#include <string>

#include "core/StringList.h"

namespace kest {

class TExcelWrite;

// Codon code = 16 x first + 4 x second + third base, with T/U 0, C 1, A 2, G 3; 64 or more is no codon.
class TCodons {
 public:
  TCodons();
  virtual ~TCodons() = default;

  // Raises "Invalid code table: " and the text unless it has exactly 64 characters; letters that are no
  // amino acid become stops.
  void SetCodeTable(const std::string& table);
  const std::string& CodeTable() const { return FCodeTable; }
  bool IsCodeTableSet() const { return FIsCodeTableSet; }

  // A codon holding anything but A, C, G, T or U has a code of 192 or more.
  static uint8_t EncodeCodon(char b1, char b2, char b3);
  static std::string DecodeCodon(int32_t code);
  static bool IsInvalidCodon(int32_t code) { return code >= 64; }
  char GetAminoAcid(uint8_t code) const { return GetAminoAcid(static_cast<int32_t>(code)); }
  char GetAminoAcid(int32_t code) const;
  static int32_t NumDiffPositions(int32_t a, int32_t b);
  static int32_t CombineCodonPosition(int32_t a, int32_t b, int32_t position);
  static bool IsDifferentAt(int32_t a, int32_t b, int32_t position);
  static bool IsTransitionAt(int32_t a, int32_t b, int32_t position);
  static bool IsTransversionAt(int32_t a, int32_t b, int32_t position);

  // 0, 2 or 4: three-fold degenerate positions count as two-fold.
  int32_t GetRedundancy(int32_t code, int32_t position);
  // 0 to 4: a two-fold position is 2 when its synonymous neighbour is a transition away, else 1.
  int32_t GetExtendedRedundancy(int32_t code, int32_t position);
  // Nei-Gojobori synonymous sites; changes to stop codons count on neither side.
  double GetNoOfSynSites(int32_t code, double transitionWeight) const;
  // The redundancy as computed (3 for three-fold); the table is computed when needed.
  int32_t StoredRedundancy(int32_t code, int32_t position);

  static constexpr std::array<int32_t, 3> PositionMasks = {48, 12, 3};
  static constexpr std::array<int32_t, 3> PositionShifts = {4, 2, 0};
  static constexpr int32_t CodonMask = 63;

 protected:
  bool IsStop(int32_t code) const { return FCodeTable[static_cast<std::size_t>(code)] == '*'; }
  static int32_t BaseAt(int32_t code, int32_t position) {
    return (code & PositionMasks[static_cast<std::size_t>(position)]) >>
           PositionShifts[static_cast<std::size_t>(position)];
  }
  static int32_t WithBase(int32_t code, int32_t position, int32_t base);

  std::string FCodeTable;
  std::array<std::array<int32_t, 3>, 64> FRedundancy{};
  std::array<std::array<int32_t, 3>, 64> FExtRedundancy{};
  bool FIsCodeTableSet = false;
  bool FIsRedundancyReady = false;
  bool FIsExtRedundancyReady = false;

 private:
  void ComputeRedundancy();
  void ComputeExtRedundancy();
};

// A genetic code with its synonymous-site table and the pair tables of changes, split into transitions and
// transversions, over all pathways that avoid stop codons.
class TCodonInfo : public TCodons {
 public:
  TCodonInfo();

  bool GenerateSynSiteTable();
  bool GenerateChangeTable();
  bool IsSynSiteTableReady() const { return FIsSynSiteTableReady; }
  bool IsChangeTableReady() const { return FIsChangeTableReady; }

  double GetSynSites(int32_t code) const;
  double GetNonSynSites(int32_t code) const;
  int32_t GetTotalChanges(int32_t a, int32_t b) const;
  double GetSynDiff(int32_t a, int32_t b) const;
  double GetNonsynDiff(int32_t a, int32_t b) const;
  double GetSynTransitions(int32_t a, int32_t b) const;
  double GetNonsynTransitions(int32_t a, int32_t b) const;
  double GetSynTransversions(int32_t a, int32_t b) const;
  double GetNonsynTransversions(int32_t a, int32_t b) const;

  // Raw cells: [h][l] with h > l holds synonymous changes, [l][h] nonsynonymous ones; -1 not computed.
  int32_t TransitionCount(int32_t row, int32_t col) const { return FTs[row][col]; }
  int32_t TransversionCount(int32_t row, int32_t col) const { return FTv[row][col]; }

  void WriteSynSiteTable(TStringList& lines, bool siteTable, bool changeTable);
  // The same tables as rows of the first sheet.
  void WriteSynSiteTableToSpreadsheet(TExcelWrite& xls, bool siteTable, bool changeTable);

  double TransitionWeight = 1.0;

 private:
  struct TFour {
    int32_t SynTs = 0, NonTs = 0, SynTv = 0, NonTv = 0;
  };
  bool Computed(int32_t h, int32_t l) const { return FTs[h][l] != -1; }
  TFour Cells(int32_t a, int32_t b) const;
  void Store(int32_t h, int32_t l, const TFour& f);
  void ProcessPair(int32_t h, int32_t l);
  void CountOneStep(int32_t h, int32_t l, int32_t position);
  void CountTwoSteps(int32_t h, int32_t l, int32_t p1, int32_t p2);
  void CountThreeSteps(int32_t h, int32_t l);
  double Normalised(int32_t a, int32_t b, bool syn, bool ts, bool tv) const;
  std::string CodonLabel(int32_t code) const;

  std::array<double, 64> FSynSites{};
  std::array<std::array<int32_t, 64>, 64> FTs{};
  std::array<std::array<int32_t, 64>, 64> FTv{};
  bool FIsSynSiteTableReady = false;
  bool FIsChangeTableReady = false;
};

}  // namespace kest
