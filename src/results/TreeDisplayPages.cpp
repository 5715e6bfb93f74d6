// Result pages of the tree display set-up: analyses that end in a browser page instead of a tree.
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/PackProperties.h"
#include "core/EmbeddedResources.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/LegendGenerator.h"
#include "results/MatrixExport.h"
#include "results/TreeDisplaySetup.h"
#include "shell/WindowFactories.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

bool TemplateAvailable(const std::string& name) {
  EmbeddedResourceEntry entry{};
  std::error_code ec;
  return FindEmbeddedResourceByPath("Private/Templates/" + name, entry) ||
         std::filesystem::exists(GetPrivateFilePath("Private/Templates/" + name), ec);
}

std::string Percent(double v) {
  return FloatToStrF(v * 100, ffFixed, 12, 2);
}

}  // namespace

std::string SubstitutionMatrixTable(const TModelInfo& model) {
  const bool dna = model.DataType == "DNA";
  const int n = dna ? 4 : 20;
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
      const bool transition = i + j == 3;
      html += "<TD align=\"center\" nowrap = \"nowrap\">";
      html += dna ? (transition ? "<B>" + value + "</B>" : "<I>" + value + "</I>") : value;
      html += "</TD>";
    }
    html += "</TR>";
  }
  return html + "</TABLE>";
}

void TTreeDisplaySetup::DisplaySubstitutionPattern(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  TAnalysisInfo& a = *AnalysisInfo;
  PrepareSummary();
  TModelInfo model;
  const bool lbs = a.InitialUsrOperation == dtdoLbsGamma || a.InitialUsrOperation == dtdoLbsTsTvBias;
  if (lbs && a.ModelInfo)
    model.Assign(*a.ModelInfo);
  else if (a.MyMLAnalyzer)
    a.MyMLAnalyzer->GetModelInfo(model);
  else
    throw EKestError("the analysis holds no fitted model");
  const auto holds = [&](TTreeType t) { return a.MyTreePack && a.MyTreePack->DoesContain(t); };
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
    legend.AssignData(&a);
    std::unique_ptr<TDistPackProperties> dist;
    if (a.MyDistPack) legend.AssignData((dist = std::make_unique<TDistPackProperties>(*a.MyDistPack)).get());
    html = legend.GenerateLegendAndReferences();
    legend.TransferHtmlToViewer(&captionLines);
  } else {
    // Until the caption resources carry the pattern template the page shows the table under its title.
    html = "<html><body><h1>" + title + "</h1>" + table + "</body></html>";
    captionLines.Add(title);
  }
  TPatternTestMatrixExport exporter;
  const int states = model.DataType == "DNA" ? 4 : 20;
  for (int i = 0; i < states; ++i)
    exporter.SetRow(std::vector<double>(model.Matrix[static_cast<size_t>(i)].begin(),
                                        model.Matrix[static_cast<size_t>(i)].begin() + states),
                    i, model.DataType);
  std::vector<std::string> lines;
  bool keep = a.InitialUsrOperation != dtdoMLComputePattern;
  for (int i = 0; i < captionLines.Count(); ++i) {
    keep = keep || captionLines[i].find("NOTE") != std::string::npos;
    if (keep) lines.push_back(captionLines[i]);
  }
  exporter.SetCaption(lines);
  if (a.AnalysisSummary) {
    a.AnalysisSummary->SetModelInfoList(std::make_unique<TStringList>(model.ToStringList()));
    a.AnalysisSummary->ReadAnalysisInfo(&a);
  }
  OpenHtmlInBrowser(html, "Pattern Results", 600, 500);
  Finalize();
}

}  // namespace kest
