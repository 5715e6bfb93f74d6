/*
 * Turns a finished model selection into an HTML caption and a multi-sheet workbook, each built
 * when first asked for and then cached. The constructor sorts the analyzer's model list once, and
 * the caption table and the workbook both walk it in that order, so their rows agree. The workbook
 * build asks for the caption lines, so requesting the export first also builds the caption. State
 * letters from States() fix the column order of frequencies and rates in both products.
 */
#include "results/ModelTestResults.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/PackProperties.h"
#include "core/KestConsts.h"
#include "core/PascalRtl.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfoList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr TColor kWhite = RGBToColor(255, 255, 255);
constexpr TColor kGrey = RGBToColor(210, 210, 210);

std::string Fixed(double value, int decimals) {
  return FloatToStrF(value, ffFixed, 12, decimals);
}

// Plain substring test on the model name: a name such as "GTR+G+I" answers true for both "+G" and
// "+I", whatever their order.
bool Has(const TModelInfo& m, const char* part) {
  return m.ModelName.find(part) != std::string::npos;
}

double Rate(const TModelInfo& m, int i, int j) {
  return m.Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

}  // namespace

// The sort works in place on the analyzer's own list, so other users of that list see the new
// order too. With no analysis or no analyzer nothing is sorted, and the products come out without
// model rows.
TModelTestResults::TModelTestResults(TAnalysisInfo* analysisInfo) : AnalysisInfo(analysisInfo) {
  if (AnalysisInfo && AnalysisInfo->MyMLAnalyzer) AnalysisInfo->MyMLAnalyzer->ModelInfoList.SortByBic();
}

TModelTestResults::~TModelTestResults() = default;

// Null means there is no analysis or no analyzer; both table writers read that as zero models and
// still write their header row.
const TModelInfoList* TModelTestResults::Models() const {
  return AnalysisInfo && AnalysisInfo->MyMLAnalyzer ? &AnalysisInfo->MyMLAnalyzer->ModelInfoList : nullptr;
}

// A missing analysis counts as DNA, so States() always has an alphabet to build headers from.
bool TModelTestResults::IsDna() const {
  return !AnalysisInfo || !AnalysisInfo->isAminoAcid();
}

// The reference is to the member itself. Once a caller has moved the product out, the member is
// null and the next call builds a fresh one.
std::unique_ptr<TModelTestMatrixExport>& TModelTestResults::GetExport() {
  if (!Export) BuildExport();
  return Export;
}

std::unique_ptr<TLegendGenerator>& TModelTestResults::GetCaptionGenerator() {
  if (!CaptionGenerator) BuildCaption();
  return CaptionGenerator;
}

// The generator is checked before the cached lines, so if a caller has taken the generator it is
// rebuilt here even when the lines exist. Lines already rendered are kept and not rendered again.
std::unique_ptr<TStringList>& TModelTestResults::GetCaptionLines() {
  if (!CaptionGenerator) BuildCaption();
  if (!CaptionLines) {
    CaptionLines = std::make_unique<TStringList>();
    if (CaptionGenerator) CaptionGenerator->TransferHtmlToViewer(CaptionLines.get());
  }
  return CaptionLines;
}

// DNA gives 7 + 1 (R) + 4 frequencies + 12 rates = 24 columns; amino acids give 7 + 20 + 380 =
// 407, without R. Header and rows are built by separate loops, so a column added to one must be
// added to the other at the same place.
std::string TModelTestResults::MatrixTable() const {
  const std::string states = States();
  const int n = static_cast<int>(states.size());
  const bool dna = IsDna();
  std::string t =
      "<TABLE class=\"preventwrap\"><TR><TH>Model </TH><TH>Parameters </TH><TH>BIC </TH><TH>AICc </TH>"
      "<TH><i>lnL</i> </TH><TH>(+<i>I</i>) </TH><TH>(+<i>G</i>) </TH>";
  if (dna) t += "<TH><i>R</i> </TH>";
  for (char s : states) t += std::string("<TH><i>f</i>(") + s + ") </TH>";
  // Row by row without the diagonal: AT, AC, AG, TA and so on for DNA. The value loop below has to
  // keep this order or rates land under the wrong heading.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) t += std::string("<TH><i>r</i>(") + states[i] + states[j] + ") </TH>";
  t += "</TR>";
  const TModelInfoList* models = Models();
  const int count = models ? models->Count() : 0;
  for (int k = 0; k < count; ++k) {
    const TModelInfo& m = (*models)[k];
    t += k == count - 1 ? "<TR class=\"lastRow\">" : "<TR>";
    t += "<TD>" + m.ModelName + "</TD>";
    t += "<TD>" + std::to_string(m.NoOfParams) + " </TD>";
    for (double v : {m.BIC, m.AICc, m.LnL}) t += "<TD>" + Fixed(v, 3) + " </TD>";
    // The name decides, not the value: a model without the suffix shows n/a whatever number the
    // field holds.
    t += Has(m, "+I") ? "<TD>" + Fixed(m.PropOfInvar, 2) + " </TD>" : "<TD>n/a </TD>";
    t += Has(m, "+G") ? "<TD>" + Fixed(m.Gamma, 2) + " </TD>" : "<TD>n/a </TD>";
    if (dna) t += "<TD> " + Fixed(RoundTo(m.SVR, -2), 2) + " </TD>";
    for (int i = 0; i < n; ++i) t += "<TD>" + Fixed(m.Freq[static_cast<size_t>(i)], 3) + " </TD>";
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j) t += "<td>" + Fixed(Rate(m, i, j), 3) + " </td>";
    t += "</TR>";
  }
  t += "</TABLE>";
  return t;
}

const TTreeData* TModelTestResults::TestTree() const {
  const TMLTreeAnalyzer* analyzer = AnalysisInfo ? AnalysisInfo->MyMLAnalyzer.get() : nullptr;
  if (!analyzer || analyzer->UseBootTable) return nullptr;
  return analyzer->ModelTestTree.get();
}

// The tree is reachable only as const and the Newick writer takes a unique_ptr, so a clone is
// handed over. A non-null tree also proves AnalysisInfo is set, which the taxon names below rely
// on.
std::string TModelTestResults::TestTreeNewick() const {
  const TTreeData* tree = TestTree();
  if (!tree) return std::string();
  std::unique_ptr<TTreeData> copy = tree->Clone();
  TTreeList list;
  std::string text;
  list.TreeDataToNewick(copy, AnalysisInfo->MyOtuNames, text);
  return text;
}

void TModelTestResults::BuildCaption() {
  auto legend = std::make_unique<TLegendGenerator>();
  // If the template cannot be loaded, the generator is stored all the same. The getters then find
  // it non-null and do not retry the template on every call.
  if (!legend->GenerateLegendFromTemplate("Model_Test_Template.htm")) {
    CaptionGenerator = std::move(legend);
    return;
  }
  const TAnalysisInfo* a = AnalysisInfo;
  const int32_t seqs = a ? a->NoOfSeqs : 0;
  const TMLTreeAnalyzer* analyzer = a ? a->MyMLAnalyzer.get() : nullptr;
  legend->SetFlag("NoOfSeqs", std::to_string(seqs));
  // An unrooted binary tree of n taxa has 2n - 3 branches, each with one length to estimate: 10
  // sequences give 17.
  legend->SetFlag("NoOfBLenPara", std::to_string(2 * seqs - 3));
  legend->SetFlag("NoOfSites", std::to_string(a ? a->NoOfSites : 0));
  legend->SetFlag("NoOfGammaCat", std::to_string(analyzer ? analyzer->NoOfGammaCats : 0));
  // The argument fills the %s inside the braces, so the text carries the marker
  // "[{POST_PROCESS_CITATION:Kest5Citation}]" rather than a finished reference.
  std::string treeUsed =
      analyzer && analyzer->GetIsUserTree()
          ? std::string("The ML analyses were conducted using a user-specified topology.")
          : Format(
                "The ML analyses were conducted using an automatically generated tree topology "
                "[{%s:Kest5Citation}].",
                "POST_PROCESS_CITATION");
  // Every model's fit depends on this one topology: the caption says how it was made and where to get it.
  if (const TTreeData* tree = TestTree()) {
    // The analyzer needs no null check here, because TestTree() returns a tree only when there is
    // one.
    if (analyzer->ModelTestTreeIsDistanceTree)
      treeUsed += Format(
          " This topology was obtained by applying the Neighbor-Joining method [{%s:NJCitation}] to a matrix "
          "of pairwise p-distances.",
          "POST_PROCESS_CITATION");
    treeUsed += Format(
        " The tree of %d taxa on which all models were fitted can be exported in Newick format (File menu, "
        "\"%s\").",
        tree->NoOfOTUs(), kModelTestTreeCommand);
  }
  legend->SetFlag("TreeUsedString", treeUsed);
  legend->SetFlag("MatrixTable", MatrixTable());
  legend->SetFlag("OmissionSentence",
                  a && !a->ModelSelectionCaption.empty() ? a->ModelSelectionCaption + ". " : std::string());
  // The subsampling sentences continue a clause on the patterns they drew from; a subsampling run's
  // data-subset sentences carry them already.
  legend->SetFlag("SubsamplingCaption",
                  a && !a->DorirOzoduCaption.empty() && !a->IsDorirOzodu()
                      ? "Models were ranked on subsamples of the alignment's distinct site patterns," +
                            a->DorirOzoduCaption + " "
                      : std::string());
  if (a) {
    legend->AssignData(a);
    if (a->MyDistPack) {
      const TDistPackProperties dist(*a->MyDistPack);
      legend->AssignData(&dist);
    }
  }
  CaptionGenerator = std::move(legend);
}

void TModelTestResults::BuildExport() {
  auto exporter = std::make_unique<TModelTestMatrixExport>();
  exporter->Writer = std::make_unique<TExcelWrite>("Info");
  TExcelWrite& w = *exporter->Writer;
  w.SetIsSpreadsheet(true);
  const int captionSheet = w.AddWorksheet("Caption");
  const std::string states = States();
  const int n = static_cast<int>(states.size());
  const bool dna = IsDna();
  for (const char* h : {"Model", "#Param", "BIC", "AICc", "lnL", "Invariant", "Gamma"}) w.Add(h, kWhite);
  if (dna) w.Add("R", kWhite);
  for (char s : states) w.Add(std::string("Freq ") + s, kWhite);
  if (dna)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j) w.Add(std::string(1, states[i]) + "=>" + states[j], kWhite);
  // Counted while the header cells are still pending, before WriteLine writes them out. DNA has 24
  // columns here, amino acids 27, because their rates are left off the summary.
  const int columns = w.PendingCount();
  w.WriteLine(0);
  w.BoldCells(TRect{0, 0, columns - 1, 0});
  w.AlignCells(TRect{0, 0, columns - 1, 0}, caCenter, caDefault);
  const TModelInfoList* models = Models();
  const int count = models ? models->Count() : 0;
  for (int k = 0; k < count; ++k) {
    const TModelInfo& m = (*models)[k];
    // The row position of the last written cells picks the colour by its parity, which stripes the
    // model rows.
    const TColor fill = w.LastCellRect(0).Top % 2 == 0 ? kGrey : kWhite;
    w.Add(m.ModelName, fill);
    w.Add(m.NoOfParams, fill);
    w.Add(m.BIC, fill);
    w.Add(m.AICc, fill);
    w.Add(m.LnL, fill);
    w.Add(Has(m, "+I") ? TCellValue(m.PropOfInvar) : TCellValue("n/a"), fill);
    w.Add(Has(m, "+G") ? TCellValue(m.Gamma) : TCellValue("n/a"), fill);
    if (dna) w.Add(m.SVR, fill);
    for (int i = 0; i < n; ++i) w.Add(m.Freq[static_cast<size_t>(i)], fill);
    // Must match the header's condition. The 380 amino acid rates appear only on each model's own
    // sheet below.
    if (dna)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (i != j) w.Add(static_cast<double>(RoundTo(Rate(m, i, j), -3)), fill);
    // Sheet 0 is named explicitly because every pass adds another worksheet after it.
    w.WriteLine(0);
    const int sheet = w.AddWorksheet(m.ModelName);
    WriteFromToMatrix(
        w, states, [&m](int i, int j) { return Rate(m, i, j); }, sheet);
  }
  w.WriteStringsToSheet(*GetCaptionLines(), captionSheet);
  exporter->DataLines = w.GetCsvList();
  exporter->CaptionLines = std::make_unique<TStringList>();
  exporter->CaptionLines->AddStrings(*GetCaptionLines());
  // Assigned last, so an exception during the build leaves Export null and the next request starts
  // over.
  Export = std::move(exporter);
}

}  // namespace kest
