/*
 * Supplies the facts and small text pieces that the legend builders share. The analyzer and model
 * lookups build on one another: CaptionModelOf asks CaptionAnalyzerOf, which takes the analysis's
 * own analyzer or the one lent by a live TCaptionAnalyzerScope. The lent pair is kept per thread,
 * whereas the replaceable little-bootstraps source is shared by all threads and guarded by a
 * mutex.
 */
#include "results/CaptionSources.h"

#include <cmath>
#include <mutex>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ProgramCitation.h"
#include "core/VersionInfo.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/SubsamplingCaption.h"
#include "tree/Calibrations.h"

namespace kest {

namespace {

std::mutex& SourceLock() {
  static std::mutex m;
  return m;
}

// A scope opened on one thread is invisible on the others, so legends written in parallel do not
// disturb each other.
thread_local const TAnalysisInfo* tScopeInfo = nullptr;
thread_local const TMLTreeAnalyzer* tScopeAnalyzer = nullptr;

TLittleBootstrapsCaptionSource& Source() {
  static TLittleBootstrapsCaptionSource source;
  return source;
}

}  // namespace

TCaptionCalibrations CaptionCalibrationsOf(const TCalibrations* list) {
  TCaptionCalibrations c;
  if (!list) return c;
  c.Used = list->CountSelected();
  c.FromQuarvest = list->CountWithQuarvestMap();
  c.HasDensities = list->HasDensities();
  return c;
}

bool IsLittleBootstrapRun(const TAnalysisInfo& info) {
  // Only a subsampling analysis has little-bootstrap settings; a percentage not set (-1) is not one.
  if (!info.IsSubsampling) return false;
  return info.NumSubSamples > 1 || info.NumRepsPerSubSample > 1 ||
         (info.PercentSitesPerSubSample > 0 && info.PercentSitesPerSubSample < 100.0 - 1e-12);
}

TLittleBootstrapsCaptionSource SetLittleBootstrapsCaptionSource(TLittleBootstrapsCaptionSource source) {
  std::lock_guard<std::mutex> lock(SourceLock());
  // After the swap the parameter holds the former source, which is returned so that the caller can
  // put it back later.
  std::swap(Source(), source);
  return source;
}

std::string LittleBootstrapsCaption(const TAnalysisInfo& info) {
  // The source is copied under the lock but called outside it. The mutex is not recursive, so a
  // source that installed another one while the lock was held would deadlock.
  TLittleBootstrapsCaptionSource source;
  {
    std::lock_guard<std::mutex> lock(SourceLock());
    source = Source();
  }
  if (source) return source(info);
  std::string text;
  TSubsamplingCaption::GetCaption(info, text);
  // The leading space is added only to real text, so callers can append the result directly; text
  // from an installed source is returned as it is.
  return text.empty() ? text : " " + text;
}

std::string CitationMarker(const std::string& key) {
  return "[{POST_PROCESS_CITATION:" + key + "}]";
}

std::string MethodCitationMarkers(const std::string& key) {
  // "Nei (JC)" has its " (" at 3 and a size of 8, so the pieces are substr(0, 3) = "Nei" and
  // substr(5, 2) = "JC". An empty key ends at the first test, before back() is called.
  const std::size_t open = key.find(" (");
  if (open == std::string::npos || key.back() != ')') return "{POST_PROCESS_CITATION:" + key + "}";
  return "{POST_PROCESS_CITATION:" + key.substr(0, open) +
         "}, {POST_PROCESS_CITATION:" + key.substr(open + 2, key.size() - open - 3) + "}";
}

bool CaptionIsAmino(const TAnalysisInfo& info) {
  try {
    return info.isAminoAcid();
  } catch (const EKestError&) {
    return false;  // distances given by the user carry no data kind
  }
}

std::string DataWord(const TAnalysisInfo& info) {
  return CaptionIsAmino(info) ? "amino acid" : "nucleotide";
}

// With neither a model nor a stored summary, the caller's model is left as it was.
void AnalyzerModelInfo(const TMLTreeAnalyzer& analyzer, TModelInfo& model) {
  if (analyzer.GetModel())
    analyzer.GetModelInfo(model);
  else if (analyzer.ModelInfoList.Count() > 0)
    model.Assign(analyzer.ModelInfoList[0]);
}

const TMLTreeAnalyzer* CaptionAnalyzerOf(const TAnalysisInfo& info) {
  if (info.MyMLAnalyzer) return info.MyMLAnalyzer.get();
  // The match is by address: a copy of the analysis does not find the lent analyzer.
  return tScopeInfo == &info ? tScopeAnalyzer : nullptr;
}

// Saves the pair in force so that scopes can nest; each destructor brings back the outer one. Only
// addresses are kept, so info and analyzer must outlive the scope.
TCaptionAnalyzerScope::TCaptionAnalyzerScope(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer)
    : FPreviousInfo(tScopeInfo), FPreviousAnalyzer(tScopeAnalyzer) {
  tScopeInfo = &info;
  tScopeAnalyzer = analyzer;
}

TCaptionAnalyzerScope::~TCaptionAnalyzerScope() {
  tScopeInfo = FPreviousInfo;
  tScopeAnalyzer = FPreviousAnalyzer;
}

// True with an analyzer means that one was found, even if it had no model to fill in.
bool CaptionModelOf(const TAnalysisInfo& info, TModelInfo& model) {
  if (const TMLTreeAnalyzer* analyzer = CaptionAnalyzerOf(info)) {
    AnalyzerModelInfo(*analyzer, model);
    return true;
  }
  if (info.ModelInfo) {
    model.Assign(*info.ModelInfo);
    model.UseInvar = info.ModelInfo->UseInvar;
    return true;
  }
  return false;
}

std::string VersionSentence(int32_t versionNumber) {
  if (versionNumber <= 0) return "";
  // The caption is written by this release, whichever version made the analysis.
  std::string key;
  ProgramCitationKey(kMajorVersion, key);
  return Format(" Evolutionary analyses were conducted in %s [{%s:%s}]", ProductNameWithVersion(),
                "POST_PROCESS_CITATION", key);
}

}  // namespace kest
