/*
 * Turns two codon-encoded sequences into a synonymous and a nonsynonymous distance, or into a test
 * quantity built from them. ComputeDistances prepares the genetic code tables and then enters the
 * base's pair loop, where ComputePairDistance picks a counting method by DistModel. The two
 * Nei-Gojobori forms sum sites and differences and hand them to PairResult, while the degeneracy
 * method does its own correction and component choice. The helpers report trouble through
 * LastErrorCode instead of throwing, and ComputePairDistance raises it once the method has
 * returned. Clones share one table object, so it must be complete before the loop starts.
 */
#include "distance/SynNonsynDist.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "analysis/DistPack.h"
#include "core/GeneticCodeTables.h"
#include "core/SpecialFunctions.h"
#include "data/D_InputSeqData.h"

namespace kest {

// The genetic code with its tables, built once per computation and read by the loop's clones.
struct TSynNonsynDist::TTables {
  std::unique_ptr<TCodonInfo> Info;
  // Degeneracy class of each codon position, used as an index into five bins, so values must lie
  // in 0 to 4. Stop codons hold 0 as a filler that is not read, because the pair code skips them
  // first.
  std::array<std::array<int32_t, 3>, 64> Ext{};
  std::array<bool, 64> Stop{};
  // A freshly installed code starts with this false, which makes PrepareTables fill Ext for it.
  bool ExtReady = false;
};

namespace {

constexpr const char* kKimuraFailed = "Kimura 2-parameter (1980) correction failed.";
constexpr const char* kJukesCantorFailed = "Jukes-Cantor (1969) correction failed.";

// In these two classes a change cannot be binned by the codon's class alone: DegeneracyMethod asks
// whether the amino acid stays the same and files the change under 3 if it does, under 1 if it
// does not.
bool IsSpecialClass(int32_t c) {
  return c == 1 || c == 3;
}

// Kimura 2-parameter quantities of one degeneracy class.
struct TClassK {
  // Stays false when the class has no sites or its logarithms failed. All quantities are then 0,
  // so the class adds nothing to the weighted sums.
  bool Set = false;
  double P = 0, Q = 0, Total = 0;
  double A = 0, B = 0, K = 0, VarA = 0, VarB = 0, VarK = 0;
  double a = 0, b = 0;
};

}  // namespace

std::string EncodeCodons(const std::string& text) {
  std::string out;
  // The bound is written as k + 2 < size because size() - 2 would wrap round for texts shorter
  // than two letters. Eight letters give two codes, from k = 0 and k = 3.
  for (std::size_t k = 0; k + 2 < text.size(); k += 3)
    out += static_cast<char>(TCodons::EncodeCodon(text[k], text[k + 1], text[k + 2]));
  return out;
}

TSynNonsynDist::TSynNonsynDist() = default;

std::unique_ptr<TSeqDistBase> TSynNonsynDist::Clone() const {
  auto c = std::make_unique<TSynNonsynDist>();
  c->Assign(*this);
  c->InaRValue = InaRValue;
  // Copies the pointer, not the tables: the clone reads the same object and keeps it alive even if
  // this computer later installs another code.
  c->FTables = FTables;
  return c;
}

const TCodonInfo* TSynNonsynDist::CodonInfo() const {
  return FTables ? FTables->Info.get() : nullptr;
}

// The new tables are built aside and installed at the end, so a rejected code leaves the previous
// one in force.
void TSynNonsynDist::SetCodeTable(const std::string& table) {
  auto tables = std::make_shared<TTables>();
  tables->Info = std::make_unique<TCodonInfo>();
  try {
    tables->Info->SetCodeTable(table);
  } catch (const std::exception& e) {
    throw EKestError("An error has occured when attempting to set the Code Table (SetCodeTable(" + table +
                     ")).\n\r" + e.what());
  }
  for (int32_t c = 0; c < 64; ++c) tables->Stop[c] = tables->Info->GetAminoAcid(c) == '*';
  FTables = std::move(tables);
}

// Brings the shared tables up to what DistModel needs. It writes to them without a lock, so it has
// to finish before clones read them on other threads.
void TSynNonsynDist::PrepareTables() {
  if (!FTables) {
    // The caller installs the code on its own thread; the active data set's code only stands in for it.
    const TD_InputSeqData* data = D_InputSeqData();
    const std::string table = data ? data->GetCodeTable() : std::string();
    SetCodeTable(table.empty() ? StandardCodeTable() : table);
  }
  TCodonInfo& info = *FTables->Info;
  // A negative ratio means that the method uses no site or change table, as with the degeneracy
  // methods.
  double ratio = -1;
  if (DistModel == gdNeiGojobori) ratio = 1.0;
  if (DistModel == gdIna) {
    if (DistPack) InaRValue = DistPack->InaRValue;
    // Without a ratio the site table would be built for a meaningless weight.
    if (!(InaRValue > 0)) RaiseDistError(DistErrInternal, "Invalid transition/transversion ratio.");
    // R compares transitions with transversions in total, and each base has one possible
    // transition but two transversions, so the weight per change is 2R. R = 0.5 gives weight 1,
    // the same as the unmodified method.
    ratio = 2 * InaRValue;
  }
  if (ratio > 0) {
    // Site counts depend on the transition weight, so a changed ratio forces a rebuild; the change
    // table is kept once it exists.
    if (!info.IsSynSiteTableReady() || info.TransitionWeight != ratio) {
      info.TransitionWeight = ratio;
      info.GenerateSynSiteTable();
    }
    if (!info.IsChangeTableReady()) info.GenerateChangeTable();
  }
  if (!FTables->ExtReady) {
    for (int32_t c = 0; c < 64; ++c)
      for (int32_t p = 0; p < 3; ++p)
        FTables->Ext[c][p] = FTables->Stop[c] ? 0 : info.GetExtendedRedundancy(c, p);
    FTables->ExtReady = true;
  }
}

bool TSynNonsynDist::ComputeDistances() {
  PrepareTables();
  return TSeqDistBase::ComputeDistances();
}

// Records the failure without leaving the method, so callers must return or check LastErrorCode
// themselves.
void TSynNonsynDist::SetError(int code, const std::string& message) {
  LastErrorCode = code;
  LastErrorMsg = message;
}

bool TSynNonsynDist::CheckSites(double sites, bool syn) {
  if (sites >= 1) return true;
  SetError(DistErrTooFewSites,
           syn ? "Less than 1 total synonymous sites" : "Less than 1 total nonsynonymous sites");
  return false;
}

bool TSynNonsynDist::CheckProportion(double p, bool syn) {
  // Callers pass 10 as the proportion when there are no sites, which fails here unless the site
  // check has already refused the part.
  if (p <= 1) return true;
  SetError(DistErrPropAboveOne, syn ? "Proportion of synonymous sites different is more than 100%."
                                    : "Proportion of nonsynonymous sites different is more than 100%.");
  return false;
}

// With tsTv the distance comes from part.Ts and part.Tv, otherwise from part.P alone, which is why
// the Kimura correction exists only in the second half. v stays -1 when no analytical variance is
// wanted.
bool TSynNonsynDist::Correct(const TPart& part, bool tsTv, double& d, double& v) {
  const bool wantVar = VarType == gdAnalyticalVar;
  v = -1.0;
  const double L = part.L;
  if (!tsTv) {
    const double p = part.P;
    switch (DistCorrection) {
      case gdNoOfDiff:
        d = L * p;
        if (wantVar) v = L * p * (1 - p);
        return true;
      case gdPropDist:
        d = p;
        if (wantVar) v = p * (1 - p) / L;
        return true;
      case gdJukesCantor:
        // The logarithm's argument reaches 0 at p = 0.75, so the cut lies just below it: p = 0.74
        // still gives about 3.24, while p = 0.3 gives -0.75 ln 0.6, about 0.38.
        if (p > 0.74) {
          SetError(DistErrJukesCantor, kJukesCantorFailed);
          return false;
        }
        d = -0.75 * std::log(1 - 4 * p / 3);
        if (wantVar) v = p * (1 - p) / ((1 - 4 * p / 3) * (1 - 4 * p / 3) * L);
        return true;
      default:
        SetError(DistErrInternal, "The chosen correction is not available for this method.");
        return false;
    }
  }
  const double P = part.Ts / L, Q = part.Tv / L, pq = P + Q;
  switch (DistCorrection) {
    case gdNoOfDiff:
      d = part.Ts + part.Tv;
      if (wantVar) v = (1 - pq) * pq * L;
      return true;
    case gdPropDist:
      d = pq;
      if (wantVar) v = (1 - pq) * pq / L;
      return true;
    case gdJukesCantor:
      if (pq > 0.74) {
        SetError(DistErrJukesCantor, kJukesCantorFailed);
        return false;
      }
      d = -0.75 * std::log(1 - 4 * pq / 3);
      if (d < 0) {
        SetError(DistErrJukesCantor, kJukesCantorFailed);
        return false;
      }
      if (wantVar) v = (1 - pq) * pq / ((1 - 4 * pq / 3) * (1 - 4 * pq / 3)) / L;
      return true;
    case gdKimura2para: {
      const double w1 = 1 - 2 * P - Q, w2 = 1 - 2 * Q;
      // Keeps both logarithms away from zero and negative arguments; the negated form also refuses
      // NaN, for which every comparison is false.
      if (!(w1 > 0.01 && w2 > 0.01)) {
        SetError(DistErrKimura, kKimuraFailed);
        return false;
      }
      d = -0.5 * std::log(w1) - 0.25 * std::log(w2);
      if (d < 0) {
        SetError(DistErrKimura, kKimuraFailed);
        return false;
      }
      if (wantVar) {
        const double a = 1 / w1, b = 1 / w2;
        // Each pair of numbers is a derivative of the distance and the frequency it belongs to: a
        // for transitions, (a + b) / 2 for transversions, with the site count last.
        v = DeltaVariance({a, P, (a + b) / 2, Q, L});
      }
      return true;
    }
    default:
      SetError(DistErrInternal, "The chosen correction is not available for this method.");
      return false;
  }
}

// Gives first minus second, or first over second, so the argument order sets the sign. On failure
// PairDistance keeps the invalid value set at the start of the pair.
void TSynNonsynDist::TwoPart(const TPart& first, const TPart& second, bool tsTv, bool ratio) {
  double d1 = 0, v1 = 0, d2 = 0, v2 = 0;
  if (!Correct(first, tsTv, d1, v1) || !Correct(second, tsTv, d2, v2)) return;
  if (ratio) {
    // A ratio over a zero distance has no value to show.
    if (d2 == 0) {
      SetError(DistErrInternal, "The ratio could not be computed: its denominator is 0.");
      return;
    }
    PairDistance = d1 / d2;
    return;
  }
  PairDistance = d1 - d2;
  // The variances add for a difference because the two parts are treated as independent. A ratio
  // leaves PairVariance invalid.
  if (VarType == gdAnalyticalVar) PairVariance = v1 + v2;
}

void TSynNonsynDist::Components(const TPart& syn, const TPart& nonsyn, bool tsTv) {
  const double pS = syn.P, pN = nonsyn.P;
  // Evaluation stops at the first failing check, so the stored message names that one. Sites come
  // before proportions, so an empty part is reported as too few sites and not as a proportion
  // above 100%.
  const auto allChecks = [&] {
    return CheckSites(syn.L, true) && CheckSites(nonsyn.L, false) && CheckProportion(pS, true) &&
           CheckProportion(pN, false);
  };
  double d = 0, v = 0;
  switch (DistComponent) {
    case gdSynOnly:
      if (CheckSites(syn.L, true) && CheckProportion(pS, true) && Correct(syn, tsTv, d, v)) {
        PairDistance = d;
        if (VarType == gdAnalyticalVar) PairVariance = v;
      }
      break;
    case gdNonsynOnly:
      if (CheckSites(nonsyn.L, false) && CheckProportion(pN, false) && Correct(nonsyn, tsTv, d, v)) {
        PairDistance = d;
        if (VarType == gdAnalyticalVar) PairVariance = v;
      }
      break;
    case gdRatioSynNonsyn:
    case gdDiffSynNonsyn:
      if (allChecks()) TwoPart(syn, nonsyn, tsTv, DistComponent == gdRatioSynNonsyn);
      break;
    case gdRatioNonsynSyn:
    case gdDiffNonsynSyn:
      if (allChecks()) TwoPart(nonsyn, syn, tsTv, DistComponent == gdRatioNonsynSyn);
      break;
    // Site counts are reported without the minimum-site check, so a pair with fewer than one site
    // still gets its value.
    case gdNoOfSynSites:
      PairDistance = syn.L;
      break;
    case gdNoOfNonsynSites:
      PairDistance = nonsyn.L;
      break;
    default:
      break;
  }
}

namespace {
// Site counts are sums of sixths and difference counts averages over pathways: a whole count may come out of
// the floating sums a hair off (899.9999999999998 for 900 sites), and rounds as the whole number it is.
double CeilCount(double v) {
  // The tolerance scales with the count: near 900 it is 9e-7, so 900.0000001 stays 900 while 900.2
  // becomes 901. Below 1 it stays at 1e-9.
  return std::ceil(v - 1e-9 * std::max(1.0, std::fabs(v)));
}
double FloorCount(double v) {
  return std::floor(v + 1e-9 * std::max(1.0, std::fabs(v)));
}
}  // namespace

void TSynNonsynDist::ExactTest(double S, double N, double Sd, double Nd, bool modified) {
  // With zero sites these divisions give infinity or NaN, but the site checks run first and return
  // before the proportions are looked at.
  const double pS = Sd / S, pN = Nd / N;
  if (!(CheckSites(S, true) && CheckSites(N, false) && CheckProportion(pS, true) &&
        CheckProportion(pN, false)))
    return;
  try {
    // N holds the total for a moment, so that what S gains by rounding up is taken from N. S =
    // 100.3 and N = 399.7 become 101 and 399, still 500 together.
    N = N + S;
    S = CeilCount(S);
    N = N - S;
    // Synonymous differences round up and nonsynonymous ones down, which can only weaken an
    // apparent excess of nonsynonymous change: 5.5 and 20.5 become 6 and 20.
    Sd = CeilCount(Sd);
    Nd = FloorCount(Nd);
    // The test is one-sided: without an excess of nonsynonymous change the probability is set to
    // 1. The modified method compares the rounded proportions, the other one the proportions taken
    // before rounding.
    const bool compute = modified ? Nd / N >= Sd / S : pS <= pN;
    PairDistance = compute ? FisherExactTest(static_cast<int32_t>(Sd), static_cast<int32_t>(S),
                                             static_cast<int32_t>(Nd), static_cast<int32_t>(FloorCount(N)))
                           : 1.0;
    if (!std::isfinite(PairDistance)) throw EKestError("no value");
  } catch (const std::exception&) {
    PairDistance = InvalidDistValue;
    SetError(DistErrExactTest, "Fisher's exact test failed.");
  }
}

void TSynNonsynDist::PairResult(const TPart& syn, const TPart& nonsyn, double Sd, double Nd, bool tsTv) {
  const TDistType test = DistPack ? DistPack->SelectionTestType() : gdNone;
  if (test == gdExactTest || test == gdMcdonaldKreitmanTest) {
    ExactTest(syn.L, nonsyn.L, Sd, Nd, tsTv);
    return;
  }
  if (test == gdZSelectionTest) {
    if (!(CheckSites(syn.L, true) && CheckSites(nonsyn.L, false) && CheckProportion(syn.P, true) &&
          CheckProportion(nonsyn.P, false)))
      return;
    // The subtraction order follows the hypothesis, so a positive difference speaks for positive
    // selection in this branch and for purifying selection in the next.
    if (DistComponent == gdNeutralEvolTest || DistComponent == gdPosSelTest)
      TwoPart(nonsyn, syn, tsTv, false);
    else if (DistComponent == gdPurifySelTest)
      TwoPart(syn, nonsyn, tsTv, false);
    return;
  }
  Components(syn, nonsyn, tsTv);
}

void TSynNonsynDist::NeiGojobori(int i, int j) {
  const auto* a = reinterpret_cast<const uint8_t*>((*Sequences)[i].data());
  const auto* b = reinterpret_cast<const uint8_t*>((*Sequences)[j].data());
  const int32_t* weights = SiteWeights();
  const TCodonInfo& info = *FTables->Info;
  double S = 0, N = 0, Sd = 0, Nd = 0;
  for (int s = 0; s < SitesToScan; ++s) {
    const double w = weights ? weights[s] : 1;
    if (w == 0) continue;
    const int32_t x = a[s], y = b[s];
    // Codon codes run from 0 to 63, and anything larger marks a codon that cannot be used. Reading
    // the bytes as unsigned keeps large codes from turning negative and slipping past this test.
    if (x > 63 || y > 63) continue;
    S += (info.GetSynSites(x) + info.GetSynSites(y)) * w;
    N += (info.GetNonSynSites(x) + info.GetNonSynSites(y)) * w;
    if (x != y) {
      Sd += info.GetSynDiff(x, y) * w;
      Nd += info.GetNonsynDiff(x, y) * w;
    }
  }
  // Sites were added for both codons and are halved to the mean of the two sequences. Differences
  // were added once per pair and stay as they are.
  S /= 2;
  N /= 2;
  const double pS = S > 0 ? Sd / S : 10, pN = N > 0 ? Nd / N : 10;
  PairResult({S, pS, 0, 0}, {N, pN, 0, 0}, Sd, Nd, false);
}

// Counts like NeiGojobori but passes over stop codons and keeps transitions and transversions
// apart, so that Correct can apply the Kimura formula to each part.
void TSynNonsynDist::ModifiedNeiGojobori(int i, int j) {
  const auto* a = reinterpret_cast<const uint8_t*>((*Sequences)[i].data());
  const auto* b = reinterpret_cast<const uint8_t*>((*Sequences)[j].data());
  const int32_t* weights = SiteWeights();
  const TCodonInfo& info = *FTables->Info;
  const auto& stop = FTables->Stop;
  double S = 0, N = 0, STs = 0, STv = 0, NTs = 0, NTv = 0;
  for (int s = 0; s < SitesToScan; ++s) {
    const double w = weights ? weights[s] : 1;
    if (w == 0) continue;
    const int32_t x = a[s], y = b[s];
    if (x > 63 || y > 63 || stop[x] || stop[y]) continue;
    S += (info.GetSynSites(x) + info.GetSynSites(y)) * w;
    N += (info.GetNonSynSites(x) + info.GetNonSynSites(y)) * w;
    if (x != y) {
      STs += info.GetSynTransitions(x, y) * w;
      STv += info.GetSynTransversions(x, y) * w;
      NTs += info.GetNonsynTransitions(x, y) * w;
      NTv += info.GetNonsynTransversions(x, y) * w;
    }
  }
  S /= 2;
  N /= 2;
  const double Sd = STs + STv, Nd = NTs + NTv;
  const double pS = S > 0 ? Sd / S : 10, pN = N > 0 ? Nd / N : 10;
  PairResult({S, pS, STs, STv}, {N, pN, NTs, NTv}, Sd, Nd, true);
}

// Sorts codon positions by degeneracy class, collects transitions and transversions per class,
// corrects each class by Kimura's formula and combines the classes into KS and KA. It chooses the
// component itself and does not pass through PairResult.
void TSynNonsynDist::DegeneracyMethod(int i, int j) {
  const auto* sa = reinterpret_cast<const uint8_t*>((*Sequences)[i].data());
  const auto* sb = reinterpret_cast<const uint8_t*>((*Sequences)[j].data());
  const int32_t* weights = SiteWeights();
  const TCodonInfo& info = *FTables->Info;
  const auto& ext = FTables->Ext;
  const auto& stop = FTables->Stop;
  double A[5] = {}, B[5] = {}, Ts[5] = {}, Tv[5] = {};
  struct TStep {
    bool Syn, Ts;
  };
  std::vector<TStep> tally[3];
  for (int s = 0; s < SitesToScan; ++s) {
    const double w = weights ? weights[s] : 1;
    if (w == 0) continue;
    const int32_t x = sa[s], y = sb[s];
    if (x > 63 || y > 63 || stop[x] || stop[y]) continue;
    for (int c = 0; c < 3; ++c) {
      if (ext[x][c] < 0 || ext[y][c] < 0 || ext[x][c] > 4 || ext[y][c] > 4) {
        SetError(DistErrInternal, "Invalid degeneracy values.");
        return;
      }
      A[ext[x][c]] += w;
      B[ext[y][c]] += w;
    }
    if (x == y) continue;
    int diff[3], nd = 0;
    bool special[3] = {};
    bool anySpecial = false;
    for (int c = 0; c < 3; ++c)
      if (TCodons::IsDifferentAt(x, y, c)) {
        diff[nd++] = c;
        special[c] = IsSpecialClass(ext[x][c]) || IsSpecialClass(ext[y][c]);
        anySpecial = anySpecial || special[c];
      }
    // Books the change once under each codon's class, hence the later division by 2L. A transition
    // between a class 0 and a class 2 position adds w to Ts[0] and to Ts[2].
    const auto plain = [&](int c) {
      double* bins = TCodons::IsTransitionAt(x, y, c) ? Ts : Tv;
      bins[ext[x][c]] += w;
      bins[ext[y][c]] += w;
    };
    // Without a special class, the bins do not depend on the order of the changes, so the pathways
    // need not be walked.
    if (!anySpecial) {
      for (int k = 0; k < nd; ++k) plain(diff[k]);
      continue;
    }
    // Every order of the changes whose intermediate codons are no stops.
    for (auto& t : tally) t.clear();
    int order[3] = {diff[0], nd > 1 ? diff[1] : 0, nd > 2 ? diff[2] : 0};
    // next_permutation visits every order only when it starts from the sorted one.
    std::sort(order, order + nd);
    int survived = 0;
    do {
      int32_t cur = x;
      bool ok = true;
      TStep steps[3];
      for (int k = 0; k < nd && ok; ++k) {
        const int32_t next = TCodons::CombineCodonPosition(cur, y, order[k]);
        // The last step arrives at y, already known not to be a stop, so only intermediate codons
        // are tested.
        if (k + 1 < nd && stop[next]) ok = false;
        steps[k] = {info.GetAminoAcid(cur) == info.GetAminoAcid(next),
                    TCodons::IsTransitionAt(cur, next, order[k])};
        cur = next;
      }
      // In a do-while loop, continue jumps to the condition, so the next order is still generated.
      if (!ok) continue;
      ++survived;
      // Step k changed position order[k], not position k, so its effect is filed under that
      // position.
      for (int k = 0; k < nd; ++k)
        if (special[order[k]]) tally[order[k]].push_back(steps[k]);
    } while (std::next_permutation(order, order + nd));
    for (int k = 0; k < nd; ++k) {
      const int c = diff[k];
      if (!special[c]) {
        plain(c);
        continue;
      }
      // When every pathway crosses a stop codon, the special positions add no difference, though
      // their sites were already counted in A and B.
      if (survived == 0) continue;
      if (tally[c].empty()) {
        SetError(DistErrInternal, "Internal program exception.");
        return;
      }
      // Splits the weight evenly over the surviving pathways. With w = 1 and two pathways, one
      // synonymous and one not, a special class gets 0.5 in bin 3 and 0.5 in bin 1.
      const double share = w / static_cast<double>(tally[c].size());
      for (const int32_t cls : {ext[x][c], ext[y][c]})
        for (const TStep& st : tally[c]) {
          if (IsSpecialClass(cls)) {
            if (st.Syn)
              (st.Ts ? Ts[3] : Tv[3]) += share;
            else
              (st.Ts ? Ts[1] : Tv[1]) += share;
          } else {
            (st.Ts ? Ts[cls] : Tv[cls]) += share;
          }
        }
    }
  }

  const double L0 = (A[0] + B[0]) / 2, L4 = (A[4] + B[4]) / 2;
  double L2 = (A[2] + B[2]) / 2, L3 = (A[1] + B[1] + A[3] + B[3]) / 2;
  // Site counts return before any correction, so a saturated class cannot make them fail.
  if (DistComponent == gdNoOf0FoldSites) {
    PairDistance = L0;
    return;
  }
  if (DistComponent == gdNoOf4FoldSites) {
    PairDistance = L4;
    return;
  }
  TClassK k0, k2, k4;
  if (DistModel == gdLWL || DistModel == gdPBL) {
    if (L0 > 0) k0 = {true, Ts[0] / (2 * L0), Tv[0] / (2 * L0), L0};
    if (L4 > 0) k4 = {true, Ts[4] / (2 * L4), Tv[4] / (2 * L4), L4};
    // These two methods treat the special positions as twofold sites. Zeroing L3 afterwards makes
    // the later L2 + L3 count them once.
    L2 += L3;
    L3 = 0;
    // Synonymous changes of the special classes take the place of transitions and nonsynonymous
    // ones that of transversions, so k2.A carries the synonymous part and k2.B the nonsynonymous
    // part.
    if (L2 > 0) k2 = {true, (Ts[2] + Ts[3] + Tv[3]) / (2 * L2), (Tv[2] + Tv[1] + Ts[1]) / (2 * L2), L2};
  } else {
    if (L0 + L3 > 0) {
      k0.Set = true;
      // Here the special classes are shared out instead: their nonsynonymous transitions join
      // class 0 and their synonymous transversions class 4, and each proportion is divided by the
      // sites that could show such a change.
      k0.P = (Ts[0] + Ts[1]) / (2 * (L0 + L3));
      if (L0 > 0) k0.Q = Tv[0] / (2 * L0);
      k0.Total = L0;
    }
    if (L4 + L3 > 0) {
      k4.Set = true;
      if (L4 > 0) k4.P = Ts[4] / (2 * L4);
      k4.Q = (Tv[4] + Tv[3]) / (2 * (L4 + L3));
      k4.Total = L4;
    }
    if (L2 + L3 > 0)
      k2 = {true, (Ts[2] + Ts[3]) / (2 * (L2 + L3)), (Tv[2] + Tv[1]) / (2 * (L2 + L3)), L2 + L3};
  }
  const bool wantVar = VarType == gdAnalyticalVar;
  bool failed = false;
  for (TClassK* k : {&k0, &k2, &k4}) {
    if (!k->Set) continue;
    const double w1 = 1 - 2 * k->P - k->Q, w2 = 1 - 2 * k->Q;
    if (!(w1 > 0.01 && w2 > 0.01)) {
      failed = true;
      *k = TClassK{};
      continue;
    }
    k->a = 1 / w1;
    k->b = 1 / w2;
    // A is the transitional and B the transversional part of the distance K. P = 0.1 and Q = 0.05
    // give w1 = 0.75 and w2 = 0.9, so A is about 0.118, B about 0.053 and K about 0.170.
    k->A = 0.5 * std::log(k->a) - 0.25 * std::log(k->b);
    k->B = 0.5 * std::log(k->b);
    k->K = k->A + k->B;
    if (wantVar && k->Total > 0) {
      k->VarA = DeltaVariance({k->a, k->P, (k->a - k->b) / 2, k->Q, k->Total});
      k->VarB = k->b * k->b * k->Q * (1 - k->Q) / k->Total;
      k->VarK = DeltaVariance({k->a, k->P, (k->a + k->b) / 2, k->Q, k->Total});
    }
  }
  // One saturated class fails the whole pair, even if the requested component rests on another
  // class.
  if (failed) SetError(DistErrKimura, kKimuraFailed);

  double KS, KA, varKS = 0, varKA = 0;
  if (DistModel == gdLWL) {
    // Counts a third of the twofold sites as synonymous and two thirds as nonsynonymous. With L2 =
    // 30 and L4 = 20 the divisor 90 under the factor 3 stands for 10 + 20 = 30 synonymous sites.
    KS = 3 * (L2 * k2.A + L4 * k4.K) / (L2 + 3 * L4);
    KA = 3 * (L2 * k2.B + L0 * k0.K) / (2 * L2 + 3 * L0);
    varKS = 9 * (L2 * L2 * k2.VarA + L4 * L4 * k4.VarK) / ((L2 + 3 * L4) * (L2 + 3 * L4));
    varKA = 9 * (L2 * L2 * k2.VarB + L0 * L0 * k0.VarK) / ((2 * L2 + 3 * L0) * (2 * L2 + 3 * L0));
  } else {
    const double L23 = L2 + L3;
    // Averages the transitional part over twofold and fourfold sites but takes the transversional
    // part from fourfold sites alone; KA mirrors this with classes 0 and 2.
    KS = (L23 * k2.A + L4 * k4.A) / (L23 + L4) + k4.B;
    KA = k0.A + (L0 * k0.B + L23 * k2.B) / (L0 + L23);
    const double c4 = (k4.a - k4.b) / 2, c0 = (k0.a - k0.b) / 2;
    // The subtracted term accounts for the covariance of A and B, which are estimated from the
    // same fourfold sites; varKA does the same for class 0.
    varKS = (L23 * L23 * k2.VarA + L4 * L4 * k4.VarA) / ((L23 + L4) * (L23 + L4)) + k4.VarB -
            (2 * k4.a * k4.P - (1 - k4.Q) * c4) * k4.Q * k4.b / (L23 + L4);
    varKA = (L23 * L23 * k2.VarB + L0 * L0 * k0.VarB) / ((L0 + L23) * (L0 + L23)) + k0.VarA -
            (2 * k0.a * k0.P - (1 - k0.Q) * c0) * k0.Q * k0.b / (L0 + L23);
  }
  // A NaN from an empty class pair passes this test, since comparisons with NaN are false, and is
  // caught by the finiteness check below.
  if (KS < 0 || KA < 0) SetError(DistErrKimura, kKimuraFailed);
  if (LastErrorCode >= 1) return;
  // Site totals of zero leave a class without a value to report.
  if (!std::isfinite(KS) || !std::isfinite(KA)) {
    SetError(DistErrTooFewSites, "Too few sites of a degeneracy class to compute the distance.");
    return;
  }
  const bool var = VarType == gdAnalyticalVar;
  switch (DistComponent) {
    case gdSynOnly:
      PairDistance = KS;
      if (var) PairVariance = varKS;
      break;
    case gdNonsynOnly:
      PairDistance = KA;
      if (var) PairVariance = varKA;
      break;
    case gdRatioSynNonsyn:
    case gdRatioNonsynSyn: {
      const double den = DistComponent == gdRatioSynNonsyn ? KA : KS;
      if (den == 0) {
        SetError(DistErrInternal, "The ratio could not be computed: its denominator is 0.");
        return;
      }
      PairDistance = (DistComponent == gdRatioSynNonsyn ? KS : KA) / den;
      break;
    }
    case gdDiffSynNonsyn:
    // The selection tests are served here by component, with the same sign rule as in PairResult.
    case gdPurifySelTest:
      PairDistance = KS - KA;
      if (var) PairVariance = varKS + varKA;
      break;
    case gdDiffNonsynSyn:
    case gdNeutralEvolTest:
    case gdPosSelTest:
      PairDistance = KA - KS;
      if (var) PairVariance = varKS + varKA;
      break;
    case gdNonsyn0Fold:
      PairDistance = k0.K;
      if (var) PairVariance = k0.VarK;
      break;
    case gdSyn4Fold:
      PairDistance = k4.K;
      if (var) PairVariance = k4.VarK;
      break;
    default:
      break;
  }
}

// Clears the previous pair's result and error first, because the methods write a value only on
// success and DegeneracyMethod reads LastErrorCode as its own failure flag.
void TSynNonsynDist::ComputePairDistance(int i, int j) {
  PairDistance = InvalidDistValue;
  PairVariance = InvalidDistValue;
  LastErrorCode = 0;
  LastErrorMsg.clear();
  if (!FTables) PrepareTables();
  // In a bootstrap replicate the scan follows the weight table's length, so weights[s] stays
  // within the table.
  SitesToScan = HasSiteWeights() ? FreqTableLength : NoOfSites;
  switch (DistModel) {
    case gdNeiGojobori:
      NeiGojobori(i, j);
      break;
    case gdIna:
      ModifiedNeiGojobori(i, j);
      break;
    case gdLWL:
    case gdPBL:
    case gdModifiedComeron:
      DegeneracyMethod(i, j);
      break;
    default:
      SetError(DistErrInternal, "Unsupported distance model for coding sequences.");
  }
  if (LastErrorCode >= 1) {
    PairDistance = InvalidDistValue;
    RaiseDistError(LastErrorCode, LastErrorMsg);
  }
}

}  // namespace kest
