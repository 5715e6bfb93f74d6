#pragma once
// Turns one finished tree-producing analysis into a tree explorer window: prepares the analysis's trees
// (captions, support scale, names, rooting, parsimony indices, replicate shortfall), creates the window,
// hands the analysis over and switches on the displays of its kind. Made, used for one display and freed
// by the one-call openers.
#include <memory>
#include <string>
#include <vector>

#include "core/ExportType.h"
#include "results/TreeExplorerWindow.h"

namespace kest {

class TAnalysisInfo;
class TLittleBootstrapsVaduzaze;
class TComputeParsimInfo;
class TCorrelationTest;
class TLegendGenerator;
class IPropertySource;
class TExcelWrite;
class TModelInfo;
class TStringList;

class TTreeDisplaySetup {
 public:
  TTreeDisplaySetup();
  // Never raises: a set-up left unfinalised frees what it still owns and logs it.
  ~TTreeDisplaySetup();
  TTreeDisplaySetup(const TTreeDisplaySetup&) = delete;
  TTreeDisplaySetup& operator=(const TTreeDisplaySetup&) = delete;

  bool Finalized = false;
  std::unique_ptr<TAnalysisInfo> AnalysisInfo;
  double CI = 0, RI = 0, RC = 0, iCI = 0, iRI = 0, iRC = 0;
  std::unique_ptr<TComputeParsimInfo> ParsimInfo;
  TTreeExplorerPtr TreeExplorer;

  void Finalize();

  // Shared steps.
  void PrepareSummary();
  void ReportUsage();
  // A window a workflow's settings-only request opened belongs to the element that asked (form: a QWidget
  // pointer, null when none was shown).
  static void RegisterWithWorkflow(const TAnalysisInfo& info, void* form);
  void PrepareTreeLists();
  // Leaves the window created (and hidden unless the kind shows it).
  void PrepareMLTreeLists();
  void CreateTreeExplorer();
  // A window of a settings-only request joins the forms of the workflow element that owns the request.
  void RegisterWithWorkflow();
  // The taxon "Normal" becomes the root side of every tumour tree.
  void RootTumorTrees();
  // True when the display must be abandoned.
  bool CheckBootstrapReplicates();
  void ComputeParsimonyIndices();
  bool TestTreeSession(ITreeExplorerWindow& window);
  // The species pictures written from the program's resources where missing; the folder (with its
  // separator). Raises when the private folder cannot take them.
  static std::string GetSpeciesImageFolder();
  // During the session self-test the window shown saves and reopens its session; raises on failure.
  void SelfTestSession();

  // Display operations; each takes the analysis.
  void DisplayDistTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayDistBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayParsimonyTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayParsimonyBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayMLTree(std::unique_ptr<TAnalysisInfo> info);
  // The imputed cells' tree, and the imputation workbook in the format the user picks.
  void DisplayZeziTree(std::unique_ptr<TAnalysisInfo> info);
  bool DisplayMLBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
  // Little bootstraps: median supports, the tabular report (a tab in developer mode) and the run log.
  void DisplayLittleBootstrapTree(std::unique_ptr<TAnalysisInfo> info,
                                  std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree = nullptr);
  void DisplayRizIvozBLensTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayRizIvozMLTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayRizIvozLSTree(std::unique_ptr<TAnalysisInfo> info);
  // The user tree with the data coverage of its nodes shown.
  void DisplaySiteCoverageTree(std::unique_ptr<TAnalysisInfo> info);
  // The gene tree with its duplication (and speciation) markers, rooted where the user rooted it.
  void DisplayGeneDupsTree(std::unique_ptr<TAnalysisInfo> info);
  // The tumour clones' parsimony tree, rooted, with its inferred states.
  void DisplayCloneTree(std::unique_ptr<TAnalysisInfo> info);
  // A window on the files of a finished IQ-TREE 2 run; null (the failure shown) when they do not import.
  // The window lives on its own.
  ITreeExplorerWindow* DisplayIQTreeResults(const std::string& treeFile, const std::string& consensusFile);

  // Result pages in the browser window.
  void DisplaySubstitutionPattern(std::unique_ptr<TAnalysisInfo> info);
  void DisplaySiteRates(std::unique_ptr<TAnalysisInfo> info);
  void DisplayClockTest(std::unique_ptr<TAnalysisInfo> info);
  // The analysis stays the caller's: every product is built from it before this returns. Kind EXNone shows
  // the "Models Test" window; another kind on a settings-only request writes the table to the file.
  void DisplayModelTest(TAnalysisInfo& info, TExportType kind, const std::string& fileName,
                        const std::string& runLog = "");
  // The rate-correlation test of a likelihood fit and of given branch lengths; the analysis is freed here.
  void DisplayDeduRodaML(std::unique_ptr<TAnalysisInfo> info, const TCorrelationTest& test);
  void DisplayDeduRodaBLens(std::unique_ptr<TAnalysisInfo> info, const TCorrelationTest& test);
  // The test run from a tree explorer, whose window keeps the analysis.
  void DisplayDeduRoda(TAnalysisInfo& info, const TCorrelationTest& test);

 private:
  // Reports usage and gives the analysis to the window.
  void HandOver();
  // HandOver, then the window shown with the tree sized to it.
  void HandOverAndShow();
  void Finish();
  void Abandon();
  // show, then the session self-test and the end of the set-up; false when show gave up (false) or raised,
  // what it raised reported after failurePrefix.
  template <class TShow>
  bool Guarded(const char* failurePrefix, TShow&& show);
  void ShowMLWindow();
  void AddModelInfos(bool always);
  void ShowRizIvozWindow(bool rooted);
  void LittleBootstrapReport(int treeIndex, bool inference);
  // Remote-service ancestral analyses once the window has the analysis: the focal site, then (rooted on the
  // outgroup and as topology for likelihood) the pictures.
  void ShowVorelResult(int site, bool rootAndTopology);

  bool FHandedOver = false;
};

// The rate matrix of a model in percent as an HTML table: nucleotides in the order A, T/U, C, G with
// transitions bold and transversions italic, amino acids without styles; "-" on the diagonal.
std::string SubstitutionMatrixTable(const TModelInfo& model);

// Position-by-position rates: the posterior of each rate category at each site and what the sheet needs.
struct TSiteRatesTable {
  std::vector<double> CategoryRates;  // r_1 .. r_K
  bool HasInvar = false;
  double PInv = 0;                              // proportion of invariant sites
  std::vector<int32_t> SiteNumbers;             // of each site in the full data
  std::vector<std::vector<double>> Posteriors;  // per site: K categories, then the invariant class
  int32_t AnalyzerSites = 0;                    // the sites the mean rate is taken over
  bool Absolute = false;                        // the user tree carries times
  double TreeLength = 0, ElapsedTime = 0;
  // Filled by SiteRatesWorkbook.
  double Sum = 0, Mean = 0;
};
// The "Rates" sheet; raises "division by zero in ExportSiteRateExecute" when the mean rate is 0.
std::unique_ptr<TExcelWrite> SiteRatesWorkbook(TSiteRatesTable& table);

// A caption generator with the objects it reads (they live as long as it does).
struct TResultCaption {
  TResultCaption();
  ~TResultCaption();
  std::unique_ptr<TLegendGenerator> Legend;
  std::vector<std::unique_ptr<IPropertySource>> Sources;
  bool Loaded = false;
};
// The "deduroda.htm" captions: with the fitted model's lines, and for branch lengths alone.
std::unique_ptr<TResultCaption> BuildDeduRodaMLCaption(TAnalysisInfo& info, const TModelInfo& model,
                                                       const TCorrelationTest& test);
std::unique_ptr<TResultCaption> BuildDeduRodaCaption(TAnalysisInfo& info, const TCorrelationTest& test);

// The pictures of the remote service's genomes, each with the taxon of the built-in species tree it shows.
struct TSpeciesPicture {
  const char* File;
  const char* Taxon;
};
extern const TSpeciesPicture kSpeciesPictures[10];

// The notes under a little-bootstrap report; the confidence-limit lines with inference.
void AddLbsNotes(TStringList& report, bool inference);

// "Invalid list of parsimony trees. ..." and the other messages of the set-up, for tests and callers.
constexpr const char* kUnequalParsimonyTreesMessage =
    "Invalid list of parsimony trees. The length of at least one tree differs from the other trees";

}  // namespace kest
