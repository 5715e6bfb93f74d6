/*
 * Runs a model selection in stages, so that variants are fitted for families that survived the
 * earlier filtering. Execute builds the candidate sets; a stage then picks a batch, passes it
 * through Fit to the injected fitter, and sorts the records into FKept or FExcluded by their
 * distance from the best BIC and AICc. Publish joins both lists into the caller's results. FBest
 * is a bare pointer to a record owned by FKept, so it has to be reset when the best record changes
 * or leaves that list. EngineBatchFitter supplies a fitter that runs a model-test thread and
 * reports a stop, with partial results, through EBatchStopped.
 */
#include "methods/AdaptiveModelTest.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "ml/ModelTestThread.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/TN93Model.h"

namespace kest {

namespace {

// Slack for threshold comparisons: a difference that exceeds its limit by no more than this counts
// as equal to it.
constexpr double kTol = 1e-12;
// The margin by which a +F model must beat its plain model in both criteria to replace it.
constexpr double kFreqMargin = 5;
// "\xCE\x94" is the Greek capital delta in UTF-8.
constexpr const char* kExcludedLine =
    "excluding %-10s \xCE\x94"
    "BIC = %-8.2f  \xCE\x94"
    "AIC = %.2f";

// Local time through the reentrant localtime_r; the 19 characters of the format fit the buffer
// with room to spare.
std::string NowText() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// The name without its "+F", "+G" and "+I" parts.
std::string Stripped(std::string name) {
  // Each part is searched for until it is gone, so the order of the suffixes does not matter:
  // "JTT+G+I+F" loses "+F", then "+G", then "+I" and leaves "JTT". The erase length of 2 holds
  // only for two-character parts.
  for (const char* part : {"+F", "+G", "+I"})
    for (size_t at; (at = name.find(part)) != std::string::npos;) name.erase(at, 2);
  return name;
}

// Strictly greater beyond rounding noise: with a threshold of 5, a difference of exactly 5 is not
// above it.
bool Above(double difference, double threshold) {
  return difference > threshold && std::fabs(difference - threshold) > kTol;
}

// Freq is not passed on here; the nucleotide candidates are all built with it false.
template <class TModel>
std::unique_ptr<TGammaRateVariationModel> Nucleotide(const TModelCandidate& c) {
  return std::make_unique<TModel>(c.Invar, 0, c.GammaCats);
}

template <class TModel>
std::unique_ptr<TGammaRateVariationModel> Protein(const TModelCandidate& c) {
  return std::make_unique<TModel>(c.Invar, 0, c.Freq, c.GammaCats);
}

// Finds the constructor by the family name, not the full name, so "LG+G+I" and "LG" share one
// entry and differ in the arguments taken from the candidate. A family added to
// FilteredTestCandidates needs an entry here too, or its first fit throws.
std::unique_ptr<TGammaRateVariationModel> CandidateModel(const TModelCandidate& c) {
  using TMake = std::unique_ptr<TGammaRateVariationModel> (*)(const TModelCandidate&);
  static const std::vector<std::pair<std::string, TMake>> makers = {
      {"GTR", Nucleotide<TGTRModel>},      {"TN93", Nucleotide<TTN93Model>},
      {"HKY", Nucleotide<THKYModel>},      {"T92", Nucleotide<TT3Model>},
      {"K2", Nucleotide<TK2Model>},        {"JC", Nucleotide<TJCModel>},
      {"Dayhoff", Protein<TDayhoffModel>}, {"JTT", Protein<TJTTModel>},
      {"WAG", Protein<TWAGModel>},         {"LG", Protein<TLGModel>},
      {"mtREV24", Protein<TmtREV24Model>}, {"cpREV", Protein<TcpREVModel>},
      {"rtREV", Protein<TrtREVModel>},     {"Poisson", Protein<TPoissonModel>}};
  for (const auto& [base, make] : makers)
    if (base == c.Base) return make(c);
  throw EKestError("unknown candidate model: " + c.Name);
}

}  // namespace

// The returned function keeps info by reference and weights as a pointer, so both must outlive it;
// onChild is held as a copy.
TAdaptiveModelTest::TBatchFitter EngineBatchFitter(TAnalysisInfo& info, int32_t numThreads,
                                                   const std::vector<int32_t>* weights, int32_t weightedSites,
                                                   TChildThreadEvent onChild) {
  return [&info, numThreads, weights, weightedSites, onChild](
             const std::vector<const TModelCandidate*>& batch, const std::string& caption) {
    // Declared before child, so the models behind the raw pointers are destroyed after the thread
    // object that was given them.
    std::vector<std::unique_ptr<TGammaRateVariationModel>> owned;
    std::vector<TGammaRateVariationModel*> models;
    for (const TModelCandidate* c : batch) {
      owned.push_back(CandidateModel(*c));
      models.push_back(owned.back().get());
    }
    // A thread count of zero or less becomes one.
    TModelTestThread child(models, std::max(1, numThreads));
    child.MLAnalysisInfo = &info;
    child.ComputeDataCoverage = false;
    child.SetSkipRunStatistics(true);
    child.ModelTestStatus = caption;
    if (weights) {
      child.SetBootTable(weights);
      child.TotalNoOfSites = weightedSites;
    }
    // Sends the closing null event on every way out, exceptions included. Being declared after
    // child, it is destroyed first, so the listener hears of the end while the thread object still
    // exists.
    struct TChildScope {
      const TChildThreadEvent& Event;
      ~TChildScope() {
        if (Event) Event(nullptr);
      }
    } scope{onChild};
    // The records are the analyzer's: a child stopped before it wrote any must not hand back the earlier
    // batch's as its own.
    if (info.MyMLAnalyzer) info.MyMLAnalyzer->ModelInfoList.Clear();
    if (onChild) onChild(&child);
    if (!child.Start()) throw EKestError("the model test could not start");
    child.WaitFor();
    std::vector<TModelInfo> results;
    if (info.MyMLAnalyzer) {
      // Keeps just the records whose names were asked for in this batch. The match is by exact
      // text, so candidate names must be spelled as the fits report them, suffix order included.
      std::set<std::string> asked;
      for (const TModelCandidate* c : batch) asked.insert(c->Name);
      const TModelInfoList& list = info.MyMLAnalyzer->ModelInfoList;
      // A stopped batch leaves its unfitted models as blank records.
      for (int i = 0; i < list.Count(); ++i)
        if ((!child.IsCancelled() || list[i].BIC > 1e-12) && asked.count(list[i].ModelName))
          results.push_back(list[i]);
    }
    // Tested before Success, so that a stop is raised as EBatchStopped with the finished records
    // and not as a plain failure without them. The list may be empty.
    if (child.IsCancelled()) throw EBatchStopped("model selection analysis cancelled", std::move(results));
    if (!child.Success()) throw EKestError(child.GetMessagesText());
    return results;
  };
}

// One gamma category stands for a model without +G. With numGammaCats 5, "JTT+G+F" gets Freq true,
// Invar false and GammaCats 5, while "JTT+I" gets GammaCats 1.
TModelCandidates FilteredTestCandidates(bool isDna, int32_t numGammaCats, bool baseModelsOnly) {
  TModelCandidates c;
  const std::vector<std::string> bases =
      isDna ? std::vector<std::string>{"GTR", "TN93", "HKY", "T92", "K2", "JC"}
            : std::vector<std::string>{"Dayhoff", "JTT", "WAG", "LG", "mtREV24", "cpREV", "rtREV", "Poisson"};
  for (const std::string& b : bases) c.Base.push_back({b, b, false, false, 1});
  if (baseModelsOnly) return c;
  if (!isDna)
    for (const std::string& b : bases) c.FreqModels.push_back({b + "+F", b, true, false, 1});
  struct TVariant {
    const char* Suffix;
    bool Invar, Gamma, Freq;
  };
  const std::vector<TVariant> variants =
      isDna ? std::vector<TVariant>{{"+I", true, false, false},
                                    {"+G", false, true, false},
                                    {"+G+I", true, true, false}}
            : std::vector<TVariant>{{"+I", true, false, false},  {"+G", false, true, false},
                                    {"+G+I", true, true, false}, {"+I+F", true, false, true},
                                    {"+G+F", false, true, true}, {"+G+I+F", true, true, true}};
  // Every family is crossed with every variant: 6 x 3 = 18 nucleotide or 8 x 6 = 48 amino-acid
  // entries, grouped by family.
  for (const std::string& b : bases)
    for (const TVariant& v : variants)
      c.GammaInvar.push_back({b + v.Suffix, b, v.Freq, v.Invar, v.Gamma ? numGammaCats : 1});
  return c;
}

TAdaptiveModelTest::TAdaptiveModelTest(bool isDna, TBatchFitter fitter)
    : IsDna(isDna), FFitter(std::move(fitter)) {}

// The records are copied, so the caller's list may go away. A non-empty FKept is what makes
// Execute pass over the base stage; FBest is not set here, and the later stages have to establish
// it.
void TAdaptiveModelTest::SetPresetModels(const TModelInfoList& models) {
  FKept.clear();
  for (int i = 0; i < models.Count(); ++i) FKept.push_back(std::make_unique<TModelInfo>(models[i]));
  NumPresetModels = static_cast<int32_t>(FKept.size());
}

std::string TAdaptiveModelTest::OmittedModelsSentence(int32_t omitted) {
  return Format(
      "To enhance computational efficiency, ML calculations were omitted for %d substitution models deemed "
      "likely suboptimal based on BIC and AICc values of base models",
      omitted);
}

// The column header is written together with the first stored line, so a run that logs through the
// callback leaves no header behind.
void TAdaptiveModelTest::Log(const std::string& text) {
  if (OnLogMessage) {
    OnLogMessage("--- " + text);
    return;
  }
  if (RunLog.empty()) RunLog.push_back(Format("%-20s %s", "Time", "Info"));
  RunLog.push_back(Format("%-20s %s", Clock ? Clock() : NowText(), text));
}

void TAdaptiveModelTest::Status(const std::string& name, const std::string& value) {
  if (OnStatus) OnStatus(name, value);
}

// A model fails only if it is too far behind in both criteria. With both thresholds at 5, deltas
// of 8 in BIC and 3 in AICc pass, while 8 and 6 fail. Without a best model there is nothing to
// compare with and everything passes.
bool TAdaptiveModelTest::PassesThresholds(const TModelInfo& m) const {
  if (!FBest) return true;
  return !Above(m.BIC - FBest->BIC, BicThreshold) || !Above(m.AICc - FBest->AICc, AiccThreshold);
}

// Lower BIC is better, and the stable sort leaves ties in the order they were added. Sorting moves
// the owning pointers and not the records, so addresses taken earlier stay valid.
void TAdaptiveModelTest::Rank() {
  std::stable_sort(FKept.begin(), FKept.end(), [](const auto& a, const auto& b) { return a->BIC < b->BIC; });
  FBest = FKept.empty() ? nullptr : FKept.front().get();
}

// An empty batch never reaches the fitter. After a normal return the whole batch counts as
// evaluated; after a stop only the records that came back do. Those go straight into FKept because
// the rethrown exception skips the calling stage's own loop, and Execute publishes from FKept.
std::vector<TModelInfo> TAdaptiveModelTest::Fit(const std::vector<const TModelCandidate*>& batch,
                                                const std::string& caption) {
  if (batch.empty()) return {};
  try {
    std::vector<TModelInfo> fitted = FFitter(batch, caption);
    NumModelsEvaluated += static_cast<int32_t>(batch.size());
    return fitted;
  } catch (const EBatchStopped& e) {
    // What was fitted before the stop is published with the rest.
    for (const TModelInfo& r : e.Fitted) {
      Log(Format("evaluated %-10s BIC = %-10.0n  AICc = %.0n", r.ModelName, r.BIC, r.AICc));
      FKept.push_back(std::make_unique<TModelInfo>(r));
    }
    NumModelsEvaluated += static_cast<int32_t>(e.Fitted.size());
    throw;
  }
}

// Reads FBest unchecked, so a best model must be set before the call.
void TAdaptiveModelTest::LogExcluded(const TModelInfo& m) {
  Log(Format(kExcludedLine, m.ModelName, m.BIC - FBest->BIC, m.AICc - FBest->AICc));
}

void TAdaptiveModelTest::Exclude(size_t i) {
  // Logged first, because the move on the next step leaves a null pointer in this slot until it is
  // erased. The record itself lives on in FExcluded and returns to the results in Publish.
  LogExcluded(*FKept[i]);
  FExcluded.push_back(std::move(FKept[i]));
  FKept.erase(FKept.begin() + static_cast<std::ptrdiff_t>(i));
  ++NumModelsExcluded;
}

// Needs a ranked list: index 0 is taken to be the best model and is never tested. Walking from the
// back keeps the erase from shifting entries not yet visited; with 3 models it tests 2, then 1,
// and with 0 or 1 it does nothing.
void TAdaptiveModelTest::ExcludeFailingKept() {
  for (size_t i = FKept.size(); i-- > 1;)
    if (!PassesThresholds(*FKept[i])) Exclude(i);
}

std::string TAdaptiveModelTest::KeptNames() const {
  std::string text;
  for (const auto& m : FKept) text += (text.empty() ? "" : ", ") + m->ModelName;
  return text;
}

// Takes the first two entries as best and second best, so Rank must come before it.
void TAdaptiveModelTest::BestLine(const char* lead) {
  if (FKept.empty()) return;
  if (FKept.size() < 2)
    Log(Format("%s %s [BIC = %.0n].", lead, FKept[0]->ModelName, FKept[0]->BIC));
  else
    Log(Format("%s %s [BIC = %.0n]. Second best model is %s [BIC = %.0n]", lead, FKept[0]->ModelName,
               FKept[0]->BIC, FKept[1]->ModelName, FKept[1]->BIC));
}

// With needFreq, a kept plain model is not enough: "WAG+G+F" requires a kept WAG model that uses
// empirical frequencies, while "WAG+G" is satisfied by any kept WAG model.
bool TAdaptiveModelTest::HasFamily(const std::string& base, bool needFreq) const {
  for (const auto& m : FKept)
    if (m->BaseModelName() == base && (!needFreq || m->UsesEmpiricalFreqs())) return true;
  return false;
}

void TAdaptiveModelTest::BaseStage() {
  const auto count = static_cast<int32_t>(FCandidates.Base.size());
  Log(Format(IsDna ? "testing %d base nucleotide models for best-fit based on BIC and AICc"
                   : "testing %d base amino acid models for best-fit based on BIC and AICc",
             count));
  std::vector<const TModelCandidate*> batch;
  // The batch points into FCandidates, which must not be changed until Fit returns.
  for (const auto& c : FCandidates.Base) batch.push_back(&c);
  for (const TModelInfo& r : Fit(batch, IsDna ? "Testing base DNA models" : "Testing base protein models")) {
    Log(Format("evaluated %-10s BIC = %-10.0n  AICc = %.0n", r.ModelName, r.BIC, r.AICc));
    FKept.push_back(std::make_unique<TModelInfo>(r));
  }
  Rank();
  if (FBest) Status("Current best model", FBest->FullName);
  Log("filtering base models not meeting BIC and AICc thresholds");
  // A run on base models alone drops nothing, so all fitted records count as kept.
  if (!BaseModelsOnly && FKept.size() > 1) ExcludeFailingKept();
  Log("iteration completed (base)");
  BestLine("current best base model is");
  if (!BaseModelsOnly) {
    Log(Format("continuing with %d base models out of %d initial candidate base models",
               static_cast<int32_t>(FKept.size()), count));
    Log("models under consideration = " + KeptNames());
  }
}

void TAdaptiveModelTest::FreqStage() {
  if (OnVariantStage) OnVariantStage();
  Log("testing amino acid models with +F for best-fit based on BIC and AICc");
  Log("models included in test are: " + KeptNames());
  Status("Candidate Models", KeptNames());
  std::vector<const TModelCandidate*> batch;
  for (const auto& c : FCandidates.FreqModels) {
    if (HasFamily(c.Base, false)) {
      batch.push_back(&c);
    } else {
      Log(Format("skipping test for %-14s - already excluded", c.Name));
      ++NumModelsSkipped;
    }
  }
  const std::vector<TModelInfo> results = Fit(batch, "Testing protein models with +F");
  Log("filtering +F models not meeting BIC and AICc thresholds");
  // Preset models arrive without a BaseStage and so without a Rank; the first of them then serves
  // as the reference for the thresholds below.
  if (!FBest && !FKept.empty()) FBest = FKept.front().get();
  for (const TModelInfo& r : results) {
    Log(Format("evaluated %-10s BIC = %-10.0n  AICc = %.0n", r.ModelName, r.BIC, r.AICc));
    auto f = std::make_unique<TModelInfo>(r);
    // The new record is not in the list yet, so this finds an earlier model of the same family, or
    // the end if there is none.
    auto plain = std::find_if(FKept.begin(), FKept.end(),
                              [&](const auto& m) { return m->BaseModelName() == f->BaseModelName(); });
    // The reference is still the best model from before this stage, unless that very model was
    // replaced in this loop; a better +F model of another family counts only after Rank.
    if (!PassesThresholds(*f)) {
      LogExcluded(*f);
      FExcluded.push_back(std::move(f));
      ++NumModelsExcluded;
    } else if (plain != FKept.end() && Above(static_cast<float>((*plain)->BIC - f->BIC), kFreqMargin) &&
               Above(static_cast<float>((*plain)->AICc - f->AICc), kFreqMargin)) {
      // Example: a plain model with BIC 10012 and AICc 9980 against a +F model with 10004 and 9973
      // gains 8 and 7, both over 5, and is replaced. Had the +F model's AICc been 9976, the gain
      // of 4 would keep both.
      const TModelInfo& p = **plain;
      Log(Format("replaced %s model (BIC = %.0n, AICc = %.0n) with %s (BIC = %.0n, AICc = %.0n)", p.ModelName,
                 p.BIC, p.AICc, f->ModelName, f->BIC, f->AICc));
      // Must run before f is moved from, which would leave f.get() null. Without it FBest would go
      // on pointing at a record that now belongs to FExcluded.
      if (plain->get() == FBest) FBest = f.get();
      FExcluded.push_back(std::move(*plain));
      FKept.erase(plain);
      FKept.push_back(std::move(f));
    } else {
      // Within the thresholds but not clearly better than its plain model, so both stay and
      // compete in the ranking.
      FKept.push_back(std::move(f));
    }
  }
  Rank();
  if (FBest) Status("Current best model", FBest->FullName);
  Log("iteration completed (+F)");
  BestLine("current best model is");
  // The family of the best model is spared below, even where one of its members misses the
  // thresholds, so its variants stay in the next stage.
  const std::string best = FBest ? Stripped(FBest->ModelName) : "";
  for (size_t i = FKept.size(); i-- > 1;) {
    const std::string family = Stripped(FKept[i]->ModelName);
    if (PassesThresholds(*FKept[i]) || family == best) continue;
    Exclude(i);
    auto& gi = FCandidates.GammaInvar;
    for (auto c = gi.begin(); c != gi.end();) {
      if (c->Base != family) {
        ++c;
        continue;
      }
      Log(Format("excluding %-10s from the candidate list because %s +F has high BIC and AICc values",
                 c->Name, family));
      ++NumModelsExcluded;
      c = gi.erase(c);
    }
  }
  Log(Format("continuing with %d models out of %d candidate models", static_cast<int32_t>(FKept.size()),
             static_cast<int32_t>(FCandidates.Base.size() + FCandidates.FreqModels.size())));
  Log("models under consideration = " + KeptNames());
}

void TAdaptiveModelTest::GammaInvarStage() {
  if (OnVariantStage) OnVariantStage();
  Log(IsDna ? "testing base nucleotide models with +G +I for best-fit based on BIC and AICc"
            : "testing amino acid models with +G +I for best-fit based on BIC and AICc");
  Log("models included in test are: " + KeptNames());
  Status("Candidate Models", KeptNames());
  std::vector<const TModelCandidate*> batch;
  for (const auto& c : FCandidates.GammaInvar) {
    // Any kept member of the family admits the variants without +F, so after JTT+F has replaced
    // JTT, "JTT+G" is still fitted.
    if (HasFamily(c.Base, c.Freq)) {
      batch.push_back(&c);
    } else {
      Log(Format("skipping test for %-14s - already excluded", c.Name));
      ++NumModelsSkipped;
    }
  }
  for (const TModelInfo& r :
       Fit(batch, IsDna ? "Testing DNA models with +G +I" : "Testing protein models with +G +I")) {
    Log(Format("evaluated %-10s BIC = %-10.0n AICc=%.0n", r.ModelName, r.BIC, r.AICc));
    FKept.push_back(std::make_unique<TModelInfo>(r));
  }
  // Ranking comes before the filter, so the thresholds are measured from the best of all models,
  // the new variants included.
  Rank();
  if (FBest) Status("Current best model", FBest->FullName);
  Log("iteration completed (+G +I)");
  BestLine("current best model is");
  Log("filtering +G and +I models not meeting BIC and AICc thresholds");
  ExcludeFailingKept();
  Log(Format("%d models were evaluated and %d models were skipped", NumModelsEvaluated, NumModelsSkipped));
  Log(Format(
      "%d of the models tested were excluded due to a high BIC value (delta > %.2f) and high AICc value "
      "(delta > %.2f)",
      NumModelsExcluded, BicThreshold, AiccThreshold));
  // Counted from a fresh set, since FreqStage may have erased entries from FCandidates: 24 for
  // nucleotides, 64 for amino acids.
  const int32_t candidates = FilteredTestCandidates(IsDna, NumGammaCats, false).Count();
  if (NumPresetModels == 0)
    Log(Format("finalizing with %d models out of %d candidate models", candidates - NumModelsSkipped,
               candidates));
  Log("models under consideration = " + KeptNames());
}

// Excluded models are published too, so the results hold every fitted record in BIC order.
// Ownership passes to results and FKept ends up empty, after which BestModel returns null and the
// best model is the first entry of results.
void TAdaptiveModelTest::Publish(TModelInfoList& results) {
  for (auto& m : FExcluded) FKept.push_back(std::move(m));
  FExcluded.clear();
  Rank();
  results.Clear();
  for (auto& m : FKept) results.Add(std::move(m));
  FKept.clear();
  FBest = nullptr;
  NumModelsWithResults = results.Count();
  // Example: 64 candidates with 40 published records give a sentence about 24 omitted models.
  const int32_t candidates = FilteredTestCandidates(IsDna, NumGammaCats, BaseModelsOnly).Count();
  ModelSelectionCaption = OmittedModelsSentence(candidates - NumModelsWithResults);
}

bool TAdaptiveModelTest::Execute(TModelInfoList& results) {
  try {
    if (!BaseModelsOnly)
      Log(Format(
          "starting adaptive model selection analysis with BIC threshold = %.2f and AICc threshold = %.2f",
          BicThreshold, AiccThreshold));
    Status("Current best model", "TBD");
    Log(IsDna ? "Initializing base DNA models" : "Initializing base protein models");
    // Built anew for each run, because the +F stage erases entries from it.
    FCandidates = FilteredTestCandidates(IsDna, NumGammaCats, BaseModelsOnly);
    if (BaseModelsOnly)
      Log(IsDna ? "Skipping +G and +I models for now" : "skipping +F, +G, and +I models for now");
    if (FKept.empty()) BaseStage();
    if (!BaseModelsOnly) {
      if (!IsDna) FreqStage();
      GammaInvarStage();
    }
    Publish(results);
    return true;
  } catch (const EAbort& e) {
    // Taken before Publish, which empties both lists. With nothing fitted, results is left as the
    // caller passed it.
    const bool any = !FKept.empty() || !FExcluded.empty();
    if (any) Publish(results);
    IsCancelled = true;
    Log(e.what());
    Messages.push_back(e.what());
    if (any)
      Log(Format("model selection was cancelled but results for %d models are available",
                 NumModelsWithResults));
    return false;
  } catch (const std::exception& e) {
    // A failure, unlike a stop, publishes nothing and leaves IsCancelled as it was; the caller
    // learns the reason from Messages.
    Log(e.what());
    Messages.push_back(e.what());
    return false;
  }
}

}  // namespace kest
