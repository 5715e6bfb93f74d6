/*
 * Turns gathered facts into label and value rows, one table per page. Each builder starts with an
 * empty table and appends rows in display order, so the order of the calls is the layout. Add and
 * Skip share the cursor Last, and some builders write over the row at Last instead of adding one.
 * Numbers become text here, and no builder changes the facts it is given.
 */
#include "treeexplorer/InfoTables.h"

#include <algorithm>
#include <cmath>

#include "core/PascalRtl.h"
#include "core/SpecialFunctions.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"

namespace kest {

namespace {

std::string Fixed(double v, int precision, int decimals) {
  return FloatToStrF(v, ffFixed, precision, decimals);
}

std::string Width(double v, int decimals) {
  return Trim(FloatToFixedWidthStr(v, decimals, 15));
}

std::string Flag(bool b) {
  return b ? "True" : "False";
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ",") + n;
  return s;
}

bool Contains(const std::string& s, const char* part) {
  return s.find(part) != std::string::npos;
}

}  // namespace

void TInfoRowTable::Add(const std::string& label, const std::string& value) {
  // Last is 0 both before and after the first row, so Started tells the two apart. Three calls on
  // a new table leave Last at 2. The resize takes its size from Last, so it also holds if a caller
  // has moved Last on by hand.
  if (Started) ++Last;
  Started = true;
  if (static_cast<int>(Labels.size()) <= Last) {
    Labels.resize(static_cast<size_t>(Last) + 1);
    Values.resize(static_cast<size_t>(Last) + 1);
  }
  Labels[static_cast<size_t>(Last)] = label;
  Values[static_cast<size_t>(Last)] = value;
}

void TInfoRowTable::Skip() {
  Add("", "");
}

TInfoRowTable TreeInfoTable(const TTreeTableFacts& f) {
  TInfoRowTable t;
  t.Add("Type", f.GeneDups ? "Rooted Gene Tree" : f.Rooted ? "Rooted" : "Unrooted");
  if (f.NoOfTrees > 1) {
    t.Add("Total # of trees", IntToStr(f.NoOfTrees));
    t.Add("Tree #", f.TreeIndex == 0 ? "Consensus" : IntToStr(f.TreeIndex));
  }
  t.Add("# of Taxa", IntToStr(f.NoOfOTUs));
  if (f.BranchLengths && !f.ParsimonyComputer && !f.LbsOperation) t.Add("SBL", Fixed(f.SBL, 18, 8));
  if (f.Stats && f.Condensed) {
    if (f.TreeIndex != 0)
      t.Add("Condensed value", Format("%d", f.CondenseValue));
    else
      t.Add("Consensus value", Format("%d", f.ConsensusValue));
  }
  if (f.Model) {
    const TModelFacts& m = *f.Model;
    if (!f.Subsampling) t.Add("Log Likelihood", Fixed(m.LogLikelihood, 18, f.ValueDecimals));
    t.Add("Model", m.Name);
    if (!f.Subsampling) {
      if (m.DataType == "DNA") t.Add("Ts/Tv", Fixed(m.TsTv, 12, 4));
      if (Contains(m.Name, "+G")) t.Add("Gamma", Fixed(m.Gamma, 12, 4));
      if (m.CategoryRates.size() > 1) {
        std::string rates;
        for (double r : m.CategoryRates) rates += (rates.empty() ? "" : ", ") + Fixed(r, 12, 4);
        t.Add("Discrete Rates", rates);
      }
      if (Contains(m.Name, "+I")) t.Add("Invariant", Fixed(m.Invariant, 12, 4));
    }
  } else {
    if (f.HasValue) t.Add(f.ValueName, Fixed(f.Value, 18, f.ValueDecimals));
    if (f.HasValue2) t.Add(f.Value2Name, Fixed(f.Value2, 18, f.Value2Decimals));
    if (f.HasFreq) {
      std::string v = Fixed(f.Freq, 18, f.FreqDecimals);
      // Without decimals the frequency is shown against its total, 12 of 40 as "12/ 40".
      if (f.FreqDecimals == 0) v += "/ " + Fixed(f.TotalFrequency, 18, 0);
      t.Add(f.FreqName, v);
    }
  }
  if (f.GeneDups) {
    t.Add("Has Gene Duplication Events", Flag(f.DupsFound));
    t.Add("Has Speciation Events", f.UsedSpeciesTree ? Flag(f.HasSpeciations) : "Unknown");
  }
  if (f.FixedRate) t.Add("Fixed Clock Rate", Format("%.4e", f.FixedEvolutionaryRate));
  return t;
}

bool LeafListsShown(const TBranchTableFacts& f) {
  return f.NonZeroBranchLength && !f.InVaduzazeBox && f.HasAnalysis && !f.UPGMA;
}

namespace {

// The first matching case decides: a consensus value with its standard error, "n/c" for branch
// types 2 and 3, a value with its spread, a frequency, and last the plain number. The consensus
// test comes first, so a root branch beside a tip (type 3) still gets a number there, while in the
// other cases it gives "n/c".
std::string SupportText(const TBranchTableFacts& f) {
  const bool tipBranch = f.BranchType == 2;
  if (SameText(f.StatsName, "Consensus value") && f.HasAnalysis) {
    if (tipBranch) return "n/a";
    return Format("%.2f +- %.2f", f.Support,
                  static_cast<double>(BootstrapConfidenceStdErr(f.BootReps, f.Support)));
  }
  if (f.BranchType == 2 || f.BranchType == 3) return "n/c";
  if (f.StatsRange) return Format("%d +- %.2f", static_cast<int>(f.Support), f.SupportSpread);
  if (f.HasAnalysis) {
    const double F = f.RawFrequency;
    // A whole count out of MaxStats becomes a percentage: 437 of 500 is 87.4 and shows as "87%".
    // Otherwise F is cut to its whole part, 87.6 giving 87, and the tiny addend keeps a value a
    // hair under a whole number from losing one.
    if (f.MaxStats > 1 && std::abs(F - std::round(F)) < 1e-12)
      return Format("%d%%", static_cast<int>(std::lround(F / f.MaxStats * 100)));
    std::string s = IntToStr(static_cast<int64_t>(std::trunc(F + 1e-12)));
    if (f.MaxStats == 100) s += "%";
    return s;
  }
  return Format("%d", static_cast<int>(f.Support));
}

}  // namespace

TInfoRowTable BranchInfoTable(const TBranchTableFacts& f) {
  TInfoRowTable t;
  const bool lists = LeafListsShown(f);
  auto dateRows = [&] {
    if (!f.HasDates) return;
    t.Add("Earliest Date", f.EarliestDate);
    t.Add("Latest Date", f.LatestDate);
  };
  auto leafRows = [&] {
    if (lists && !f.Nearest.empty()) t.Add("Nearest Leaf Node(s)", JoinNames(f.Nearest));
    if (lists && !f.Furthest.empty()) t.Add("Furthest Leaf Node(s)", JoinNames(f.Furthest));
  };
  if (f.NodeFocused) {
    t.Add("Node", IntToStr(f.Index));
    if (!f.Name.empty()) t.Add("Name", f.Name);
    dateRows();
    leafRows();
    t.Add("No. of Leaf Nodes", IntToStr(f.LeafCount));
    if (f.DatedTree && !f.InOutgroup) {
      // The first time row takes the row advanced to; a tip leaves it empty.
      t.Skip();
      const bool interior = !f.IsTip;
      // Writes over the row that Skip opened instead of adding one, so the time block has no blank
      // line above its first value.
      auto first = [&t](const std::string& label, const std::string& value) {
        t.Labels[static_cast<size_t>(t.Last)] = label;
        t.Values[static_cast<size_t>(t.Last)] = value;
      };
      // With calibrations a tip gets its divergence time too, and only the interval is kept to
      // interior nodes. Without them a tip's row stays blank.
      if (f.Calibrated) {
        first("Divergence Time", f.DivTimeText);
        if (f.RizIvozComputer && interior) {
          t.Add("CI Lower Bound", f.MinTimeText);
          t.Add("CI Upper Bound", f.MaxTimeText);
        }
        if (f.SamplingTimes) {
          t.Add("Latest Sample Time", f.LatestSampleTimeText);
          t.Add("Days Elapsed (from latest sample time)",
                f.DaysElapsed ? Format("%.0n", *f.DaysElapsed) : std::string("?"));
        }
      } else if (interior) {
        if (f.RizIvozComputer || f.InLbsBox) {
          first("Relative Time", Width(f.Height, f.DivTimeDecimals));
          t.Add("CI Lower Bound", Width(f.MinHeight, f.DivTimeDecimals));
          t.Add("CI Upper Bound", Width(f.MaxHeight, f.DivTimeDecimals));
        } else {
          first("Relative Time", Fixed(f.Height, 15, f.DivTimeDecimals));
        }
      }
      if (interior && f.RizIvozComputer && !f.DedurodaComputer && f.DataCoverage > 1e-12)
        t.Add("Data Coverage", Format("%d%%", static_cast<int>(std::lround(f.DataCoverage * 100))));
    }
    if (f.GeneDups) {
      if (f.IsTip) {
        t.Skip();
      } else {
        t.Add("Is Gene Duplication Event", Flag(f.IsGeneDup));
        if (f.HasSpeciations)
          t.Add("Is Speciation Event", Flag(f.IsSpeciation));
        else
          t.Skip();
      }
    }
    return t;
  }
  t.Add("Branch", "Node " + IntToStr(f.AncestorIndex) + " to " + IntToStr(f.Index));
  dateRows();
  leafRows();
  const bool rootBranch = f.BranchType == 3 || f.BranchType == 5;
  // With a TotalLength of 0.5 and a rate of 2 this is 1. It appears in brackets after a root
  // branch's own length and is the centre of the interval rows.
  const double rated = f.TotalLength * f.LowerNodeRate;
  if (f.DatedTreeWithAnalyzer) {
    // Rates and the main length show at least 3 decimals here, whatever the setting; the bracketed
    // total keeps BLenDecimals.
    const int d = std::max(f.DivTimeDecimals, 3);
    // A time-tree box without its factor has no rate to show (1/0).
    if (f.StrictClockShown && f.TimeFactor > 0 && f.VaduzazeTimeFactor > 0)
      t.Add("Strict Clock Rate", Width(1 / f.VaduzazeTimeFactor, d));
    else if (f.RizIvozComputer && f.InVaduzazeBox)
      t.Add("Local Clock Rate", Width(f.LowerNodeRate, d));
    std::string v = Fixed(f.Length, 15, std::max(f.BLenDecimals, 3));
    if (rootBranch && !f.InLbsBox && f.RizIvozComputer) v += "(" + Fixed(rated, 15, f.BLenDecimals) + ")";
    t.Add("Branch length", v);
    if (f.SE && f.RizIvozComputer && !f.InVaduzazeBox && !f.InLbsBox) {
      // 1.96 standard errors to each side give the 95% interval of a normal estimate: 0.5 with an
      // error of 0.1 runs from 0.304 to 0.696.
      t.Add("CI Lower Bound", Width(rated - 1.96 * f.LengthSE, f.DivTimeDecimals));
      t.Add("CI Upper Bound", Width(rated + 1.96 * f.LengthSE, f.DivTimeDecimals));
    }
  } else if (f.BlensOrLsOperation) {
    if (f.StrictClockShown && f.TimeFactor > 0)
      t.Add("Strict Clock Rate", Width(1 / f.TimeFactor, f.BLenDecimals));
    else
      t.Add("Local Clock Rate", Width(f.LowerNodeRate, f.BLenDecimals));
    std::string v = Width(f.Length, f.BLenDecimals);
    if (rootBranch) v += "(" + Fixed(rated, 15, f.BLenDecimals) + ")";
    if (f.SE) v += " +- " + Width(1.96 * f.LengthSE, f.BLenDecimals) + " " + "(95%)";
    t.Add("Branch length", v);
  } else if (f.BranchLengths) {
    std::string v = Fixed(f.Length, 15, f.BLenDecimals);
    if (f.BranchType == 3 || f.BranchType == 5) v += "(" + Fixed(f.TotalLength, 15, f.BLenDecimals) + ")";
    // Here the bare standard error follows the sign, unlike the 1.96-fold half-width of the case
    // above.
    if (f.SE) v += " +- " + Fixed(f.LengthSE, 15, f.BLenDecimals);
    t.Add("Branch length", v);
  }
  if (f.Stats) {
    t.Add(f.StatsName, SupportText(f));
    if (f.LbsInference) {
      if (f.BranchType == 2 || f.BranchType == 3)
        t.Add("Mean BCL", "n/c");
      else if (std::abs(static_cast<float>(f.SupportSpread)) <= 1e-12)
        t.Add("Mean BCL", Format("%.2f", f.MeanBcl));
      else
        t.Add("Mean BCL", Format("%d", static_cast<int>(std::trunc(f.MeanBcl))));
    }
  }
  return t;
}

TInfoRowTable CharStateInfoTable(const TCharStateFacts& f) {
  TInfoRowTable t;
  t.Add("Character Type ", f.Nucleotide ? "Nucleotide" : "Amino Acid");
  t.Add("Site No. ", IntToStr(f.SiteNo));
  if (f.Likelihood) {
    if (!f.NodeFocused) return t;
    t.Add("Node No. ", IntToStr(f.NodeIndex));
    // This row is a placeholder that the first state shown writes over. It stays with "-" when the
    // probabilities are absent, and with an empty value when no state reaches the cut-off.
    t.Add("Character States", f.States ? "" : "-");
    if (!f.States) return t;
    bool first = true;
    // The break relies on the states being sorted by falling probability. The cut-off of 0.00005
    // is 0.005 %, half of the last digit shown, so states below it would print as 0.00 %.
    for (const TStateProb& p : *f.States) {
      // The cut-off itself counts as shown.
      if (p.Prob < 0.00005 && std::abs(p.Prob - 0.00005) > 1e-12) break;
      const std::string value = Fixed(p.Prob * 100, 12, 2) + " %";
      if (first) {
        t.Labels[static_cast<size_t>(t.Last)] = p.State;
        t.Values[static_cast<size_t>(t.Last)] = value;
        first = false;
      } else {
        t.Add(p.State, value);
      }
    }
    return t;
  }
  if (f.NodeFocused) {
    t.Add("Node No. ", IntToStr(f.NodeIndex));
    t.Add("Character States", f.ParsimonyStates);
  } else {
    t.Add("Node No. ", "No node selected");
  }
  return t;
}

TInfoRowTable RateInfoTable(const TRateFacts& f) {
  TInfoRowTable t;
  const size_t n = f.CategoryRates.size();
  if (!f.Invariant && n < 2) return t;
  // The invariable class sits after the categories: with 4 categories, slots 0 to 3 are the rates
  // and slot 4 is the invariable one. A missing slot reads as 0, so a short vector is not overrun.
  auto slot = [&](size_t i) { return i < f.Posteriors.size() ? f.Posteriors[i] : 0.0; };
  if (f.Invariant) t.Add("Prob(invariable)", Fixed(slot(n), 15, 4));
  // One category gets this far only with invariant sites, so the page is a plain split into
  // invariable and variable.
  if (n == 1) {
    t.Add("Prob(variable)", Fixed(slot(0), 15, 4));
    return t;
  }
  for (size_t i = 0; i < n; ++i)
    t.Add("Prob(rate:::EQUALS:::" + Fixed(f.CategoryRates[i], 15, 4) + ")", Fixed(slot(i), 15, 4));
  return t;
}

}  // namespace kest
