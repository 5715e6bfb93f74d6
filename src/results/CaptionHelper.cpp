/*
 * Fills the caption engine with flags and property sources for one tree. SetCaptionFlags first
 * makes the ancestral legend where it applies, then lets SetTreeLegend choose one tree legend,
 * then sets the small values, and last hands over the data objects. The analyzer is the main
 * switch: with it the values come from the fitted model, without it from the operation and the
 * distance pack. The packs are wrapped in views which this helper owns, so it must stay alive
 * while the engine reads them.
 */
#include "results/CaptionHelper.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/PackProperties.h"
#include "core/AnalysisCodes.h"
#include "core/PascalRtl.h"
#include "core/PropertySource.h"
#include "core/VersionInfo.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/AncestralStatesCaption.h"
#include "results/DefaultTreeCaption.h"
#include "results/LegendGenerator.h"
#include "results/MLTreeCaption.h"
#include "results/MpTreeCaption.h"
#include "results/RizIvozCaption.h"

namespace kest {

namespace {

const char* TrueFalse(bool b) {
  return b ? "True" : "False";
}

bool IsAncestralOperation(TDistTreeDlgOption op) {
  return op == dtdoMPInferAncSeq || op == dtdoMLInferAncSeq || op == dtdoMPPredictLivingSeq ||
         op == dtdoMPInferAncSeqVorel || op == dtdoMLInferAncSeqVorel;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// IPropertySource, and destroying the unique_ptr elements of FViews needs the complete type.
TCaptionHelper::TCaptionHelper() = default;
TCaptionHelper::~TCaptionHelper() = default;

// AnalysisInfo must not be null here; SetCaptionFlags returns before the call when it is. The
// first matching branch wins, and when none matches no legend flag is set.
void TCaptionHelper::SetTreeLegend(TLegendGenerator& g) {
  const TAnalysisInfo& a = *AnalysisInfo;
  // These defaults stand in for a missing box or window. They are named locals because the
  // references below bind to them and must stay valid until the end of the method.
  const TCaptionTreeBox none;
  const TCaptionTreeWindow noWindow;
  const TCaptionTreeBox& box = TreeBox ? *TreeBox : none;
  const TDistTreeDlgOption op = a.InitialUsrOperation;
  std::string text;
  // Kind 2 is tested before the analyzer, since such a box may have one too and would otherwise
  // get the plain likelihood legend.
  if (TreeBox && TreeBox->BoxKind == 2) {
    g.ClearReferences();
    GenerateRizIvozCaption(a, box, Analyzer, text);
    // The text goes under a legend flag that is already set, DefaultTreeCaption before
    // MLTreeCaption, and under RizivozCaption only when neither is.
    g.SetFlag(g.HasFlag("DefaultTreeCaption") ? "DefaultTreeCaption"
              : g.HasFlag("MLTreeCaption")    ? "MLTreeCaption"
                                              : "RizivozCaption",
              text);
  } else if (Analyzer) {
    g.ClearReferences();
    GenerateMLTreeCaption(a, Analyzer, box, text);
    // These operations get the likelihood legend even though no analyzer is at hand, so the
    // builder receives a null one.
    g.SetFlag("MLTreeCaption", text);
  } else if (op == dtdoLbsInference || op == dtdoLbsAnalyzeTree || op == dtdoLbsTiming) {
    g.ClearReferences();
    GenerateMLTreeCaption(a, nullptr, box, text);
    g.SetFlag("MLTreeCaption", text);
  } else if (op == dtdoMPTree || op == dtdoMPComputeUserTreeBLens) {
    g.ClearReferences();
    GenerateMpTreeCaption(a, TreeViewForm ? *TreeViewForm : noWindow, box, text);
    // The window is dereferenced and the box is passed as a pointer, so this last choice asks for
    // both.
    g.SetFlag("MpTreeCaption", text);
  } else if (TreeViewForm && TreeBox) {
    g.ClearReferences();
    GenerateDefaultTreeCaption(a, *TreeViewForm, TreeBox, text);
    g.SetFlag("DefaultTreeCaption", text);
  }
}

void TCaptionHelper::SetCaptionFlags(TLegendGenerator& g) {
  // Frees the views of an earlier call, so the caption of that call must have been generated by
  // now.
  FViews.clear();
  // Set before the null test, so the version is available even without an analysis.
  g.SetFlag("MajorVersion", ProductNameWithVersion());
  if (!AnalysisInfo) return;
  const TAnalysisInfo& a = *AnalysisInfo;
  // Until this method returns, CaptionAnalyzerOf(a) yields Analyzer if the analysis has none of
  // its own. The ancestral legend depends on this, as it receives no analyzer argument.
  const TCaptionAnalyzerScope scope(a, Analyzer);
  const TDistPack* dp = a.MyDistPack.get();
  const TTreePack* tp = a.MyTreePack.get();
  const TDistTreeDlgOption op = a.InitialUsrOperation;
  const bool invar = dp && dp->DoesContain(gdInvar);
  const bool gamma = dp && dp->DoesContain(gdGamma);
  if (Analyzer) {
    // The test is the opposite of the one made further down for the same flag, so with an analyzer
    // each of the two flags gets either "N/A" or a number.
    if (!invar) g.SetFlag("PropOfInvariant", "N/A");
    if (!gamma) g.SetFlag("GammaPara", "N/A");
  }
  const TCaptionTreeBox none;
  const TCaptionTreeBox& box = TreeBox ? *TreeBox : none;
  if ((TreeBox && TreeBox->isAncState) || IsAncestralOperation(op)) {
    std::string text;
    GenerateAncestralStatesCaption(a, AncStateMode, UseExtendedIupac, text, box);
    g.SetFlag("AncestralStatesCaption", text);
  }
  SetTreeLegend(g);
  if (TreeBox && (TreeBox->BoxKind == 2 || TreeBox->BoxKind == 4) && a.IsSubsampling) {
    g.SetFlag("IsBlensTimingMethod", "True");
    g.SetFlag("InferTree", TrueFalse(op == dtdoLbsInference));
  }
  if (Analyzer) {
    TModelInfo model;
    AnalyzerModelInfo(*Analyzer, model);
    g.SetFlag("LogLikelihoodCE", Format("%.2n", static_cast<double>(Analyzer->FittedLogLikelihood())));
    g.SetDataFlag("FullModelName", model.FullName);
    // The proportion is given as a percentage: 0.25 becomes "25.00".
    if (invar) g.SetFlag("PropOfInvariant", Format("%.2f", model.PropOfInvar * 100));
    if (gamma) {
      g.SetFlag("GammaPara", Format("%.4f", model.Gamma));
      g.SetFlag("NoOfGCats", std::to_string(model.NoOfRates));
    }
    if (tp && (tp->DoesContain(ttClock) || tp->DoesContain(ttClockTest)))
      g.SetFlag("MolecularClockTest", Format("%.4f", MolecularClockTest));
    if (a.ClockType == ctLocal) {
      // The Ridt operations are folded into their RizIvoz counterparts, so templates need to test
      // one name per method. An operation not listed leaves the flag unset.
      switch (op) {
        case dtdoRizIvozML:
        case dtdoRidtML:
          g.SetFlag("Operation", "dtdoRizIvozML");
          break;
        case dtdoRizIvozBLens:
        case dtdoRidtBlens:
          g.SetFlag("Operation", "dtdoRizIvozBLens");
          break;
        case dtdoRizIvozLS:
        case dtdoRidtLS:
          g.SetFlag("Operation", "dtdoRizIvozLS");
          break;
        case dtdoGeneDupInference:
          g.SetFlag("Operation", "dtdoGeneDupInference");
          break;
        default:
          break;
      }
      const TClockLevel level = a.ClockLevel;
      g.SetFlag("ClockLevel", level == clOneStdErr     ? "1"
                              : level == clTwoStdErr   ? "2"
                              : level == clThreeStdErr ? "3"
                                                       : "Unknown");
      g.SetFlag("MergeRates", TrueFalse(a.MergeRates));
      g.SetFlag("DisplayingDivTimes", TrueFalse(DisplayingDivTimes));
      g.SetFlag("DisplayingErrorBars", TrueFalse(DisplayingErrorBars));
    }
  } else {
    // A Blens operation gets only its name here; "N/A" for gamma is set for the other operations.
    if (IsBlensOperation(op)) {
      g.SetFlag("Operation", "dtdoRizIvozBLens");
    } else {
      g.SetFlag("GammaPara", "N/A");
      if (op == dtdoRizIvozLS || op == dtdoRidtLS)
        g.SetFlag("Operation", "dtdoRizIvozLS");
      else if (op == dtdoOLSComputeUserTreeBLens)
        g.SetFlag("Operation", "dtdoOLSComputeUserTreeBLens");
      else if (op == dtdoMPComputeUserTreeBLens)
        g.SetFlag("Operation", "dtdoMPComputeUserTreeBLens");
    }
    if (dp && dp->DistModel() == gdNoOfDiff) g.SetFlag("FullModelName", "number of differences");
    if (dp && dp->DistModel() == gdPropDist) g.SetFlag("FullModelName", "p-distance");
  }
  if (tp && tp->DoesContain(ttML)) {
    // Without ttInferTree the likelihood run worked on a given tree, so no initial model and no
    // data type are set in this block.
    if (!tp->DoesContain(ttInferTree)) {
      g.SetFlag("AnalyzeUserTree", "True");
    } else if (CaptionIsAmino(a)) {
      g.SetFlag("InitialMlTreeModel", "the Poisson model");
      g.SetFlag("DataType", "protein");
    } else {
      g.SetFlag("InitialMlTreeModel", "the Jukes-Cantor model");
      g.SetFlag("InitialTreeModelCitation", "Jukes_and_Cantor_1969");
      g.SetFlag("DataType", "nucleotide");
    }
  }
  // Covers user trees of methods other than likelihood as well; when both tests hold, the same
  // value is just set again.
  if (tp && tp->DoesContain(ttUserTree) && !tp->DoesContain(ttInferTree))
    g.SetFlag("AnalyzeUserTree", "True");
  g.AssignData(TreeInfo);
  g.AssignData(TreeBoxProperties);
  g.AssignData(&a);
  if (tp && !IsBlensOperation(op)) {
    // The engine gets the address of the view itself. Later growth of FViews moves only the owning
    // pointers, so that address stays good.
    FViews.push_back(std::make_unique<TTreePackProperties>(*tp));
    g.AssignData(FViews.back().get());
  }
  if (dp) {
    FViews.push_back(std::make_unique<TDistPackProperties>(*dp));
    g.AssignData(FViews.back().get());
  }
  g.AssignData(IQTreeLink);
}

}  // namespace kest
