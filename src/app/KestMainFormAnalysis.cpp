// The analysis commands of the main window: the data gate, the data test, the request and its dispatch, and
// the commands that go through a wizard or a window of their own.
#include <QAction>

#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "analysis/VorelRun.h"
#include "app/ImageForm.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/DataFileFormats.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "data/VS_SeqDataExplorer.h"
#include "explorers/ui/DistDataExplorer.h"
#include "explorers/ui/GeneDomainDlg.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// ShowPrefixed joins the exception text straight onto the prefix, so each prefix has to end with
// its own space. Template rows with a null Prefix, prototype dispatches and the IQ-TREE commands
// share this one.
constexpr const char* kDefaultPrefix =
    "Oh no! An error has occurred so that the analysis could not be completed: ";
constexpr const char* kMlLockMessage =
    "A multi-threaded Maxmimum Likelihood analysis is \r\nalready running in Kest but only one "
    "multithreaded\r\ncalculation may be run at a time. To run multiple\r\nML analyses simultaneously, run "
    "each analysis using \r\na single thread.";
// MlLocked shows this text instead of its default one for DeduRodaMLAction and
// EvolutionaryProbsAction.
constexpr const char* kDeduRodaLockMessage =
    "A multi-threaded calculation is running in Kest but only one multi-threaded calculation may be run at a "
    "time";

// What must be loaded before a template command may run; HasRequiredData turns each value into a
// test of the active data.
enum TRequirement { rqNone, rqSequence, rqSequenceOrDistance, rqNucleotide, rqCoding };

// One row describes a command that needs no code of its own: RunTemplateCommand reads the gate,
// the refusal text and the process types from it.
struct TTemplateCommand {
  const char* Name;
  TRequirement Needs;
  // True makes the command refuse to start while a multithreaded calculation is running.
  bool MlLock;
  // Shown when the data gate fails. It may be null only together with rqNone, because that gate
  // cannot fail and the text is then never read.
  const char* Missing;
  // Added to the pack in the order written; anything an adjust callback adds comes after them.
  std::vector<TProcessType> Types;
  const char* Prefix;  // null: the default
};

// Refusal texts that several rows share. Changing one changes the message of every command that
// names it.
const char* const kSeqMl = "Maximum Likelihood tree construction requires sequence data.";
const char* const kMp = "Maximum Parsimony Analysis requires sequence data.";
const char* const kDiv = "Diversity estimation requires sequence data.";
const char* const kCodon = "Codon-based tests of selection require protein-coding DNA sequences.";

// Name is the key that AnalysisCommand and RunTemplateCommand search by, so it must equal the
// action's name exactly and be unique; with a duplicate, only the first row would ever be found.
// Commands keep pointers into this table, which is why it must stay constant for the whole run.
const std::vector<TTemplateCommand> kTemplateCommands = {
    {"FindBestDNAAction",
     rqSequence,
     true,
     "Maximum Likelihood Analysis requires sequence data.",
     {ppModelSelML},
     "Oh no! An error occurred and Kest could not complete the analysis: "},
    {"DisparityIndexAction",
     rqSequence,
     false,
     "Disparity index calculations requires nucleotide sequence data.",
     {ppDistTestPatternHomo},
     nullptr},
    {"SubstitutionMatrixAction", rqSequence, false, kSeqMl, {ppSubPatternEstML}, nullptr},
    {"TransitionBiasAction",
     rqNucleotide,
     false,
     "This Maximum Likelihood analysis requires DNA/RNA sequence data.",
     {ppTsTvML},
     nullptr},
    {"MCLMatrixAction",
     rqNucleotide,
     false,
     "MCL substitution matrix calculations require nucleotide sequence data.",
     {ppSubPatternEstMCL},
     nullptr},
    {"MCLBiasAction",
     rqNucleotide,
     false,
     "Transition/transversion bias calculations require nucleotide sequence data.",
     {ppTsTvMCL},
     nullptr},
    {"PatternDisparityAction",
     rqSequence,
     false,
     "Disparity index calculations require sequence data.",
     {ppEstDispIndex},
     nullptr},
    {"CompositionDistanceAction",
     rqSequence,
     false,
     "Composition distance calculations require sequence data.",
     {ppEstCompDist},
     nullptr},
    {"PairwiseDistanceAction",
     rqSequence,
     false,
     "Distance calculations require sequence data.",
     {ppDistEst, ppPairTaxa},
     nullptr},
    {"OverallMeanDistanceAction",
     rqSequenceOrDistance,
     false,
     "Distance computation requires sequence or pairwise distance data.",
     {ppDistEst, ppOverallMean},
     nullptr},
    {"WithinMeanDistanceAction",
     rqSequenceOrDistance,
     false,
     "Within Group average requires sequence or pairwise distance data.",
     {ppDistEst, ppWithinGpAvg},
     nullptr},
    {"BetweenMeanAction",
     rqSequenceOrDistance,
     false,
     "Between Group average requires sequence or pairwise distance data.",
     {ppDistEst, ppBetweenGpAvg},
     "An application error has occurred so that the analysis could not be completed: "},
    {"NetMeanAction",
     rqSequenceOrDistance,
     false,
     "Net Between Group average requires sequence or pairwise distance data.",
     {ppDistEst, ppNetBetweenGpAvg},
     nullptr},
    {"MeanDiversityWithinAction",
     rqSequence,
     false,
     "Mean Diversity estimation requires sequence data.",
     {ppDistEst, ppAvgInSubPops},
     nullptr},
    {"MeanDiversityEntireAction", rqSequence, false, kDiv, {ppDistEst, ppAvgOverallPops}, nullptr},
    {"MeanDiversityInterPopAction", rqSequence, false, kDiv, {ppDistEst, ppInterPopDiversity}, nullptr},
    {"CoefficientOfDifferentiationAction",
     rqSequence,
     false,
     kDiv,
     {ppDistEst, ppPorportionInterDiversity},
     nullptr},
    {"ConstructMLTreeAction",
     rqSequence,
     true,
     kSeqMl,
     {ppInfer, ppML},
     "An error has occurred so that the analysis could not be completed: "},
    {"ConstructNJTreeAction", rqNone, false, nullptr, {ppInfer, ppNJ}, nullptr},
    {"ConstructMETreeAction", rqNone, false, nullptr, {ppInfer, ppME}, nullptr},
    {"ConstructUPGMATreeAction", rqNone, false, nullptr, {ppInfer, ppUPGMA}, nullptr},
    {"ConstructMPTreeAction", rqSequence, false, kMp, {ppInfer, ppMP}, nullptr},
    {"AnalyzeTreeMLAction", rqSequence, true, kSeqMl, {ppAnalyzeUserTree, ppML}, nullptr},
    {"AnalyzeTreeLSAction", rqNone, false, nullptr, {ppAnalyzeUserTree, ppLeastSquares}, nullptr},
    {"AnalyzeTreeMPAction", rqSequence, false, kMp, {ppAnalyzeUserTree, ppMP}, nullptr},
    {"SiteCoverageAction",
     rqSequence,
     false,
     "Computing site coverage analysis requires sequence data.",
     {ppSiteCoverage},
     "Kest application error: "},
    {"AncestralSeqsMLAction",
     rqSequence,
     false,
     "Maximum Likelihood ancestral sequence inference requires sequence data.",
     {ppAncSeq, ppML},
     nullptr},
    {"AncestralSeqsMPAction", rqSequence, false, kMp, {ppAncSeq, ppMP}, nullptr},
    {"PredictLivingSequenceAction",
     rqSequence,
     false,
     "Predict Living Sequence uses Maximum Likelihood Analysis which requires sequence data.",
     {ppAncSeq, ppML, ppPredictLivingSeq},
     "Oh no! Living sequence prediction failed: "},
    {"CodonZTestAction", rqCoding, false, kCodon, {ppZtest}, nullptr},
    {"CodonFisherTestAction", rqCoding, false, kCodon, {ppFisherExact}, nullptr},
    {"TajimaNeutralityTestAction",
     rqSequence,
     false,
     "Tajima's test of neutrality require sequence data.",
     {ppTajimaNeutrality},
     nullptr},
    {"GammaParameterMLAction", rqSequence, true, kSeqMl, {ppEstRateVarAmongSitesML}, nullptr},
    {"PositionByPositionRatesMLAction", rqSequence, false, kSeqMl, {ppEstRateBySite}, nullptr},
    {"TajimaRateTestAction",
     rqSequence,
     false,
     "Tajima's relative rate test requires sequence data.",
     {ppTajimaRelativeRate},
     nullptr},
    {"MolecularClockTestAction",
     rqSequence,
     false,
     "Maximum Likelihood Analysis requires sequence data.",
     {ppMLClock},
     "Oh no! An error occurred and Kest could not complete the command: "},
    {"ZeziAction",
     rqSequence,
     false,
     "ZEZI analysis requires sequence data.",
     {ppZEZI, ppAncSeq, ppML, ppPredictLivingSeq},
     "Kest application error: "},
};

// Null means that the name has no template row. AnalysisCommand relies on this to go on to the
// commands with handlers of their own. A pointer that is returned stays valid, as the table never
// changes.
const TTemplateCommand* FindTemplateCommand(const std::string& name) {
  for (const auto& c : kTemplateCommands)
    if (name == c.Name) return &c;
  return nullptr;
}

// Tests the data as it is at the moment of the call, so RunTemplateCommand calls it only after the
// user has confirmed which data to use.
bool HasRequiredData(TRequirement needs) {
  TActiveData& data = ActiveData();
  switch (needs) {
    case rqSequence:
      return data.HasActiveSequenceData();
    case rqSequenceOrDistance:
      return data.HasActiveSequenceData() || data.HasActiveDistanceData();
    case rqNucleotide:
      return data.IsNucleotideData();
    case rqCoding:
      // EnsureCodingData is called only when the data does not already count as coding, and its
      // answer then decides the gate.
      return data.IsCodingNucleotideData() || data.EnsureCodingData();
    case rqNone:
      break;
  }
  // Reached for rqNone, which accepts every state, including no data at all.
  return true;
}

// Exceptions that IsQuietStop recognises end the command without a message; all others are shown
// behind the caller's prefix.
void ShowPrefixed(const std::string& prefix, const std::exception& e) {
  if (!IsQuietStop(e)) UI().ShowErrorMessage(prefix + e.what());
}

// Shows the lock message and answers true while a multithreaded calculation runs.
bool MlLocked(const char* message = kMlLockMessage) {
  // A true result means the user has already been told, so callers simply return.
  if (!MultithreadedCalcIsRunning()) return false;
  UI().MessageDlg("", message, mtInformation, {mbOK}, mbOK);
  return true;
}

// A null sender, or one that is not a QAction, gives an empty caption. The text is taken as it
// stands, including any ampersand that marks a mnemonic.
std::string CaptionOf(QObject* sender) {
  if (auto* a = qobject_cast<QAction*>(sender)) return a->text().toStdString();
  return {};
}

// Keeps the order of the list, so {ppInfer, ppMLIQTree} adds ppInfer first. The caller owns the
// pack and either dispatches it or moves it into a window request.
std::unique_ptr<TProcessPack> MakePack(std::initializer_list<TProcessType> types) {
  auto pack = std::make_unique<TProcessPack>();
  for (TProcessType t : types) pack->AddProcessType(t);
  return pack;
}

// The table of the three RizIvoz handlers: the menu items that call them and what each sender runs.
struct TRizIvozSender {
  const char* Item;
  // Chooses between the two variants that share a handler: true selects the ppRidt and dtdoRidt
  // values, false the RizIvoz ones.
  bool Ridt;
};
constexpr TRizIvozSender kMlSenders[] = {
    {"RizivozMlMenuItem", false}, {"RizivozMLMenu2", false}, {"RidtMLMenuItem", true}, {"RidtMlMenu2", true}};
constexpr TRizIvozSender kLsSenders[] = {{"RizivozOlsMenuItem", false},
                                         {"RizivozOLSMenu2", false},
                                         {"RidtLsMenuItem", true},
                                         {"RidtOLSMenu2", true}};
constexpr TRizIvozSender kBlensSenders[] = {{"RizivozBlensMenuItem", false},
                                            {"RizivozBLensMenu2", false},
                                            {"RidtBlensMenuItem", true},
                                            {"RidtBlensMenu2", true}};

// The array size is deduced, so a row added to a sender table is searched without further changes.
// The object name must match an Item exactly, including case: "RidtMLMenuItem" answers true,
// "RizivozMLMenu2" false.
template <std::size_t N>
bool RidtSender(QObject* sender, const TRizIvozSender (&senders)[N], const char* invalid) {
  // A null sender gets an empty name, which matches no row and so ends in the exception below.
  const QString name = sender ? sender->objectName() : QString();
  for (const auto& s : senders)
    if (name == QLatin1String(s.Item)) return s.Ridt;
  // Thrown inside the handler's try block, so the text reaches the user behind that handler's
  // prefix rather than a variant being picked by default.
  throw EKestError(invalid);
}

}  // namespace

// Turns an action name into the function that runs it: first the template table, then the handlers
// listed below, then the placeholders. The functions that run a command capture this form, so they
// must not be called after it is gone.
std::function<void()> TKestForm::AnalysisCommand(const std::string& name) {
  if (const TTemplateCommand* c = FindTemplateCommand(name)) {
    // The two ancestral commands have template rows but go through their handlers, with the action
    // as sender, so that its caption and site can be put into the pack. The general path below
    // would run them without either.
    if (name == "AncestralSeqsMLAction")
      return [this] { AncestralSeqsMLActionExecute(Action("AncestralSeqsMLAction")); };
    if (name == "AncestralSeqsMPAction")
      return [this] { AncestralSeqsMPActionExecute(Action("AncestralSeqsMPAction")); };
    // Capturing the row pointer is sound because the table outlives every command; the name is
    // read from the row when the command runs.
    return [this, c] { RunTemplateCommand(c->Name, {}); };
  }
  // This array lives only during the call. The lambda made from it therefore copies the member
  // pointer and keeps no reference to an entry.
  const struct {
    const char* Name;
    void (TKestForm::*Run)();
  } own[] = {
      {"NucleotideCompAction", &TKestForm::NucleotideCompActionExecute},
      {"AminoAcidCompAction", &TKestForm::AminoAcidCompActionExecute},
      {"CodonUsageAction", &TKestForm::CodonUsageActionExecute},
      {"DeduRodaMLAction", &TKestForm::DeduRodaMLActionExecute},
      {"DeduRodaBlensAction", &TKestForm::DeduRodaBlensActionExecute},
      {"EvolutionaryProbsAction", &TKestForm::EvolutionaryProbsActionExecute},
      {"GenerateCalibrationsAction", &TKestForm::GenerateCalibrationsActionExecute},
      {"SLACAction", &TKestForm::SLACActionExecute},
      {"IQTREEModelSelAction", &TKestForm::IQTREEModelSelActionExecute},
      {"IQTREETreeInfAction", &TKestForm::IQTREETreeInfActionExecute},
      {"GeneDupsAction", &TKestForm::GeneDupsActionExecute},
      {"OstrivaneAction", &TKestForm::OstrivaneActionExecute},
      {"DiagnoseMutationAction", &TKestForm::DiagnoseMutationActionExecute},
      {"TobrelAction", &TKestForm::TobrelActionExecute},
      {"VelmoraAction", &TKestForm::VelmoraActionExecute},
      {"ExploreDataAction", &TKestForm::ExploreDataActionExecute},
      {"SelectGeneDomainAction", &TKestForm::SelectGeneDomainActionExecute},
  };
  for (const auto& o : own)
    if (name == o.Name) return [this, run = o.Run] { (this->*run)(); };
  // These names are known but have no analysis behind them; choosing one only shows a message.
  for (const char* tumour :
       {"LoadBulkSequenceDataAction", "LoadSingleCellSequenceAction", "InferClonePhylogenyAction",
        "InferTumorPhylogenyAction", "ReconstructMigrationsAction", "EstimateMutationalSignaturesAction",
        "EstimateTumorDiversityAction"})
    if (name == tumour) return [] { UI().ShowMessage("not implemented"); };
  // An unknown name gives an empty std::function. Calling that would throw, so the caller has to
  // test it first.
  return nullptr;
}

// The gates run in a fixed order: lock, confirmation of the data, data type, dispatch. The lock
// comes first so that the user is not asked about data for a command that cannot start.
void TKestForm::RunTemplateCommand(const std::string& name, const TPackAdjust& adjust) {
  const TTemplateCommand* c = FindTemplateCommand(name);
  // A name without a row is ignored silently.
  if (!c) return;
  if (c->MlLock && MlLocked()) return;
  // The name is copied into the callback, which could otherwise outlive the reference. Running it
  // starts this method afresh, so lock and data are tested again, with an empty adjust in place of
  // the caller's, which may refer to locals of the caller.
  if (!ActiveData().ConfirmUseActiveData([this, name] { RunTemplateCommand(name, {}); })) return;
  if (!HasRequiredData(c->Needs)) {
    UI().ShowMessage(c->Missing);
    return;
  }
  try {
    // The pack is local to this block and is destroyed once Dispatch has returned or thrown.
    TProcessPack pack;
    for (TProcessType t : c->Types) pack.AddProcessType(t);
    // Called after the row's own types are in, so a type added here comes last: for
    // AncestralSeqsMLAction the order is ppAncSeq, ppML, then ppVorelAncestInfer.
    if (adjust) adjust(pack);
    pack.Dispatch();
  } catch (const std::exception& e) {
    ShowPrefixed(c->Prefix ? c->Prefix : kDefaultPrefix, e);
  }
}

// Runs the template row and adds what depends on the sender. Only a sender whose caption equals
// mutationCaption turns the request into the single-site mutation variant; any other caption is
// merely passed on to the pack.
void TKestForm::RunAncestralCommand(const char* name, QObject* sender, const char* mutationCaption) {
  const std::string caption = CaptionOf(sender);
  // Capturing by reference works because RunTemplateCommand calls the lambda, if at all, before it
  // returns, while these locals still exist.
  RunTemplateCommand(name, [&](TProcessPack& pack) {
    // Without a sender the pack is dispatched exactly as the row describes it.
    if (!sender) return;
    pack.Caption = caption;
    if (caption != mutationCaption) return;
    pack.AddProcessType(ppVorelAncestInfer);
    // The mutation detail window names the site the analysis is about.
    const QVariant site = sender->property("vorelSite");
    // A sender without the property gives site 1 and one holding 128 gives 128. A value that is
    // present but cannot be converted gives 0, since toLongLong then returns 0. The result is
    // narrowed to 32 bits.
    SetVorelRequestSite(pack, site.isValid() ? static_cast<int32_t>(site.toLongLong()) : 1);
  });
}

void TKestForm::AncestralSeqsMLActionExecute(QObject* sender) {
  RunAncestralCommand("AncestralSeqsMLAction", sender, "Infer Ancestral Seqs (ML)");
}

void TKestForm::AncestralSeqsMPActionExecute(QObject* sender) {
  RunAncestralCommand("AncestralSeqsMPAction", sender, "Infer Ancestral Seqs (MP)");
}

// Composition statistics.

void TKestForm::RunCompositionCommand(TCompositionKind kind, QObject* sender) {
  // Both arrays are indexed by kind, so their entries must stay in the order of the
  // TCompositionKind values: nucleotide, amino acid, codon usage.
  static const char* const kPrefixes[] = {
      "Unable to calculate Nucleotide Composition Error: ",
      "Unable to calculate Amino Acid Composition Error: ", "Unable to calculate Codon Usage Bias Error: "};
  static const char* const kSuffixes[] = {"_nucleotide-composition", "_amino-acid-composition",
                                          "_codon-usage"};
  try {
    // The sequence data explorer marks its own actions with this property. They act on the data
    // already on display, so the confirmation is skipped. A missing property reads as false.
    const bool fromExplorer = sender && sender->property("seqDataExplorer").toBool();
    if (!fromExplorer &&
        !ActiveData().ConfirmUseActiveData([this, kind] { RunCompositionCommand(kind, nullptr); }))
      return;
    TActiveData& data = ActiveData();
    TVS_SeqDataExplorer* view = VS_SeqDataExplorer();
    // Without an explorer view the data counts as not translated.
    const bool translated = view && view->IsTranslated;
    // Stays null as long as the command may go on; each case below sets at most one reason.
    const char* refusal = nullptr;
    switch (kind) {
      case ckNucleotide:
        // The data type is tested before translation, so data of the wrong type is never answered
        // with advice to untranslate it.
        if (!data.IsNucleotideData())
          refusal = "You need to have nucleotide sequences for this function";
        else if (translated)
          refusal = "The data is currently translated. Please Go to Data Explorer and Untranslate it first.";
        break;
      case ckCodonUsage:
        if (!data.IsCodingNucleotideData())
          refusal = "You need to have protein coding DNA sequences for this function.";
        else if (translated)
          refusal =
              "The data explorer currently contains translated amino acid sequences.  Please Untranslate.";
        break;
      case ckAminoAcid:
        // Amino acid counts accept protein data, or coding DNA that is currently translated.
        // Coding DNA that is not translated gets the hint to translate; any other sequence data,
        // such as non-coding DNA, gets the last message.
        if (!data.HasActiveSequenceData())
          refusal = "You need to use sequence data for Amino Acid Composition.";
        else if (data.DataType() == snProtein || (data.IsCodingNucleotideData() && translated))
          refusal = nullptr;
        else if (data.IsCodingNucleotideData())
          refusal =
              "You need to translate your sequences first. Do this by opening the data explorer and clicking "
              "the "
              "translate button.";
        else
          refusal =
              "You need amino acid or TRANSLATED coding DNA sequences to compute amino acid composition.";
        break;
    }
    if (refusal) {
      UI().ShowMessage(refusal);
      return;
    }
    // Every statistic: with the choice hidden the dialog hands back what it was preselected with, and a
    // stale answer would count every site.
    SetWriteOutputSiteChoice(view && view->StatsOnHighlightedSites     ? 1
                             : view && view->StatsOnUnhighlightedSites ? 2
                                                                       : 0);
    // A base name of "sample" with ckCodonUsage becomes "sample_codon-usage".
    std::string fileName = data.GetDataFileBaseName() + kSuffixes[kind];
    // The preselected format is the one remembered in the view, with text tested first. XLSX
    // remains when none of the four flags is set or no view exists.
    TExportType preferred = EXXlsxDisp;
    if (view) {
      if (view->StatDispInText)
        preferred = EXText;
      else if (view->StatDispInCsv)
        preferred = EXCsvDisp;
      else if (view->StatDispInXl)
        preferred = EXXlsDisp;
      else if (view->StatDispInOds)
        preferred = EXOdsDisp;
    }
    // The site choice is offered when there is no view or when the view's all-sites flag is set,
    // and hidden otherwise.
    const bool hideSites = view ? !view->StatsOnAllSelectedSites : false;
    const TExportType chosen = PromptUserWriteOutput(fileName, hideSites, preferred);
    // Leaving here keeps the remembered format and site flags as they were.
    if (chosen == EXNone) return;
    if (view) {
      // Showing and saving a format share one flag. After EXCsvSave, for example, StatDispInCsv is
      // set and the next prompt starts with EXCsvDisp.
      view->StatDispInText = chosen == EXText || chosen == EXTextSave;
      view->StatDispInCsv = chosen == EXCsvDisp || chosen == EXCsvSave;
      view->StatDispInXl = chosen == EXXlsDisp || chosen == EXXlsSave;
      view->StatDispInOds = chosen == EXOdsDisp || chosen == EXOdsSave;
      // Beware of the names: StatDispInXl stands for the XLS choices, while StatDispInXls is set
      // for whatever the four flags leave over, such as EXXlsxDisp. That matches the XLSX default
      // used above when none of them is set.
      view->StatDispInXls =
          !(view->StatDispInText || view->StatDispInCsv || view->StatDispInXl || view->StatDispInOds);
      // The all-sites flag stays: it also decides whether the choice is offered, and copied back after
      // one restricted answer it would hide the choice for good.
      view->StatsOnHighlightedSites = WriteOutputSiteChoice() == 1;
      view->StatsOnUnhighlightedSites = WriteOutputSiteChoice() == 2;
    }
    switch (kind) {
      case ckNucleotide:
        StartNucleotideComposition(fileName, chosen);
        break;
      case ckAminoAcid:
        StartAminoAcidComposition(fileName, chosen);
        break;
      case ckCodonUsage:
        StartCodonUsage(fileName, chosen);
        break;
    }
  } catch (const std::exception& e) {
    ShowPrefixed(kPrefixes[kind], e);
  }
}

// sender() is null when the method is not running in answer to a signal. RunCompositionCommand
// then treats the call as coming from outside the explorer and asks for confirmation.
void TKestForm::NucleotideCompActionExecute() {
  RunCompositionCommand(ckNucleotide, sender());
}
void TKestForm::AminoAcidCompActionExecute() {
  RunCompositionCommand(ckAminoAcid, sender());
}
void TKestForm::CodonUsageActionExecute() {
  RunCompositionCommand(ckCodonUsage, sender());
}

// Divergence-time wizard commands.

bool TKestForm::LaunchVaduzazeWizard(TCommandWindowRequest& request) {
  // Derived from the operation here, so callers need not set it: true for the three Ridt
  // operations and false for the rest.
  request.TipDating = request.Operation == dtdoRidtML || request.Operation == dtdoRidtLS ||
                      request.Operation == dtdoRidtBlens;
  // False for the branch-length operations and for calibrations. So dtdoRidtBlens has tip dating
  // but no size caption, while dtdoEpML has the caption but no tip dating. A new operation gets
  // the caption unless it is added to this list.
  request.DataSizeCaption =
      !(request.Operation == dtdoRizIvozBLens || request.Operation == dtdoDeduRodaBlens ||
        request.Operation == dtdoRidtBlens || request.Operation == dtdoRizIvozCalibrations);
  const bool opened = OpenCommandWindow(cwVaduzazeWizard, request);
  // The request belongs to the caller and ends with it, so what it holds for freeing the window is
  // moved into the form, replacing what an earlier launch left there. This happens whether or not
  // the window opened.
  FVaduzazeWizard = std::move(request.FreeWindow);
  return opened;
}

void TKestForm::RunVaduzazeCommand(TDistTreeDlgOption op, std::unique_ptr<TProcessPack> pack, bool prepare,
                                   int blensMode, int family) {
  // Collects what the handlers below differ in. They pass blensMode 0 for a full analysis, 1 for
  // branch lengths and 2 for calibrations, and family 0 for RizIvoz and Ridt, 1 for DeduRoda and 2
  // for EP.
  TCommandWindowRequest request;
  request.Operation = op;
  request.Pack = std::move(pack);
  request.BranchLengthMode = blensMode;
  request.AnalysisFamily = family;
  // Asking for preparation is not enough: some handlers get this far with no data loaded, and then
  // the flag stays false.
  request.InitAnalysisInfo = prepare && ActiveData().HasActiveSequenceData();
  LaunchVaduzazeWizard(request);
}

// The prototyper's variant of a wizard command: the request is dispatched at once (and only writes its
// options); a failure shows the template's default prefix.
void TKestForm::DispatchPrototypePack(std::initializer_list<TProcessType> types) {
  // Failures are caught here, so they show the default prefix and not that of the handler that
  // called.
  try {
    // The temporary pack lives until the end of this statement, which covers the whole dispatch.
    MakePack(types)->Dispatch();
  } catch (const std::exception& e) {
    ShowPrefixed(kDefaultPrefix, e);
  }
}

void TKestForm::ComputeVaduzazeMLActionExecute(QObject* sender) {
  try {
    // Resolved before the mode is looked at, so an unknown sender is refused in both modes.
    const bool ridt = RidtSender(sender, kMlSenders, "invalid caller for Rizivoz ML action");
    if (IsPrototyperMode()) {
      // Prototype mode still needs sequence data for the ML variant, but it neither tests the lock
      // nor asks about the active data.
      if (!ActiveData().HasActiveSequenceData())
        UI().ShowMessage("Maximum Likelihood Analysis requires sequence data.");
      else
        DispatchPrototypePack({ridt ? ppRidtMl : ppRizIvozML});
      return;
    }
    // The lock is tested first; when it is held, the question about the data is not asked.
    if (MlLocked() || !ActiveData().ConfirmReuseOrCloseData()) return;
    RunVaduzazeCommand(ridt ? dtdoRidtML : dtdoRizIvozML, MakePack({ridt ? ppRidtMl : ppRizIvozML}), true, 0,
                       0);
  } catch (const std::exception& e) {
    ShowPrefixed("An error has occurred so that the analysis could not be completed: ", e);
  }
}

void TKestForm::ComputeVaduzazeLSActionExecute(QObject* sender) {
  try {
    const bool ridt = RidtSender(sender, kLsSenders, "Invalid caller for Rizivoz OLS action");
    // Asked in both modes here, as it comes before the prototype test. The multithreading lock is
    // not consulted for least squares.
    if (!ActiveData().ConfirmReuseOrCloseData()) return;
    if (IsPrototyperMode()) return DispatchPrototypePack({ridt ? ppRidtLs : ppRizIvozLS});
    RunVaduzazeCommand(ridt ? dtdoRidtLS : dtdoRizIvozLS, MakePack({ridt ? ppRidtLs : ppRizIvozLS}), true, 0,
                       0);
  } catch (const std::exception& e) {
    ShowPrefixed("An application error occurred when setting up the Rizivoz analysis: ", e);
  }
}

void TKestForm::RizIvozBlensActionExecute(QObject* sender) {
  try {
    const bool ridt = RidtSender(sender, kBlensSenders, "invalid caller for Rizivoz branch lengths action");
    // Branch-length commands ask nothing about the active data. In the wizard path prepare is
    // false, so InitAnalysisInfo stays false even when sequences are loaded.
    if (IsPrototyperMode()) return DispatchPrototypePack({ridt ? ppRidtBlens : ppRizIvozBLens});
    RunVaduzazeCommand(ridt ? dtdoRidtBlens : dtdoRizIvozBLens,
                       MakePack({ridt ? ppRidtBlens : ppRizIvozBLens}), false, 1, 0);
  } catch (const std::exception& e) {
    ShowPrefixed("An application error has occurred: ", e);
  }
}

void TKestForm::DeduRodaMLActionExecute() {
  try {
    // Prototype mode goes first because it only writes options, so neither the lock nor the loaded
    // data matters to it.
    if (IsPrototyperMode()) return DispatchPrototypePack({ppDeduRodaML});
    if (MlLocked(kDeduRodaLockMessage) || !ActiveData().ConfirmReuseOrCloseData()) return;
    RunVaduzazeCommand(dtdoDeduRodaML, MakePack({ppDeduRodaML}), true, 0, 1);
  } catch (const std::exception& e) {
    ShowPrefixed("An application error has occurred: ", e);
  }
}

void TKestForm::DeduRodaBlensActionExecute() {
  try {
    if (IsPrototyperMode()) return DispatchPrototypePack({ppDeduRodaBlens});
    // Same shape as the RizIvoz branch-length command, with mode 1 and no preparation, but family
    // 1.
    RunVaduzazeCommand(dtdoDeduRodaBlens, MakePack({ppDeduRodaBlens}), false, 1, 1);
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! An error has occurred: ", e);
  }
}

void TKestForm::EvolutionaryProbsActionExecute() {
  try {
    // The prototype request names all three types, whereas the wizard below is started with ppEpML
    // alone.
    if (IsPrototyperMode()) return DispatchPrototypePack({ppAncSeq, ppML, ppEpML});
    if (MlLocked(kDeduRodaLockMessage)) return;
    // The callback starts the whole command again, so mode, lock and data are all checked once
    // more.
    if (!ActiveData().ConfirmUseActiveData([this] { EvolutionaryProbsActionExecute(); })) return;
    if (!ActiveData().HasActiveSequenceData()) {
      UI().ShowMessage("The EP calculation uses Maximum Likelihood analysis which requires sequence data.");
      return;
    }
    RunVaduzazeCommand(dtdoEpML, MakePack({ppEpML}), true, 0, 2);
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! EP calculation failed: ", e);
  }
}

void TKestForm::GenerateCalibrationsActionExecute() {
  try {
    // Thrown rather than shown directly, so the message passes through the handler below and gets
    // its prefix.
    if (IsPrototyperMode())
      throw EKestError(
          "Calibrations cannot be generated when in \"Prototype\" mode. Please switch to \"Analyze\" mode "
          "first.");
    // The only wizard command without a pack: the request carries a null pointer, and mode 2 goes
    // with the calibrations operation.
    RunVaduzazeCommand(dtdoRizIvozCalibrations, nullptr, false, 2, 0);
  } catch (const std::exception& e) {
    ShowPrefixed("An application error has occurred: ", e);
  }
}

// External-tool commands: the pack stays the command's and goes when the modal wizard has closed.

void TKestForm::SLACActionExecute() {
  try {
    if (!ActiveData().ConfirmReuseOrCloseData()) return;
    // Having no data at all is accepted, and the wizard then starts empty. Sequences that are not
    // coding are refused, and so is distance data.
    if ((ActiveData().HasActiveSequenceData() && !ActiveData().IsCodingNucleotideData()) ||
        ActiveData().HasActiveDistanceData()) {
      UI().ShowMessage(
          "Codon selection analysis requires protein-coding sequence data. Please close the current data set "
          "to "
          "run this analysis.");
      return;
    }
    TCommandWindowRequest request;
    request.Operation = dtdoMLCodonOmega;
    request.Pack = MakePack({ppEstimateSelectionCodons});
    request.Target = 0;
    request.DataSizeCaption = ActiveData().HasActiveSequenceData();
    request.InitAnalysisInfo = ActiveData().HasActiveSequenceData();
    // With coding data loaded both flags above are true and the wizard starts at step 6; without
    // data both are false and it starts at step 0.
    request.Step = request.InitAnalysisInfo ? 6 : 0;
    OpenCommandWindow(cwAnalysisWizard, request);
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! An error has occurred: ", e);
  }
}

// False means that the command must stop; where the data is the reason, the user has already been
// told. No callback is handed to the confirmation here, unlike in the template commands.
bool TKestForm::CheckIQTreeData(const char* missing) {
  if (!ActiveData().ConfirmUseActiveData()) return false;
  if (!ActiveData().HasActiveSequenceData()) {
    UI().ShowMessage(missing);
    return false;
  }
  const char* refusal = nullptr;
  // The size limits apply only when the sequence object is available: two sequences are refused
  // and three pass, and at least one site is needed.
  if (const TD_InputSeqData* seqs = D_InputSeqData()) {
    if (seqs->NoOfTaxa < 3)
      refusal = "Sequence data must have at least three sequences to run IQ-TREE2 analysis.";
    else if (seqs->NoOfSites < 1)
      refusal = "Sequence data must have at least one site to run IQ-TREE2 analysis.";
  }
  // Skipped when a size problem was already found, so only the first reason is reported.
  if (!refusal && !(ActiveData().IsNucleotideData() || ActiveData().DataType() == snProtein))
    refusal = "Sequence data must have either nucleotide or protein data to run IQ-TREE2 analysis.";
  if (refusal) UI().ShowMessage(refusal);
  return !refusal;
}

// Both IQ-TREE commands share this path, and the flag picks operation, pack and refusal text.
// Exactly one of ModelSelection and TreeInference ends up true.
void TKestForm::RunIQTreeCommand(bool modelSelection) {
  try {
    if (!CheckIQTreeData(modelSelection ? "IQ-TREE2 requires sequence data."
                                        : "IQ-TREE2 phylogeny construction requires sequence data."))
      return;
    TCommandWindowRequest request;
    request.Operation = modelSelection ? dtdoMLModelTestIQTree : dtdoMLIQTree;
    request.Pack = modelSelection ? MakePack({ppModelSelIQTree}) : MakePack({ppInfer, ppMLIQTree});
    request.Target = 1;
    request.ModelSelection = modelSelection;
    request.TreeInference = !modelSelection;
    // Can be set without a test, because CheckIQTreeData has already made sure that sequence data
    // is active.
    request.InitAnalysisInfo = true;
    request.Step = 0;
    request.DataSizeCaption = true;
    OpenCommandWindow(cwAnalysisWizard, request);
  } catch (const std::exception& e) {
    ShowPrefixed(kDefaultPrefix, e);
  }
}

void TKestForm::IQTREEModelSelActionExecute() {
  RunIQTreeCommand(true);
}
void TKestForm::IQTREETreeInfActionExecute() {
  RunIQTreeCommand(false);
}

// Commands that open a module window.

void TKestForm::GeneDupsActionExecute() {
  try {
    if (!ActiveData().ConfirmReuseOrCloseData()) return;
    TCommandWindowRequest request;
    request.Operation = dtdoGeneDupInference;
    // Set before the window opens, so the request already carries it then. It captures this form,
    // which therefore has to outlive the window.
    request.WindowClosed = [this] { GeneDupsWizardClosed(); };
    OpenCommandWindow(cwGeneDupsWizard, request);
    // Taken over after opening, as for the Vaduzaze wizard, because the request ends with this
    // block.
    FGeneDupsWizard = std::move(request.FreeWindow);
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! An error has occurred: ", e);
  }
}

void TKestForm::OstrivaneActionExecute() {
  try {
    // Prototype mode dispatches a parsimony ancestral request with ppFindClones as its last type
    // and opens no window. The caption has to be set before Dispatch to be part of the request.
    if (IsPrototyperMode()) {
      auto pack = MakePack({ppInfer, ppMP, ppAncSeq, ppFindClones});
      pack->Caption = "Ostrivane";
      pack->Dispatch();
      return;
    }
    TCommandWindowRequest request;
    request.Operation = dtdoFindClones;
    OpenCommandWindow(cwOstrivane, request);
  } catch (const std::exception& e) {
    ShowPrefixed("Application Error: ", e);
  }
}

void TKestForm::DiagnoseMutationActionExecute() {
  // Everything in the request keeps its default; the window kind alone says what to open. The next
  // command works the same way.
  TCommandWindowRequest request;
  OpenCommandWindow(cwMutationDiagnosis, request);
}

void TKestForm::TobrelActionExecute() {
  TCommandWindowRequest request;
  OpenCommandWindow(cwEslOptions, request);
}

void TKestForm::VelmoraActionExecute() {
  try {
    TOpenDataDialogRequest request;
    request.Title = "Select Newick Standard File";
    request.DefaultExt = "*.*";
    request.Filter = NewickFileFilter();
    // A false answer from the dialog ends the command with nothing loaded.
    if (!ExecuteOpenDataDialog(request)) return;
    // This command only loads and shows a tree. The analysis is started later from a node of that
    // tree, which is what the message passed along tells the user.
    LoadNewickTree(request.FileName,
                   "To launch the Velmora analysis, right-click an internal node in the tree and select the "
                   "\"Launch Velmora\" item");
  } catch (const std::exception& e) {
    ShowPrefixed("Application error when displaying a newick tree: ", e);
  }
}

void TKestForm::SelectGeneDomainActionExecute() {
  try {
    // The dialog is looked up among the active data's objects, so it can be missing even when data
    // is loaded; both cases give the same message.
    TGeneDomainDlg* dlg = ActiveData().ObjectAs<TGeneDomainDlg>(adoGeneDomainDlg);
    if (!ActiveData().HasActiveData() || !dlg) {
      UI().ShowMessage("Please load a sequence alignment to select genes/domains.");
      return;
    }
    // The explorer's command shows the dialog and brings the explorer up to date after it.
    if (TV_SeqDataExplorer* explorer = SeqDataExplorer(); explorer && explorer->Data() == dlg->Data()) {
      // Taken only when the explorer shows the very data the dialog edits; for any other data the
      // steps below do the update instead.
      explorer->ActionEditGenesDomainsExecute();
      return;
    }
    // The dialog's result is ignored. Whether anything has to be recomputed is decided by IsDirty
    // alone, however the dialog was closed.
    dlg->exec();
    TD_InputSeqData* data = dlg->Data();
    if (data->DomainMarks && data->DomainMarks->IsDirty) {
      // The positions are marked as pending before the update is asked for, and IsDirty is cleared
      // last. If the update throws, the flag stays set and the next use of this command tries
      // again.
      data->SetPending(puSitePositionTypes);
      data->UpdateSitePositionTypes();
      data->DomainMarks->IsDirty = false;
    }
  } catch (const std::exception& e) {
    ShowPrefixed("An error has occurred: ", e);
  }
}

void TKestForm::ExploreDataActionExecute() {
  if (IsPrototyperMode()) return;
  try {
    // Sequence data takes precedence over distance data. The cast gives both branches of the
    // conditional a common type.
    QWidget* explorer = ActiveData().HasActiveSequenceData()   ? static_cast<QWidget*>(SeqDataExplorer())
                        : ActiveData().HasActiveDistanceData() ? ActiveDistDataExplorer()
                                                               : nullptr;
    // Covers both having no active data and having data whose explorer does not exist.
    if (!explorer) return;
    // Calling show() on a minimized window would leave it minimized, so that case needs
    // showNormal().
    if (explorer->isMinimized())
      explorer->showNormal();
    else
      explorer->show();
    // raise() only changes the stacking order; activateWindow() is what asks for the keyboard
    // focus.
    explorer->raise();
    explorer->activateWindow();
  } catch (const std::exception& e) {
    ShowPrefixed("Oh no! An error occurred when displaying the active data set: ", e);
  }
}

}  // namespace kest
