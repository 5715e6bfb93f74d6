#pragma once
// Tajima's test of neutrality and relative-rate test: the computations on prepared state codes, the worker
// threads that run them for an analysis, and what the main window takes from a finished run (the result
// page, the table export and the analysis summary rows).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DistType.h"
#include "core/KESTThread.h"
#include "core/RuntimeProgress.h"

namespace kest {

class TAnalysisInfo;
class TAnalysisSummary;
class TLegendGenerator;
class TMatrixExport;
class TOtuInfo;

// The neutrality statistics over m sequences of L sites.
struct TTajimaNeutralityStats {
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  int64_t NoOfPairs = 0;
  int64_t S = 0;
  int64_t SumOfDifferences = 0;
  double PS = 0, Pi = 0, A1 = 0, A2 = 0, Theta = 0, B1 = 0, B2 = 0, E1 = 0, E2 = 0, SdD = 0;
  // Tajima's D; the plain difference of the two estimates when SdD is too small to divide by.
  double D = 0;
  bool DComputed() const { return SdD > 1e-11; }
};

// A pair of sequences adds a difference at a site when their codes differ and neither is the unresolved
// code (20 for amino acids, else 4). With unresolved codes pi is the mean over the pairs that share a site
// of their differences per shared site. False when cancel answered true (the statistics are then unset).
bool ComputeTajimaNeutrality(const std::vector<std::string>& seqs, int32_t sites, bool amino,
                             const TProgressCheckCancelFunc& cancel, TTajimaNeutralityStats& out);

// The relative-rate counts of sequences A and B against the outgroup C, and the test.
struct TTajimaRateStats {
  int32_t NoOfSites = 0;
  int64_t m_iji = 0, m_ijj = 0, m_iii = 0, m_iij = 0, m_ijk = 0;
  int64_t ts_iji = 0, ts_ijj = 0, ts_iij = 0, tv_iji = 0, tv_ijj = 0, tv_iij = 0;
  int32_t DegFreedom = 0;
  double ChiSquare = 0, ChiSquareP = 0;
};

// (y - x)^2 / (x + y), 0 when both are 0.
double TajimaChiSquare(int64_t x, int64_t y);
// The upper tail for the statistic, 0.999999 below 1e-6 and at most 0.999999999.
double TajimaChiSquareP(double chiSquare, int32_t degFreedom);

// Sites where any of the three holds the unresolved code are left out of every count. False when cancel
// answered true.
bool ComputeTajimaRelativeRate(const std::string& a, const std::string& b, const std::string& c,
                               int32_t sites, bool amino, TDistType changeType,
                               const TProgressCheckCancelFunc& cancel, TTajimaRateStats& out);

// What the completion handler reads of either test.
class TTajimaTestThread : public TKESTThread {
 public:
  explicit TTajimaTestThread(std::unique_ptr<TAnalysisInfo> info);
  // Ends failed, cancelled or succeeded: Success, Cancelled and the messages say which, as for any thread.
  ~TTajimaTestThread() override;

  TAnalysisInfo* Info() const { return FInfo.get(); }
  std::unique_ptr<TAnalysisInfo> ReleaseInfo();
  // The run's progress window; it goes with the thread.
  std::unique_ptr<TRuntimeProgress> Progress;
  TProgressCheckCancelFunc CheckCancelFunc;
  void SetCheckCancelFunc(TProgressCheckCancelFunc f) { CheckCancelFunc = std::move(f); }

  bool TestSucceeded() const { return FTestSucceeded; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  bool CancelRequested() const { return FCancelled; }
  int ProgressPercent() const { return FProgress; }

  virtual std::string GetCaptionHtml() = 0;
  virtual std::vector<std::string> GetCaptionLines() = 0;
  // Built on first use; the caller owns it, the thread keeps no reference.
  virtual std::unique_ptr<TMatrixExport> GetExport() = 0;
  virtual void AddToSummary(TAnalysisSummary& summary) = 0;

 protected:
  void Execute() override;
  virtual void Compute() = 0;
  bool Report(int percent);
  std::unique_ptr<TAnalysisInfo> FInfo;
  bool FTestSucceeded = true;
  std::string FErrorMessage;
  bool FCancelled = false;
  int FProgress = 0;
};

class TTajimaNeutralityTestThread : public TTajimaTestThread {
 public:
  explicit TTajimaNeutralityTestThread(std::unique_ptr<TAnalysisInfo> info = nullptr);
  ~TTajimaNeutralityTestThread() override;
  std::string GetThreadName() const override { return "Tajima Neutrality Test"; }
  std::string GetCaptionHtml() override;
  std::vector<std::string> GetCaptionLines() override;
  std::unique_ptr<TMatrixExport> GetExport() override;
  void AddToSummary(TAnalysisSummary& summary) override;
  const TTajimaNeutralityStats& Stats() const { return FStats; }

 protected:
  void Compute() override;

 private:
  TLegendGenerator& Caption();
  TTajimaNeutralityStats FStats;
  std::unique_ptr<TLegendGenerator> FCaptionGenerator;
};

class TTajimaClockTestThread : public TTajimaTestThread {
 public:
  // The taxa of sequences A, B and C in that order (borrowed from the analysis or the data).
  TTajimaClockTestThread(std::unique_ptr<TAnalysisInfo> info = nullptr,
                         std::vector<std::string> taxonNames = {});
  std::string GetThreadName() const override { return "Tajima Clock Test"; }
  std::string GetCaptionHtml() override;
  std::vector<std::string> GetCaptionLines() override;
  std::unique_ptr<TMatrixExport> GetExport() override;
  void AddToSummary(TAnalysisSummary& summary) override;
  const TTajimaRateStats& Stats() const { return FStats; }
  TDistType ChangeType() const { return FChangeType; }
  bool IsAmino() const { return FAmino; }
  // The changes considered as the caption names them.
  const std::string& ChangesText() const { return FChangesText; }

 protected:
  void Compute() override;

 private:
  std::unique_ptr<TLegendGenerator> MakeCaption();
  TTajimaRateStats FStats;
  TDistType FChangeType = gdAll;
  bool FAmino = false;
  std::string FChangesText;
  std::vector<std::string> FTaxonNames;
};

}  // namespace kest
