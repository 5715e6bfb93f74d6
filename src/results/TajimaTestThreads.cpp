/*
 * Computes two tests on sequences of state codes and runs each in a worker thread. The base
 * thread's Execute calls the subclass's Compute, which hands the sequences to a plain function and
 * keeps the counts and statistics in FStats; progress and stop requests pass through Report. Once
 * a run has finished, the captions, table exports and summary rows are all built from FStats and
 * the analysis, so they have meaning only after Compute has filled it. The plain functions know
 * nothing of threads and can be called on their own.
 */
#include "results/TajimaTestThreads.h"

#include <array>
#include <bit>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/DistPack.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "results/LegendGenerator.h"
#include "results/MatrixExport.h"

namespace kest {

namespace {

constexpr TColor kBorderColor = RGBToColor(0, 0, 0);

// Doubles as the number of states: codes below it index a state, and codes at or above it count as
// unresolved.
uint8_t Unresolved(bool amino) {
  return amino ? 20 : 4;
}

// Transitions are the code pairs 0 with 3 and 1 with 2, in either order; 0 with 1, for example, is
// a transversion. Equal codes also give false, so callers must already know that the two differ.
bool IsTransition(uint8_t x, uint8_t y) {
  const int lo = x < y ? x : y, hi = x < y ? y : x;
  return (lo == 0 && hi == 3) || (lo == 1 && hi == 2);
}

// The generator must have generated its legend before this is called; both GetCaptionLines methods
// do so first.
std::vector<std::string> PlainLines(TLegendGenerator& g) {
  TStringList lines;
  g.LoadToViewer(&lines);
  return lines.ToVector();
}

std::string Fixed(double v, const char* fmt) {
  return Format(fmt, v);
}

// The distance pack decides when there is one; the analysis's own flag is only the fallback. Null
// counts as nucleotide, which lets captions ask after the analysis was released.
bool AminoAnalysis(const TAnalysisInfo* info) {
  if (!info) return false;
  return info->MyDistPack ? info->MyDistPack->DoesContain(gdAmino) : info->isAminoAcid();
}

std::string CodonPositionsOf(const TAnalysisInfo* info) {
  return info ? info->CodonPositions() : std::string();
}

// With missing data each pair is compared over the sites both resolve, and pi is the mean of the pairs'
// proportions, as pairwise deletion does for distances; a pair without a common site has no proportion and
// stays out of the mean. Sites go 64 to a word, one mask per state.
bool MeanPairDifference(const std::vector<std::string>& seqs, int32_t sites, uint8_t states,
                        const TProgressCheckCancelFunc& cancel, double& pi) {
  // Rounds up to whole words: 130 sites take 3.
  const std::size_t m = seqs.size(), words = (static_cast<std::size_t>(sites) + 63) / 64;
  // Each sequence owns states + 1 blocks of words: block 0 marks its resolved sites, and block c +
  // 1 marks the sites where it holds state c.
  const std::size_t stride = words * (states + 1u);
  std::vector<uint64_t> masks(m * stride, 0);
  for (std::size_t i = 0; i < m; ++i) {
    uint64_t* own = masks.data() + i * stride;
    for (int32_t s = 0; s < sites; ++s) {
      const auto c = static_cast<uint8_t>(seqs[i][static_cast<std::size_t>(s)]);
      if (c >= states) continue;
      const uint64_t bit = uint64_t{1} << (s % 64);
      own[static_cast<std::size_t>(s / 64)] |= bit;  // resolved
      own[(c + 1u) * words + static_cast<std::size_t>(s / 64)] |= bit;
    }
  }
  double sum = 0;
  int64_t compared = 0;
  int lastPercent = -1;
  for (std::size_t i = 1; i < m; ++i) {
    const uint64_t* a = masks.data() + i * stride;
    for (std::size_t j = 0; j < i; ++j) {
      const uint64_t* b = masks.data() + j * stride;
      int64_t common = 0, same = 0;
      // Block 0 of both sequences gives the sites that this pair can be compared on.
      for (std::size_t w = 0; w < words; ++w) common += std::popcount(a[w] & b[w]);
      if (common == 0) continue;
      // Runs through all state blocks at once. A resolved site has its bit in exactly one of them,
      // so a shared bit is counted once and means equal states. With 10 common sites and 8 equal
      // ones the pair adds 0.2.
      for (std::size_t w = words; w < stride; ++w) same += std::popcount(a[w] & b[w]);
      sum += static_cast<double>(common - same) / static_cast<double>(common);
      ++compared;
    }
    // Row i completes i(i + 1)/2 of the m(m - 1)/2 pairs: with 5 sequences, 3 of 10 are done after
    // i = 2, which reports 30.
    const int percent = static_cast<int>(static_cast<double>(i) * (i + 1) / 2 / (m * (m - 1) / 2.0) * 100);
    // Asks only when the whole percent has changed, so many short rows don't flood the callback.
    if (cancel && percent != lastPercent && cancel(lastPercent = percent)) return false;
  }
  pi = compared > 0 ? sum / static_cast<double>(compared) : 0.0;
  return true;
}

}  // namespace

// Scans the sites once for S and the summed pair differences, derives pi and theta, and divides
// their difference by its standard deviation. Throws for fewer than two sequences or for one
// shorter than sites; longer ones are read only up to sites.
bool ComputeTajimaNeutrality(const std::vector<std::string>& seqs, int32_t sites, bool amino,
                             const TProgressCheckCancelFunc& cancel, TTajimaNeutralityStats& out) {
  out = TTajimaNeutralityStats();
  if (cancel && cancel(0)) return false;
  const int32_t m = static_cast<int32_t>(seqs.size());
  // With one sequence the divisions by m - 1 and by A1 below would be divisions by zero.
  if (m < 2) throw EKestError("Tajima's test of neutrality needs at least two sequences");
  for (const std::string& s : seqs)
    if (static_cast<int32_t>(s.size()) < sites) throw EKestError("a sequence is shorter than the sites");
  const uint8_t unresolved = Unresolved(amino);
  out.NoOfSeqs = m;
  out.NoOfSites = sites;
  out.NoOfPairs = static_cast<int64_t>(m) * (m - 1) / 2;
  // Pairs that differ at a site, neither unresolved: all resolved pairs less those in the same state.
  std::array<int64_t, 256> count{};
  // Decides below how pi is found: the summed differences suffice only when every pair was
  // compared at every site.
  bool anyUnresolved = false;
  for (int32_t s = 0; s < sites; ++s) {
    count.fill(0);
    int64_t resolved = 0;
    for (const std::string& q : seqs) {
      const auto c = static_cast<uint8_t>(q[static_cast<std::size_t>(s)]);
      if (c >= unresolved) {
        anyUnresolved = true;
        continue;
      }
      ++count[c];
      ++resolved;
    }
    int64_t same = 0;
    // A state held by k sequences makes k(k - 1)/2 equal pairs. With 5 resolved codes split 3 and
    // 2, 10 pairs less 3 + 1 leave 6 that differ.
    for (int k = 0; k < unresolved; ++k) same += count[k] * (count[k] - 1) / 2;
    const int64_t diff = resolved * (resolved - 1) / 2 - same;
    // One differing pair is enough to make the site segregating; a site with fewer than two
    // resolved codes has no pairs and adds nothing.
    if (diff > 0) {
      ++out.S;
      out.SumOfDifferences += diff;
    }
    // Polls once per 1024 sites, which keeps the callback's cost out of the inner work.
    if (cancel && (s & 1023) == 1023 && cancel(static_cast<int>(static_cast<int64_t>(s) * 100 / sites)))
      return false;
  }
  const double md = m, L = sites;
  out.PS = static_cast<double>(out.S) / L;
  if (!anyUnresolved) {
    // Mean differences per pair and per site: a sum of 6 over 5 sequences and 10 sites gives 2 * 6
    // / 5 / 4 / 10 = 0.06.
    out.Pi = 2.0 * static_cast<double>(out.SumOfDifferences) / md / (md - 1) / L;
  } else {
    double pi = 0;
    // A second pass over the sequences, pair by pair, because the divisor now varies from pair to
    // pair. Its progress starts again from the low percents.
    if (!MeanPairDifference(seqs, sites, unresolved, cancel, pi)) return false;
    out.Pi = pi;
  }
  // Both sums stop at m - 1: four sequences give A1 = 1 + 1/2 + 1/3 = 1.8333 and A2 = 1 + 1/4 +
  // 1/9 = 1.3611.
  for (int i = 1; i < m; ++i) {
    out.A1 += 1.0 / i;
    out.A2 += 1.0 / (static_cast<double>(i) * i);
  }
  out.Theta = out.PS / out.A1;
  const double S = static_cast<double>(out.S);
  // Holds the plain difference for now, in differences per sequence pair over all sites and not
  // per site, since the variance below is built from the count S.
  out.D = L * out.Pi - S / out.A1;
  // B1 to E2 depend on the number of sequences alone; E1 and E2 are the variance's coefficients
  // for S and S(S - 1).
  out.B1 = (md + 1) / 3 / (md - 1);
  out.B2 = 2 * (md * md + md + 3) / 9 / md / (md - 1);
  out.E1 = (out.B1 * out.A1 - 1) / out.A1 / out.A1;
  out.E2 = (out.B2 - (md + 2) / out.A1 / md + out.A2 / out.A1 / out.A1) / (out.A1 * out.A1 + out.A2);
  out.SdD = std::sqrt(out.E1 * S + out.E2 * S * (S - 1));
  // The same limit as in DComputed, and the two must stay equal or an undivided difference would
  // be shown as D. With S = 0 the deviation is 0; with two sequences E1 and E2 both come to 0, so
  // D is not computed there either.
  if (out.SdD > 1e-11) out.D /= out.SdD;
  return true;
}

// For example, 5 against 15 gives 100 / 20 = 5. The test on the sum avoids 0 / 0 when neither
// sequence has a unique change.
double TajimaChiSquare(int64_t x, int64_t y) {
  if (x + y == 0) return 0;
  return static_cast<double>((y - x) * (y - x)) / static_cast<double>(x + y);
}

// The regularized upper incomplete gamma function at half the degrees of freedom and half the
// statistic is the chi-square upper tail: 5 with one degree gives about 0.025. A statistic near 0
// skips it, which also covers zero degrees of freedom, where the statistic stays 0.
double TajimaChiSquareP(double chiSquare, int32_t degFreedom) {
  double p = 0.999999;
  if (chiSquare >= 1e-6) p = boost::math::gamma_q(degFreedom / 2.0, chiSquare / 2.0);
  return p > 0.999999999 ? 0.999999999 : p;
}

// Sorts each fully resolved site by which sequence stands apart, then tests whether A and B have
// equally many changes of their own.
bool ComputeTajimaRelativeRate(const std::string& a, const std::string& b, const std::string& c,
                               int32_t sites, bool amino, TDistType changeType,
                               const TProgressCheckCancelFunc& cancel, TTajimaRateStats& out) {
  out = TTajimaRateStats();
  if (cancel) cancel(0);
  if (static_cast<int32_t>(a.size()) < sites || static_cast<int32_t>(b.size()) < sites ||
      static_cast<int32_t>(c.size()) < sites)
    throw EKestError("a sequence is shorter than the sites");
  out.NoOfSites = sites;
  const uint8_t unresolved = Unresolved(amino);
  // Amino acid codes have no transitions or transversions, so they use the plain counters whatever
  // the change type.
  const bool plain = changeType == gdAll || amino;
  for (int32_t s = 0; s < sites; ++s) {
    const auto x = static_cast<uint8_t>(a[s]), y = static_cast<uint8_t>(b[s]), z = static_cast<uint8_t>(c[s]);
    if (x < unresolved && y < unresolved && z < unresolved) {
      // In the counter names the three letters stand for A, B and C in that order, and equal
      // letters mean equal states: ijj is a site where only A differs.
      if (x == y && y == z) {
        ++out.m_iii;
      } else if (y == z) {  // A differs
        if (plain)
          ++out.m_ijj;
        else
          ++(IsTransition(x, z) ? out.ts_ijj : out.tv_ijj);
      } else if (x == z) {  // B differs
        if (plain)
          ++out.m_iji;
        else
          ++(IsTransition(y, z) ? out.ts_iji : out.tv_iji);
      } else if (x == y) {  // C differs
        if (plain)
          ++out.m_iij;
        else
          ++(IsTransition(x, z) ? out.ts_iij : out.tv_iij);
      } else {
        // Three different states single out no sequence, so these sites are never split by kind of
        // change and stay out of the test.
        ++out.m_ijk;
      }
    }
    if (cancel && (s & 1023) == 1023 && cancel(static_cast<int>(static_cast<int64_t>(s) * 100 / sites)))
      return false;
  }
  if (plain) {
    out.DegFreedom = 1;
    // Only the changes unique to B and to A enter; C serves to tell which of the two changed.
    out.ChiSquare = TajimaChiSquare(out.m_iji, out.m_ijj);
  } else {
    // Separate counting passes both conditions: the statistics add up and the degrees of freedom
    // reach 2. Transitions 5 and 15 give 5, transversions 2 and 8 give 3.6, together 8.6. Any
    // other nucleotide type passes neither and keeps 0 for both.
    if (changeType == gdNucTsOnly || changeType == gdNucSeparateTsTv) {
      out.ChiSquare += TajimaChiSquare(out.ts_iji, out.ts_ijj);
      ++out.DegFreedom;
    }
    if (changeType == gdNucTvOnly || changeType == gdNucSeparateTsTv) {
      out.ChiSquare += TajimaChiSquare(out.tv_iji, out.tv_ijj);
      ++out.DegFreedom;
    }
  }
  out.ChiSquareP = TajimaChiSquareP(out.ChiSquare, out.DegFreedom);
  if (cancel) cancel(100);
  return true;
}

TTajimaTestThread::TTajimaTestThread(std::unique_ptr<TAnalysisInfo> info) : FInfo(std::move(info)) {
  SetAnalysisInfo(FInfo.get());
}

TTajimaTestThread::~TTajimaTestThread() {
  WaitFor();
}

// Clears the base class's pointer before ownership leaves, so the thread keeps no reference to an
// analysis the caller may delete. Info() is null afterwards.
std::unique_ptr<TAnalysisInfo> TTajimaTestThread::ReleaseInfo() {
  SetAnalysisInfo(nullptr);
  return std::move(FInfo);
}

// Bridge between the computations and the thread: stores the percent, asks the optional callback,
// and lets a terminated thread stop the work even when there is no callback or it says to go on.
bool TTajimaTestThread::Report(int percent) {
  FProgress = percent;
  if (CheckCancelFunc) FCancelled = CheckCancelFunc(percent);
  if (Terminated()) FCancelled = true;
  return FCancelled;
}

void TTajimaTestThread::Execute() {
  MarkStartTime();
  try {
    // The Compute methods dereference FInfo without a check of their own.
    if (!FInfo) throw EKestError("the test has no analysis");
    Compute();
  } catch (const std::exception& e) {
    // Exceptions end here as a stored message, since one escaping a thread's function would
    // normally end the program.
    FTestSucceeded = false;
    FErrorMessage = e.what();
  }
  MarkEndTime();
  // Tested before failure, so a run that was stopped and also threw is reported as cancelled.
  if (FCancelled) {
    // A stop ends quietly, without statistics or a result.
    SetSuccess(false);
    AddMessage("user cancelled");
    if (!Terminated()) Terminate();
    return;
  }
  if (!FTestSucceeded) {
    SetSuccess(false);
    AddMessage(FErrorMessage);
    return;
  }
  AddRunStatistics();
}

// Neutrality test.

TTajimaNeutralityTestThread::TTajimaNeutralityTestThread(std::unique_ptr<TAnalysisInfo> info)
    : TTajimaTestThread(std::move(info)) {}

TTajimaNeutralityTestThread::~TTajimaNeutralityTestThread() = default;

void TTajimaNeutralityTestThread::Compute() {
  const TAnalysisInfo& info = *FInfo;
  // A missing sequence list becomes an empty one and so ends in the error for fewer than two
  // sequences.
  const std::vector<std::string> seqs =
      info.MySeqStrings ? info.MySeqStrings->ToVector() : std::vector<std::string>();
  const TProgressCheckCancelFunc cancel = [this](int percent) { return Report(percent); };
  // The result can be dropped: a false return comes from Report, which has already set FCancelled.
  ComputeTajimaNeutrality(seqs, info.NoOfSites, AminoAnalysis(&info), cancel, FStats);
}

// Built once from FStats and then reused by the page and the lines, so a first call before the run
// has finished would keep the unfinished numbers.
TLegendGenerator& TTajimaNeutralityTestThread::Caption() {
  if (FCaptionGenerator) return *FCaptionGenerator;
  auto g = std::make_unique<TLegendGenerator>();
  g->GenerateLegendFromTemplate("Tajima_neutrality_test.htm");
  const TTajimaNeutralityStats& s = FStats;
  g->SetFlag("NoOfSeqs", std::to_string(s.NoOfSeqs));
  g->SetFlag("NoOfSites", std::to_string(s.NoOfSites));
  g->SetFlag("Mode", AminoAnalysis(FInfo.get()) ? "amino acid" : "nucleotide");
  const std::string positions = CodonPositionsOf(FInfo.get());
  if (!positions.empty()) g->SetDataFlag("IncludedPositions", positions);
  g->SetFlag("HasIncludedPositions", positions.empty() ? "False" : "True");
  g->SetFlag("DComputed", s.DComputed() ? "True" : "False");
  g->SetFlag("S", std::to_string(s.S));
  g->SetFlag("pS", Fixed(s.PS, "%7.6f"));
  g->SetFlag("pi", Fixed(s.Pi, "%7.6f"));
  g->SetFlag("a1", Fixed(s.A1, "%7.6f"));
  g->SetFlag("a2", Fixed(s.A2, "%7.6f"));
  // Six decimals would show a value such as 0.0000002 as zero, so small ones switch to exponent
  // form.
  g->SetFlag("Theta", Fixed(s.Theta, s.Theta >= 1e-6 ? "%7.6f" : "%7.6e"));
  g->SetFlag("Diff", Fixed(s.D, "%7.6e"));
  g->SetFlag("SE", Fixed(s.SdD, "%7.6e"));
  g->SetFlag("D", s.DComputed() ? Fixed(s.D, "%7.6f") : std::string("n/c"));
  g->AssignData(FInfo.get());
  // Kept only when completely filled; an exception above leaves nothing cached and the next call
  // starts afresh.
  FCaptionGenerator = std::move(g);
  return *FCaptionGenerator;
}

std::string TTajimaNeutralityTestThread::GetCaptionHtml() {
  return Caption().GenerateLegendAndReferences();
}

std::vector<std::string> TTajimaNeutralityTestThread::GetCaptionLines() {
  TLegendGenerator& g = Caption();
  g.GenerateLegendAndReferences();
  return PlainLines(g);
}

std::unique_ptr<TMatrixExport> TTajimaNeutralityTestThread::GetExport() {
  auto e = std::make_unique<TTajimaNeutralityTestExport>();
  TExcelWrite& w = *e->Writer;
  const TTajimaNeutralityStats& s = FStats;
  w.Add(Format("Results From Tajima%ss Neutrality Test", "'"));
  // Five blanks after the title fill the six columns that the merged heading spans, 0 to 5.
  for (int i = 0; i < 5; ++i) w.AddBlank();
  w.WriteLine();
  w.MergeCells(TRect{0, 0, 5, 0}, caCenter, caCenter);
  w.BoldCells(TRect{0, 0, 5, 0});
  w.AddBorders(TRect{0, 0, 5, 0}, kBorderColor, cbkBottom);
  for (const char* h : {"m", "S", "Ps", "Θ", "π", "D"}) w.Add(h);
  w.WriteLine();
  w.BoldItalicCells(TRect{0, 1, 5, 1});
  w.AlignCells(TRect{0, 1, 5, 1}, caCenter, caDefault);
  // The values must follow the order of the headings above: m, S, Ps, Θ, π, D.
  w.Add(s.NoOfSeqs);
  w.Add(s.S);
  w.Add(s.PS);
  w.Add(s.Theta);
  w.Add(s.Pi);
  if (s.DComputed())
    w.Add(s.D);
  else
    w.Add("n/c");
  w.WriteLine();
  TStringList lines;
  lines.AddStrings(GetCaptionLines());
  w.AddStringsSheet(lines, "Caption");
  w.ApplyColumnWidths();
  return e;
}

void TTajimaNeutralityTestThread::AddToSummary(TAnalysisSummary& summary) {
  const TTajimaNeutralityStats& s = FStats;
  summary.ReadAnalysisInfo(FInfo.get());
  const auto fixed = [](double v) { return FloatToFixedWidthStr(v, 3, 8); };
  summary.AddCalculatedValue("pS", fixed(s.PS));
  summary.AddCalculatedValue("pi", fixed(s.Pi));
  summary.AddCalculatedValue("a1", fixed(s.A1));
  summary.AddCalculatedValue("a2", fixed(s.A2));
  summary.AddCalculatedValue("S", Format("%8d", s.S));
  summary.AddCalculatedValue("Theta", fixed(s.Theta));
  summary.AddCalculatedValue("Diff", fixed(s.D));
  summary.AddCalculatedValue("SE", fixed(s.SdD));
  // The same n/c as in the caption and the table, so an undivided difference is not listed as D.
  summary.AddCalculatedValue("D", s.DComputed() ? fixed(s.D) : std::string("n/c"));
}

// Relative-rate test.

TTajimaClockTestThread::TTajimaClockTestThread(std::unique_ptr<TAnalysisInfo> info,
                                               std::vector<std::string> taxonNames)
    : TTajimaTestThread(std::move(info)), FTaxonNames(std::move(taxonNames)) {
  // Missing names become empty and surplus ones are dropped, which makes indexes 0 to 2 valid in
  // the caption and summary.
  FTaxonNames.resize(3);
}

void TTajimaClockTestThread::Compute() {
  const TAnalysisInfo& info = *FInfo;
  if (!info.MySeqStrings || info.MySeqStrings->Count() < 3)
    throw EKestError("Tajima's relative rate test needs three sequences");
  FAmino = AminoAnalysis(&info);
  // Without a distance pack all differences are counted together.
  FChangeType = info.MyDistPack ? info.MyDistPack->DistComponent() : gdAll;
  const TStringList& q = *info.MySeqStrings;
  const TProgressCheckCancelFunc cancel = [this](int percent) { return Report(percent); };
  // The first three sequences are A, B and the outgroup C; further ones are ignored. The caption,
  // table and summary later read the stored type and amino flag to pick the counters filled here.
  ComputeTajimaRelativeRate(q[0], q[1], q[2], info.NoOfSites, FAmino, FChangeType, cancel, FStats);
}

// Makes a new generator on each call and, as a side effect, sets FChangesText, which AddToSummary
// relies on.
std::unique_ptr<TLegendGenerator> TTajimaClockTestThread::MakeCaption() {
  auto g = std::make_unique<TLegendGenerator>();
  g->GenerateLegendFromTemplate("Tajima_Rate_Test_Template.htm");
  const TTajimaRateStats& s = FStats;
  g->SetFlag("Mode", FAmino ? "amino acid" : "nucleotide");
  const std::string positions = CodonPositionsOf(FInfo.get());
  if (!positions.empty()) g->SetDataFlag("IncludedPositions", positions);
  g->SetFlag("HasIncludedPositions", positions.empty() ? "False" : "True");
  const char* type = "gdAll";
  switch (FChangeType) {
    case gdAll:
      FChangesText = "All differences";
      break;
    case gdNucTsOnly:
      FChangesText = "Only Transitions";
      type = "gdNucTsOnly";
      break;
    case gdNucTvOnly:
      FChangesText = "Only Transversions";
      type = "gdNucTvOnly";
      break;
    case gdNucSeparateTsTv:
      FChangesText = "Transitions and Transversions separated";
      type = "gdNucSeparateTsTv";
      break;
    default:
      FChangesText = "All";
      break;
  }
  g->SetFlag("ChangesConsidered", FChangesText);
  g->SetFlag("ChangeType", type);
  g->SetDataFlag("SequenceA", FTaxonNames[0]);
  g->SetDataFlag("SequenceB", FTaxonNames[1]);
  g->SetDataFlag("SequenceC", FTaxonNames[2]);
  g->SetFlag("NoOfSites", std::to_string(s.NoOfSites));
  g->SetFlag("m_iii", std::to_string(s.m_iii));
  g->SetFlag("m_ijk", std::to_string(s.m_ijk));
  // The same choice as plain in ComputeTajimaRelativeRate, so the caption gets the counters that
  // were really filled.
  if (FChangeType == gdAll || FAmino) {
    g->SetFlag("m_ijj", std::to_string(s.m_ijj));
    g->SetFlag("m_iji", std::to_string(s.m_iji));
    g->SetFlag("m_iij", std::to_string(s.m_iij));
  } else {
    g->SetFlag("ts_ijj", std::to_string(s.ts_ijj));
    g->SetFlag("ts_iji", std::to_string(s.ts_iji));
    g->SetFlag("ts_iij", std::to_string(s.ts_iij));
    g->SetFlag("tv_ijj", std::to_string(s.tv_ijj));
    g->SetFlag("tv_iji", std::to_string(s.tv_iji));
    g->SetFlag("tv_iij", std::to_string(s.tv_iij));
  }
  g->SetFlag("ChiSquare", Fixed(s.ChiSquare, "%7.2f"));
  g->SetFlag("DegFreedom", std::to_string(s.DegFreedom));
  g->SetFlag("ChiSquareP", PValueText(s.ChiSquareP));
  g->AssignData(FInfo.get());
  return g;
}

std::string TTajimaClockTestThread::GetCaptionHtml() {
  return MakeCaption()->GenerateLegendAndReferences();
}

std::vector<std::string> TTajimaClockTestThread::GetCaptionLines() {
  std::unique_ptr<TLegendGenerator> g = MakeCaption();
  g->GenerateLegendAndReferences();
  return PlainLines(*g);
}

namespace {

// The count rows of the relative-rate table and summary, chosen by the change type.
std::vector<std::pair<std::string, int64_t>> UniqueRows(const TTajimaRateStats& s, TDistType type,
                                                        bool amino) {
  // A's unique changes are in the ijj counters, B's in iji and C's in iij; swapping two would
  // credit changes to the wrong sequence.
  const std::vector<std::pair<std::string, int64_t>> ts = {{"Unique transitions in Sequence A", s.ts_ijj},
                                                           {"Unique transitions in Sequence B", s.ts_iji},
                                                           {"Unique transitions in Sequence C", s.ts_iij}};
  const std::vector<std::pair<std::string, int64_t>> tv = {{"Unique transversions in Sequence A", s.tv_ijj},
                                                           {"Unique transversions in Sequence B", s.tv_iji},
                                                           {"Unique transversions in Sequence C", s.tv_iij}};
  if (amino || type == gdAll)
    return {{"Unique differences in Sequence A", s.m_ijj},
            {"Unique differences in Sequence B", s.m_iji},
            {"Unique differences in Sequence C", s.m_iij}};
  if (type == gdNucTsOnly) return ts;
  if (type == gdNucTvOnly) return tv;
  if (type == gdNucSeparateTsTv) {
    std::vector<std::pair<std::string, int64_t>> both = ts;
    both.insert(both.end(), tv.begin(), tv.end());
    return both;
  }
  // Empty tells the caller that the type has no rows of its own: the table then falls back to the
  // plain ones, while the summary adds none.
  return {};
}

}  // namespace

std::unique_ptr<TMatrixExport> TTajimaClockTestThread::GetExport() {
  auto e = std::make_unique<TTajimaClockTestExport>();
  TExcelWrite& w = *e->Writer;
  const TTajimaRateStats& s = FStats;
  w.Add(Format("Results from the Tajima%ss Test for 3 Sequences", "'"));
  w.AddBlank();
  w.WriteLine();
  w.Add("Configuration");
  w.Add("Count");
  w.WriteLine();
  w.Add("Identical sites in all three sequences");
  w.Add(Format("%d", s.m_iii));
  w.WriteLine();
  w.Add("Divergent sites in all three sequences");
  w.Add(Format("%d", s.m_ijk));
  w.WriteLine();
  // Another change type leaves the rows of unique differences as the plain ones.
  std::vector<std::pair<std::string, int64_t>> rows = UniqueRows(s, FChangeType, FAmino);
  // Passing true for amino selects the plain rows without regard to the type.
  if (rows.empty()) rows = UniqueRows(s, gdAll, true);
  for (const auto& [label, count] : rows) {
    w.Add(label);
    w.Add(Format("%d", count));
    w.WriteLine();
  }
  TStringList lines;
  lines.AddStrings(GetCaptionLines());
  w.AddStringsSheet(lines, "Note");
  w.BoldCells(TRect{0, 0, 1, 1});
  w.AlignCells(TRect{0, 0, 1, 1}, caCenter, caDefault);
  w.MergeCells(TRect{0, 0, 1, 0}, caCenter, caDefault);
  w.AddBorders(TRect{0, 0, 1, 0}, kBorderColor, cbkBottom);
  w.ApplyColumnWidths();
  return e;
}

void TTajimaClockTestThread::AddToSummary(TAnalysisSummary& summary) {
  const TTajimaRateStats& s = FStats;
  summary.ReadAnalysisInfo(FInfo.get());
  summary.AddCalculatedValue("Sequence A", FTaxonNames[0]);
  summary.AddCalculatedValue("Sequence B", FTaxonNames[1]);
  summary.AddCalculatedValue("Sequence C (outgroup)", FTaxonNames[2]);
  // The text exists only once a caption has been made, so one is built here for its side effect
  // and thrown away.
  if (FChangesText.empty()) MakeCaption();
  summary.AddCalculatedValue("Changes", FChangesText);
  summary.AddCalculatedValue("Chi Square", FloatToFixedWidthStr(s.ChiSquare, 2, 7));
  summary.AddCalculatedValue("Deg Freedom", std::to_string(s.DegFreedom));
  summary.AddCalculatedValue("Chi Square P", FloatToFixedWidthStr(s.ChiSquareP, 2, 7));
  summary.AddCalculatedValue("Identical sites in all 3 sequences", std::to_string(s.m_iii));
  summary.AddCalculatedValue("Divergent sites in all 3 sequences", std::to_string(s.m_ijk));
  for (const auto& [label, count] : UniqueRows(s, FChangeType, FAmino))
    summary.AddCalculatedValue(label, std::to_string(count));
}

}  // namespace kest
