/*
 * Runs the selection as a chain in Execute: SetUp counts the patterns and draws the first sample,
 * TestBaseModels ranks the base models on it, and Grow draws a larger one until CompareIterations
 * finds the same best model twice running or the patterns run out. TestRemainingModels then fits
 * the variants of the close contenders and WriteSummary gathers the outcome. The stages share
 * members: Draw refreshes the sample and its weights, and finished rankings are appended to
 * IterationResults, whose last entry is the current answer. A stop travels up to Execute as
 * EAbort.
 */
#include "methods/DorirOzodu.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/KESTThread.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SitePatterns.h"
#include "methods/AdaptiveModelTest.h"

namespace kest {

namespace {

constexpr double kTol = 1e-12;

// localtime_r fills the caller's struct, whereas localtime returns shared storage that another
// thread could overwrite. The text takes 19 characters and a terminator, which fits the buffer.
std::string NowText() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// Takes a double because n is a floating-point format in Pascal's Format; integer counts are cast
// for the same reason in the log calls below.
std::string Count(double v) {
  return Format("%.0n", v);
}

// A negative difference passes too, so a model that beats the reference on this criterion counts
// as close.
bool Within(double difference, double threshold) {
  return difference <= threshold || std::fabs(difference - threshold) <= kTol;
}

TModelInfoList Ranked(const TModelInfoList& list) {
  TModelInfoList copy(list);
  copy.SortByBic();
  return copy;
}

}  // namespace

// The sequences and names are held by reference, so both lists must outlive this object.
TDorirOzodu::TDorirOzodu(const TSeqList& fullSeqs, const TSeqList& names, bool isAminoAcid,
                         TDorirModelTester tester, uint64_t seed)
    : Seed(seed),
      FFullSeqs(fullSeqs),
      FNames(names),
      FIsAminoAcid(isAminoAcid),
      FTester(std::move(tester)),
      FRandom(seed) {
  NoOfSites = fullSeqs.empty() ? 0 : static_cast<int32_t>(fullSeqs[0].size());
}

// With DisplayLogs off nothing reaches RunLog, not even failure texts, which Execute also puts in
// Messages. The first call adds the column headings. A line written while a new sample is drawn
// still shows the best model of the iteration before it, or a dash when nothing has been ranked.
void TDorirOzodu::Log(const std::string& text) {
  if (!DisplayLogs) return;
  if (RunLog.empty())
    RunLog.push_back(Format("%-20s %4s %12s %12s %-50s %12s %12s %s", "Time", "iter", "nSites", "nPatterns",
                            "best-fit model", "BIC", "RAM", "Info"));
  const TModelInfo* best = BestModel();
  const double mb = Memory ? Memory() : MemoryInUseMB();
  RunLog.push_back(Format("%-20s %4d %12.0n %12.0n %-50s %12s %-12s %s", Clock ? Clock() : NowText(),
                          Iteration, static_cast<double>(SitesPerSample),
                          static_cast<double>(PatternsSampled), best ? best->FullName : std::string("-"),
                          best ? Format("%.2n", best->BIC) : std::string("NA"), Format("%12.2n MB", mb),
                          text));
}

void TDorirOzodu::Status(const std::string& name, const std::string& value) {
  if (OnStatus) OnStatus(name, value);
}

void TDorirOzodu::SetUp() {
  // The nucleotide alphabet lists both T and U, so DNA and RNA letters are equally valid; gaps and
  // ambiguity codes are in neither alphabet.
  const std::string valid = FIsAminoAcid ? "ACDEFGHIKLMNPQRSTVWY" : "ATUGC";
  TArrayOfInteger coverages(FFullSeqs.size(), 0);
  NumSitePatterns = CountSitePatterns(FFullSeqs, valid, coverages);
  const double p = NumSitePatterns;
  Log(Format("found %.0n unique site patterns in the alignment data", p));
  Status("No. of Site Patterns", Count(p));
  std::string unused;
  if (UseAdaptivePercentage) {
    std::vector<int32_t> cover(coverages.begin(), coverages.end());
    std::string name;
    int32_t index = 0, coverage = 0;
    // The sequence with the least coverage sets the sample size here, instead of the total pattern
    // count used in the else branch. The index is 0-based and printed plus one. As p is a double,
    // coverage / p keeps its fraction: 450 of 600 patterns prints 75.00%.
    if (FindMinimumCoverage(FNames, cover, name, NumSitePatterns, index, coverage)) {
      SitePercent = AdaptiveSamplePercent(coverage, FIsAminoAcid, unused);
      Log(Format("Sequence (#%d = %s) has usable data at only %.0n/%.0n sites patterns", index + 1, name,
                 static_cast<double>(coverage), p));
      Log(Format("Pattern coverage (%.0n) of \"%s\" will be used to set the sub-sample size",
                 static_cast<double>(coverage), name));
      CoverageReport = SitePatternCoverageReport(
          FNames, cover,
          Format(
              "Subsample size was determined using the site pattern coverage for sequence #%d (%s) because "
              "it has minimum coverage (%.0n/%.0n = %.2f%%)",
              index + 1, name, static_cast<double>(coverage), p, coverage / p * 100),
          NumSitePatterns);
    } else {
      SitePercent = AdaptiveSamplePercent(NumSitePatterns, FIsAminoAcid, unused);
      Log(Format("%.0n site configurations found among %.0n sites", p, static_cast<double>(NoOfSites)));
      CoverageReport = SitePatternCoverageReport(FNames, cover, "", NumSitePatterns);
    }
  } else {
    // The setting starts at -1, so a caller that leaves the adaptive choice off has to supply a
    // real percentage.
    SitePercent = PercentSitesPerSubSample;
  }
  Status("Subsample size (%)", Format("%.0n%%", SitePercent));
  Draw();
  Status("No. of Sites per Sample", Count(SitesPerSample));
  Status("No. of Site Patterns Sampled", Count(PatternsSampled));
  SampleSizes = {SitesPerSample};
}

// Builds a new sampler for the whole share of the current Iteration instead of extending the
// previous sample. At 15 percent, iteration 3 asks for 0.45 of the patterns, and iteration 7 would
// ask for 1.05 and is held at 1. The share depends on Iteration and SitePercent, so both must be
// set before the call.
void TDorirOzodu::Draw() {
  const float f = std::min(static_cast<float>(Iteration * SitePercent / 100), 1.0f);
  TSubsampleUpSample sample(1, FRandom);
  sample.Subsample(FFullSeqs, NumSitePatterns, f);
  SitesPerSample = sample.NumSampledSites();
  PatternsSampled = sample.NumSitePatterns;
  // Weights cannot be drawn over no site: the empty sample is refused before the up-sampling.
  if (SitesPerSample < 1)
    throw EKestError(Format(
        "Dorir Ozodu cannot continue because the number of unique site patterns (%.0n) is too small "
        "given the proportion of site configurations being used (%.2f) so that the sample size becomes "
        "zero.",
        static_cast<double>(NumSitePatterns), SitePercent));
  // The weights are 1-based, hence one slot more than there are sampled sites; slot 0 belongs to
  // no site.
  FWeights.assign(static_cast<size_t>(SitesPerSample) + 1, 0);
  sample.Upsample(NoOfSites, FWeights, FSubsampleSeqs, true);
  const float q = static_cast<float>(Iteration * SitePercent);
  Log(Format(
      "upsampled %.0n of %.0n sites (%s%.2f%%) with %.0n unique site patterns included in the subsample",
      static_cast<double>(SitesPerSample), static_cast<double>(NoOfSites), q < 100 - kTol ? "~" : "",
      std::min(static_cast<double>(q), 100.0), static_cast<double>(PatternsSampled)));
}

// Returns false before touching any state when every pattern is already in the sample, so
// Iteration and the sample counts still describe the last sample tested. The check is on patterns,
// not sites, because a larger share could add nothing new.
bool TDorirOzodu::Grow() {
  if (PatternsSampled >= NumSitePatterns) {
    Log(Format("max sample size (%.0n) reached. All unique site patterns have been used",
               static_cast<double>(SitesPerSample)));
    return false;
  }
  // Has to precede Draw, which computes the share from Iteration.
  ++Iteration;
  SampleSizes.push_back(0);
  const int32_t oldSites = SitesPerSample, oldPatterns = PatternsSampled;
  Draw();
  Log(Format("increased sub-sample size from %.0n sites (%.0n patterns) to %.0n sites (%.0n patterns)",
             static_cast<double>(oldSites), static_cast<double>(oldPatterns),
             static_cast<double>(SitesPerSample), static_cast<double>(PatternsSampled)));
  Status("No. of Sites per Sample", Count(SitesPerSample));
  Status("No. of Site Patterns Sampled", Count(PatternsSampled));
  Status("Subsample size (%)", Format("%.0n%%", std::min(Iteration * SitePercent, 100.0)));
  SampleSizes.back() = SitesPerSample;
  return true;
}

// Hands the tester pointers to the sample members, valid until the next Draw replaces their
// contents. Null presets select the base models.
void TDorirOzodu::RunTest(const TModelInfoList* presets, TModelInfoList& results) {
  TDorirModelTestRequest request;
  request.BaseModelsOnly = presets == nullptr;
  request.Presets = presets;
  request.Seqs = &FSubsampleSeqs;
  request.Weights = &FWeights;
  request.TotalSites = NoOfSites;
  request.SampleSites = SitesPerSample;
  request.Iteration = Iteration;
  int32_t evaluated = 0;
  try {
    FTester(request, results, evaluated);
  } catch (...) {
    // Fits finished before a stop or failure still count. The bare throw keeps the exception's
    // type, on which the EAbort handlers of the callers depend.
    NumModelsEvaluated += evaluated;
    throw;
  }
  NumModelsEvaluated += evaluated;
}

void TDorirOzodu::TwoBestLine(const char* lead, const TModelInfoList& list) {
  // A list with fewer than two models is allowed: a missing entry prints as a dash with a BIC of
  // 0.
  const auto name = [&](int i) { return i < list.Count() ? list[i].ModelName : std::string("-"); };
  const auto bic = [&](int i) { return i < list.Count() ? list[i].BIC : 0.0; };
  Log(Format("%s - current best model is %s [BIC = %.2n]. Second best model is %s [BIC = %.2n]", lead,
             name(0), bic(0), name(1), bic(1)));
}

void TDorirOzodu::TestBaseModels() {
  if (!UseSmartFilters)
    throw EKestError("developer error. The DorirOzodu analysis should always use smart filters");
  Log(FIsAminoAcid ? "testing 8 base protein models for best-fit based on Bayesian Information Criterion"
                   : "testing 6 base nucleotide models for best-fit based on Bayesian Information Criterion");
  Status("Status", "Testing models");
  TModelInfoList results;
  try {
    RunTest(nullptr, results);
  } catch (const EAbort&) {
    // An interrupted test is kept only when no iteration has finished. Later on, the last complete
    // ranking is the better partial result, and appending half a list would hide it, because the
    // last entry of IterationResults is taken as the current answer.
    if (IterationResults.empty()) {
      TModelInfoList fitted;
      // Null entries and models with a BIC of 0 are dropped, as a stop can leave models in the
      // list that were never fitted.
      for (int i = 0; i < results.Count(); ++i)
        if (results.GetItem(i) && results[i].BIC > kTol) fitted.Add(std::make_unique<TModelInfo>(results[i]));
      if (fitted.Count() > 0) IterationResults.push_back(Ranked(fitted));
    }
    throw EAbort("DorirOzodu cancelled by user");
  }
  TModelInfoList ranked = Ranked(results);
  IterationResults.push_back(ranked);
  if (const TModelInfo* best = BestModel()) Status("Current best model", best->FullName);
  TwoBestLine("iteration completed", ranked);
}

// False with fewer than two rankings, so the loop in Execute tries to grow the sample after the
// first iteration. Only the last two rankings are compared, by the full name of their best model
// and not by BIC, whose value changes with the sample. With three rankings h is 2, and the log
// speaks of iterations 2 and 3.
bool TDorirOzodu::CompareIterations() {
  const auto n = static_cast<int32_t>(IterationResults.size());
  if (n < 2) return false;
  const int32_t h = n - 1;
  Log(Format("comparing models between iterations %d and %d", h, h + 1));
  TModelInfoList& older = IterationResults[static_cast<size_t>(n - 2)];
  TModelInfoList& newer = IterationResults[static_cast<size_t>(n - 1)];
  older.SortByBic();
  newer.SortByBic();
  if (older.Count() == 0 || newer.Count() == 0) return false;
  const std::string& a = older[0].FullName;
  const std::string& b = newer[0].FullName;
  if (a == b) {
    Log(Format("same model (%s) found between iterations %d and %d", a, h, h + 1));
    return true;
  }
  Log(Format("best model differs (%s vs %s) between iterations %d and %d", a, b, h, h + 1));
  return false;
}

// Adds one more iteration on a larger sample after the main loop. Its ranking becomes the last
// entry whether or not it agrees, so TestRemainingModels starts from it. When there is no room to
// grow, DoubleCheckRan stays false and the caption leaves the check out.
void TDorirOzodu::DoubleCheck() {
  if (SitesPerSample >= NoOfSites) {
    Log(Format("skipping the double check option because the max sample size (%.0n) has already been reached",
               static_cast<double>(NoOfSites)));
    return;
  }
  Log(Format("Performing double-check of results from %d iterations", Iteration));
  if (!Grow()) {
    Log("Max sample size reached without a consistent results. Skipping the double-check test and using last "
        "best-fit model found.");
    return;
  }
  TestBaseModels();
  DoubleCheckRan = true;
  FDoubleCheckSame = CompareIterations();
  if (!FDoubleCheckSame) {
    const TModelInfo& now = IterationResults.back()[0];
    const TModelInfo& before = IterationResults[IterationResults.size() - 2][0];
    Log(Format(
        "The double-check option failed to produce a consistent results. The result is the best model [%s "
        "BIC = %.2n] from the final iteration which differs from the previous iteration [%s BIC = %.0n]",
        now.FullName, now.BIC, before.FullName, before.BIC));
  }
}

// Splits the newest base models into those near the best, whose variants are fitted, and the rest,
// which keep their base fit. The final list joins both groups with the new fits. The reference
// newest must not be used after the final list is appended, since that may move the stored
// rankings.
void TDorirOzodu::TestRemainingModels() {
  const TModelInfoList& newest = IterationResults.back();
  TModelInfoList retained, excluded;
  if (newest.Count() > 0) {
    const TModelInfo& best = newest[0];
    retained.Add(std::make_unique<TModelInfo>(best));
    for (int i = newest.Count() - 1; i >= 1; --i) {
      const TModelInfo& m = newest[i];
      // Either criterion is enough. With thresholds of 5, a best model at BIC 1000 and AICc 900
      // retains one at 1008 and 904: the BIC gap of 8 fails but the AICc gap of 4 passes.
      if (Within(m.BIC - best.BIC, BicThreshold) || Within(m.AICc - best.AICc, AiccThreshold))
        retained.Add(std::make_unique<TModelInfo>(m));
      else
        excluded.Add(std::make_unique<TModelInfo>(m));
    }
  }
  // Reached only with an empty newest ranking, because the best model is retained without a test.
  if (retained.Count() == 0) throw EKestError("failed to retrieve best base models");
  Log(Format(FIsAminoAcid
                 ? "testing remaining amino acid models (+F, +G, and +I) for %d base models based on "
                   "Bayesian Information Criterion"
                 : "testing remaining nucleotide models (+G and +I) for %d base models based on Bayesian "
                   "Information Criterion",
             retained.Count()));
  Status("Status", "Testing models");
  TModelInfoList results;
  try {
    RunTest(&retained, results);
  } catch (const EAbort&) {
    // The variants fitted so far are local and are lost here; the last base ranking remains as the
    // partial result.
    throw EAbort("DorirOzodu cancelled by user");
  }
  TModelInfoList final(results);
  // A retained base model is added only if the tester did not return it, which avoids listing it
  // twice.
  for (int i = 0; i < retained.Count(); ++i)
    if (!final.ContainsModel(retained[i])) final.Add(std::make_unique<TModelInfo>(retained[i]));
  for (int i = 0; i < excluded.Count(); ++i) final.Add(std::make_unique<TModelInfo>(excluded[i]));
  final.SortByBic();
  IterationResults.push_back(final);
  if (const TModelInfo* best = BestModel()) Status("Current best model", best->FullName);
  TwoBestLine("remaining models completed", final);
  // The argument is a count of models left out: a nucleotide run that ends with 16 models passes
  // 24 - 16 = 8.
  ModelSelectionCaption = TAdaptiveModelTest::OmittedModelsSentence((FIsAminoAcid ? 64 : 24) - final.Count());
}

std::string TDorirOzodu::BuildCaption() const {
  const std::string citation = Format(
      " The determination of optimal numbers of site patterns and subsamples were adaptively determined as "
      "per "
      "the subsampling method of model selection in this program [{%s:DorirOzoduCitation}].",
      "POST_PROCESS_CITATION");
  std::string text;
  // The citation is attached only when part of the patterns was used. In that case 150 of 600
  // patterns reads as 25.00%, and the zero test guards the division.
  if (PatternsSampled == NumSitePatterns)
    text =
        " all of which were used by DorirOzodu following its adaptive determination of the number of sites "
        "to "
        "subsample.";
  else
    text = Format(
        " from which %.0n/%.0n distinct site patterns (%.2f%%) were selected randomly for the subsample used "
        "by "
        "DorirOzodu. %s",
        static_cast<double>(PatternsSampled), static_cast<double>(NumSitePatterns),
        NumSitePatterns > 0 ? PatternsSampled * 100.0 / NumSitePatterns : 0.0, citation);
  // Only a double check that ran is reported, and it compares the base models it ranked.
  if (DoDoubleCheck && DoubleCheckRan)
    text += FDoubleCheckSame
                ? " The double-check test succesfully verified the best-fit model."
                : " The double-check test was used to verify the best-fit model but this test was "
                  "inconclusive.";
  return text;
}

// Serves finished and cancelled runs alike. After a stop FinalModels can therefore hold base
// models alone, taken from the last ranking. NumModelsEvaluated adds up fits over all iterations,
// so a model tested on three samples counts three times.
void TDorirOzodu::WriteSummary() {
  Caption = BuildCaption();
  SummaryRows = {{"No. of Site Patterns", Count(NumSitePatterns)},
                 {"Starting Sample Size", Count(SampleSizes.empty() ? 0 : SampleSizes[0])},
                 {"Final Sample Size", Count(SitesPerSample)},
                 {"No. of Iterations", Format("%d", Iteration)},
                 {"No. of Models Evaluated", std::to_string(NumModelsEvaluated)}};
  FinalModels = IterationResults.empty() ? TModelInfoList() : IterationResults.back();
  if (Iteration < 2) {
    Log(Format("a total of %d model evaluations were performed", NumModelsEvaluated));
    Log(Format(
        "Finished with a single iteration having a sample size of %.0n sites and %.0n unique site patterns",
        static_cast<double>(SitesPerSample), static_cast<double>(PatternsSampled)));
  } else {
    Log(Format(
        "A total of %d model evaluations were performed (some models were tested multiple times but with "
        "increasingly larger data)",
        NumModelsEvaluated));
    Log(Format(
        "Finished with %d iterations increasing sample sizes from %.0n to %.0n sites and using %.0n unique "
        "site patterns",
        Iteration, static_cast<double>(SampleSizes.empty() ? 0 : SampleSizes[0]),
        static_cast<double>(SitesPerSample), static_cast<double>(PatternsSampled)));
  }
}

// Nothing resets Iteration or IterationResults, so an object serves one run. The stages must keep
// this order: the sample has to exist before a test, and TestRemainingModels needs a base ranking
// to start from.
bool TDorirOzodu::Execute() {
  try {
    Status("Operation Run Time", "00:00:00");
    Status("Current best model", "TBD");
    Log("random seed " + std::to_string(Seed));
    SetUp();
    TestBaseModels();
    while (!CompareIterations()) {
      // Asked only between iterations; a stop during a model test has to arrive as an EAbort from
      // the tester.
      if (Terminated && Terminated()) throw EAbort("user cancelled");
      if (!Grow()) {
        // After a single iteration there was no second ranking to disagree with, so nothing is
        // logged.
        if (Iteration > 1)
          Log("Max sample size reached without a consistent results. Using last best-fit model found.");
        break;
      }
      Log("launching next iteration");
      TestBaseModels();
    }
    if (DoDoubleCheck) DoubleCheck();
    TestRemainingModels();
    WriteSummary();
    return true;
  } catch (const EAbort& e) {
    // A stop sets IsCancelled and still writes a summary when some ranking has models. The general
    // handler below writes none, so FinalModels is not filled after a failure.
    IsCancelled = true;
    if (HasPartialResults()) {
      Log("DorirOzodu analysis aborted. Preparing partial results using models from previous iteration");
      WriteSummary();
    }
    Messages.push_back(e.what());
    return false;
  } catch (const std::exception& e) {
    Log(e.what());
    Messages.push_back(e.what());
    return false;
  }
}

}  // namespace kest
