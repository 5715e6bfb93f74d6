/*
 * Carries the user's choices from the options dialog, or from a request's stored settings, into
 * the analysis info. The path runs from laying out the dialog for the data, through acceptance or
 * replay, to copying the distance and tree packs and building the MySubsetOpt bits. Those bits are
 * derived from the packs, so the packs must be filled first. Each operation belongs to one
 * treatment, which decides the routine that sets its remaining options. A likelihood operation may
 * be exchanged for its subsampling variant on the way.
 */
#include <algorithm>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/AnalysisPrefModel.h"
#include "analysis/OptionCaptions.h"
#include "analysis/PackSettings.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/DateTime.h"
#include "core/DistTreeDlgOption.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"

namespace kest {

namespace {

bool IsOneOf(TDistTreeDlgOption op, std::initializer_list<TDistTreeDlgOption> ops) {
  return std::find(ops.begin(), ops.end(), op) != ops.end();
}

enum TTreatment { trNone, trDistance, trParsimony, trCodonSelection, trLikelihood };

// The first matching group wins. An operation in none of them gets trNone, and its subset options
// then hold no more than the gap and site label choices.
TTreatment TreatmentOf(TDistTreeDlgOption op) {
  if (InRun(op, kDistanceEstimationOps) || InRun(op, kDiversityOps) || InRun(op, kSequenceTestOps) ||
      InRun(op, kCompositionOps) || InRun(op, kMCLOps) ||
      IsOneOf(op, {dtdoNJTree, dtdoMETree, dtdoUPGMATree, dtdoOLSInteriorBranchTest,
                   dtdoOLSComputeUserTreeBLens, dtdoRizIvozLS, dtdoPhyloQ, dtdoRidtLS, dtdoSiteCoverage}))
    return trDistance;
  if (IsOneOf(op, {dtdoMPTree, dtdoMPInferAncSeq, dtdoMPComputeUserTreeBLens, dtdoMPInferAncSeqVorel}))
    return trParsimony;
  if (op == dtdoMLCodonOmega) return trCodonSelection;
  if (IsMLOperation(op) || op == dtdoCalTest) return trLikelihood;
  return trNone;
}

// "Number of Threads", 1 where the row offers no count.
int ThreadCount(const IAnalysisOptionsSource& dlg) {
  // The row can show an explanation in place of a number, so these texts are ruled out before the
  // dialog is asked for a count.
  const std::string text = dlg.GetRowText(NumberOfThreadsCaption);
  if (!dlg.HasRow(NumberOfThreadsCaption) || text.empty() || text == "Not Applicable" ||
      text == "Multithreading restricted to single ML analysis")
    return 1;
  return dlg.GetNumberOfThreads();
}

TDataSubsetOptions CodonPositionBits(const IAnalysisOptionsSource& dlg) {
  TDataSubsetOptions o = dsoUseNuc;
  // Options laid out for non-coding data (a workflow's, before its file is read) offer no positions to
  // leave out: coding data read under them keep every site.
  const int positions = dlg.HasRow(SelectCodonPositionsCaption) ? dlg.GetCodonPositions() : 0xF;
  const TDataSubsetOption bits[] = {dsoFirstPos, dsoSecondPos, dsoThirdPos, dsoNonCoding};
  // Bit i of the mask selects entry i: a mask of 5 has bits 0 and 2 set and adds the first and
  // third positions, while 0xF adds all four.
  for (int i = 0; i < 4; ++i)
    if (positions & (1 << i)) o |= bits[i];
  return o;
}

// The subsampling variant of a likelihood operation, moved on the dialog; true for a subsampling operation.
bool ChooseSubsamplingVariant(IAnalysisOptionsSource& dlg) {
  struct TVariant {
    TDistTreeDlgOption From;
    const char* Setting;
    const char* Value;
    TDistTreeDlgOption To;
  };
  static const TVariant kVariants[] = {
      {dtdoMLGammRates, ApproachCaption, "Subsampling (fast)", dtdoLbsGamma},
      {dtdoMLTsTvBias, ApproachCaption, "Subsampling (fast)", dtdoLbsTsTvBias},
      {dtdoMLTree, TestOfPhylogenyCaption, "Little Bootstraps (fast)", dtdoLbsInference},
      {dtdoMLComputeUserTreeBLens, ApproachCaption, "Subsampling (fast)", dtdoLbsAnalyzeTree},
      {dtdoMLModelTest, ApproachCaption, "DorirOzodu (fast)", dtdoMLDorirOzodu},
      {dtdoRizIvozML, VarianceEstimationMethodCaption, "Subsampling (fast)", dtdoLbsTiming},
  };
  // No target operation appears in the From column, so at most one row applies even though the
  // loop runs on after a match.
  for (const TVariant& v : kVariants)
    if (dlg.Operation() == v.From && dlg.GetRowText(v.Setting) == v.Value) dlg.SetOperation(v.To);
  return InRun(dlg.Operation(), kSubsamplingOps);
}

}  // namespace

bool TAnalysisInfo::GetAnalysisOptionsForWizard(TDistTreeDlgOption operation,
                                                const TOptionsDataFacts& facts) {
  FromAnalysisWizard = true;
  IAnalysisOptionsSource* shared = SharedAnalysisOptions();
  if (!shared) throw EKestError("the analysis options dialog is not available");
  // Set before the call below, which reads the dialog's tool mode before showing it.
  shared->Layout().ToolWizardMode = true;
  return GetAnalysisOptions(operation, facts);
}

// Four routes lead to the options: a session test accepts the dialog at once, a request with
// stored settings is replayed without it, a prototype request with empty settings only saves them,
// and the rest show the dialog. Outside prototype mode, true means that the options are now in
// this object. Prototype mode returns false even for accepted options.
bool TAnalysisInfo::GetAnalysisOptions(TDistTreeDlgOption operation, const TOptionsDataFacts& facts) {
  TProcessPack* request = MyProcessPack();
  const bool prototype = IsPrototyperMode();
  const bool settingsOnly = request && request->SettingsOnly;
  if (settingsOnly && prototype) {
    // A settings-only request in prototype mode gets a dialog of its own, so the shared one keeps
    // its state. MyOwnOptionsDialog owns it; OptionsDialog is a plain pointer in both branches.
    auto own = std::make_unique<TAnalysisPrefDlgCore>();
    // The same store of remembered settings as the shared dialog.
    if (const auto* shared = dynamic_cast<const TAnalysisPrefDlgCore*>(SharedAnalysisOptions()))
      own->SetSettingsFilePath(shared->SettingsFilePath());
    MyOwnOptionsDialog = std::move(own);
    OptionsDialog = MyOwnOptionsDialog.get();
  } else {
    OptionsDialog = SharedAnalysisOptions();
  }
  if (!OptionsDialog) throw EKestError("the analysis options dialog is not available");
  IAnalysisOptionsSource& dlg = *OptionsDialog;

  // Tested before the taxa are set up and the packs are replaced.
  if ((operation == dtdoSelectionExactTest || operation == dtdoSelectionZTest) &&
      (!facts.HasSeqData || !facts.IsNuc || !facts.IsCoding))
    RaiseErrorMessage(4505, "Codon-based tests Of selection require coding sequences.", true);
  if (!prototype && facts.SetupTaxa) facts.SetupTaxa(*this, operation);
  MyDistPack = std::make_unique<TDistPack>();
  MyTreePack = std::make_unique<TTreePack>();

  PrepareOptionsLayout(dlg, operation, request, facts, prototype);

  // Closing the dialog ends its external-tool mode: read it before.
  const bool toolMode = dlg.IsToolWizardMode();
  bool result = false;
  if (facts.SessionTest) {
    result = dlg.AcceptAtOnce();
  } else if (settingsOnly && !prototype) {
    // A replay fills both packs straight from the request's settings.
    MyDistPack->LoadFromSettings(operation, request->Settings, facts.IsCoding);
    MyTreePack->LoadFromSettings(operation, request->Settings);
    result = true;
  } else if (settingsOnly && request->Settings.Count() == 0) {
    dlg.SaveSettingsAtOnce();
    result = false;
  } else {
    // A retry answer shows the dialog again; any other answer ends the loop.
    TPrefModalResult r = pmrRetry;
    while (r == pmrRetry) r = dlg.ShowModalOptions();
    if (r != pmrOk) {
      // The request stays with its creator.
      if (prototype) SetProcessPack(nullptr);
      // Ignore counts as success only in tool mode. Outside prototype mode it then goes on like an
      // accepted dialog, while Cancel leaves at once with false.
      if (toolMode && r == pmrIgnore) result = true;
      if (prototype || r == pmrCancel) {
        dlg.SetRequest(nullptr);
        return result;
      }
    } else {
      result = true;
    }
  }
  // The dialog can outlive this call, so it must not keep a pointer to the request. Its options
  // are still read below.
  dlg.SetRequest(nullptr);

  if (prototype) {
    // The request now points back to this object, which must therefore live for as long as the
    // request uses it.
    if (settingsOnly && MyProcessPack()) MyProcessPack()->PrototypeInfo = this;
    return false;
  }
  if (!result) return false;
  const bool replay = settingsOnly;

  RecordOptionsSummary(operation, replay ? request->Settings : dlg.GetOptionsSummary());
  // Copying the dialog's packs during a replay would overwrite what came from the request.
  if (!replay) {
    MyDistPack->Assign(dlg.DistPack());
    MyTreePack->Assign(dlg.TreePack());
  }
  // Whether within-group means were chosen is known only from the filled pack, so the taxa are set
  // up a second time, now for the group test.
  if (operation == dtdoSelectionZTest && MyDistPack->DoesContain(gdWithinGroupMean) && facts.SetupTaxa)
    facts.SetupTaxa(*this, dtdoSelectionZGpTest);

  // The global clock test runs without bootstrap replicates. Operations in neither branch keep the
  // clock type they had.
  if (operation == dtdoMLClockTest) {
    ClockType = ctGlobal;
    MyBootReps = 0;
  } else if (operation == dtdoMLClockTestLocal || IsRizIvozAnalysis() || operation == dtdoDeduRodaBlens ||
             operation == dtdoDeduRodaML) {
    ClockType = ctLocal;
    ClockLevel = dlg.GetClockLevel();
    if (IsDeveloper()) {
      try {
        // Only a developer can choose the ratio; a conversion error is raised again with a message
        // that names the setting. Everyone else gets 20.
        MaxRateRatio = dlg.GetMaxRelativeRateRatio();
      } catch (const std::exception&) {
        throw EKestError("Invalid value for Max Relative Rate Ratio. Must be a numeric value");
      }
    } else {
      MaxRateRatio = 20;
    }
  }
  MLSearchFilter = dlg.GetBranchSwapFilter();

  if (facts.HasSeqData) {
    // Everything below only adds bits, so the old ones must go first. Without sequence data the
    // field is left untouched.
    MySubsetOpt = 0;
    if (replay) {
      // If the setting is missing or holds another text, no deletion bit is set.
      std::string gaps;
      SettingValue(request->Settings, GapsMissingDataCaption, gaps);
      if (gaps == "Complete deletion") {
        MySubsetOpt |= dsoCompleteDeletion;
      } else if (gaps == "Partial deletion") {
        MySubsetOpt |= dsoPartialDeletion;
        // The replay reads the cut-off it stored: MySettingValues is not filled for a replay.
        std::string cutoff;
        // A missing cut-off counts as 0 percent.
        SiteCoverage = SettingValue(request->Settings, SiteCoverageCutoffPercentCaption, cutoff)
                           ? SettingInt(cutoff)
                           : 0;
      } else if (gaps == "Pairwise deletion") {
        MySubsetOpt |= dsoPairwiseDeletion;
      }
    } else if (dlg.IsCompleteDeletion()) {
      MySubsetOpt |= dsoCompleteDeletion;
    } else if (dlg.IsPartialDeletion()) {
      MySubsetOpt |= dsoPartialDeletion;
      SiteCoverage = dlg.GetSiteCoverageCutoff();
    } else if (dlg.IsPairwiseDeletion()) {
      MySubsetOpt |= dsoPairwiseDeletion;
    }
    TakeSiteLabelChoice(dlg, facts);
    const bool coding = facts.IsNuc && facts.IsCoding;
    // Runs on the operation that was asked for; the move to a subsampling variant happens inside
    // SetLikelihoodOptions.
    switch (TreatmentOf(operation)) {
      case trDistance:
      case trParsimony:
        SetDistanceOrParsimonyOptions(operation, dlg, facts);
        break;
      case trCodonSelection:
        MyDistPack->AddType(gdPairwise);
        // Codon selection keeps all three codon positions and the noncoding sites, whatever
        // positions the dialog shows.
        MySubsetOpt |= dsoMaxLikelihood | dsoUseNuc | dsoFirstPos | dsoSecondPos | dsoThirdPos | dsoNonCoding;
        break;
      case trLikelihood:
        SetLikelihoodOptions(operation, dlg, coding);
        break;
      case trNone:
        break;
    }
  }
  if (MyTreePack->DoesContain(ttUserTree)) UserTreeFile = MyTreePack->TreeFile;
  // Taken last, when the dialog's operation may already have been moved to a subsampling variant.
  MySettings = dlg.TransferSettings();
  return toolMode ? result : true;
}

void TAnalysisInfo::PrepareOptionsLayout(IAnalysisOptionsSource& dlg, TDistTreeDlgOption operation,
                                         TProcessPack* request, const TOptionsDataFacts& facts,
                                         bool prototype) {
  TAnalysisPrefModel& layout = dlg.Layout();
  // A prototype takes a fixed 1000 sites, and the layout's taxon count is left as it is.
  layout.NoOfSites = prototype ? 1000 : facts.NoOfSites;
  if (!prototype) layout.NoOfTaxa = MyUsedOtuInfos ? static_cast<int>(MyUsedOtuInfos->size()) : NoOfSeqs;
  layout.Operation = operation;
  dlg.SetRequest(request);
  layout.HasSeqData = facts.HasSeqData;
  if (facts.HasSeqData) {
    layout.SetIsNucleotide(facts.IsNuc);
    layout.SetIsCoding(facts.IsCoding);
    layout.SetIsAmino(facts.IsAmino);
    // Groups are offered only for the two selection tests, and only when the data define some.
    layout.SetUseGroups((operation == dtdoSelectionExactTest || operation == dtdoSelectionZTest) &&
                        facts.NoOfGroups > 0);
    layout.SetHasSiteLabels(!facts.SiteLabels.empty());
    SiteLabelsCaption.clear();
    for (char c : facts.SiteLabels) layout.AddLabelCheckBox(c);
    layout.SetIsDistanceData(false);
  } else {
    layout.SetIsDistanceData(true);
  }
  if (operation == dtdoTajimaClockTest || operation == dtdoEpML) layout.SetTaxaNames(MyOtuNames);
  layout.UserTreeEdited = UserTreeEdited;
}

void TAnalysisInfo::RecordOptionsSummary(TDistTreeDlgOption operation, const TStringList& summary) {
  // The analysis name goes in ahead of the settings, which are then recorded in the order of the
  // summary.
  AnalysisSummary->AddAnalysisSetting(std::string("Analysis=") + OperationTypeString(operation));
  if (ARP) ARP->AddAnalysisOptions(summary.ToVector());
  for (int i = 0; i < summary.Count(); ++i) AnalysisSummary->AddAnalysisSetting(summary[i]);
  AnalysisSummary->AddCalculatedValue("Date/Time", DateTimeToStr(Now()));
}

void TAnalysisInfo::TakeSiteLabelChoice(const IAnalysisOptionsSource& dlg, const TOptionsDataFacts& facts) {
  // Without the row an earlier choice stays in force. With it the old choice is cleared first, and
  // a new one is taken only if the data carry labels. For labels A, B and C with A and C checked,
  // the list holds "A" and "C" and the caption reads "AC".
  if (dlg.HasSiteLabelsRow()) {
    SiteLabelsCaption.clear();
    MyLabelsUsed.reset();
    if (!facts.SiteLabels.empty() && dlg.IsUnlabelledSites()) {
      MySubsetOpt |= dsoUnlabelledSites;
      SiteLabelsCaption = "Unlabelled sites";
    } else if (!facts.SiteLabels.empty() && dlg.IsSitesWithSelectedLabels()) {
      MySubsetOpt |= dsoLabelledSites;
      MyLabelsUsed = std::make_unique<TStringList>();
      for (char c : facts.SiteLabels)
        if (dlg.IsLabelChecked(c)) {
          MyLabelsUsed->Add(std::string(1, c));
          SiteLabelsCaption += c;
        }
    }
  }
}

void TAnalysisInfo::SetDistanceOrParsimonyOptions(TDistTreeDlgOption operation,
                                                  const IAnalysisOptionsSource& dlg,
                                                  const TOptionsDataFacts& facts) {
  const bool coding = facts.IsNuc && facts.IsCoding;
  switch (TreatmentOf(operation)) {
    case trDistance:
      // Only the operations that build a tree here read the thread count; the others in this
      // treatment leave it unchanged.
      if (IsOneOf(operation, {dtdoNJTree, dtdoMETree, dtdoUPGMATree})) NumberOfThreads = ThreadCount(dlg);
      if (IsOneOf(operation,
                  {dtdoNJTree, dtdoMETree, dtdoUPGMATree, dtdoOLSComputeUserTreeBLens, dtdoPhyloQ}))
        MyDistPack->AddType(gdPairwise);
      MySubsetOpt |= dsoDistance;
      // Single nucleotides take precedence over codons, while amino acids are tested separately
      // and can add their bit to either.
      if (MyDistPack->DoesContain(gdOneNuc))
        MySubsetOpt |= coding ? CodonPositionBits(dlg) : (dsoUseNuc | dsoNonCoding);
      else if (MyDistPack->DoesContain(gdThreeNuc))
        MySubsetOpt |= dsoUseCodon;
      if (MyDistPack->DoesContain(gdAmino)) MySubsetOpt |= dsoUseAmino;
      if (dlg.IsRecodeBases()) {
        MySubsetOpt |= dsoRecode;
        RecodeScheme = dlg.GetRecodeScheme();
      }
      break;
    case trParsimony:
      if (operation == dtdoMPTree) NumberOfThreads = ThreadCount(dlg);
      MySubsetOpt |= dsoParsimony;
      // Coding data are read by codon position only under nucleotide parsimony; otherwise they are
      // used as codons and amino acids together.
      if (!facts.IsNuc)
        MySubsetOpt |= dsoUseAmino;
      else if (!facts.IsCoding)
        MySubsetOpt |= dsoUseNuc;
      else if (MyTreePack->DoesContain(ttNucParsim))
        MySubsetOpt |= CodonPositionBits(dlg);
      else
        MySubsetOpt |= dsoUseCodon | dsoUseAmino;
      // Must follow the choice above, since it depends on the nucleotide bit: amino acid and codon
      // data don't get the transversion option.
      if (HasOption(MySubsetOpt, dsoUseNuc) && MyTreePack->DoesContain(ttTvParsim))
        MySubsetOpt |= dsoTvParsimony;
      break;
    default:
      break;
  }
}

// The user answers a separate prompt, and the shared dialog is then laid out and accepted without
// being shown. Packs that already exist are refilled, not replaced.
bool TAnalysisInfo::GetOstrivaneOptions(TDistTreeDlgOption operation, const TOptionsDataFacts& facts) {
  if (facts.SetupTaxa) facts.SetupTaxa(*this, operation);
  TPrefModalResult r = pmrRetry;
  while (r == pmrRetry) r = ShowOstrivaneOptionsPrompt();
  if (r != pmrOk) return false;
  OptionsDialog = SharedAnalysisOptions();
  if (!OptionsDialog) throw EKestError("the analysis options dialog is not available");
  IAnalysisOptionsSource& dlg = *OptionsDialog;
  TProcessPack* request = MyProcessPack();
  PrepareOptionsLayout(dlg, operation, request, facts, IsPrototyperMode());
  const bool accepted = dlg.AcceptAtOnce();
  // Done before the result is tested, so that a refusal also releases the request.
  dlg.SetRequest(nullptr);
  if (!accepted) return false;
  RecordOptionsSummary(operation, dlg.GetOptionsSummary());
  if (!MyTreePack) MyTreePack = std::make_unique<TTreePack>();
  MyTreePack->Assign(dlg.TreePack());
  if (facts.HasSeqData) {
    // This route adds no gap deletion bit, only the label, distance or parsimony ones.
    MySubsetOpt = 0;
    if (!MyDistPack) MyDistPack = std::make_unique<TDistPack>();
    MyDistPack->Assign(dlg.DistPack());
    TakeSiteLabelChoice(dlg, facts);
    SetDistanceOrParsimonyOptions(operation, dlg, facts);
  }
  if (MyTreePack->DoesContain(ttUserTree)) UserTreeFile = MyTreePack->TreeFile;
  return true;
}

void TAnalysisInfo::SetLikelihoodOptions(TDistTreeDlgOption operation, IAnalysisOptionsSource& dlg,
                                         bool coding) {
  // Turns the distance pack into data bits. Data that are not single nucleotides count as amino
  // acids, and codon models add dsoUseCodon on top.
  auto dataOptions = [&] {
    MySubsetOpt |= dsoMaxLikelihood;
    if (MyDistPack->DoesContain(gdOneNuc)) {
      MySubsetOpt |= coding ? CodonPositionBits(dlg) : (dsoUseNuc | dsoNonCoding);
    } else {
      MySubsetOpt |= dsoUseAmino;
      if (MyDistPack->DoesContain(gdThreeNuc)) MySubsetOpt |= dsoUseCodon;
    }
  };
  TransposeData = IsDeveloper() && dlg.IsTransposeData();
  // The IQ-TREE operations need only the data bits and skip all the settings below.
  if (operation == dtdoMLIQTree || operation == dtdoMLModelTestIQTree) {
    dataOptions();
    return;
  }
  if (operation == dtdoMLInferSiteBySiteRates && dlg.HasRow(TreeContainsTimesCaption))
    UserTreeHasTimes = dlg.GetBooleanPickListValue(TreeContainsTimesCaption);
  const std::string test = dlg.GetRowText(TestOfPhylogenyCaption);
  const bool adaptive = test == "Adaptive Bootstrap (medium)" || test == "Adaptive Bootstrap (fast)";
  if (adaptive) MaxNumRepsPerSubSample = 500;
  // -1 stands for a dialog that offers no number of initial trees.
  NumStartingMpTrees =
      dlg.HasRow(NoOfInitialTreesCaption) ? dlg.GetIntegerSettingValue(NoOfInitialTreesCaption) : -1;
  const std::string approach = dlg.GetRowText(ApproachCaption);
  if (approach == "Filtered (medium)" || approach == "Filtered (fast)") UseSmartFiltersForModelTest = true;

  if (IsOneOf(dlg.Operation(), {dtdoMLModelTest, dtdoMLTree, dtdoMLTsTvBias, dtdoMLGammRates,
                                dtdoMLComputeUserTreeBLens, dtdoRizIvozML}))
    ChooseSubsamplingVariant(dlg);
  // Read back because the call above may have moved it: a tree search with "Little Bootstraps
  // (fast)" continues as dtdoLbsInference. All later tests, and InitialUsrOperation, use the moved
  // operation.
  operation = dlg.Operation();
  InitialUsrOperation = operation;
  if (InRun(operation, kSubsamplingOps)) {
    if (operation == dtdoLbsTiming) IsSubsampling = true;
    if (!adaptive && operation != dtdoLbsGamma && operation != dtdoLbsTsTvBias)
      UseAdaptiveNumSamples = dlg.NumSamplesChoice() == "Adaptive";
    // The fixed count goes into both the number of subsamples and its upper limit; the replicates
    // below follow the same pattern.
    if (!UseAdaptiveNumSamples &&
        !IsOneOf(operation, {dtdoMLTsTvBias, dtdoMLGammRates, dtdoLbsGamma, dtdoLbsTsTvBias}))
      MaxNumBootstrapSubSamples = NumSubSamples = dlg.GetIntegerSettingValue(SubsamplesCaption);
    UseAdaptiveRepsPerSample = dlg.NumReplicatesChoice() == "Adaptive";
    if (!UseAdaptiveRepsPerSample)
      MaxNumRepsPerSubSample = NumRepsPerSubSample = dlg.GetIntegerSettingValue(ReplicatesSubsampleCaption);
    if (!adaptive) {
      UseAdaptivePercentageOfSites = dlg.PercentSitesChoice() == "Adaptive";
      if (!UseAdaptivePercentageOfSites)
        PercentSitesPerSubSample = dlg.GetFloatSettingValue(SubsampleSizePercentCaption);
    }
    if (IsDeveloper()) {
      SetMaxNumSitesPerSubSample(dlg.GetIntegerSettingValue(MaxNoOfSitesPerSampleCaption));
      PercentSitesPerSubSample = dlg.GetFloatSettingValue(SubsampleSizePercentCaption);
      // An empty text leaves the present target precision alone instead of being converted to a
      // number.
      if (!dlg.GetRowText(TargetPrecisionCaption).empty())
        SetTargetPrecisionStdDev(SettingFloat(dlg.GetRowText(TargetPrecisionCaption)));
      if (!dlg.GetRowText(SkipOptimalReplicateCheckCaption).empty())
        SkipReplicateTreeSwapping = dlg.GetRowText(SkipOptimalReplicateCheckCaption) == "Yes (more accurate)";
    } else {
      if (!dlg.GetRowText(TargetPrecisionCaption).empty())
        SetTargetPrecisionStdDev(SettingFloat(dlg.GetRowText(TargetPrecisionCaption)));
      SkipReplicateTreeSwapping = true;
    }
    DoLbsDoubleCheck = dlg.GetRowText(VerifyResultCaption) == "Yes (more accurate)";
    if (operation == dtdoMLDorirOzodu) {
      MyTreePack->AddType(ttDorirOzodu);
      UseSmartFiltersForModelTest = true;
      // Asked again without the adaptive test above, so this operation reads the percentage choice
      // in either case.
      UseAdaptivePercentageOfSites = dlg.PercentSitesChoice() == "Adaptive";
      if (!UseAdaptivePercentageOfSites)
        PercentSitesPerSubSample = dlg.GetFloatSettingValue(SubsampleSizePercentCaption);
    }
  }
  // Stands after the subsampling block to override what it read: an adaptive bootstrap uses a
  // single subsample with 100 percent of the sites and adapts only the number of replicates.
  if (adaptive) {
    UseAdaptiveNumSamples = false;
    UseAdaptivePercentageOfSites = false;
    UseAdaptiveRepsPerSample = true;
    PercentSitesPerSubSample = 100;
    NumSubSamples = MaxNumBootstrapSubSamples = 1;
  }
  KeepUserTreeTimes = dlg.GetRowText(UseTimesFromTreeFileCaption) == "Yes";
  if (operation == dtdoEpML) FocalSequenceName = dlg.GetRowText(FocalSequenceCaption);
  if (operation == dtdoMLTree || operation == dtdoLbsInference) {
    NumberOfThreads = dlg.GetNumberOfThreads();
    MLInitialTreeOption = dlg.GetMLInitialTreeMethod();
  } else if (operation == dtdoZEZI) {
    MLInitialTreeOption = 4;
    NumberOfThreads = dlg.GetNumberOfThreads();
  } else if (IsOneOf(operation, {dtdoMLClockTest, dtdoMLClockTestLocal, dtdoMLModelTest, dtdoMLGammRates,
                                 dtdoMLInferSiteBySiteRates, dtdoMLComputeUserTreeBLens, dtdoRizIvozML,
                                 dtdoDeduRodaML, dtdoRidtML}) ||
             InRun(operation, kSubsamplingOps)) {
    // Operations outside these three branches keep the thread count they had.
    NumberOfThreads = dlg.GetNumberOfThreads();
  }
  dataOptions();
}

}  // namespace kest
