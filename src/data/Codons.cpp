/*
 * Packs a codon into six bits, two per base, so that swapping, comparing and classifying bases
 * become mask, shift and XOR operations on small integers. TCodons keeps the 64 letters of the
 * code and fills its redundancy tables on first request. TCodonInfo builds on it with two tables
 * that must be generated before use: synonymous sites per codon, and change counts per codon pair
 * summed over stop-free pathways. Longer pathways are built from shorter ones, whose cells are
 * stored and reused. The raw counts become differences per pair only when read through Normalised,
 * while the writers print the raw sums.
 */
#include "data/Codons.h"

#include <algorithm>

#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"

namespace kest {

namespace {
constexpr char kBaseLetters[] = "UCAG";
}

// Starting with 64 stops gives IsStop and the labels a full table to index before a code is set.
TCodons::TCodons() : FCodeTable(64, '*') {}

void TCodons::SetCodeTable(const std::string& table) {
  // The flag is lowered before the length test, so a rejected table leaves the old letters in
  // place but the object counts as having no code.
  FIsCodeTableSet = false;
  if (table.size() != 64) throw EKestError("Invalid code table: " + table);
  // Letters are stored in upper case because synonymy is later decided by comparing them directly.
  for (std::size_t i = 0; i < 64; ++i)
    FCodeTable[i] = IsAminoAcidChar(table[i]) ? UpperCase(std::string(1, table[i]))[0] : '*';
  FIsCodeTableSet = true;
  // The redundancy tables depend on the letters; clearing both flags makes the next query compute
  // them again.
  FIsRedundancyReady = false;
  FIsExtRedundancyReady = false;
}

// Each base adds its two bits at its own place: AUG is 2 x 16 + 0 x 4 + 3 = 35. An unknown base
// sets the two bits above the six base bits instead, and the remaining bases are still added below
// them without a carry, so A?G gives 32 + 192 + 3 = 227.
uint8_t TCodons::EncodeCodon(char b1, char b2, char b3) {
  uint8_t code = 0;
  const char bases[3] = {b1, b2, b3};
  for (int p = 0; p < 3; ++p) {
    int n;
    switch (bases[p]) {
      case 'A':
      case 'a':
        n = 2;
        break;
      case 'C':
      case 'c':
        n = 1;
        break;
      case 'G':
      case 'g':
        n = 3;
        break;
      case 'T':
      case 't':
      case 'U':
      case 'u':
        n = 0;
        break;
      default:
        n = -1;
    }
    if (n < 0)
      code |= 192;
    else
      code = static_cast<uint8_t>(code + (n << PositionShifts[static_cast<std::size_t>(p)]));
  }
  return code;
}

std::string TCodons::DecodeCodon(int32_t code) {
  std::string s(3, ' ');
  // The mask drops the two marker bits and keeps the index in range, so 227 yields the same
  // letters as 35. Test with IsInvalidCodon first where the difference matters.
  for (int p = 0; p < 3; ++p) s[static_cast<std::size_t>(p)] = kBaseLetters[BaseAt(code & CodonMask, p)];
  return s;
}

char TCodons::GetAminoAcid(int32_t code) const {
  if (!FIsCodeTableSet || code < 0 || code > 63) throw EKestError("");
  return FCodeTable[static_cast<std::size_t>(code)];
}

int32_t TCodons::NumDiffPositions(int32_t a, int32_t b) {
  int32_t n = 0;
  for (int p = 0; p < 3; ++p)
    if (IsDifferentAt(a, b, p)) ++n;
  return n;
}

// The result is codon a with the base at the given position taken from b. With a = 35 (AUG), b = 0
// (UUU) and position 0, the mask 48 takes 0 from b and leaves 3 from a, which is UUG.
int32_t TCodons::CombineCodonPosition(int32_t a, int32_t b, int32_t position) {
  const int32_t mask = PositionMasks[static_cast<std::size_t>(position)];
  return ((b & mask) | (a & ~mask)) & CodonMask;
}

int32_t TCodons::WithBase(int32_t code, int32_t position, int32_t base) {
  // The shifted base serves as a codon whose other positions are zero; the mask ignores those.
  return CombineCodonPosition(code, base << PositionShifts[static_cast<std::size_t>(position)], position);
}

bool TCodons::IsDifferentAt(int32_t a, int32_t b, int32_t position) {
  return BaseAt(a, position) != BaseAt(b, position);
}

// With U 0, C 1, A 2, G 3 the transitions C-U and A-G are the pairs that differ in the lowest bit only.
bool TCodons::IsTransitionAt(int32_t a, int32_t b, int32_t position) {
  return (BaseAt(a, position) ^ BaseAt(b, position)) == 1;
}

bool TCodons::IsTransversionAt(int32_t a, int32_t b, int32_t position) {
  // XOR gives 0 for equal bases and 1 for a transition, which leaves 2 (U-A, C-G) and 3 (U-G, C-A)
  // for transversions.
  const int32_t x = BaseAt(a, position) ^ BaseAt(b, position);
  return x == 2 || x == 3;
}

// For each position this counts the other three bases that keep the amino acid. Stop codons get 0
// throughout.
void TCodons::ComputeRedundancy() {
  for (int32_t c = 0; c < 64; ++c)
    for (int32_t p = 0; p < 3; ++p) {
      int32_t j = 0;
      if (!IsStop(c))
        for (int32_t x = 0; x < 4; ++x) {
          if (x == BaseAt(c, p)) continue;
          const int32_t m = WithBase(c, p, x);
          if (!IsStop(m) &&
              FCodeTable[static_cast<std::size_t>(m)] == FCodeTable[static_cast<std::size_t>(c)])
            ++j;
        }
      // The codon itself is counted in, so one synonymous neighbour gives 2 and three give 4; 1
      // never occurs here. In the standard code the third position of AUU has two (AUC and AUA)
      // and gets 3.
      FRedundancy[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] = j == 0 ? 0 : j + 1;
    }
  FIsRedundancyReady = true;
}

void TCodons::ComputeExtRedundancy() {
  if (!FIsRedundancyReady) ComputeRedundancy();
  for (int32_t c = 0; c < 64; ++c)
    for (int32_t p = 0; p < 3; ++p) {
      int32_t r = FRedundancy[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)];
      // A value of 2 means exactly one synonymous neighbour, so the loop changes r once. In the
      // standard code UUU keeps 2 at its third position, as UUC is a transition away, while CGA
      // gets 1 at its first, as AGA is a transversion away.
      if (r == 2)
        for (int32_t x = 0; x < 4; ++x) {
          if (x == BaseAt(c, p)) continue;
          const int32_t m = WithBase(c, p, x);
          if (!IsStop(m) &&
              FCodeTable[static_cast<std::size_t>(m)] == FCodeTable[static_cast<std::size_t>(c)])
            r = IsTransitionAt(c, m, p) ? 2 : 1;
        }
      FExtRedundancy[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] = r;
    }
  FIsExtRedundancyReady = true;
}

int32_t TCodons::StoredRedundancy(int32_t code, int32_t position) {
  if (!FIsCodeTableSet || position < 0 || position > 2 || code < 0 || code > 63)
    throw EKestError("Invalid argument in TCodons.GetRedundancy");
  if (!FIsRedundancyReady) ComputeRedundancy();
  return FRedundancy[static_cast<std::size_t>(code)][static_cast<std::size_t>(position)];
}

int32_t TCodons::GetRedundancy(int32_t code, int32_t position) {
  const int32_t r = StoredRedundancy(code, position);
  return r == 3 ? 2 : r;
}

int32_t TCodons::GetExtendedRedundancy(int32_t code, int32_t position) {
  if (!FIsCodeTableSet || position < 0 || position > 2 || code < 0 || code > 63)
    throw EKestError("Invalid argument in TCodons.GetExtendedRedundancy");
  if (!FIsExtRedundancyReady) ComputeExtRedundancy();
  return FExtRedundancy[static_cast<std::size_t>(code)][static_cast<std::size_t>(position)];
}

// Each position contributes the weighted share of its non-stop changes that are synonymous, so the
// sum lies between 0 and 3 for non-negative weights. UUU in the standard code has only UUC as a
// synonym: with weight 1 the third position gives 1 / 3, with weight 2 it gives 2 / (2 + 2) = 0.5.
double TCodons::GetNoOfSynSites(int32_t code, double transitionWeight) const {
  if (!FIsCodeTableSet) throw EKestError("Codon table missing in TCodons.GetNoOfSynSites");
  if (IsStop(code)) return 0;
  double sites = 0;
  for (int32_t p = 0; p < 3; ++p) {
    double syn = 0;
    double non = 0;
    for (int32_t x = 0; x < 4; ++x) {
      if (x == BaseAt(code, p)) continue;
      const int32_t m = WithBase(code, p, x);
      if (IsStop(m)) continue;
      const double w = IsTransitionAt(code, m, p) ? transitionWeight : 1.0;
      if (FCodeTable[static_cast<std::size_t>(m)] == FCodeTable[static_cast<std::size_t>(code)])
        syn += w;
      else
        non += w;
    }
    // Skipping a zero numerator also avoids 0 / 0 when all three changes lead to stops.
    if (syn != 0) sites += syn / (syn + non);
  }
  return sites;
}

// The diagonal starts at 0 because a codon has no changes to itself; every other cell starts at
// -1, which Computed tests for.
TCodonInfo::TCodonInfo() {
  for (int32_t r = 0; r < 64; ++r)
    for (int32_t c = 0; c < 64; ++c) {
      FTs[r][c] = r == c ? 0 : -1;
      FTv[r][c] = r == c ? 0 : -1;
    }
}

bool TCodonInfo::GenerateSynSiteTable() {
  if (!FIsCodeTableSet) throw EKestError("");
  // TransitionWeight is read now, so a later change of it takes effect only when the table is
  // generated again.
  for (int32_t c = 0; c < 64; ++c)
    FSynSites[static_cast<std::size_t>(c)] = GetNoOfSynSites(c, TransitionWeight);
  FIsSynSiteTableReady = true;
  return true;
}

bool TCodonInfo::GenerateChangeTable() {
  if (!FIsCodeTableSet) throw EKestError("");
  // The larger code always comes first, because the triangle a cell lies in tells synonymous from
  // nonsynonymous. Pairs already filled as intermediate steps of earlier ones are skipped by the
  // Computed tests.
  for (int32_t h = 1; h < 64; ++h)
    for (int32_t l = 0; l < h; ++l) ProcessPair(h, l);
  FIsChangeTableReady = true;
  return true;
}

// Takes the two codons in either order, unlike Store, which needs h > l: swapped arguments there
// would exchange synonymous and nonsynonymous counts.
TCodonInfo::TFour TCodonInfo::Cells(int32_t a, int32_t b) const {
  const int32_t h = std::max(a, b);
  const int32_t l = std::min(a, b);
  return {FTs[h][l], FTs[l][h], FTv[h][l], FTv[l][h]};
}

void TCodonInfo::Store(int32_t h, int32_t l, const TFour& f) {
  FTs[h][l] = f.SynTs;
  FTs[l][h] = f.NonTs;
  FTv[h][l] = f.SynTv;
  FTv[l][h] = f.NonTv;
}

// One, two or three differing positions allow 1, 2 or 6 orders of change.
void TCodonInfo::ProcessPair(int32_t h, int32_t l) {
  int32_t positions[3];
  int32_t n = 0;
  for (int32_t p = 2; p >= 0; --p)
    if (IsDifferentAt(h, l, p)) positions[n++] = p;
  if (n == 1)
    CountOneStep(h, l, positions[0]);
  else if (n == 2)
    CountTwoSteps(h, l, positions[0], positions[1]);
  else if (n == 3)
    CountThreeSteps(h, l);
}

void TCodonInfo::CountOneStep(int32_t h, int32_t l, int32_t position) {
  if (Computed(h, l)) return;
  // Storing zeros first replaces the -1 marks in all four cells; a single 1 then goes to the cell
  // that fits. For UUC (1) and UUU (0) in the standard code that is FTs[1][0].
  Store(h, l, {});
  auto& table = IsTransitionAt(h, l, position) ? FTs : FTv;
  if (FCodeTable[static_cast<std::size_t>(h)] == FCodeTable[static_cast<std::size_t>(l)])
    table[h][l] = 1;
  else
    table[l][h] = 1;
}

// Adds up both orders of change through the intermediate codon m, dropping an order whose m is a
// stop. The total is therefore 4, 2 or 0, two changes per open pathway. For CUC (17) and UUU (0)
// in the standard code, the pathways through CUU and UUC each have one synonymous and one
// nonsynonymous transition, giving SynTs 2 and NonTs 2.
void TCodonInfo::CountTwoSteps(int32_t h, int32_t l, int32_t p1, int32_t p2) {
  if (Computed(h, l)) return;
  TFour sum;
  for (const int32_t first : {p1, p2}) {
    const int32_t second = first == p1 ? p2 : p1;
    const int32_t m = CombineCodonPosition(h, l, first);
    if (IsStop(m)) continue;
    CountOneStep(std::max(h, m), std::min(h, m), first);
    CountOneStep(std::max(m, l), std::min(m, l), second);
    for (const TFour& step : {Cells(h, m), Cells(m, l)}) {
      sum.SynTs += step.SynTs;
      sum.NonTs += step.NonTs;
      sum.SynTv += step.SynTv;
      sum.NonTv += step.NonTv;
    }
  }
  Store(h, l, sum);
}

// Takes each position as the first step and lets the two-step count handle the rest. With no stop
// in the way there are six pathways of three changes, 18 in total.
void TCodonInfo::CountThreeSteps(int32_t h, int32_t l) {
  if (Computed(h, l)) return;
  TFour sum;
  for (int32_t p = 0; p < 3; ++p) {
    const int32_t m = CombineCodonPosition(h, l, p);
    if (IsStop(m)) continue;
    int32_t rest[2];
    int32_t n = 0;
    for (int32_t q = 2; q >= 0; --q)
      if (q != p) rest[n++] = q;
    CountTwoSteps(std::max(m, l), std::min(m, l), rest[0], rest[1]);
    // The remaining pair holds two changes per open pathway, so half its total is the number of
    // pathways that share this first step. CountTwoSteps must run before this, as uncomputed cells
    // would give -4 / 2 = -2.
    const int32_t k = GetTotalChanges(m, l) / 2;
    CountOneStep(std::max(h, m), std::min(h, m), p);
    const TFour tail = Cells(m, l);
    const TFour step = Cells(h, m);
    sum.SynTs += tail.SynTs + k * step.SynTs;
    sum.NonTs += tail.NonTs + k * step.NonTs;
    sum.SynTv += tail.SynTv + k * step.SynTv;
    sum.NonTv += tail.NonTv + k * step.NonTv;
  }
  Store(h, l, sum);
}

double TCodonInfo::GetSynSites(int32_t code) const {
  if (code < 0 || code > 63) throw EKestError("TCodonInfo");
  if (!FIsSynSiteTableReady) throw EKestError("Caller function must issue GenerateSynSiteTable command");
  return FSynSites[static_cast<std::size_t>(code)];
}

double TCodonInfo::GetNonSynSites(int32_t code) const {
  // A stop codon has 0 synonymous sites and so comes out with 3 here.
  return 3 - GetSynSites(code);
}

int32_t TCodonInfo::GetTotalChanges(int32_t a, int32_t b) const {
  if (a < 0 || a > 63 || b < 0 || b > 63) throw EKestError("TCodonInfo");
  return FTs[a][b] + FTs[b][a] + FTv[a][b] + FTv[b][a];
}

double TCodonInfo::Normalised(int32_t a, int32_t b, bool syn, bool ts, bool tv) const {
  // Codes outside the table, such as those of codons with gaps or unknown bases, yield 0 instead
  // of an exception.
  if (a < 0 || a > 63 || b < 0 || b > 63) return 0;
  const TFour f = Cells(a, b);
  double v = 0;
  if (ts) v += syn ? f.SynTs : f.NonTs;
  if (tv) v += syn ? f.SynTv : f.NonTv;
  // Pathway totals are scaled to the number of differing positions: for CUC and UUU above, 2 x 2 /
  // 4 = 1 synonymous difference. The test also avoids dividing by 0 when stops block every
  // pathway. A pair not computed yet returns a negative value.
  if (v > 0) return v * NumDiffPositions(a, b) / GetTotalChanges(a, b);
  return v;
}

double TCodonInfo::GetSynDiff(int32_t a, int32_t b) const {
  return Normalised(a, b, true, true, true);
}
double TCodonInfo::GetNonsynDiff(int32_t a, int32_t b) const {
  return Normalised(a, b, false, true, true);
}
double TCodonInfo::GetSynTransitions(int32_t a, int32_t b) const {
  return Normalised(a, b, true, true, false);
}
double TCodonInfo::GetNonsynTransitions(int32_t a, int32_t b) const {
  return Normalised(a, b, false, true, false);
}
double TCodonInfo::GetSynTransversions(int32_t a, int32_t b) const {
  return Normalised(a, b, true, false, true);
}
double TCodonInfo::GetNonsynTransversions(int32_t a, int32_t b) const {
  return Normalised(a, b, false, false, true);
}

std::string TCodonInfo::CodonLabel(int32_t code) const {
  return DecodeCodon(code) + " (" + FCodeTable[static_cast<std::size_t>(code)] + ")";
}

// The site table needs GenerateSynSiteTable first, or GetSynSites raises; redundancy is computed
// on demand. The change table can be written without its generator, and uncomputed pairs then show
// as dashes.
void TCodonInfo::WriteSynSiteTable(TStringList& lines, bool siteTable, bool changeTable) {
  if (!siteTable && !changeTable) return;
  if (!FIsCodeTableSet) throw EKestError("");
  if (siteTable) {
    lines.Add("S = No. of synonymous sites");
    lines.Add("N = No. of nonsynonymous sites");
    lines.Add("---------------------------------");
    lines.Add("-----    No of Sites   Redundancy");
    lines.Add("-----     for codon   Pos Pos Pos");
    lines.Add("Codon      S     N    1st 2nd 3rd");
    lines.Add("-----    ----- -----  --- --- ---");
    for (int32_t c = 0; c < 64; ++c) {
      std::string line = CodonLabel(c) + "  " + FloatToStrF(GetSynSites(c), ffFixed, 4, 3) + " " +
                         FloatToStrF(GetNonSynSites(c), ffFixed, 4, 3);
      for (int32_t p = 0; p < 3; ++p) line += "   " + IntToStr(StoredRedundancy(c, p));
      lines.Add(line + "   ");
    }
    lines.Add("---------------------------------");
  }
  if (changeTable) {
    lines.Add("Number of syn (lower) and nonsyn (upper) changes between codons");
    lines.Add("Note: All pathways going through a stop codon are discarded");
    // The 64 columns are split in two: codes 0 to 31 start with U or C, codes 32 to 63 with A or
    // G. Each block repeats all rows.
    for (int32_t block = 0; block < 2; ++block) {
      if (block == 1) lines.Add(" ");
      // Nine blanks cover the seven characters of a codon label and the two spaces after it.
      std::string header(9, ' ');
      for (int32_t col = 32 * block; col < 32 * block + 32; ++col) header += DecodeCodon(col) + " ";
      lines.Add(header);
      for (int32_t row = 0; row < 64; ++row) {
        std::string line = CodonLabel(row) + "  ";
        for (int32_t col = 32 * block; col < 32 * block + 32; ++col) {
          // Transitions and transversions share the triangle layout, so one sum gives synonymous
          // changes below the diagonal and nonsynonymous ones above. Each entry takes four
          // characters to stay under its codon; the largest total, 18, fits.
          const int32_t sum = FTs[row][col] + FTv[row][col];
          if (row == col)
            line += "    ";
          else if (sum < 0)
            line += " -  ";
          else
            line += (sum < 10 ? " " : "") + IntToStr(sum) + "  ";
        }
        lines.Add(line);
      }
    }
  }
}

// Needs the same preparation as the text version, since it reads the same tables.
void TCodonInfo::WriteSynSiteTableToSpreadsheet(TExcelWrite& xls, bool siteTable, bool changeTable) {
  if (!siteTable && !changeTable) return;
  if (!FIsCodeTableSet) throw EKestError("");
  if (siteTable) {
    xls.Add("S = No. of synonymous sites");
    xls.WriteLine(0, "A", "", true);
    xls.Add("N = No. of nonsynonymous sites");
    xls.WriteLine(0, "A", "", true);
    xls.SkipRow(0);
    xls.AddBlank();
    xls.Add("No. Sites for codon");
    xls.AddBlank();
    xls.Add("Redundancy");
    xls.WriteLine(0);
    for (const char* title : {"Codon", "S", "N", "Pos 1st", "Pos 2nd", "Pos 3rd"}) xls.Add(title);
    xls.WriteLine(0);
    for (int32_t c = 0; c < 64; ++c) {
      xls.Add(CodonLabel(c));
      xls.Add(GetSynSites(c));
      xls.Add(GetNonSynSites(c));
      // The stored value is written, so a three-fold position shows 3, where GetRedundancy would
      // say 2.
      for (int32_t p = 0; p < 3; ++p) xls.Add(StoredRedundancy(c, p));
      xls.WriteLine(0);
    }
  }
  if (changeTable) {
    xls.WriteValueLine("Number of syn (lower) and nonsyn (upper) changes between codons");
    xls.WriteValueLine("Note: All pathways going through a stop codon are discarded");
    for (int32_t block = 0; block < 2; ++block) {
      if (block == 1) xls.WriteValueLine("");
      xls.AddBlank();
      for (int32_t col = 32 * block; col < 32 * block + 32; ++col) xls.Add(DecodeCodon(col));
      xls.WriteLine(0);
      for (int32_t row = 0; row < 64; ++row) {
        xls.Add(CodonLabel(row) + "  ");
        for (int32_t col = 32 * block; col < 32 * block + 32; ++col) {
          // An uncomputed pair sums to -2 and becomes a dash, while 0 is a real count and stays a
          // number.
          const int32_t sum = FTs[row][col] + FTv[row][col];
          if (row == col)
            xls.AddBlank();
          else if (sum < 0)
            xls.Add("-");
          else
            xls.Add(sum);
        }
        xls.WriteLine(0);
      }
    }
  }
}

}  // namespace kest
