// Result pages of the tree display set-up: analyses that end in a browser page instead of a tree.
#include <cmath>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/PackProperties.h"
#include "analysis/ProcessPack.h"
#include "analysis/WorkflowOwner.h"
#include "core/AppFlags.h"
#include "core/EmbeddedResources.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/PropertySource.h"
#include "core/RuntimeProgress.h"
#include "core/SafeText.h"
#include "core/UIServices.h"
#include "divtime/CorrelationTest.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/models/ModelInfo.h"
#include "results/AnalysisUsageReport.h"
#include "results/LegendGenerator.h"
#include "results/MLGammaParamCaption.h"
#include "results/MLSubstitutionPatternCaption.h"
#include "results/MLTsTvCaption.h"
#include "results/MatrixExport.h"
#include "results/ModelTestResults.h"
#include "results/TreeDisplaySetup.h"
#include "shell/WindowFactories.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// Looks among the embedded resources first and then in the private folder. The error_code overload
// makes exists answer false instead of throwing for an unreadable path, so the callers can go on
// without the template.
bool TemplateAvailable(const std::string& name) {
  EmbeddedResourceEntry entry{};
  std::error_code ec;
  return FindEmbeddedResourceByPath("Private/Templates/" + name, entry) ||
         std::filesystem::exists(GetPrivateFilePath("Private/Templates/" + name), ec);
}

// The page with its exporter and the analysis summary; the window takes both.
void OpenResultsPage(TAnalysisInfo& a, const std::string& html, const std::string& title, int width,
                     int height, std::unique_ptr<TMatrixExport> exporter) {
  TBrowserResultsPage page;
  page.Html = html;
  page.Title = title;
  page.Width = width;
  page.Height = height;
  page.Exporter = std::move(exporter);
  // The summary's strings are copied at this moment, so a caller has to finish its
  // ReadAnalysisInfo and its model lists before it opens the page. Without a summary page.Summary
  // stays null.
  if (a.AnalysisSummary) {
    page.Summary = std::make_unique<TStringList>();
    page.Summary->AddStrings(a.AnalysisSummary->GetSummaryStrings());
  }
  OpenResultsInBrowser(page);
}

// A fraction as a percentage with two decimals: 0.0825 gives 8.25.
std::string Percent(double v) {
  return FloatToStrF(v * 100, ffFixed, 12, 2);
}

}  // namespace

// Builds the table row by row from the model's matrix, four states for "DNA" and twenty for any
// other data type. Rows and columns share one order, the diagonal shows a dash, and the matrix has
// to hold at least that many rows and columns.
std::string SubstitutionMatrixTable(const TModelInfo& model) {
  const bool dna = model.DataType == "DNA";
  const int n = dna ? 4 : 20;
  // The order has to match the rows of the model's matrix, and the transition test further down
  // depends on it as well. Moving a base here would put wrong names on the values.
  static const char* const kNuc[] = {"A", "T/U", "C", "G"};
  static const char* const kAmino = "ARNDCQEGHILKMFPSTWYV";
  const auto name = [&](int i) { return dna ? std::string(kNuc[i]) : std::string(1, kAmino[i]); };
  std::string html = "<TABLE><TR><TH>&nbsp;</TH>";
  for (int j = 0; j < n; ++j) html += "<TH>" + name(j) + "</TH>";
  html += "</TR>";
  for (int i = 0; i < n; ++i) {
    html += i == n - 1 ? "<TR class=\"lastRow\">" : "<TR>";
    html += "<TD class=\"rowHeader\">" + name(i) + "</TD>";
    for (int j = 0; j < n; ++j) {
      if (i == j) {
        html += "<TD align=\"center\" nowrap = \"nowrap\">-</TD>";
        continue;
      }
      const std::string value = Percent(model.Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)]);
      // With A=0, T/U=1, C=2 and G=3 the transitions are the pairs that add up to 3: A with G
      // (0+3) and T/U with C (1+2). A with C gives 2 and is set in italics as a transversion. For
      // amino acids the result is not used.
      const bool transition = i + j == 3;
      html += "<TD align=\"center\" nowrap = \"nowrap\">";
      html += dna ? (transition ? "<B>" + value + "</B>" : "<I>" + value + "</I>") : value;
      html += "</TD>";
    }
    html += "</TR>";
  }
  return html + "</TABLE>";
}

// Takes over the analysis, finds its model, builds the page from the template or from the bare
// table, fills the exporter and the summary, and opens the window. The analysis is not handed to a
// tree window here, so Finalize releases it at the end.
void TTreeDisplaySetup::DisplaySubstitutionPattern(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  TAnalysisInfo& a = *AnalysisInfo;
  PrepareSummary();
  TModelInfo model;
  // The two dtdoLbs operations use the model stored in the analysis when there is one, and the
  // other cases ask the analyzer. With neither the display ends in an exception before a page is
  // opened.
  const bool lbs = a.InitialUsrOperation == dtdoLbsGamma || a.InitialUsrOperation == dtdoLbsTsTvBias;
  if (lbs && a.ModelInfo)
    model.Assign(*a.ModelInfo);
  else if (a.MyMLAnalyzer)
    a.MyMLAnalyzer->GetModelInfo(model);
  else
    throw EKestError("the analysis holds no fitted model");
  const auto holds = [&](TTreeType t) { return a.MyTreePack && a.MyTreePack->DoesContain(t); };
  // The matrix is the default and also wins whenever the pack holds ttPattern. Otherwise the first
  // match counts, in the order bias, site rates, gamma; a pack with both ttTsTvBias and ttGamma is
  // therefore shown as the bias page.
  std::string type = "Matrix", title = "Substitution Matrix";
  if (!holds(ttPattern)) {
    if (holds(ttTsTvBias)) {
      type = "TsTvBias";
      title = "Transition/Transversion Bias";
    } else if (holds(ttSiteRates)) {
      type = "SiteRates";
      title = "Evolutionary Rates at Sites";
    } else if (holds(ttGamma)) {
      type = "Gamma";
      title = "Gamma Parameter for Site Rates";
    }
  }
  const std::string table = SubstitutionMatrixTable(model);
  std::string html;
  TStringList captionLines;
  constexpr const char* kTemplate = "ML_substitution_Pattern.htm";
  TLegendGenerator legend;
  if (TemplateAvailable(kTemplate) && legend.GenerateLegendFromTemplate(kTemplate)) {
    legend.SetFlag("MatrixTable", table);
    legend.SetFlag("SubstitutionType", type);
    legend.SetFlag("Title", title);
    std::string caption;
    // The type decides which generator writes the sentence and which flag receives it: the matrix
    // page has a flag of its own, while gamma and bias share one. Site rates get no caption text
    // at this point.
    if (type == "Gamma") {
      GenerateGammaParameterCaption(a, model, caption);
      legend.SetFlag("SubstitutionPatternCaption", caption);
    } else if (type == "TsTvBias") {
      GenerateMLTsTvCaption(a, model, caption);
      legend.SetFlag("SubstitutionPatternCaption", caption);
    } else if (type == "Matrix") {
      GenerateSubstitutionPatternCaption(a, model, caption);
      legend.SetFlag("MLSubstitutionPatternCaption", caption);
    }
    legend.AssignData(&a);
    // Declared outside the if because the legend is given only a bare pointer: the properties have
    // to live until the page has been generated.
    std::unique_ptr<TDistPackProperties> dist;
    if (a.MyDistPack) legend.AssignData((dist = std::make_unique<TDistPackProperties>(*a.MyDistPack)).get());
    html = legend.GenerateLegendAndReferences();
    legend.TransferHtmlToViewer(&captionLines);
  } else {
    // Until the caption resources carry the pattern template the page shows the table under its title.
    html = "<html><body><h1>" + title + "</h1>" + table + "</body></html>";
    captionLines.Add(title);
  }
  // The export receives the matrix as plain fractions, not the percentages of the table. Each row
  // is cut to the number of states, so a DNA model passes on 4 values per row whatever the width
  // of its matrix.
  auto exporter = std::make_unique<TPatternTestMatrixExport>();
  const int states = model.DataType == "DNA" ? 4 : 20;
  for (int i = 0; i < states; ++i)
    exporter->SetRow(std::vector<double>(model.Matrix[static_cast<size_t>(i)].begin(),
                                         model.Matrix[static_cast<size_t>(i)].begin() + states),
                     i, model.DataType);
  std::vector<std::string> lines;
  // For dtdoMLComputePattern the caption lines are dropped until the first one that contains NOTE;
  // that line and all after it are kept. With NOTE in the third of five lines, lines three to five
  // go to the export. Other operations keep every line from the start.
  bool keep = a.InitialUsrOperation != dtdoMLComputePattern;
  for (int i = 0; i < captionLines.Count(); ++i) {
    keep = keep || captionLines[i].find("NOTE") != std::string::npos;
    if (keep) lines.push_back(captionLines[i]);
  }
  exporter->SetCaption(lines);
  if (a.AnalysisSummary) {
    // The model's lines are set before the summary is read again, and both happen before
    // OpenResultsPage copies the summary's strings. Later changes would not reach the window.
    a.AnalysisSummary->SetModelInfoList(std::make_unique<TStringList>(model.ToStringList()));
    a.AnalysisSummary->ReadAnalysisInfo(&a);
  }
  OpenResultsPage(a, html, "Pattern Results", 600, 500, std::move(exporter));
  if (DisplayLogs() && a.LbsRunLog && a.LbsRunLog->Count() > 0)
    OpenStringListInEditor(a.LbsRunLog.get(), "LBS Run Log", false);
  Finalize();
}

}  // namespace kest

namespace kest {

namespace {

// Marks the cell of a site's most probable rate category.
constexpr TColor kHighlight = 0x00FFFF;
constexpr TColor kBorder = 0x000000;

}  // namespace

// Lays out one row per site under four heading rows: title, category heading, category numbers,
// and column names with the category rates. It also writes Sum and Mean back into the table, which
// DisplaySiteRates reads afterwards for the summary.
std::unique_ptr<TExcelWrite> SiteRatesWorkbook(TSiteRatesTable& t) {
  const int K = static_cast<int>(t.CategoryRates.size());
  const size_t sites = t.Posteriors.size();
  // The site's rate is the mean of the category rates weighted by their posteriors, divided by the
  // share of sites that can vary. Rates 0.5 and 1.5 with posteriors 0.25 and 0.75 give 1.25, and
  // with PInv = 0.2 the result is 1.5625.
  const auto rate = [&](size_t s) {
    double r = 0;
    for (int k = 0; k < K; ++k)
      r += t.CategoryRates[static_cast<size_t>(k)] * t.Posteriors[s][static_cast<size_t>(k)];
    return r / (1 - t.PInv);
  };
  t.Sum = 0;
  for (size_t s = 0; s < sites; ++s) t.Sum += rate(s);
  // The sum is divided by the analyzer's site count, which need not be the number of rows. A count
  // of zero gives a mean of 0 and so ends in the exception below, before any relative rate is
  // divided by it.
  t.Mean = t.AnalyzerSites > 0 ? t.Sum / t.AnalyzerSites : 0;
  if (std::fabs(t.Mean) < 1e-12) throw EKestError("division by zero in ExportSiteRateExecute");
  // Substitutions expected over the whole tree and all rows: a tree length of 2 and 100 sites give
  // 200.
  const double expected = t.TreeLength * static_cast<double>(sites);

  auto w = std::make_unique<TExcelWrite>("Rates");
  w->SetIsSpreadsheet(true);
  // Columns in front of the categories: site number and relative rate, plus one each for the
  // absolute rate and the invariant class when present. The heading rows and the data rows must
  // add the same columns in the same order, or the values slip under wrong names.
  const int lead = 2 + (t.Absolute ? 1 : 0) + (t.HasInvar ? 1 : 0);
  w->Add("Position-by-Position Rates");
  for (int i = 1; i < 6; ++i) w->AddBlank();
  w->WriteLine();
  w->MergeCells(TRect{0, 0, 5, 0});
  w->AddBorders(TRect{0, 0, 5, 0}, kBorder, cbkBottom);
  for (int i = 0; i < lead; ++i) w->AddBlank();
  w->Add("Gamma Categories");
  for (int k = 1; k < K; ++k) w->AddBlank();
  w->WriteLine();
  // Spans the heading over the category columns. With both optional columns lead is 4, so four
  // categories take columns 4 to 7 of row 1. Without categories there would be no valid range.
  if (K > 0) w->MergeCells(TRect{lead, 1, lead + K - 1, 1}, caCenter, caDefault);
  for (int i = 0; i < lead; ++i) w->AddBlank();
  for (int k = 1; k <= K; ++k) w->Add("#" + std::to_string(k));
  w->WriteLine();
  w->Add("Site No.");
  if (t.Absolute) w->Add("Abs. Rate (x 1,000)");
  w->Add("Rel. Rate");
  if (t.HasInvar) w->Add("Invar");
  for (double r : t.CategoryRates) w->Add(r);
  w->WriteLine();
  for (size_t s = 0; s < sites; ++s) {
    const std::vector<double>& p = t.Posteriors[s];
    // A site without an entry in SiteNumbers is numbered by its position, counted from 1.
    w->Add(static_cast<int64_t>(s < t.SiteNumbers.size() ? t.SiteNumbers[s] : static_cast<int32_t>(s) + 1));
    const double r = rate(s);
    // The site gets its share of the expected substitutions, divided by the elapsed time and
    // scaled to thousands. With a rate of 1.5 in a sum of 100, 200 expected substitutions and a
    // time of 50, that is 0.015 * 200 / 50 * 1000 = 60. A time of zero or less is written as 0
    // instead of being divided by.
    if (t.Absolute) w->Add(t.ElapsedTime > 0 ? r / t.Sum * expected / t.ElapsedTime * 1000 : 0.0);
    w->Add(r / t.Mean);
    // The posterior of the invariant class is stored after the K category posteriors, hence index
    // K. A shorter vector is written as 0.
    if (t.HasInvar) w->Add(static_cast<size_t>(K) < p.size() ? p[static_cast<size_t>(K)] : 0.0);
    // The strict comparison keeps the lowest category on a tie: posteriors 0.4, 0.4 and 0.2
    // highlight the first. The invariant class takes no part.
    int best = 0;
    for (int k = 1; k < K; ++k)
      if (p[static_cast<size_t>(k)] > p[static_cast<size_t>(best)]) best = k;
    for (int k = 0; k < K; ++k) w->Add(p[static_cast<size_t>(k)], k == best ? kHighlight : clNoColor);
    w->WriteLine();
  }
  // The site rows start at row 4 below the four heading rows, so 100 sites fill rows 4 to 103.
  if (sites > 0) w->AddBorders(TRect{0, 4, 0, 3 + static_cast<int32_t>(sites)}, kBorder, cbkAll);
  return w;
}

namespace {

// An XLS sheet holds too few rows and columns for the sites or taxa of a large analysis, so those kinds are
// withdrawn for this one question and offered again after it.
TExportType PromptSiteRatesOutput(const TAnalysisInfo& a, std::string& fileName) {
  // The limits themselves still pass: 32760 sites or 250 taxa keep the XLS kinds, one more
  // withdraws them. The taxa are read from the first tree.
  const bool tooLarge = a.NoOfSites > 32760 || (a.MyOriTreeList && a.MyOriTreeList->Count() > 0 &&
                                                a.MyOriTreeList->GetItems(0)->NoOfOTUs() > 250);
  // The formats are a setting beyond this one question, so the destructor offers them again on
  // every way out, including an exception from the prompt. When nothing was withdrawn, it touches
  // nothing.
  struct TXlsWithdrawn {
    const bool On;
    explicit TXlsWithdrawn(bool on) : On(on) { Offer(false); }
    ~TXlsWithdrawn() { Offer(true); }
    void Offer(bool offered) const {
      if (On)
        for (TExportType k : {EXXlsDisp, EXXlsSave}) OfferWriteOutputFormat(k, offered);
    }
  } withdrawn(tooLarge);
  return PromptUserWriteOutput(fileName, true, EXXlsxDisp);
}

}  // namespace

// Asks for the output first, then collects the posteriors of every site, builds the workbook, adds
// the caption sheet and the summary values, and delivers it. The workbook is the only result; no
// window for a tree or a page is opened.
void TTreeDisplaySetup::DisplaySiteRates(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  TAnalysisInfo& a = *AnalysisInfo;
  PrepareSummary();
  TMLTreeAnalyzer* analyzer = a.MyMLAnalyzer.get();
  if (!analyzer || !analyzer->GetModel()) throw EKestError("the analysis holds no fitted model");
  std::string fileName;
  const TExportType kind = PromptSiteRatesOutput(a, fileName);
  if (a.ARP) {
    a.ARP->UpdateRunStatusInfo("Status", "Computing Rates at Each Site...");
    a.ARP->SetPercentDone(0);
  }
  // A cancelled question ends here, before the work on the sites starts, and still goes through
  // Finalize so that the analysis is released.
  if (kind == EXNone || kind == EXInvalid) return Finalize();
  const TGammaRateVariationModel& model = *analyzer->GetModel();
  TSiteRatesTable t;
  for (int k = 0; k < model.NoOfRates; ++k) t.CategoryRates.push_back(static_cast<double>(model.GetRate(k)));
  t.HasInvar = model.UseInvar;
  // The proportion counts only if the model uses it; otherwise 0 leaves the divisor in the rate
  // formula at 1.
  t.PInv = model.UseInvar ? static_cast<double>(model.Invar) : 0;
  t.AnalyzerSites = analyzer->NoOfSites();
  t.Absolute = a.UserTreeHasTimes;
  t.ElapsedTime = a.UserTreeHeight;
  if (a.MyOriTreeList && a.MyOriTreeList->Count() > 0) t.TreeLength = a.MyOriTreeList->GetItems(0)->SBL();
  std::vector<Extended> probs;
  // The analyzer counts sites from 1, while the vectors filled here count from 0. Posteriors and
  // SiteNumbers grow together, so that one index means the same site in both.
  for (int s = 1; s <= a.NoOfSites; ++s) {
    analyzer->GetProbOfRateCategoryAtSite(s, probs);
    t.Posteriors.emplace_back(probs.begin(), probs.end());
    t.SiteNumbers.push_back(
        s <= static_cast<int>(a.MySiteIndex.size()) ? a.MySiteIndex[static_cast<size_t>(s - 1)] : s);
    // Runs from 0 at the first site to 100 at the last: with 5 sites the second one shows 25. A
    // single site shows 100 at once, since the formula would divide by zero.
    if (a.ARP)
      a.ARP->SetPercentDone(a.NoOfSites > 1 ? static_cast<int>(Round(100.0 * (s - 1) / (a.NoOfSites - 1)))
                                            : 100);
  }
  // Has to come before the summary part, because the call fills t.Sum and t.Mean.
  auto workbook = SiteRatesWorkbook(t);
  TModelInfo fitted;
  analyzer->GetModelInfo(fitted);
  TStringList captionLines;
  constexpr const char* kTemplate = "Estimate_position_by_position_rates.htm";
  TLegendGenerator legend;
  // Without the template captionLines stays empty; the caption sheet is still added and the rates
  // are delivered as usual.
  if (TemplateAvailable(kTemplate) && legend.GenerateLegendFromTemplate(kTemplate)) {
    legend.SetFlag("Title", "Position-by-Position rates");
    legend.SetFlag("LogL", FloatToStrF(static_cast<double>(analyzer->GetLogLikelihood()), ffFixed, 12, 3));
    legend.SetFlag("NoOfSeqs", std::to_string(analyzer->NoOfSeqs()));
    legend.SetFlag("NoOfSites", std::to_string(analyzer->NoOfSites()));
    legend.SetFlag("TreeUsedString",
                   analyzer->HasInitialTree()
                       ? "For estimating ML values, a user-specified topology was used."
                       : "For estimating ML values, a tree topology was automatically computed "
                         "[{POST_PROCESS_CITATION:MLCitation}].");
    legend.SetDataFlag("ModelName", fitted.FullName);
    legend.SetFlag(
        "PropOfInvariant",
        model.UseInvar ? FloatToStrF(static_cast<double>(model.Invar) * 100, ffFixed, 12, 4) : "N/A");
    // A gamma shape is reported only with at least two rate categories; with one rate there is no
    // variation to describe.
    if (model.NoOfRates >= 2) {
      legend.SetFlag("GammaPara", FloatToStrF(static_cast<double>(model.Gamma), ffFixed, 12, 4));
      legend.SetFlag("NoOfGCats", std::to_string(model.NoOfRates));
    } else {
      legend.SetFlag("GammaPara", "N/A");
    }
    legend.AssignData(&a);
    // Has to outlive the generation of the caption below, because the legend receives a bare
    // pointer.
    std::unique_ptr<TDistPackProperties> dist;
    if (a.MyDistPack) legend.AssignData((dist = std::make_unique<TDistPackProperties>(*a.MyDistPack)).get());
    legend.GenerateLegendAndReferences();
    legend.TransferHtmlToViewer(&captionLines);
  }
  const int captionSheet = workbook->AddWorksheet("Caption");
  workbook->WriteStringsToSheet(captionLines, captionSheet);
  if (TAnalysisSummary* summary = a.AnalysisSummary.get()) {
    // These figures explain the absolute rates column, so they are added only when that column
    // exists.
    if (t.Absolute) {
      summary->AddCalculatedValue("Sum of relative rates", Format("%.3n", t.Sum));
      summary->AddCalculatedValue("Rates scaling factor", Format("%.3f", t.Mean));
      summary->AddCalculatedValue("Total expected substitutions/site", Format("%.3f", t.TreeLength));
      summary->AddCalculatedValue("Total expected substitutions",
                                  Format("%.3f", t.TreeLength * static_cast<double>(a.NoOfSites)));
      summary->AddCalculatedValue("Abs time elapsed (from user tree)", Format("%.3n", t.ElapsedTime));
    }
    summary->SetModelInfoList(std::make_unique<TStringList>(fitted.ToStringList()));
    summary->ReadAnalysisInfo(&a);
    std::vector<std::string> lines;
    for (int i = 0; i < captionLines.Count(); ++i) lines.push_back(captionLines[i]);
    summary->AddCaptionStrings(lines);
  }
  // The two text kinds use the workbook's CSV lines, shown in the editor or saved under the chosen
  // name. All remaining kinds are spreadsheets; none and invalid have already left above.
  if (kind == EXText) {
    OpenStringListInEditor(workbook->GetCsvList().get(), "Position-by-Position Rates.csv");
  } else if (kind == EXTextSave) {
    workbook->GetCsvList()->SaveToFile(fileName);
  } else {
    SaveSpreadsheetOfKind(*workbook, kind, fileName);
  }
  Finalize();
}

}  // namespace kest

namespace kest {

// Puts the figures of the fits with and without a clock onto one page and into one export. The
// first entry of the analyzer's model list is read as the fit without a clock, the second as the
// fit with it.
void TTreeDisplaySetup::DisplayClockTest(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  TAnalysisInfo& a = *AnalysisInfo;
  PrepareSummary();
  TMLTreeAnalyzer* analyzer = a.MyMLAnalyzer.get();
  // Zero when the analysis holds no tree.
  const int taxa =
      a.MyOriTreeList && a.MyOriTreeList->Count() > 0 ? a.MyOriTreeList->GetItems(0)->NoOfOTUs() : 0;
  const TModelInfoList* models = analyzer ? &analyzer->ModelInfoList : nullptr;
  const int withoutClock = models && models->Count() > 0 ? (*models)[0].NoOfParams : 0;
  // Takes off taxa - 2 parameters: an unrooted tree of n taxa has 2n - 3 branch lengths, a clock
  // tree n - 1 node heights. With 10 taxa and 25 listed parameters this gives 25 - 10 + 2 = 17. A
  // missing second fit is shown as 0.
  const int withClock = models && models->Count() > 1 ? (*models)[1].NoOfParams - taxa + 2 : 0;
  // The fits were written with a point; atof would read them by the user's locale.
  const double withClockLnL = StrToFloatDef(a.LogLikelihoodWithClock, 0.0);
  const double withoutClockLnL = StrToFloatDef(a.LogLikelihoodWithoutClock, 0.0);
  const double chi = withoutClockLnL - withClockLnL;
  // One list feeds both the template and the plain table, so a figure added here reaches both.
  const std::vector<std::pair<const char*, std::string>> flags = {
      {"LogLWithClock", a.LogLikelihoodWithClock},
      {"LogLWithoutClock", a.LogLikelihoodWithoutClock},
      {"NoOfParamsWClock", std::to_string(withClock)},
      {"NoOfParamsWoClock", std::to_string(withoutClock)},
      {"NoOfSeqs", std::to_string(analyzer ? analyzer->NoOfSeqs() : a.NoOfSeqs)},
      {"MolClockTest", a.MolecularClockTest},
      {"InvarWClock", a.InvarWithClock},
      {"InvarWoClock", a.InvarWithoutClock},
      {"GammaWClock", a.GammaWithClock},
      {"GammaWoClock", a.GammaWithoutClock},
      {"FullModelName", a.FullModelName},
      {"DegreesOfFreedom", a.DegreesOfFreedom},
      {"ChiStatistic", FloatToStrF(chi, ffFixed, 12, 3)}};
  std::string html;
  std::vector<std::string> noteLines;
  constexpr const char* kTemplate = "Molecular_clock.htm";
  TLegendGenerator legend;
  if (TemplateAvailable(kTemplate) && legend.GenerateLegendFromTemplate(kTemplate)) {
    for (const auto& [name, value] : flags) legend.SetDataFlag(name, value);
    legend.SetFlag("ClockTestPage", "True");
    legend.AssignData(&a);
    // Both property objects stay alive until the page is generated, because the legend holds only
    // their addresses.
    std::unique_ptr<TDistPackProperties> dist;
    std::unique_ptr<TTreePackProperties> tree;
    if (a.MyDistPack) legend.AssignData((dist = std::make_unique<TDistPackProperties>(*a.MyDistPack)).get());
    if (a.MyTreePack) legend.AssignData((tree = std::make_unique<TTreePackProperties>(*a.MyTreePack)).get());
    html = legend.GenerateLegendAndReferences();
    TStringList plain;
    legend.TransferHtmlToViewer(&plain);
    noteLines.assign(plain.begin(), plain.end());
  } else {
    // Until the caption resources carry the clock-test template the page lists the test's values.
    html = "<html><body><h1>Molecular Clock Test</h1><table>";
    // Only the values are escaped, since they come from the analysis; the names are the literals
    // listed above.
    for (const auto& [name, value] : flags)
      html += "<tr><td>" + std::string(name) + "</td><td>" + HtmlEscape(value) + "</td></tr>";
    html += "</table></body></html>";
  }
  // Each model list is set only if its fit exists. The summary is read after that and before
  // OpenResultsPage copies its strings.
  if (a.AnalysisSummary && models) {
    if (models->Count() > 0)
      a.AnalysisSummary->SetModelInfoList(std::make_unique<TStringList>((*models)[0].ToStringList()));
    if (models->Count() > 1)
      a.AnalysisSummary->SetModelInfoListWithClock(
          std::make_unique<TStringList>((*models)[1].ToStringList()));
    a.AnalysisSummary->ReadAnalysisInfo(&a);
  }
  auto exporter = std::make_unique<TClockTestExport>();
  TClockTestValues values;
  values.LogLikelihoodWithClock = withClockLnL;
  values.LogLikelihoodWithoutClock = withoutClockLnL;
  values.ParametersWithClock = withClock;
  values.ParametersWithoutClock = withoutClock;
  values.HasGamma = a.MyDistPack && a.MyDistPack->DoesContain(gdGamma);
  values.HasInvar = a.MyDistPack && a.MyDistPack->DoesContain(gdInvar);
  values.GammaWithClock = a.GammaWithClock;
  values.GammaWithoutClock = a.GammaWithoutClock;
  values.InvarWithClock = a.InvarWithClock;
  values.InvarWithoutClock = a.InvarWithoutClock;
  std::vector<std::string> note;
  // The export's note is the plain text of the template page and stays empty when the fallback
  // table was shown.
  if (!noteLines.empty()) note.assign(noteLines.begin(), noteLines.end());
  exporter->WriteResults(values, note);
  OpenResultsPage(a, html, "Molecular Clock Test", 0, 0, std::move(exporter));
  Finalize();
}

// Connects a window with the object that requested the analysis, but only for requests that
// collect settings. Analyses started in another way, or without a request, are left alone.
void TTreeDisplaySetup::RegisterWithWorkflow(const TAnalysisInfo& info, void* form) {
  const TProcessPack* request = info.MyProcessPack();
  if (request && request->SettingsOnly) RegisterOwnerForm(request->Owner, form);
}

// Works on an analysis the caller keeps: it is never moved into AnalysisInfo. The result is either
// exported directly or shown as a browser page, and the run log may follow.
void TTreeDisplaySetup::DisplayModelTest(TAnalysisInfo& info, TExportType kind, const std::string& fileName,
                                         const std::string& runLog) {
  if (info.ARP) info.ARP->Hide();
  if (info.AnalysisSummary) info.AnalysisSummary->ReadAnalysisInfo(&info);
  TModelTestResults results(&info);
  // The exporter and the caption are taken out of the results object, which is still needed for
  // the fallback table and the test tree.
  std::unique_ptr<TModelTestMatrixExport> exporter = std::move(results.GetExport());
  std::unique_ptr<TLegendGenerator> caption = std::move(results.GetCaptionGenerator());
  const TProcessPack* request = info.MyProcessPack();
  // Only a settings-only request with a chosen output kind writes the file without opening a
  // window. In all other cases the page opens and takes the exporter along.
  if (kind != EXNone && request && request->IsSettingsOnly()) {
    std::string name = fileName;
    exporter->DoExport(kind, name);
  } else {
    TBrowserResultsPage page;
    page.Html = caption ? caption->GenerateLegendAndReferences() : results.MatrixTable();
    page.Title = "Models Test";
    page.Width = 750;
    page.Height = 430;
    page.Exporter = std::move(exporter);
    if (info.AnalysisSummary) {
      page.Summary = std::make_unique<TStringList>();
      page.Summary->AddStrings(info.AnalysisSummary->GetSummaryStrings());
    }
    // The tree is offered as an extra text of the page, with its own command and suggested file
    // name. An empty Newick string adds nothing.
    if (std::string newick = results.TestTreeNewick(); !newick.empty())
      page.Texts.push_back({kModelTestTreeCommand, "Newick Files (*.nwk);;All Files (*)",
                            "model_test_tree.nwk", newick + "\n"});
    OpenResultsInBrowser(page);
    RegisterWithWorkflow(info, page.Form);
  }
  if (info.InitialUsrOperation == dtdoMLDorirOzodu && DisplayLogs() && !runLog.empty()) {
    TStringList log;
    log.SetText(runLog);
    OpenStringListInEditor(&log, "DorirOzodu Run Log");
  }
  // Reported here by hand, because ReportUsage inside Finalize looks at AnalysisInfo, which this
  // display has not filled.
  if (info.AnalysisSummary) ReportAnalysisUsage(info.AnalysisSummary.get());
  Finalize();
}

}  // namespace kest

namespace kest {

namespace {

// Three decimals, so 0.12345 becomes 0.123. A value that is not a number is written as NaN here
// instead of being left to the number formatting.
TPropertyValue Fixed3(Extended v) {
  return StringProperty(
      std::isnan(static_cast<double>(v)) ? "NaN" : FloatToStrF(static_cast<double>(v), ffFixed, 12, 3));
}

// The test's figures for templates that show them beside the sentence.
class TCorrelationTestProperties : public IPropertySource {
 public:
  // Keeps a reference, not a copy: the test has to live as long as the caption that uses these
  // properties.
  explicit TCorrelationTestProperties(const TCorrelationTest& test) : FTest(test) {}
  std::string PropertyClassName() const override { return "TCorrelationTest"; }
  std::vector<std::string> PropertyNames() const override { return Table().Names(); }
  bool GetProperty(std::string_view name, TPropertyValue& value) const override {
    return Table().Get(FTest, name, value);
  }

 private:
  // Built once on first use and shared by all instances. The entries take the test as an argument,
  // so the table itself holds no figures of a particular test.
  static const TPropertyTable<TCorrelationTest>& Table() {
    static const TPropertyTable<TCorrelationTest> table({
        {"RhoSisters", [](const TCorrelationTest& t) { return Fixed3(t.RhoSisters); }},
        {"RhoAncestor", [](const TCorrelationTest& t) { return Fixed3(t.RhoAncestor); }},
        {"RhoGrandchild", [](const TCorrelationTest& t) { return Fixed3(t.RhoGrandchild); }},
        {"RhoGreatGrandchild", [](const TCorrelationTest& t) { return Fixed3(t.RhoGreatGrandchild); }},
        {"PValueString", [](const TCorrelationTest& t) { return StringProperty(t.GetPValueString()); }},
    });
    return table;
  }
  const TCorrelationTest& FTest;
};

// At least eight characters wide with four decimals: 1.5 is written with two spaces in front of
// 1.5000.
std::string DeduRodaScore(Extended score) {
  return std::isnan(static_cast<double>(score)) ? std::string("NaN")
                                                : Format("%8.4f", static_cast<double>(score));
}

// Builds the part of the caption that both variants share. The legend and its property sources
// travel together in the returned object, because the page is generated only after this function
// has ended. If the template cannot be loaded, the object comes back without data and the callers
// look at Loaded.
std::unique_ptr<TResultCaption> DeduRodaCaption(TAnalysisInfo& a, const TCorrelationTest& test, bool ml) {
  auto c = std::make_unique<TResultCaption>();
  TLegendGenerator& legend = *c->Legend;
  if (!legend.GenerateLegendFromTemplate("deduroda.htm")) return c;
  c->Loaded = true;
  legend.AssignData(&a);
  if (a.MyDistPack) c->Sources.push_back(std::make_unique<TDistPackProperties>(*a.MyDistPack));
  if (a.MyTreePack) c->Sources.push_back(std::make_unique<TTreePackProperties>(*a.MyTreePack));
  c->Sources.push_back(std::make_unique<TCorrelationTestProperties>(test));
  for (const auto& s : c->Sources) legend.AssignData(s.get());
  legend.SetFlag("IsML", ml ? "true" : "false");
  legend.SetFlag("DedurodaCaptionString", test.GetConclusionText());
  legend.SetFlag("DedurodaCitation", "Deduroda_Reference");
  legend.SetFlag("DedurodaScore", DeduRodaScore(test.CorrScore));
  // Without a model there is nothing to say of rates among sites (a conditional flag is set once only).
  if (!ml) {
    // With a model these two flags are left to BuildDeduRodaMLCaption. As they can be set only
    // once, setting them here for both variants would take that choice away.
    legend.SetFlag("GammaPara", "N/A");
    legend.SetFlag("PropOfInvariant", "N/A");
  }
  return c;
}

// The window shows the page with the summary; what it could not show is said.
void OpenDeduRodaPage(TAnalysisInfo& a, TResultCaption& caption) {
  TBrowserResultsPage page;
  // A template that did not load and a page that came out empty end in the same exception, which
  // the Display methods turn into a message.
  page.Html = caption.Loaded ? caption.Legend->GenerateLegendAndReferences() : std::string();
  if (page.Html.empty()) throw EKestError("the rate correlation test caption could not be built");
  page.Title = "Rate Correlation Test";
  page.Width = 750;
  page.Height = 350;
  if (a.AnalysisSummary) {
    // Read before the strings are copied, so that a model list set by DisplayDeduRodaML is part of
    // the page's summary.
    a.AnalysisSummary->ReadAnalysisInfo(&a);
    page.Summary = std::make_unique<TStringList>();
    page.Summary->AddStrings(a.AnalysisSummary->GetSummaryStrings());
  }
  if (!OpenResultsInBrowser(page)) throw EKestError("the browser window could not be opened");
}

}  // namespace

// Constructor and destructor are defined here, where TLegendGenerator is a complete type;
// unique_ptr needs that to create and delete the legend.
TResultCaption::TResultCaption() : Legend(std::make_unique<TLegendGenerator>()) {}
TResultCaption::~TResultCaption() = default;

// Adds the model's figures to the shared caption. The test must stay alive while the caption is in
// use, whereas the model is only read during this call.
std::unique_ptr<TResultCaption> BuildDeduRodaMLCaption(TAnalysisInfo& a, const TModelInfo& model,
                                                       const TCorrelationTest& test) {
  auto c = DeduRodaCaption(a, test, true);
  if (!c->Loaded) return c;
  TLegendGenerator& legend = *c->Legend;
  legend.SetDataFlag("FullModelName", model.FullName);
  if (a.MyMLAnalyzer)
    legend.SetFlag("LogLikelihoodCE",
                   Format("%.2n", static_cast<double>(a.MyMLAnalyzer->GetLogLikelihood())));
  // The analysis settings decide whether gamma is shown, not the model's values, so the page
  // agrees with what was requested.
  if (a.MyDistPack && a.MyDistPack->DoesContain(gdGamma)) {
    legend.SetFlag("GammaPara", Format("%12.4f", model.Gamma));
    legend.SetFlag("NoOfGCats", std::to_string(model.NoOfRates));
    std::string rates;
    // Joins the category rates with commas, so 0.25 and 1.75 give "0.25, 1.75". The second limit
    // keeps the loop inside the fixed size of the rate array.
    for (int k = 0; k < model.NoOfRates && k < TModelInfo::kMaxRates; ++k)
      rates += (k ? ", " : "") + FloatToStrF(model.Rate[static_cast<size_t>(k)], ffFixed, 12, 2);
    legend.SetFlag("CatRates", rates);
  } else {
    legend.SetFlag("GammaPara", "N/A");
  }
  // A whole percentage: a proportion of 0.25 is shown as 25.
  legend.SetFlag("PropOfInvariant", a.MyDistPack && a.MyDistPack->DoesContain(gdInvar)
                                        ? Format("%.0f", model.PropOfInvar * 100)
                                        : std::string("N/A"));
  return c;
}

std::unique_ptr<TResultCaption> BuildDeduRodaCaption(TAnalysisInfo& a, const TCorrelationTest& test) {
  return DeduRodaCaption(a, test, false);
}

// Errors are shown and do not leave this method, so Finalize runs in either case and releases the
// analysis.
void TTreeDisplaySetup::DisplayDeduRodaML(std::unique_ptr<TAnalysisInfo> info, const TCorrelationTest& test) {
  AnalysisInfo = std::move(info);
  try {
    TAnalysisInfo& a = *AnalysisInfo;
    if (!a.MyMLAnalyzer) throw EKestError("the analysis holds no fitted model");
    TModelInfo model;
    a.MyMLAnalyzer->GetModelInfo(model);
    if (a.AnalysisSummary)
      a.AnalysisSummary->SetModelInfoList(std::make_unique<TStringList>(model.ToStringList()));
    auto caption = BuildDeduRodaMLCaption(a, model, test);
    OpenDeduRodaPage(a, *caption);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
  Finalize();
}

// The variant without a fitted model: it asks for no analyzer and adds no model list to the
// summary.
void TTreeDisplaySetup::DisplayDeduRodaBLens(std::unique_ptr<TAnalysisInfo> info,
                                             const TCorrelationTest& test) {
  AnalysisInfo = std::move(info);
  try {
    auto caption = BuildDeduRodaCaption(*AnalysisInfo, test);
    OpenDeduRodaPage(*AnalysisInfo, *caption);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
  Finalize();
}

// Shows the result for an analysis that stays with the caller. The analyzer's presence selects the
// caption with or without model figures. Since AnalysisInfo was never filled, setting Finalized is
// enough to keep the destructor quiet.
void TTreeDisplaySetup::DisplayDeduRoda(TAnalysisInfo& info, const TCorrelationTest& test) {
  try {
    std::unique_ptr<TResultCaption> caption;
    if (info.MyMLAnalyzer) {
      TModelInfo model;
      info.MyMLAnalyzer->GetModelInfo(model);
      caption = BuildDeduRodaMLCaption(info, model, test);
    } else {
      caption = BuildDeduRodaCaption(info, test);
    }
    OpenDeduRodaPage(info, *caption);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when displaying DeduRoda result: ") + e.what());
  }
  // The analysis is the tree explorer's.
  Finalized = true;
}

}  // namespace kest
