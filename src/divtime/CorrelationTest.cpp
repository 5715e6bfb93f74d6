/*
 * Computes rank correlations for four lists of value pairs and turns them into one score, a
 * p-value band and a sentence for the user. AddData fills the lists, Compute ranks and correlates
 * them through SpearmanRho, and PValueBandOfScore sorts the score into a band. The text getters
 * read the stored band, so Compute has to run before them.
 */
#include "divtime/CorrelationTest.h"

#include <algorithm>
#include <cmath>

namespace kest {

// Both values must exceed 1e-11 in size, so (0, 0.3) is dropped. A NaN fails the comparison too,
// which keeps it out of the sorts, whose ordering it would break.
void TDeduRodaDataList::AddData(Extended x, Extended y) {
  if (std::fabs(x) > 1e-11 && std::fabs(y) > 1e-11) Items.push_back(std::make_unique<TDeduRodaData>(x, y));
}

namespace {
// Items in runs of values equal within 1e-7 share the mean of their ranks.
template <class Value, class Rank, class Set>
void AverageTies(std::vector<std::unique_ptr<TDeduRodaData>>& items, Value value, Rank rank, Set set) {
  const size_t count = items.size();
  auto average = [&](size_t from, size_t to) {
    if (to - from < 2) return;
    Extended sum = 0;
    for (size_t k = from; k < to; ++k) sum += rank(*items[k]);
    for (size_t k = from; k < to; ++k) set(*items[k], sum / static_cast<Extended>(to - from));
  };
  size_t j = 0, i = 1;
  // Needs items sorted by value. Values 1, 2, 2, 5 with ranks 1 to 4 end with 1, 2.5, 2.5, 4. The
  // start moves on by one rather than past the run; the rest of a run of equal values already
  // shares its mean, so averaging it again changes nothing.
  while (j + 1 < count) {
    if (i >= count) {
      average(j, i);
      break;
    }
    if (std::fabs(value(*items[i]) - value(*items[j])) > 1e-7) {
      average(j, i);
      j = j + 1;
      i = j + 1;
    } else {
      ++i;
    }
  }
}
}  // namespace

// Ranks count from 1. Y is ranked while the list is sorted by Y, and X after sorting by X, because
// AverageTies compares neighbours. The items are left in X order.
void TDeduRodaDataList::AssignRanks() {
  if (Items.empty()) return;
  std::sort(Items.begin(), Items.end(),
            [](const auto& a, const auto& b) { return a->Y < b->Y || (a->Y == b->Y && a->X < b->X); });
  for (size_t k = 0; k < Items.size(); ++k) Items[k]->SetRankY(static_cast<Extended>(k + 1));
  AverageTies(
      Items, [](const TDeduRodaData& d) { return d.Y; }, [](const TDeduRodaData& d) { return d.RankY; },
      [](TDeduRodaData& d, Extended v) { d.SetRankY(v); });
  std::sort(Items.begin(), Items.end(),
            [](const auto& a, const auto& b) { return a->X < b->X || (a->X == b->X && a->Y < b->Y); });
  for (size_t k = 0; k < Items.size(); ++k) Items[k]->SetRankX(static_cast<Extended>(k + 1));
  AverageTies(
      Items, [](const TDeduRodaData& d) { return d.X; }, [](const TDeduRodaData& d) { return d.RankX; },
      [](TDeduRodaData& d, Extended v) { d.SetRankX(v); });
}

// Pearson correlation of the ranks. X ranks 1, 2, 3 against Y ranks 1, 3, 2 give 1 / sqrt(2 * 2) =
// 0.5. An empty list, a single pair or a column that is all ties gives 0.
Extended TDeduRodaDataList::SpearmanRho() {
  AssignRanks();
  MeanRankY = MeanRankX = 0;
  if (Items.empty()) return 0;
  for (const auto& d : Items) {
    MeanRankY += d->RankY;
    MeanRankX += d->RankX;
  }
  MeanRankY /= static_cast<Extended>(Items.size());
  MeanRankX /= static_cast<Extended>(Items.size());
  Extended sy = 0, sx = 0, c = 0;
  for (const auto& d : Items) {
    const Extended dy = d->RankY - MeanRankY;
    const Extended dx = d->RankX - MeanRankX;
    sy += dy * dy;
    sx += dx * dx;
    c += dy * dx;
  }
  const Extended den = sy * sx > 0 ? std::sqrt(sy * sx) : 0.0;
  return std::fabs(den) <= 1e-8 ? 0.0 : c / den;
}

TCorrelationTest::TCorrelationTest(TDeduRodaDataList& sisterPairs, TDeduRodaDataList& ancestorPairs,
                                   TDeduRodaDataList& grandchildPairs,
                                   TDeduRodaDataList& greatGrandchildPairs)
    : SisterPairs(&sisterPairs),
      AncestorPairs(&ancestorPairs),
      GrandchildPairs(&grandchildPairs),
      GreatGrandchildPairs(&greatGrandchildPairs) {}

uint8_t PValueBandOfScore(Extended score) {
  // NaN fails every comparison below and would otherwise land in pvbAbove05.
  if (std::isnan(score)) return pvbUnknown;
  if (score >= 0.92) return pvb001;
  if (score >= 0.83) return pvb01;
  if (score >= 0.5) return pvb05;
  return pvbAbove05;
}

// The lists must still be attached, so this cannot follow ForgetLists. Score and band are set even
// when the answer is false, using the decays as they stand.
bool TCorrelationTest::Compute() {
  RhoSisters = SisterPairs->SpearmanRho();
  RhoAncestor = AncestorPairs->SpearmanRho();
  RhoGrandchild = GrandchildPairs->SpearmanRho();
  RhoGreatGrandchild = GreatGrandchildPairs->SpearmanRho();
  bool result = false;
  if (std::fabs(static_cast<float>(RhoAncestor)) > 1e-5) {
    Decay1 = (RhoGrandchild - RhoAncestor) / RhoAncestor;
    Decay2 = (RhoGreatGrandchild - RhoAncestor) / RhoAncestor;
    result = true;
  }
  ZSisters = (RhoSisters - 0.436462708) / 0.268015804;
  ZAncestor = (RhoAncestor - 0.828259994) / 0.087506404;
  ZDecay1 = (Decay1 + 0.169515205) / 0.103192689;
  ZDecay2 = (Decay2 + 0.292940377) / 0.163616884;
  const Extended l = 6.02875922 * ZSisters - 0.07500227 - 0.29265746 * ZAncestor + 2.30731322 * ZDecay1 -
                     3.2276037 * ZDecay2;
  // l = 0 gives 0.5, the lower edge of pvb05, so the sign of l decides between pvb05 and
  // pvbAbove05.
  CorrScore = 1 / (1 + std::exp(-l));
  PValueBand = PValueBandOfScore(CorrScore);
  return result;
}

namespace {
// Both tables are indexed by TPValueBand and must keep its order; a band beyond the last reads as
// unknown.
const char* const kPlainBands[] = {"p-value < 0.001", "p-value < 0.01", "p-value < 0.05", "p-value > 0.05",
                                   "unknown"};
const char* const kHtmlBands[] = {"p-value &lt; 0.001", "p-value &lt; 0.01", "p-value &lt; 0.05",
                                  "p-value &gt; 0.05", "unknown"};
}  // namespace

std::string TCorrelationTest::GetPValueString() const {
  return kPlainBands[std::min<int>(PValueBand, 4)];
}

std::string TCorrelationTest::GetConclusionText() const {
  const int band = std::min<int>(PValueBand, 4);
  const std::string opening =
      "The null hypothesis of independently varying rates among lineages in the provided phylogeny ";
  if (band <= 2) return opening + "was rejected (" + kHtmlBands[band] + ")";
  if (band == 3) return opening + " was not rejected (" + kHtmlBands[band] + ")";
  return "The rate correlation test did not return a valid result.";
}

}  // namespace kest
