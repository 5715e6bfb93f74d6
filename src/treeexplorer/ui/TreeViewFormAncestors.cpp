/*
 * Shows inferred ancestral states in a tree window and exports them as tables, sequences and
 * change lists. State texts come from four procedures, filled from the parsimony record or from
 * the likelihood analyzer; a procedure left empty disables its menu action. A mode change installs
 * one procedure in the tree boxes and notes its action in FCurrentAction, then
 * UpdateAncStateActions and SyncAncestorsFrame carry the result to the menus and the side panel.
 * The panel is written under the toolbar lock, so its own signals do not start the change again.
 * Likelihood values belong to the analyzer's tree, so ShownSource first matches its nodes to the
 * shown tree.
 */
#include "treeexplorer/ui/TreeViewFormAncestors.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/TreePack.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/AncStatesExport.h"
#include "results/MLAncStateSource.h"
#include "results/ui/WriteOutputDlg.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treedraw/TreeCanvas.h"
#include "treeexplorer/SideFrameRules.h"
#include "treeexplorer/TreeExplorerExports.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/DivergenceTimesFrame.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

namespace {

// These two kinds are written from plain lines by ShowLines; the callers send the other kinds
// through a workbook and SaveTable.
bool IsTextKind(TExportType kind) {
  return kind == EXText || kind == EXTextSave;
}

// Relies on the numbering of TExportType, where the kinds to be opened after writing have even
// values. A kind added to that enum has to keep this parity, or SaveTable opens the wrong files.
bool IsDisplayKind(TExportType kind) {
  return kind % 2 == 0;
}

// FASTA is offered only while one of the two commands that write it asks.
class TFastaOffer {
 public:
  TFastaOffer() {
    if (TWriteOutputDlg* d = WriteOutputDlg()) d->AddFormatOption(EXFasta);
  }
  // Runs on an exception too, so FASTA does not stay on offer for the next export that prompts.
  // Callers close the scope right after the prompt for the same reason.
  ~TFastaOffer() {
    if (TWriteOutputDlg* d = WriteOutputDlg()) d->RemoveFormatOption(EXFasta);
  }
};

// Text and CSV are withdrawn while a two-sheet workbook is asked for, so no kind that must fail is offered.
class TWorkbookOnlyOffer {
 public:
  TWorkbookOnlyOffer() {
    if (TWriteOutputDlg* d = WriteOutputDlg())
      for (TExportType k : {EXText, EXCsvDisp}) d->RemoveFormatOption(k);
  }
  // Puts back what the constructor took out, in the reverse order: Text then CSV are removed, CSV
  // then Text are added.
  ~TWorkbookOnlyOffer() {
    if (TWriteOutputDlg* d = WriteOutputDlg())
      for (TExportType k : {EXCsvDisp, EXText}) d->AddFormatOption(k);
  }
};

// The box's taxon names in their order, as the exporters' tree view reads them.
std::vector<std::string> OtuNames(TTreeBox& box) {
  std::vector<std::string> names;
  // Box nodes count from 1 and the vector from 0, so the name of taxon 1 lands in names[0].
  for (int i = 1; i <= box.NoOfOTUs(); ++i) names.push_back(box.GetOTUName(i));
  return names;
}

// Runs use with the ancestral view of the shown tree and the export header built for it, the parsimony
// record set to that tree; false when no tree is shown.
template <class TUse>
bool WithParsimonyTreeView(ITreeExplorerHost& host, TUse&& use) {
  TTreeBox& ori = host.OriTreeBox();
  // GetCurrentTree may return a pointer into the tree held by copy, so copy has to live until use
  // has returned.
  std::unique_ptr<TTreeData> copy;
  TTreeData* t = ori.GetCurrentTree(copy);
  if (!t) return false;
  const TTreeDataAncView view(*t, OtuNames(ori));
  auto header = BuildAncStatesExportHeader(view);
  // ParsimInfo is dereferenced without a test, so callers check it first. The record must hold the
  // shown tree before use runs, because the exporters read their states from the record and their
  // layout from the view.
  host.ParsimInfo()->SetTreeData(*t);
  use(view, *header);
  return true;
}

}  // namespace

// The order matters: the actions are made first, since both menus look them up by name, and
// UpdateAncStateActions comes last because it walks FMenu. The names given here are the keys used
// for lookups throughout the class, so a renamed action has to be changed at each lookup as well.
TTreeViewFormAncestors::TTreeViewFormAncestors(ITreeExplorerHost& form) : QObject(&form.Window()), F(form) {
  auto make = [this](const char* name, const char* caption, std::function<void()> run, bool checkable = false,
                     const char* hint = nullptr) {
    QAction* a = F.MakeAction(name, caption, std::move(run), checkable);
    if (hint) a->setToolTip(QString::fromUtf8(hint));
    return a;
  };
  make(
      "ActionAncStateShowAll", "Show &All", [this] { ActionAncStateShowAllExecute(); }, true);
  make(
      "ActionAncStateShowMost", "Show &Most Probable", [this] { ActionAncStateShowMostExecute(); }, true,
      "Show the most probable ancestral states in the tree");
  make(
      "ActionAncStateHideAmbiguous", "&Hide Ambiguous", [this] { ActionAncStateHideAmbiguousExecute(); },
      true, "Do not display ambiguous ancestral states in the tree");
  make(
      "ActionAncStateShowNone", "Hide A&ncestral States", [this] { ActionAncStateShowNoneExecute(); }, true,
      "Hide the display of ancestral states in the tree");
  // Qt toggles the check mark before the handler runs.
  make(
      "ActionAncStateExtended", "&Extended Character Format", [this] { ActionAncStateExtendedExecute(); },
      true);
  make("ActionAncStateFont", "Ancestral State &Font", [this] { ActionAncStateFontExecute(); });
  make("ActionActStateExportMostProbableSequence", "Export Most &Probable Sequences",
       [this] { ActionActStateExportMostProbableSequenceExecute(); });
  make("ActionActStateExportCurrentSite", "Export Current &Site Ancestors",
       [this] { ActionActStateExportCurrentSiteExecute(); });
  make(
      "ActionAncStateExportAllSites", "Export A&ll Site Ancestors",
      [this] { ActionAncStateExportAllSitesExecute(); }, false, "Export ancestral states for all sites");
  make("ActionActStateExportChangesList", "Export &Changes List",
       [this] { ActionActStateExportChangesListExecute(); });
  make("ActionActStateExportMostProbableSequenceCurrentNode",
       "Export &Most Probable Sequence for Selected Node",
       [this] { ActionActStateExportMostProbableSequenceCurrentNodeExecute(); });
  make("ActionAncStateExportPredictLivingSequence", "Predict Living Sequence",
       [this] { ActionAncStateExportPredictLivingSequenceExecute(); });
  make("ActionAncStateExportTextExport", "Export &Detailed Text ",
       [this] { ActionAncStateExportTextExportExecute(); });

  // The display modes come first, then format and font, then the exports. UpdateAncStateActions
  // later hides disabled exports, so this order is the fullest form of the menu.
  FMenu = new QMenu(QStringLiteral("&Ancestors"), &F.Window());
  FMenu->setObjectName(QStringLiteral("AncestorsMenu"));
  for (const char* name : {"ActionAncStateShowAll", "ActionAncStateShowMost", "ActionAncStateHideAmbiguous",
                           "ActionAncStateShowNone"})
    FMenu->addAction(F.Action(name));
  FMenu->addSeparator();
  FMenu->addAction(F.Action("ActionAncStateExtended"));
  FMenu->addAction(F.Action("ActionAncStateFont"));
  FMenu->addSeparator();
  for (const char* name :
       {"ActionActStateExportMostProbableSequence", "ActionActStateExportMostProbableSequenceCurrentNode",
        "ActionActStateExportCurrentSite", "ActionAncStateExportAllSites", "ActionActStateExportChangesList",
        "ActionAncStateExportPredictLivingSequence", "ActionAncStateExportTextExport"})
    FMenu->addAction(F.Action(name));
  // A second menu for the popup of the tree, with the display actions and no exports. It shares
  // the QAction objects with FMenu, so check marks and enabled states agree in both without
  // further work.
  FCharStateMenu = new QMenu(QStringLiteral("Ancestral States"), &F.Window());
  FCharStateMenu->setObjectName(QStringLiteral("CharStatePopupMenu"));
  for (const char* name : {"ActionAncStateShowAll", "ActionAncStateShowMost", "ActionAncStateHideAmbiguous",
                           "ActionAncStateShowNone", "", "ActionAncStateExtended", "ActionAncStateFont"})
    if (*name)
      FCharStateMenu->addAction(F.Action(name));
    else
      FCharStateMenu->addSeparator();
  // With no windows menu found, before stays null and Qt appends the Ancestors menu at the end of
  // the menu bar.
  QAction* before = nullptr;
  if (QMenu* windows = F.Window().findChild<QMenu*>(QStringLiteral("WindowsMenuItem")))
    before = windows->menuAction();
  F.Window().menuBar()->insertMenu(before, FMenu);
  // The state can change without passing through this class, for example when a tree style is
  // switched, so the actions are worked out afresh each time the menu opens.
  connect(FMenu, &QMenu::aboutToShow, this, [this] { UpdateAncStateActions(); });
  // Each box keeps its own site and procedure: the panels follow the box shown.
  connect(F.TreeTabControl(), &QTabBar::currentChanged, this, [this] {
    // The zero timer puts the update off until control is back in the event loop, when the other
    // direct handlers of the same tab change have run and the current box is settled. Passing this
    // as context drops the call if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
      UpdateAncStateActions();
      SyncAncestorsFrame();
    });
  });
  UpdateAncStateActions();
}

TTreeViewFormAncestors::~TTreeViewFormAncestors() = default;

// ---- Procedures ----

void TTreeViewFormAncestors::InstallParsimonyProcs() {
  // Without a parsimony record the procedures are left as they are, so AncStateAllProc stays empty
  // and a later UpdateAncStateActions tries again.
  if (!F.ParsimInfo()) return;
  // Builds a procedure for one mode. It looks up the record at each call instead of capturing it,
  // so a procedure still held by a box after the record is gone leaves the texts untouched.
  auto mp = [this](TAncStateMode mode) -> TAncStateProc {
    return [this, mode](std::vector<TRareText*>& texts, int32_t site, TTreeData& tree) {
      if (!F.ParsimInfo()) return;
      const std::vector<std::string> t = MPStateTexts(*F.ParsimInfo(), tree, site, mode);
      // Bounded by the shorter list: with 9 texts and 5 results, the first 5 are written and the
      // other 4 keep their contents.
      for (size_t i = 0; i < texts.size() && i < t.size(); ++i) *texts[i] = t[i];
    };
  };
  AncStateAllProc = mp(asmShowAll);
  AncStateExtendedProc = mp(asmExtended);
  AncStateHideAmbiguousProc = mp(asmHideAmbiguous);
  // Parsimony yields no probabilities to rank, and the empty procedure makes UpdateAncStateActions
  // disable the most probable mode.
  AncStateMostProbableProc = nullptr;
}

// Builds the likelihood source for the session's analyzer and the three procedures that read it.
// Without an analyzer or its tree the source is dropped and the procedures are not touched, so
// callers test FMLSource, as ShownSource and IsML do.
void TTreeViewFormAncestors::SetupMLAncestralStates() {
  TMLTreeAnalyzer* a = F.Session().Analyzer.get();
  if (!a || !a->MLTree) {
    FMLSource.reset();
    FMLAnalyzer = nullptr;
    return;
  }
  // The tip names are handed over in box order together with the analyzer, so the source can name
  // its taxa as the window does.
  std::vector<std::string> names;
  const TStringList tips = F.OriTreeBox().GetOTUNames();
  for (int i = 0; i < tips.Count(); ++i) names.push_back(tips[i]);
  FMLSource = std::make_unique<TMLAnalyzerAncStateSource>(*a, names);
  // Remembered as a bare pointer for comparison with the session's analyzer. A difference tells
  // ShownSource and UpdateAncStateActions that the source belongs to an analyzer no longer in use.
  FMLAnalyzer = a;
  FMLTree = FMLSource->TreeData();
  auto ml = [this](TAncStateMode mode) -> TAncStateProc {
    return [this, mode](std::vector<TRareText*>& texts, int32_t site, TTreeData& tree) {
      // The tree passed in is the one being drawn, whose node order may differ from the analyzer's
      // tree, so the nodes are matched anew on each call before the texts are read by node index.
      TShownTreeAncStateSource& src = ShownSource(tree);
      for (size_t i = 0; i < texts.size(); ++i)
        *texts[i] = MLStateText(src, static_cast<int64_t>(i), site, mode);
    };
  };
  AncStateAllProc = ml(asmShowAll);
  AncStateMostProbableProc = ml(asmMostProbable);
  AncStateHideAmbiguousProc = ml(asmHideAmbiguous);
  // The extended character format has no likelihood counterpart here, and the empty procedure
  // disables its action.
  AncStateExtendedProc = nullptr;
}

// Returns to the state before any procedure was installed. An empty AncStateAllProc is the sign by
// which UpdateAncStateActions knows it must install procedures again, and a null FCurrentAction is
// turned into the hide action there.
void TTreeViewFormAncestors::ResetProcs() {
  AncStateAllProc = AncStateExtendedProc = AncStateMostProbableProc = AncStateHideAmbiguousProc = nullptr;
  // FShown was built on top of *FMLSource, so it is released before the source is.
  FShown.reset();
  FMLTree.reset();
  FMLSource.reset();
  FMLAnalyzer = nullptr;
  FCurrentAction = nullptr;
}

// The order is needed: procedures of the former session go first, UpdateAncStateActions installs
// those of the new one, and only then can AncStateAllProc be tested. States are switched on at
// once when the loaded tree pack is marked as ancestral.
void TTreeViewFormAncestors::SessionLoaded() {
  ResetProcs();
  UpdateAncStateActions();
  const TAnalysisInfo* a = F.Session().Analysis.get();
  if (a && a->MyTreePack && a->MyTreePack->IsAncesteral() && AncStateAllProc) ActionAncStateShowAllExecute();
}

// Gives the likelihood source in the node numbering of the given tree. The result lives in FShown
// and is replaced by the next call, so a caller must finish with one reference, including lambdas
// that captured it, before asking for another.
TShownTreeAncStateSource& TTreeViewFormAncestors::ShownSource(const TTreeData& shown) {
  // If the session now has a different analyzer the source is rebuilt for it. If it has none, the
  // rebuild clears FMLSource and the next line throws.
  if (FMLSource && FMLAnalyzer != F.Session().Analyzer.get()) SetupMLAncestralStates();
  if (!FMLSource) throw EKestError("missing ancestral states navigation resources");
  FShown = std::make_unique<TShownTreeAncStateSource>(*FMLSource, MatchNodesBySides(shown, *FMLTree));
  return *FShown;
}

// Works on the tree in OriTreeBox, whichever box is in front. Callers that need the tree of
// another box pass it to the other overload, as FindChange does.
TShownTreeAncStateSource& TTreeViewFormAncestors::ShownSource() {
  TTreeBox& box = F.OriTreeBox();
  std::unique_ptr<TTreeData> copy;
  TTreeData* t = box.GetCurrentTree(copy);
  if (!t) throw EKestError("the window shows no tree");
  return ShownSource(*t);
}

// Both parts are needed: an analyzer alone may have no tree, in which case SetupMLAncestralStates
// leaves no source to read from.
bool TTreeViewFormAncestors::IsML() const {
  return F.Session().Analyzer != nullptr && FMLSource != nullptr;
}

// The parsimony record is asked first when there is one. Otherwise a model with 20 states means
// amino acids and another count, such as 4 for nucleotides, does not; with no analyzer or model
// the answer is false.
bool TTreeViewFormAncestors::IsAminoAcid() const {
  if (F.ParsimInfo()) return !F.ParsimInfo()->IsNucData();
  const TMLTreeAnalyzer* a = F.Session().Analyzer.get();
  return a && a->Model && a->Model->NoOfStates == 20;
}

// The box must exist and hold taxa, and at least one of the two lowest flag bits must be set.
// Flags of 6 pass because 6 & 3 is 2, while flags of 4 fail because 4 & 3 is 0.
bool TTreeViewFormAncestors::HoldsRizIvozTree() const {
  return F.RizIvozTreeBox() && F.RizIvozTreeBox()->NoOfOTUs() > 0 && (F.VaduzazeFlags() & 3) != 0;
}

// Lists the boxes that a mode or font change has to reach. OriTreeBox is always the first;
// BootTreeBox joins only when it has trees and the session has no analyzer.
std::vector<TTreeBox*> TTreeViewFormAncestors::StateBoxes() const {
  std::vector<TTreeBox*> boxes{&F.OriTreeBox()};
  if (F.Session().BootHasTrees && !F.Session().Analyzer) boxes.push_back(&F.BootTreeBox());
  if (HoldsRizIvozTree()) boxes.push_back(F.RizIvozTreeBox());
  return boxes;
}

// Collects the facts about the session and the box in front, then leaves the decision to the free
// function of the same name. With no box the four box fields keep their defaults.
bool TTreeViewFormAncestors::AncStatesAvailable() const {
  const TTreeBox* b = F.CurrentTreeBox();
  TAncStateAvailability a;
  a.Subsampling = F.Session().Analysis && F.Session().Analysis->IsSubsampling;
  a.AnyProcedure =
      AncStateAllProc || AncStateMostProbableProc || AncStateHideAmbiguousProc || AncStateExtendedProc;
  if (b) {
    a.Traditional = b->TreeStyle() == tsTraditional;
    a.Rectangular = b->BranchStyle == bsRectangular;
    a.Condensed = b->isCondensed;
    a.TreeIndex = b->TreeIndex();
  }
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the free function.
  return kest::AncStatesAvailable(a);
}

// ---- Actions ----

void TTreeViewFormAncestors::UpdateAncStateActions() {
  // Brings procedures, actions, check marks and panel controls in line with the session and the
  // box in front. It runs at the start of each mode command and again after the change. Procedures
  // tied to a replaced analyzer are dropped first, which empties AncStateAllProc and so leads into
  // the installation below.
  if (FMLSource && FMLAnalyzer != F.Session().Analyzer.get()) ResetProcs();
  // AncStateAllProc stands for the whole set, since both installers fill it. A parsimony record
  // takes precedence over an analyzer.
  if (!AncStateAllProc) {
    if (F.ParsimInfo())
      InstallParsimonyProcs();
    else
      SetupMLAncestralStates();
  }
  auto act = [this](const char* name) { return F.Action(name); };
  // A hidden action reads as disabled: show all first, then hide what stays disabled.
  for (QAction* a : FMenu->actions()) a->setVisible(true);
  const bool available = AncStatesAvailable();
  TTreeBox* b = F.CurrentTreeBox();
  // The command for the living sequence is absent from this list because its visibility is set
  // directly in both branches.
  const char* exports[] = {"ActionActStateExportCurrentSite",
                           "ActionActStateExportChangesList",
                           "ActionActStateExportMostProbableSequence",
                           "ActionAncStateExportTextExport",
                           "ActionAncStateExportAllSites",
                           "ActionActStateExportMostProbableSequenceCurrentNode"};
  if (available && b) {
    act("ActionAncStateFont")->setEnabled(true);
    act("ActionAncStateShowNone")->setEnabled(true);
    // These follow from which procedures were installed: with parsimony Show Most is disabled,
    // with likelihood the extended format is.
    act("ActionAncStateShowAll")->setEnabled(static_cast<bool>(AncStateAllProc));
    act("ActionAncStateShowMost")->setEnabled(static_cast<bool>(AncStateMostProbableProc));
    act("ActionAncStateHideAmbiguous")->setEnabled(static_cast<bool>(AncStateHideAmbiguousProc));
    act("ActionAncStateExtended")->setEnabled(static_cast<bool>(AncStateExtendedProc));
    const TAnalysisInfo* a = F.Session().Analysis.get();
    // Exporting states for the full set of sites goes through the parsimony exporter, so it is
    // tied to the three parsimony operations, and also to states being drawn at the moment.
    const bool mpOp =
        a && (a->InitialUsrOperation == dtdoMPTree || a->InitialUsrOperation == dtdoMPInferAncSeq ||
              a->InitialUsrOperation == dtdoMPComputeUserTreeBLens);
    act("ActionAncStateExportAllSites")->setEnabled(mpOp && b->GetShowCharState());
    // The in-use procedure is known by the action that installed it last.
    const bool shown = b->GetShowCharState();
    // While states are hidden cur is null, so none of the three modes gets a check mark even if
    // FCurrentAction still names one.
    const QAction* cur = shown ? FCurrentAction : nullptr;
    for (const char* name :
         {"ActionAncStateShowAll", "ActionAncStateShowMost", "ActionAncStateHideAmbiguous"})
      act(name)->setChecked(act(name)->isEnabled() && cur == act(name));
    act("ActionAncStateShowNone")->setChecked(!shown || !cur);
    // Turns a null or outdated choice into the hide action, so the comparisons below need no null
    // case. This is also why a mode must set the box's show flag before calling here: with the
    // flag still off, the new mode would be overwritten.
    if (!FCurrentAction || !shown) FCurrentAction = act("ActionAncStateShowNone");
    const bool notNone = FCurrentAction != act("ActionAncStateShowNone");
    act("ActionActStateExportCurrentSite")->setEnabled(notNone);
    act("ActionActStateExportChangesList")->setEnabled(notNone);
    // These three read probabilities, so they need the likelihood source as well as a visible
    // mode.
    act("ActionActStateExportMostProbableSequence")->setEnabled(notNone && IsML());
    act("ActionActStateExportMostProbableSequenceCurrentNode")->setEnabled(notNone && IsML());
    act("ActionAncStateExportTextExport")->setEnabled(notNone && IsML());
    act("ActionAncStateExportPredictLivingSequence")->setEnabled(IsDeveloper() && notNone);
    act("ActionAncStateExportPredictLivingSequence")->setVisible(IsDeveloper() && notNone);
    FMenu->setEnabled(true);
    if (F.HasSideToolbar() && F.SideToolbar().Built()) {
      TTreeViewFormSideToolbar& s = F.SideToolbar();
      // The setters below emit change signals. The handlers connected in WireFrames return at once
      // while the lock is held, so they do not take the updates for user input.
      TSideToolbarGuard lock(s.Lock());
      TAncestorsFrame* fr = s.AncestorsFrame;
      fr->EnableStateControls(true, IsML());
      fr->AncExtendedCharsCheckBx->setEnabled(act("ActionAncStateExtended")->isEnabled());
      fr->SetExportTypes(mpOp);
      // A site choice makes sense from two sites on: a largest index of 0 means there is one site
      // and nothing to step to.
      const bool site = notNone && b->MaxSiteIndex() > 0;
      fr->AncSiteNumSpinEdit->setEnabled(site);
      TCommonlyUsedToolsFrame* tools = s.CommonlyUsedToolsFrame;
      tools->AncestorsSiteSpinEdit->setEnabled(site);
      // The box holds site numbers, which may run past the count of analysed sites.
      tools->AncestorsSiteSpinEdit->setMaximum(
          std::max(b->MaxSiteIndex() + 1, SiteNumber(b->MaxSiteIndex())));
      tools->AncStatesSiteLabel->setEnabled(site);
      tools->ShowAncestorsChbox->setEnabled(true);
    }
  } else {
    // States cannot be shown for this box, so the commands are disabled, but FCurrentAction is
    // kept and takes effect again when a suitable box comes to the front.
    for (const char* name : {"ActionAncStateShowAll", "ActionAncStateShowMost", "ActionAncStateHideAmbiguous",
                             "ActionAncStateShowNone", "ActionAncStateExtended", "ActionAncStateFont"})
      act(name)->setEnabled(false);
    for (const char* name : exports) act(name)->setEnabled(false);
    act("ActionAncStateExportPredictLivingSequence")->setVisible(false);
  }
  // Exports that ended up disabled are hidden, while the display modes, format and font stay
  // visible in grey. The living sequence command is left out because its visibility has been
  // settled above.
  for (QAction* a : FMenu->actions())
    if (!a->isSeparator() && a->objectName() != "ActionAncStateExportPredictLivingSequence")
      a->setVisible(a->isEnabled() || a->objectName().startsWith("ActionAncStateShow") ||
                    a->objectName() == "ActionAncStateHideAmbiguous" ||
                    a->objectName() == "ActionAncStateExtended" || a->objectName() == "ActionAncStateFont");
}

// The text names the mode in exports of the changes list; it is empty when no show mode is active.
std::string TTreeViewFormAncestors::AncStateModeName() const {
  if (FCurrentAction == F.Action("ActionAncStateShowAll")) return "Show All";
  if (FCurrentAction == F.Action("ActionAncStateShowMost")) return "Show Most Probable";
  if (FCurrentAction == F.Action("ActionAncStateHideAmbiguous")) return "Hide Ambiguous";
  return "";
}

TAncStateMode TTreeViewFormAncestors::AncStateMode() const {
  if (FCurrentAction == F.Action("ActionAncStateShowMost")) return asmMostProbable;
  if (FCurrentAction == F.Action("ActionAncStateHideAmbiguous")) return asmHideAmbiguous;
  if (FCurrentAction == F.Action("ActionAncStateExtended")) return asmExtended;
  if (FCurrentAction == F.Action("ActionAncStateShowNone")) return asmShowNone;
  // Reached for the show-all action and also while FCurrentAction is null, as it is between
  // ResetProcs and the next update.
  return asmShowAll;
}

// Common path of the three show modes. An empty procedure ends it before anything is altered, so
// the mode in use stays.
void TTreeViewFormAncestors::ShowMode(QAction* action, const TAncStateProc& proc) {
  if (!proc) return;
  // Has to be set before AfterModeChange, whose update takes the check marks from it; the show
  // flag set in the loop keeps that update from putting the hide action in its place.
  FCurrentAction = action;
  for (TTreeBox* box : StateBoxes()) {
    box->SetAncStateProc(proc);
    box->SetShowCharState(true);
    // In this box the states take the place of the divergence times and height bars, which would
    // otherwise be drawn at the same nodes. AfterModeChange then clears the matching check box.
    if (box == F.RizIvozTreeBox()) {
      box->ShowDivergenceTimes = false;
      box->ShowHeightErrBar = false;
    }
  }
  AfterModeChange(HoldsRizIvozTree());
}

// The box and the information tables are refreshed before the lock is taken. From then on just
// controls are written, ending with the panel, which copies the mode settled by
// UpdateAncStateActions.
void TTreeViewFormAncestors::AfterModeChange(bool uncheckDivTimes) {
  F.RefreshCurrentBox();
  if (F.HasSideToolbar() && F.SideToolbar().Built()) F.SideToolbar().RefreshInfoTables();
  // Held through a pointer because it is taken only when a toolbar exists. The two update methods
  // below lock once more while this one is held, so the code depends on the guard being nestable.
  std::unique_ptr<TSideToolbarGuard> lock;
  if (F.HasSideToolbar()) lock = std::make_unique<TSideToolbarGuard>(F.SideToolbar().Lock());
  if (uncheckDivTimes && F.HasSideToolbar() && F.SideToolbar().Built())
    F.SideToolbar().DivergenceTimesFrame->DivTimesDisplayCheckBx->setChecked(false);
  UpdateAncStateActions();
  SyncAncestorsFrame();
  F.UpdateCaption();
}

// Unlike the other modes this has no early return when it is already active: switching on the
// extended format comes through here and must replace the plain procedure with the extended one.
void TTreeViewFormAncestors::ActionAncStateShowAllExecute(QObject*) {
  UpdateAncStateActions();
  const bool extended = F.Action("ActionAncStateExtended")->isChecked();
  // If the extended format is checked but has no procedure, as with likelihood, the plain one is
  // used.
  ShowMode(F.Action("ActionAncStateShowAll"),
           extended && AncStateExtendedProc ? AncStateExtendedProc : AncStateAllProc);
}

void TTreeViewFormAncestors::ActionAncStateShowMostExecute() {
  // Besides refreshing the procedures, this repairs the check mark. Choosing the active mode again
  // makes Qt clear its mark, and the update sets it back before the early return.
  UpdateAncStateActions();
  if (FCurrentAction == F.Action("ActionAncStateShowMost")) return;
  ShowMode(F.Action("ActionAncStateShowMost"), AncStateMostProbableProc);
}

void TTreeViewFormAncestors::ActionAncStateHideAmbiguousExecute() {
  UpdateAncStateActions();
  if (FCurrentAction == F.Action("ActionAncStateHideAmbiguous")) return;
  ShowMode(F.Action("ActionAncStateHideAmbiguous"), AncStateHideAmbiguousProc);
}

// Clears just the show flag of the boxes. Their procedure stays installed, and FCurrentAction is
// set by hand because ShowMode, which does so for the other modes, is not used.
void TTreeViewFormAncestors::ActionAncStateShowNoneExecute() {
  UpdateAncStateActions();
  if (FCurrentAction == F.Action("ActionAncStateShowNone")) return;
  FCurrentAction = F.Action("ActionAncStateShowNone");
  for (TTreeBox* box : StateBoxes()) box->SetShowCharState(false);
  AfterModeChange(false);
}

void TTreeViewFormAncestors::ActionAncStateExtendedExecute() {
  // Switching the format on goes through show all, so it also leaves the most probable or hide
  // ambiguous mode if one of them was active.
  if (F.Action("ActionAncStateExtended")->isChecked()) {
    ActionAncStateShowAllExecute(F.Action("ActionAncStateExtended"));
  } else {
    if (F.CurrentTreeBox() && AncStateAllProc) F.CurrentTreeBox()->SetAncStateProc(AncStateAllProc);
    UpdateAncStateActions();
    F.UpdateCaption();
    if (F.HasSideToolbar() && F.SideToolbar().Built()) F.SideToolbar().RefreshInfoTables();
  }
  F.RepaintCurrentBox();
  SyncAncestorsFrame();
}

void TTreeViewFormAncestors::ActionAncStateFontExecute() {
  TTreeBox* b = F.CurrentTreeBox();
  if (!b) return;
  QFont start(QString::fromStdString(b->CharStateFont.Name), b->CharStateFont.Size);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, &F.Window());
  if (!ok) return;
  // Starts from the present font and replaces name and size, so the other fields of TTreeFont keep
  // their values.
  TTreeFont f = b->CharStateFont;
  f.Name = chosen.family().toStdString();
  // Qt reports a point size of -1 for a font given in pixels; the present size is kept then.
  f.Size = chosen.pointSize() > 0 ? chosen.pointSize() : f.Size;
  for (TTreeBox* box : StateBoxes()) box->CharStateFont = f;
  // The host keeps its own copy, which the size box in WireFrames reads back when the user changes
  // the size alone.
  F.SetCharStateFont(f);
  F.RefreshCurrentBox();
  SyncAncestorsFrame();
}

// Copies the state of the current box into the side panel, one way. It does nothing until the
// toolbar has been built, and holds the lock so the handlers of the controls stay quiet.
void TTreeViewFormAncestors::SyncAncestorsFrame() {
  if (!F.HasSideToolbar() || !F.SideToolbar().Built()) return;
  TTreeViewFormSideToolbar& s = F.SideToolbar();
  TSideToolbarGuard lock(s.Lock());
  TAncestorsFrame* fr = s.AncestorsFrame;
  TTreeBox* b = F.CurrentTreeBox();
  if (!b) return;
  fr->setEnabled(AncStatesAvailable());
  fr->PrevChangeBtn->setEnabled(b->GetShowCharState());
  fr->NextChangeBtn->setEnabled(b->GetShowCharState());
  const std::vector<int32_t> numbers = SiteNumbers();
  // A list equal to the one the panel already holds is not set again.
  if (fr->Sites() != std::vector<int>(numbers.begin(), numbers.end()))
    fr->SetSites(std::vector<int>(numbers.begin(), numbers.end()));
  // The index is checked against the list just set, since a box without a valid site must not
  // select an entry outside it.
  if (!fr->Sites().empty() && b->SiteIndex() >= 0 && b->SiteIndex() < static_cast<int>(fr->Sites().size()))
    fr->SetSiteIndex(b->SiteIndex());
  // A null FCurrentAction falls through to the last case, so a window without a chosen mode shows
  // the hide button as selected.
  QRadioButton* radio = FCurrentAction == F.Action("ActionAncStateShowAll")    ? fr->AncShowAllRadioBtn
                        : FCurrentAction == F.Action("ActionAncStateShowMost") ? fr->AncMostProbableRadioBtn
                        : FCurrentAction == F.Action("ActionAncStateHideAmbiguous")
                            ? fr->AncHideAmbiguousRadioBtn
                            : fr->AncShowNoneRadioBtn;
  radio->setChecked(true);
  fr->AncExtendedCharsCheckBx->setChecked(F.Action("ActionAncStateExtended")->isChecked());
  fr->AncStateFontSizeSpinEdit->setValue(b->CharStateFont.Size);
  TCommonlyUsedToolsFrame* tools = s.CommonlyUsedToolsFrame;
  tools->ShowAncestorsChbox->setChecked(FCurrentAction &&
                                        FCurrentAction != F.Action("ActionAncStateShowNone"));
  // Read from the panel after its site has been set above, so both boxes show the same site
  // number.
  tools->AncestorsSiteSpinEdit->setValue(fr->AncSiteNumSpinEdit->value());
}

// Connects the panel controls to the actions, so a click in the panel takes the same path as the
// menu. It needs a built toolbar, and ends by filling the controls from the present state.
void TTreeViewFormAncestors::WireFrames() {
  TTreeViewFormSideToolbar& s = F.SideToolbar();
  TAncestorsFrame* fr = s.AncestorsFrame;
  // Wraps a handler so that it is skipped while the toolbar is locked and its exceptions become an
  // error message. Qt does not support exceptions leaving a slot.
  auto guarded = [this](std::function<void()> run) {
    return [this, run] {
      if (F.SideToolbar().IsSideToolbarLocked()) return;
      try {
        run();
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    };
  };
  const std::pair<QRadioButton*, const char*> radios[] = {
      {fr->AncShowAllRadioBtn, "ActionAncStateShowAll"},
      {fr->AncMostProbableRadioBtn, "ActionAncStateShowMost"},
      {fr->AncHideAmbiguousRadioBtn, "ActionAncStateHideAmbiguous"},
      {fr->AncShowNoneRadioBtn, "ActionAncStateShowNone"}};
  for (const auto& [radio, name] : radios) {
    QRadioButton* r = radio;
    QAction* a = F.Action(name);
    connect(r, &QRadioButton::toggled, this, [guarded, r, a](bool on) {
      // A click in the group emits the signal twice, once for the button going off and once for
      // the one going on. Acting on the second alone runs one command per click.
      if (on) guarded([a] { a->trigger(); })();
    });
    (void)r;
  }
  connect(fr->AncExtendedCharsCheckBx, &QCheckBox::toggled, this,
          guarded([this] { F.Action("ActionAncStateExtended")->trigger(); }));
  connect(fr->AncFontBtn, &QAbstractButton::clicked, this, guarded([this] { ActionAncStateFontExecute(); }));
  connect(fr->AncStateFontSizeSpinEdit, &QSpinBox::valueChanged, this, guarded([this, fr] {
            for (TTreeBox* box : StateBoxes())
              box->CharStateFont.Size = fr->AncStateFontSizeSpinEdit->value();
            TTreeFont font = F.CharStateFont();
            font.Size = fr->AncStateFontSizeSpinEdit->value();
            F.SetCharStateFont(font);
            F.RefreshCurrentBox();
          }));
  connect(fr->AncSiteNumSpinEdit, &QSpinBox::valueChanged, this,
          [this, fr] { AncestorsSiteNumSEditChange(fr->AncSiteNumSpinEdit); });
  QSpinBox* tools = s.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit;
  tools->setMinimum(1);
  connect(tools, &QSpinBox::valueChanged, this, [this, tools] { AncestorsSiteNumSEditChange(tools); });
  connect(s.CommonlyUsedToolsFrame->ShowAncestorsChbox, &QCheckBox::toggled, this, [this, guarded](bool on) {
    guarded([this, on] { F.Action(on ? "ActionAncStateShowAll" : "ActionAncStateShowNone")->trigger(); })();
  });
  connect(fr->NextChangeBtn, &QAbstractButton::clicked, this,
          guarded([this, fr] { NextAncStateChangeClick(fr->NextChangeBtn); }));
  connect(fr->PrevChangeBtn, &QAbstractButton::clicked, this,
          guarded([this, fr] { PreviousAncStateChangeClick(fr->PrevChangeBtn); }));
  connect(fr->AncExportSpeedBtn, &QAbstractButton::clicked, this, guarded([this, fr] {
            // GetExportType is used as an index here, so the order of these names must match the
            // numbering of the panel's export list: 0 is the most probable sequences, 4 the
            // detailed text.
            const char* actions[] = {"ActionActStateExportMostProbableSequence",
                                     "ActionActStateExportCurrentSite", "ActionAncStateExportAllSites",
                                     "ActionActStateExportChangesList", "ActionAncStateExportTextExport"};
            F.Action(actions[fr->GetExportType()])->trigger();
          }));
  UpdateAncStateActions();
  SyncAncestorsFrame();
}

// ---- Sites ----

std::vector<int32_t> TTreeViewFormAncestors::SiteNumbers() const {
  // The largest index is one less than the count: an index of 2 gives three numbers, which are 1,
  // 2 and 3 without a site list. With no box the list is empty.
  const TTreeBox* b = F.CurrentTreeBox();
  const int32_t n = b ? b->MaxSiteIndex() + 1 : 0;
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < n; ++i) numbers.push_back(SiteNumber(i));
  return numbers;
}

// Turns a position among the analysed sites into the site number shown to the user. With a site
// list of 3, 7 and 12, index 1 gives 7; index 3 is outside the list and gives 4, as it would
// without a list.
int32_t TTreeViewFormAncestors::SiteNumber(int32_t index) const {
  const TAnalysisInfo* a = F.Session().Analysis.get();
  if (a && index >= 0 && index < static_cast<int32_t>(a->MySiteIndex.size()))
    return a->MySiteIndex[static_cast<size_t>(index)];
  return index + 1;
}

void TTreeViewFormAncestors::SetSiteAll(int32_t index) {
  F.OriTreeBox().SetSiteIndex(index);
  // The others take the index read back from OriTreeBox instead of the argument, so they stay
  // equal to it whatever it made of the value.
  F.BootTreeBox().SetSiteIndex(F.OriTreeBox().SiteIndex());
  if (F.RizIvozTreeBox()) F.RizIvozTreeBox()->SetSiteIndex(F.OriTreeBox().SiteIndex());
}

// Goes to the given site or, if it was not analysed, to the next one that was. The search needs
// ascending numbers. With 3, 7 and 12, asking for 5 goes to index 1, site 7, and asking for 20
// passes the end and stops at index 2, site 12.
void TTreeViewFormAncestors::ShowSiteNumber(int32_t number) {
  const std::vector<int32_t> numbers = SiteNumbers();
  if (numbers.empty()) return;
  const auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
  SetSiteAll(static_cast<int32_t>(at == numbers.end() ? numbers.size() - 1 : at - numbers.begin()));
  SyncAncestorsFrame();
  F.RepaintCurrentBox();
  if (F.HasSideToolbar() && F.SideToolbar().Built()) F.SideToolbar().RefreshInfoTables();
  F.UpdateCaption();
}

// Serves both site boxes. It moves the tree boxes to the site the panel steps to, then writes the
// result back into the edits, which is why it must be able to tell its own writes from those of
// the user.
void TTreeViewFormAncestors::AncestorsSiteNumSEditChange(QObject* sender) {
  if (!F.HasSideToolbar() || F.SideToolbar().IsSideToolbarLocked()) return;
  QSpinBox* edit = AsSpinEdit(sender);
  TTreeViewFormSideToolbar& s = F.SideToolbar();
  TAncestorsFrame* fr = s.AncestorsFrame;
  if (fr->UpdatingSite()) return;
  const int v = edit->value();
  TTreeBox* b = F.CurrentTreeBox();
  if (!b || v < 1 || b->MaxSiteIndex() < v - 1) return;
  // StepToSite needs the list of sites, which is still empty if the panel has not been filled.
  if (fr->Sites().empty()) SyncAncestorsFrame();
  const int site = fr->StepToSite(v);
  if (site != b->SiteIndex()) SetSiteAll(site);
  F.RepaintCurrentBox();
  s.RefreshInfoTables();
  F.UpdateCaption();
  // A site typed in the tools frame also opens the ancestors frame, so the user sees the controls
  // that belong to it.
  if (sender == s.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit) s.ExpandFrame(fr);
  TSideToolbarGuard lock(s.Lock());
  // Marks the writes below as the panel's own, and the test near the top returns on it. The local
  // struct clears the mark on the way out, even after an exception; otherwise later edits would be
  // ignored.
  fr->SetUpdatingSite(true);
  struct TClear {
    TAncestorsFrame* Frame;
    ~TClear() { Frame->SetUpdatingSite(false); }
  } clear{fr};
  s.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->setValue(fr->AncSiteNumSpinEdit->value());
  // The number typed may not be an analysed site, so the panel shows the number at the index it
  // stepped to, not the raw input.
  if (sender == s.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit)
    fr->AncSiteNumSpinEdit->setValue(fr->Sites()[static_cast<size_t>(fr->SiteIndex())]);
}

// ---- Changes along a branch ----

int64_t TTreeViewFormAncestors::FindChange(bool next) {
  // Looks along the focused branch for the next or previous site where the states at its two ends
  // differ. The result counts from 1, and StepToChange reads anything not above 0 as nothing
  // found.
  TTreeBox* b = F.CurrentTreeBox();
  // The root has no branch above it, so there is no ancestor to compare it with.
  if (!b || b->IsRootFocused() || !(b->NodeFocused || b->BranchFocused)) {
    UI().ShowMessage("Please select an internal branch for searching ancestral state changes");
    return -1;
  }
  // The navigators count sites from 1 and the indices here from 0: index 0 gives a start of 1. The
  // panel's index is used when there is a panel, else that of the box.
  const int64_t start =
      (F.HasSideToolbar() && F.SideToolbar().Built() ? F.SideToolbar().AncestorsFrame->SiteIndex()
                                                     : b->SiteIndex()) +
      1;
  std::unique_ptr<TTreeData> copy;
  TTreeData* tree = b->GetCurrentTree(copy);
  std::unique_ptr<IAncestralStatesNavigation> nav;
  if (IsML() && tree) {
    // The navigator holds a pointer to the source in FShown, so ShownSource must not be called
    // again until the search is over.
    nav = std::make_unique<TMLAncestralStatesNavigation>(&ShownSource(*tree));
  } else if (F.ParsimInfo() && tree) {
    // The record may still hold another tree, so it is set to the tree of this box before its
    // states are compared.
    F.ParsimInfo()->SetTreeData(*tree);
    nav = std::make_unique<TMPAncestralStatesNavigation>(*F.ParsimInfo(),
                                                         F.Action("ActionAncStateExtended")->isChecked());
  } else {
    throw EKestError(next ? "missing ancestral states navigation resourceds"
                          : "missing ancestral states navigation resources");
  }
  const int n = b->FocusIndex;
  const int a = b->GetAncestorIndex(n);
  // Box nodes count from 1 and the navigators from 0: focus 5 with ancestor 9 is searched as nodes
  // 4 and 8.
  return next ? nav->NextChangeSite(n - 1, a - 1, start) : nav->PreviousChangeSite(n - 1, a - 1, start);
}

int64_t TTreeViewFormAncestors::FindNextAncStateChange() {
  return FindChange(true);
}

int64_t TTreeViewFormAncestors::FindPreviousAncStateChange() {
  return FindChange(false);
}

void TTreeViewFormAncestors::StepToChange(QObject* sender, bool next) {
  AsButton(sender);
  TTreeBox* b = F.CurrentTreeBox();
  if (!b) return;
  if (!b->NodeFocused && !b->BranchFocused) {
    // With nothing selected the first taxon is focused, which gives the search a branch to follow
    // instead of a message.
    b->FocusOnNode(1);
  } else if (b->IsRootFocused()) {
    UI().ShowMessage(
        "Ancestral states are not computed for the root node. Please select a different node in the tree to "
        "view ancestral states.");
    return;
  }
  const int64_t site = next ? FindNextAncStateChange() : FindPreviousAncStateChange();
  if (site > 0) {
    // The site found counts from 1 and the boxes from 0, so site 1 becomes index 0.
    SetSiteAll(static_cast<int32_t>(site - 1));
    TTreeViewFormSideToolbar& s = F.SideToolbar();
    {
      // The lock covers just this write and is released before the tables are refreshed; it is
      // taken again below for the second spin box, which copies the number the panel now shows.
      TSideToolbarGuard lock(s.Lock());
      s.AncestorsFrame->SetSiteIndex(static_cast<int>(site - 1));
    }
    F.RepaintCurrentBox();
    s.RefreshInfoTables();
    TSideToolbarGuard lock(s.Lock());
    s.CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->setValue(s.AncestorsFrame->AncSiteNumSpinEdit->value());
    F.UpdateCaption();
  } else {
    UI().ShowMessage("No more ancestral state changes for the selected branch were found");
  }
}

void TTreeViewFormAncestors::NextAncStateChangeClick(QObject* sender) {
  StepToChange(sender, true);
}

void TTreeViewFormAncestors::PreviousAncStateChangeClick(QObject* sender) {
  StepToChange(sender, false);
}

// ---- Exports ----

std::string TTreeViewFormAncestors::BaseName() const {
  const std::string active = ActiveData().GetDataFileBaseName();
  if (!active.empty()) return active;
  // A session read back without data open still names its files after the data analysed.
  const TAnalysisInfo* a = F.Session().Analysis.get();
  const std::string name = a ? a->DataFilename : std::string();
  // The folder and extension are dropped: a stored name of runs/primates.fas gives primates. A
  // fixed word is used when no name is known.
  return name.empty() ? std::string("Ancestors") : std::filesystem::path(name).stem().string();
}

// Copies names, clusters and child pairs out of OriTreeBox for the table builders. Node n is
// stored at position n - 1 in each list, taxa first.
TAncExportTree TTreeViewFormAncestors::ExportTree() const {
  TTreeBox& b = F.OriTreeBox();
  TAncExportTree t;
  t.NoOfOTUs = b.NoOfOTUs();
  for (int n = 1; n <= b.GetNoOfNodes(); ++n) {
    t.Names.push_back(b.GetOTUName(n));
    t.ClusterTexts.push_back(b.GetClusterText(n));
    t.ClusterNumbers.push_back(b.GetClusterNumbers(n));
    int d1 = 0, d2 = 0;
    b.GetDesIndices(n, d1, d2);
    t.Children.emplace_back(d1, d2);
  }
  return t;
}

// Takes the state names from the first node that yields a record at site 1, as the names are the
// same wherever they are read. A rooted binary tree of 4 taxa has 2 * 4 - 1 = 7 nodes to try. The
// result is empty without an analyzer or when no node yields a record.
std::vector<std::string> TTreeViewFormAncestors::StateNames() {
  std::vector<std::string> names;
  TMLTreeAnalyzer* a = F.Session().Analyzer.get();
  if (!a) return names;
  TAncStateRecArray recs;
  for (int32_t node = 0; node < 2 * a->NoOfSeqs() - 1 && names.empty(); ++node) {
    if (!a->ComputeAncStateProb(node, 1, recs)) continue;
    for (const TAncStateRec& r : recs) names.push_back(r.Name);
  }
  return names;
}

void TTreeViewFormAncestors::ShowLines(const TStringList& lines, const std::string& caption, int kind,
                                       const std::string& fileName) {
  // The viewing kind opens the lines in an editor under the caption and ignores fileName; the
  // other kind writes the file and shows nothing.
  if (kind == EXText)
    OpenStringListInEditor(&lines, caption);
  else
    lines.SaveToFile(fileName);
}

// Failure to write is raised as an exception with the writer's own message if it has one. Kinds
// meant for viewing are saved first and then opened with the default application, so they too
// leave a file.
void TTreeViewFormAncestors::SaveTable(TExcelWrite& xls, int kind, const std::string& fileName) {
  if (!xls.SaveFile(fileName, WorkbookTypeOf(static_cast<TExportType>(kind))))
    throw EKestError(xls.LastError().empty() ? "the table could not be written" : xls.LastError());
  if (IsDisplayKind(static_cast<TExportType>(kind))) OpenFileWithDefaultApp(xls.SavedFileName());
}

void TTreeViewFormAncestors::ActionActStateExportCurrentSiteExecute() {
  TTreeBox* b = F.CurrentTreeBox();
  if (!b) return;
  // Two values are kept apart from here on: the site number goes into names and headings, the
  // index into lookups.
  const int32_t site = SiteNumber(b->SiteIndex());
  std::string fileName = BaseName() + "-site(" + std::to_string(site) + ")-ancestral-states";
  const TExportType kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
  if (kind == EXNone || kind == EXInvalid) return;
  const bool ml = IsML();
  TPleaseWaitScope wait(ml ? Format("Formatting state likelihoods for site #%d", site)
                           : Format("Formatting states at site #%d", site));
  const TAncExportTree tree = ExportTree();
  TCurrentSiteTable table;
  // The table keeps a pointer to tree, so tree has to outlive it.
  table.Tree = &tree;
  table.SiteNumber = site;
  table.SiteIndex = b->SiteIndex();
  table.AminoAcid = IsAminoAcid();
  if (ml) {
    TShownTreeAncStateSource& src = ShownSource();
    TMLTreeAnalyzer* a = F.Session().Analyzer.get();
    table.StateNames = StateNames();
    table.Probs = [&src, a](int64_t node, int64_t s, TAncStateRecArray& recs) {
      // Table nodes are those of the shown tree, while the analyzer knows its own, so the node is
      // translated first. A negative result means it has no counterpart, and the table is told
      // there are no values.
      const int32_t v = src.SourceNode(node);
      return v >= 0 && a->ComputeAncStateProb(v, static_cast<int32_t>(s), recs);
    };
  } else {
    TTreeBox& ori = F.OriTreeBox();
    const TAncStateProc proc = ori.AncStateProc();
    table.MPText = [&ori, proc](int32_t node) { return ori.GetAncState(proc, node, -1); };
  }
  if (IsTextKind(kind)) {
    ShowLines(table.TextLines(), "site-" + std::to_string(site) + "-ancestral-states.txt", kind, fileName);
  } else {
    TExcelWrite xls("Ancestral States");
    table.Workbook(xls);
    SaveTable(xls, kind, fileName);
  }
}

// Uses the likelihood or the parsimony exporter, depending on IsML. The flag ok starts as false,
// so a session with neither source ends in the error message.
void TTreeViewFormAncestors::ActionActStateExportChangesListExecute() {
  std::string fileName = BaseName() + "-changes-list";
  const TExportType kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
  if (kind == EXNone || kind == EXInvalid) return;
  TTreeBox& ori = F.OriTreeBox();
  bool ok = false;
  if (IsML()) {
    TShownTreeAncStateSource& src = ShownSource();
    std::unique_ptr<TTreeData> copy;
    // ShownSource has already thrown if OriTreeBox shows no tree, so t can be used without a test.
    // The view refers to t, hence copy is kept in this scope.
    TTreeData* t = ori.GetCurrentTree(copy);
    const TTreeDataAncView view(*t, OtuNames(ori));
    TMLAncestralStatesExporter e(src, view, AncStateModeName());
    ok = e.ExportChangesList(kind, fileName, SiteNumbers());
  } else if (F.ParsimInfo()) {
    const bool shown = WithParsimonyTreeView(F, [&](const TTreeDataAncView& view, auto& header) {
      TParsimonyAncestralStatesExporter e(header, *F.ParsimInfo(), view, ori.NoOfOTUs(), ori.GetNoOfNodes(),
                                          F.Action("ActionAncStateExtended")->isChecked());
      ok = e.ExportChangesList(kind, fileName, SiteNumbers());
    });
    // No tree is not counted as a failed export, so it ends without a message.
    if (!shown) return;
  }
  if (!ok)
    UI().ShowErrorMessage("Applicaton Error! The ancestral changes export may not have completed correctly");
}

void TTreeViewFormAncestors::ActionAncStateExportAllSitesExecute() {
  std::string fileName = BaseName() + "_ancestral_states";
  TExportType kind = EXNone;
  {
    // The scope ends with the prompt, so FASTA is off the list again before the export starts.
    TFastaOffer offer;
    kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
  }
  if (kind == EXNone || kind == EXInvalid || !F.ParsimInfo()) return;
  try {
    TTreeBox& ori = F.OriTreeBox();
    WithParsimonyTreeView(F, [&](const TTreeDataAncView&, auto& header) {
      TParsimonyAncestralStatesExporter e(*F.ParsimInfo(), header, ori.NoOfOTUs(), ori.GetNoOfNodes(),
                                          F.Action("ActionAncStateExtended")->isChecked());
      if (!e.Export(kind, fileName, SiteNumbers()))
        UI().ShowErrorMessage(
            "Unknown application error. The ancestral states export may not have completed correctly");
    });
  } catch (const std::exception& ex) {
    UI().ShowErrorMessage(std::string("An application error occurred when exporting ancestral states: ") +
                          ex.what());
  }
}

// Two separate routes: FASTA goes through the sequence exporter with an optional cutoff, the other
// kinds through a table of states by node and site.
void TTreeViewFormAncestors::ActionActStateExportMostProbableSequenceExecute() {
  std::string fileName = BaseName() + "-most-probable-seqs";
  TExportType kind = EXNone;
  {
    TFastaOffer offer;
    kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
  }
  if (kind == EXNone || kind == EXInvalid || Trim(fileName).empty() || !IsML()) return;
  if (kind == EXFasta || kind == EXFastaSave) {
    // An empty name tells ExportMostProbableSequences to open the editor instead of saving.
    if (kind == EXFasta) fileName.clear();
    ProbabilityCutoff = -1;
    std::string text;
    std::string prompt =
        "States with a probability at or below the cutoff will be written as missing data (enter \"0\" "
        "or click "
        "\"Cancel\" to keep all states).";
    // Repeats until the text parses or the user cancels. Input that cannot be used changes the
    // prompt to name the allowed range; cancelling leaves the cutoff at -1, which keeps the states
    // of any probability.
    while (UI().InputQuery("Ancestral State Probability Cutoff", prompt, text)) {
      double v = -1;
      if (ParseProbabilityCutoff(text, v)) {
        ProbabilityCutoff = v;
        break;
      }
      prompt =
          "Please provide a number between 0.0 and 1.0 or click \"Cancel\" to include all states regardless "
          "of "
          "probability.";
    }
    // The cutoff is a member read by BuildMostProbableSequences, so it is put back to -1 on
    // leaving and a later build does not inherit it.
    struct TReset {
      double& C;
      ~TReset() { C = -1; }
    } reset{ProbabilityCutoff};
    ExportMostProbableSequences(fileName);
    return;
  }
  try {
    TPleaseWaitScope wait("Analyzing most probable Seqs...");
    TTreeBox* b = F.CurrentTreeBox();
    const TAncExportTree tree = ExportTree();
    TShownTreeAncStateSource& src = ShownSource();
    const TAncBestFunc best = [&src](int64_t node, int64_t site, double& p, std::string& s) {
      TAncStateRecArray recs;
      GetMLAncState(src, node, site, recs, asmMostProbable, p, s);
    };
    TExcelWrite xls("Most Probable Seqs");
    BuildMostProbableSeqsTable(xls, tree, b->MaxSiteIndex() + 1, SiteNumbers(), best, IsTextKind(kind));
    if (IsTextKind(kind)) {
      size_t w = 0;
      // The name column is as wide as the longest name plus 5: a longest name of 12 characters
      // gives a width of 17. The text is made from the same table as the workbook.
      for (const std::string& n : tree.Names) w = std::max(w, n.size());
      ShowLines(MostProbableSeqsText(*xls.GetCsvList(), static_cast<int32_t>(w + 5)),
                "Most Probable Sequences.txt", kind, fileName);
    } else {
      SaveTable(xls, kind, fileName);
    }
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error: ") + e.what());
  }
}

// Builds the FASTA lines for the tree in OriTreeBox with the cutoff in force at the moment.
// Without a tree ShownSource throws, so t needs no test.
std::unique_ptr<TStringList> TTreeViewFormAncestors::BuildMostProbableSequences() {
  TShownTreeAncStateSource& src = ShownSource();
  TTreeBox& ori = F.OriTreeBox();
  std::unique_ptr<TTreeData> copy;
  TTreeData* t = ori.GetCurrentTree(copy);
  const TTreeDataAncView view(*t, OtuNames(ori));
  TMLAncestralStatesExporter e(src, view, "Show Most Probable");
  return e.GetFastaStrings(IsAminoAcid(), ProbabilityCutoff);
}

// Exceptions are turned into a message here, so callers need no handler of their own.
void TTreeViewFormAncestors::ExportMostProbableSequences(const std::string& fileName) {
  try {
    const std::unique_ptr<TStringList> lines = BuildMostProbableSequences();
    if (!fileName.empty())
      lines->SaveToFile(fileName);
    else
      OpenStringListInEditor(lines.get(), "Most Probable Sequences.fas");
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(
        std::string("An error occurred when exporting most probable ancestral sequences: ") + e.what());
  }
}

void TTreeViewFormAncestors::ActionActStateExportMostProbableSequenceCurrentNodeExecute() {
  TTreeBox* b = F.CurrentTreeBox();
  if (!b || !IsML()) return;
  const int32_t node = b->FocusIndex;
  std::string fileName = BaseName() + "node(" + std::to_string(node) + ")-Most-probable-seqs";
  // Only workbook kinds: one file holds both sheets.
  TExportType kind = EXNone;
  {
    TWorkbookOnlyOffer offer;
    kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
  }
  if (kind == EXNone || kind == EXInvalid) return;
  try {
    // The prompt does not offer these kinds while the scope above is open; the tests keep the rule
    // if one of them is returned all the same, since text and CSV files cannot hold two sheets.
    if (IsTextKind(kind))
      throw EKestError("not implemented. Text export requires a separate file for each worksheet");
    if (kind == EXCsvDisp || kind == EXCsvSave)
      throw EKestError("not implemented. CSV export requires a separate file for each worksheet");
    TPleaseWaitScope wait("Calculating most probable seqs...");
    TShownTreeAncStateSource& src = ShownSource();
    TExcelWrite xls("Vertical");
    BuildSelectedNodeWorkbook(xls, node, b->MaxSiteIndex() + 1,
                              [&src](int64_t v, int64_t s, double& p, std::string& t) {
                                TAncStateRecArray recs;
                                GetMLAncState(src, v, s, recs, asmMostProbable, p, t);
                              });
    SaveTable(xls, kind, fileName);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TTreeViewFormAncestors::ActionAncStateExportPredictLivingSequenceExecute() {
  TTreeBox* b = F.CurrentTreeBox();
  if (!b) return;
  // Takes the focused node if it is a taxon, otherwise the first one: with 5 taxa a focus of 3
  // gives 3, while an internal node 7 gives 1.
  const int32_t t = b->FocusIndex >= 1 && b->FocusIndex <= b->NoOfOTUs() ? b->FocusIndex : 1;
  std::string fileName = BaseName() + "-living-seqs";
  const TExportType kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
  if (kind == EXNone || kind == EXInvalid) return;
  try {
    const bool ml = IsML();
    TPleaseWaitScope wait(ml ? "Formatting state likelihoods for each site "
                             : "Formatting states at each site ");
    TLivingSequenceTable table;
    table.Name = b->GetOTUName(t);
    table.Taxon = t;
    table.NoOfSites = b->MaxSiteIndex() + 1;
    table.AminoAcid = IsAminoAcid();
    TMLTreeAnalyzer* a = F.Session().Analyzer.get();
    if (ml) {
      table.StateNames = StateNames();
      if (table.StateNames.empty()) throw EKestError("failed to retrieve ancestral state probabilities");
      // The taxon counts from 1 in the box and from 0 in the analyzer, hence t - 1. The answer is
      // false when each probability is zero, which marks the site as having no prediction.
      table.Probs = [a, t](int64_t site, std::vector<double>& values) {
        TAncStateRecArray recs;
        a->GetExpectedStateProb(t - 1, static_cast<int32_t>(site), recs);
        bool any = false;
        for (const TAncStateRec& r : recs) {
          values.push_back(r.Prob);
          any = any || r.Prob != 0;
        }
        return any;
      };
    } else {
      TTreeBox& ori = F.OriTreeBox();
      const TAncStateProc proc = ori.AncStateProc();
      table.StateText = [&ori, proc, t](int64_t site) {
        // The table numbers sites from 1 and the box from 0, so site 1 is read at index 0.
        return ori.GetAncState(proc, t, static_cast<int>(site - 1));
      };
    }
    if (IsTextKind(kind)) {
      ShowLines(table.TextLines(), "Living Sequence for " + table.Name, kind, fileName);
    } else {
      TExcelWrite xls("Results");
      table.Workbook(xls);
      SaveTable(xls, kind, fileName);
    }
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error: ") + e.what());
  }
}

void TTreeViewFormAncestors::ActionAncStateExportTextExportExecute() {
  if (!IsML()) {
    UI().ShowMessage("not implemented for Maximum Parsimony");
    return;
  }
  try {
    TStringList lines;
    {
      // The inner scope closes the wait notice before the question below is asked, while the
      // finished lines stay available outside it.
      TPleaseWaitScope wait("Formatting state likelihoods");
      TShownTreeAncStateSource& src = ShownSource();
      TMLTreeAnalyzer* a = F.Session().Analyzer.get();
      const TAncExportTree tree = ExportTree();
      lines = DetailedStatesText(tree, F.CurrentTreeBox()->MaxSiteIndex() + 1, SiteNumbers(), StateNames(),
                                 [&src, a](int64_t node, int64_t s, TAncStateRecArray& recs) {
                                   const int32_t v = src.SourceNode(node);
                                   return v >= 0 && a->ComputeAncStateProb(v, static_cast<int32_t>(s), recs);
                                 });
    }
    const int answer =
        UI().QuestionDlg("Save or view file?", "Would you like to view the results or save to a file?",
                         mtConfirmation, {{1001, "View Result"}, {1002, "Save to File"}}, 1001);
    if (answer == 1001) {
      OpenStringListInEditor(&lines, "Ancestral-states-details.txt");
      return;
    }
    QFileDialog dialog(&F.Window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    InstallFileTypeHandler(dialog, "Text files (.txt)|*.txt|All files|*.*");
    dialog.selectFile(QStringLiteral("Ancestral-states-details.txt"));
    // Leaving the dialog without accepting a file writes nothing.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      lines.SaveToFile(dialog.selectedFiles().first().toStdString());
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TTreeViewFormAncestors::PrepareCharStatePopup(QMenu& treePopup) {
  // The popup can be prepared many times, so the submenu and its separator are added just once.
  if (!treePopup.actions().contains(FCharStateMenu->menuAction())) {
    treePopup.addSeparator();
    treePopup.addMenu(FCharStateMenu);
  }
  UpdateAncStateActions();
  TTreeBox* b = F.CurrentTreeBox();
  const bool frame =
      F.HasSideToolbar() && F.SideToolbar().Built() && F.SideToolbar().AncestorsFrame->isEnabled();
  // Must come after UpdateAncStateActions, which sets the same action by its own rule; here the
  // font follows the ancestors panel instead.
  F.Action("ActionAncStateFont")->setEnabled(frame);
  FCharStateMenu->menuAction()->setVisible(b && b->GetShowCharState());
}

// Makes a Qt file dialog follow a filter string of text and pattern pairs split by bars. The pair
// of "Text files (.txt)" and "*.txt" becomes the name filter "Text files (.txt) (*.txt)", and the
// default extension then changes with the chosen filter.
void InstallFileTypeHandler(QFileDialog& dialog, const std::string& filter) {
  QStringList filters;
  for (const auto& [text, pattern] : SplitDialogFilter(filter))
    filters << QString::fromStdString(text + " (" + pattern + ")");
  dialog.setNameFilters(filters);
  // The filters and the string are captured by value because the handler is called after this
  // function has returned. The dialog is captured by reference, which holds because the connection
  // ends with it.
  auto apply = [&dialog, filters, filter](const QString& chosen, bool rename) {
    // Filter positions count from 1 for FilterDefaultExt, so the first filter is passed as 1; a
    // text not in the list gives -1 + 1 = 0.
    const std::string ext = FilterDefaultExt(filter, static_cast<int>(filters.indexOf(chosen)) + 1);
    // "*.*" has no extension to give: a name typed without one is kept as typed.
    dialog.setDefaultSuffix(ext.find('*') == std::string::npos ? QString::fromStdString(ext) : QString());
    if (!rename) return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
      dialog.selectFile(QString::fromStdString(
          std::filesystem::path(files.first().toStdString()).filename().replace_extension().string()));
  };
  // The first filter is applied without renaming, so the suffix is ready before the user touches
  // the list and the file name stays as it is.
  if (!filters.isEmpty()) apply(filters.first(), false);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [apply](const QString& chosen) { apply(chosen, true); });
}

// Node counts from 1 and site from 0 here, the other way round from the source: node 5 at site 0
// is read as node 4 at site 1. An empty record counts as failure, and an exception from
// ShownSource is reported as false too.
bool TTreeViewFormAncestors::NodeStateProbs(int32_t node, int32_t site, TAncStateRecArray& states) {
  if (!IsML()) return false;
  states.clear();
  try {
    return ShownSource().GetAncStateProb(states, node - 1, site + 1) && !states.empty();
  } catch (const std::exception&) {
    return false;  // the page shows "-"
  }
}

// Reads the states for a mode that need not be the one on display. If the mode has no procedure,
// such as most probable under parsimony, states keeps the value the caller gave it.
void TTreeViewFormAncestors::NodeStatesAt(TTreeBox& box, TAncStateMode mode, int32_t node, int32_t site,
                                          std::string& states) {
  const TAncStateProc* proc = mode == asmExtended        ? &AncStateExtendedProc
                              : mode == asmShowAll       ? &AncStateAllProc
                              : mode == asmMostProbable  ? &AncStateMostProbableProc
                              : mode == asmHideAmbiguous ? &AncStateHideAmbiguousProc
                                                         : nullptr;
  if (proc && *proc) states = box.GetAncState(*proc, node, site);
}

}  // namespace kest
