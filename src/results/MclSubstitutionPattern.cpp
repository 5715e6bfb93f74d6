/*
 * Turns the estimated k1, k2 and base frequencies into a rate matrix in percent and a bias R, then
 * passes them as named flags to a caption template. The calculation runs first, so its exception
 * for a zero sum comes before any work on the page. Both steps index the bases as A, T, C, G, and
 * that order must stay the same in each.
 */
#include "results/MclSubstitutionPattern.h"

#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "results/LegendGenerator.h"

namespace kest {

// Each rate is weighted by the frequency of the target base and scaled so that the twelve
// off-diagonal cells add up to 100 before rounding. With all frequencies 0.25 and k1 = k2 = 2,
// Qsum is 4, a transition gets 12.5, a transversion 6.25, and R is 1.
TMclPattern ComputeMclPattern(const TMclEstimates& e) {
  const double f[4] = {e.FreqA, e.FreqT, e.FreqC, e.FreqG};
  // rate between bases i and j: k1 for A<->G, k2 for T<->C, 1 for every transversion
  const auto rate = [&](int i, int j) {
    if ((i == 0 && j == 3) || (i == 3 && j == 0)) return e.K1;
    if ((i == 1 && j == 2) || (i == 2 && j == 1)) return e.K2;
    return 1.0;
  };
  TMclPattern p;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i != j) p.Qsum += rate(i, j) * f[j];
  // Guards the division by Qsum below.
  if (std::fabs(p.Qsum) <= 1e-12)
    throw EKestError("Calculation error! Qsum == 0.  ProcessTestCmds in ProcessMCLCommands");
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i != j) p.Percent[i][j] = RoundTo(rate(i, j) * f[j] / p.Qsum * 100.0, -2);
  p.R = RoundTo(
      (e.FreqC * e.K2 * e.FreqT + e.FreqG * e.K1 * e.FreqA) / ((e.FreqG + e.FreqA) * (e.FreqC + e.FreqT)),
      -3);
  return p;
}

std::string MclResultTitle(TDistTreeDlgOption operation) {
  return operation == dtdoMCLTsTvBias ? "MCL Transition/Transversion Bias" : "MCL Substitution Matrix";
}

std::string MclSubstitutionPatternHtml(TDistTreeDlgOption operation, const TMclEstimates& e,
                                       const IPropertySource* distPack, const IPropertySource* info) {
  const TMclPattern p = ComputeMclPattern(e);
  TLegendGenerator g;
  g.GenerateLegendFromTemplate("MCL_substitution_pattern.htm");
  g.SetFlag("Title", MclResultTitle(operation));
  g.SetFlag("k1", FloatToStr(RoundTo(e.K1, -3)));
  g.SetFlag("k2", FloatToStr(RoundTo(e.K2, -3)));
  // A frequency of 0.251264 is rounded to 0.2513 and shown as 25.13%.
  const auto freq = [](double v) { return FloatToStrF(RoundTo(v, -4) * 100.0, ffFixed, 12, 2) + "%"; };
  g.SetFlag("FreqA", freq(e.FreqA));
  g.SetFlag("FreqT", freq(e.FreqT));
  g.SetFlag("FreqC", freq(e.FreqC));
  g.SetFlag("FreqG", freq(e.FreqG));
  static const char kBases[] = "atcg";
  // Flag names put the row base before the column base, so Qag holds the rate from A to G.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      g.SetFlag(std::string("Q") + kBases[i] + kBases[j],
                i == j ? std::string("-") : FloatToStr(p.Percent[i][j]));
  g.SetFlag("R", FloatToStr(p.R));
  g.SetFlag("MCLType", operation == dtdoMCLTsTvBias ? "TsTvBias" : "Pattern");
  g.AssignData(distPack);
  g.AssignData(info);
  return g.GenerateLegendAndReferences();
}

}  // namespace kest
