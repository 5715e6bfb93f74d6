/*
 * Builds the text rows of the run log in memory. Message, Status and Iterative format a row and
 * hand it to Add, which puts the header in front of the first one. With FInferTree set the rows
 * use the tree layout; otherwise Message and Status both pass their text on to Iterative, whose
 * columns depend on the operation. Header and the row formats are written separately, so a changed
 * column width has to be changed in both.
 */
#include "methods/LbsRunLog.h"

#include <cmath>
#include <ctime>

#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"

namespace kest {

namespace {

// The text takes 19 characters and the terminator, well within the buffer; localtime_r fills the
// local tm instead of a shared static one.
std::string NowText() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

// Both sources are plain function members, so they can be swapped after construction and the next
// row uses the new ones.
TLbsRunLog::TLbsRunLog(TDistTreeDlgOption operation, bool inferTree)
    : Clock(NowText), MemoryMB(MemoryInUseMB), FOperation(operation), FInferTree(inferTree) {}

std::string TLbsRunLog::Header() const {
  if (FInferTree)
    return FormatArgs("%-20s %5s %-55s %8s %8s %10s [%8s%%] %12s %12s %12s %16s %12s",
                      {"Time", "Rep", "Info", "nSamples", "nReps", "nSites", "Avg(BCL)", "delta", "%BCL>=95",
                       "Avg(Prec)", "Avg(Prec BCL>=95)", "Memory"});
  const char* fmt = "%-20s %5s    %-65s %12s %12s %12s %12s %12s";
  if (FOperation == dtdoLbsGamma)
    return FormatArgs(fmt,
                      {"Time", "Reps", "Info", "SampleSize", "mean-Gamma", "Gamma", "delta-Gamma", "RAM"});
  if (FOperation == dtdoLbsTsTvBias)
    return FormatArgs(fmt,
                      {"Time", "Reps", "Info", "SampleSize", "mean-TS/TV", "TS/TV", "delta-TS/TV", "RAM"});
  if (FOperation == dtdoLbsAnalyzeTree || FOperation == dtdoLbsTiming)
    return FormatArgs("%-20s %5s    %-65s %12s %8s %12s %12s %12s",
                      {"Time", "Reps", "Info", "SampleSize", "SBL", "MMAD-Blens", "MMAD-Delta", "RAM"});
  return "";
}

std::string TLbsRunLog::Memory() const {
  return Format("%12.2n", MemoryMB ? MemoryMB() : 0.0);
}

void TLbsRunLog::Add(const std::string& line) {
  // Tested on each row, so the header also comes back after Clear.
  if (FLines.empty()) FLines.push_back(Header());
  FLines.push_back(line);
}

void TLbsRunLog::Message(const std::string& text, const TLbsLogFigures& f) {
  if (!FInferTree) {
    Iterative(text, true, f);
    return;
  }
  // A message has no support figures: the replicate column shows a dash and the five figure
  // columns NA, each padded here because the row format takes them as bare %s.
  Add(FormatArgs("%-20s %5s %-55s %8d %8d %10.0n [%s] %s %s %s %s %s MB",
                 {Clock(), "-", text, f.NumSamples, f.RepsPerSample, static_cast<double>(f.SubsampleSites),
                  FormatArgs("%8s ", {"NA"}), FormatArgs("%12s", {"NA"}), FormatArgs("%12s", {"NA"}),
                  FormatArgs("%12s", {"NA"}), FormatArgs("%16s", {"NA"}), Memory()}));
}

void TLbsRunLog::Status(const std::string& info, bool withSupport, const TLbsLogFigures& f) {
  if (!FInferTree) {
    Iterative(info, true, f);
    return;
  }
  // While the figures are provisional the caller's text is replaced, and delta and both precisions
  // show NA even if they are filled in.
  const std::string shown = f.Provisional ? "computing support values" : info;
  std::string bcl, delta, bcl95, prec, prec95;
  if (withSupport) {
    bcl = FormatArgs("%8.2f%%", {f.AvgBcl});
    // Eleven places and the percent sign make the 12 of the column.
    bcl95 = FormatArgs("%11.2f%%", {f.PercentBcl95});
    delta = f.Provisional ? FormatArgs("%12s", {"NA"}) : FormatArgs("%11.2f%%", {f.BclDelta});
    if (f.HasPrecision && !f.Provisional) {
      prec = FormatArgs("%12.2f", {f.AvgPrecision});
      prec95 = FormatArgs("%16.2f", {f.AvgPrecisionBcl95});
    } else {
      // Needs no padding, unlike delta: the row format itself gives the precision columns widths
      // of 12 and 16.
      prec = "NA";
      prec95 = "NA";
    }
  } else {
    // The trailing blank stands where the percent sign would be, so the closing bracket stays in
    // line.
    bcl = FormatArgs("%8s ", {"NA"});
    delta = FormatArgs("%12s", {"NA"});
    bcl95 = FormatArgs("%12s", {"NA"});
    prec = "NA";
    prec95 = "NA";
  }
  Add(FormatArgs("%-20s %5s %-55s %8d %8d %10.0n [%s] %s %s %12s %16s %s MB",
                 {Clock(), std::to_string(f.Replicates), shown, f.NumSamples, f.RepsPerSample,
                  static_cast<double>(f.SubsampleSites), bcl, delta, bcl95, prec, prec95, Memory()}));
}

void TLbsRunLog::Iterative(const std::string& text, bool withValues, const TLbsLogFigures& f) {
  if (Trim(text).empty()) return;
  const bool hasSites = f.SubsampleSites >= 1;
  const std::string size =
      hasSites ? FormatArgs("%12.0n", {static_cast<double>(f.SubsampleSites)}) : FormatArgs("%12s", {"-"});
  // Without a subsample there is no iteration to name, so the count and the size both become
  // dashes.
  const std::string reps = hasSites ? std::to_string(f.IterationNo) : "-";
  std::string c1, c2, c3;
  const bool gammaLike = FOperation == dtdoLbsGamma || FOperation == dtdoLbsTsTvBias;
  // Values can be shown without a subsample, as long as HasValues says that they are filled.
  if (withValues && (hasSites || f.HasValues)) {
    if (gammaLike) {
      c1 = FormatArgs("%8.4f", {f.Value1});
      c2 = FormatArgs("%8.4f", {f.Value2});
      c3 = FormatArgs("%11.4f%%", {f.Value3});
    } else {
      // Timing rows leave the first value column blank, as only the tree analysis has a figure for
      // it.
      c1 = FOperation == dtdoLbsAnalyzeTree ? FormatArgs("%8.4f", {f.Value1}) : "";
      c2 = FormatArgs("%12.8f", {f.Value2});
      c3 = FormatArgs("%12.8f", {f.Value3});
    }
  } else {
    c1 = FormatArgs("%8s", {"-"});
    c2 = FormatArgs("%8s", {"-"});
    c3 = FormatArgs("%12s", {"-"});
  }
  if (gammaLike)
    Add(FormatArgs("%-20s %5s    %-65s %12s %12s %12s %12s %12s",
                   {Clock(), reps, text, size, c1, c2, c3, Memory()}));
  else if (FOperation == dtdoLbsAnalyzeTree || FOperation == dtdoLbsTiming)
    Add(FormatArgs("%-20s %5s    %-65s %12s %8s %12s %12s %12s",
                   {Clock(), reps, text, size, c1, c2, c3, Memory()}));
  else
    Add("");
}

}  // namespace kest
