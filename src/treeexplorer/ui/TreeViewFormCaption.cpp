// The tree explorer's figure caption: the template chosen for the analysis and the shown box, the
// window's own caption properties, the docked caption panel, the separate caption windows of the boxes and
// the commands of the Caption menu.
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabBar>
#include <algorithm>

#include "analysis/AnalysisInfo.h"
#include "analysis/PackProperties.h"
#include "core/DistTreeDlgOption.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "external/IQTreeLink.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/CaptionHelper.h"
#include "results/LegendGenerator.h"
#include "results/TemplateHelper.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/ui/CaptionPanel.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"
#include "treeexplorer/ui/TreeViewFormCaptionSource.h"

namespace kest {

namespace {

// The caption rules take positions as numbers: 1 above the branch, 2 below it, and 0 for any other
// position, so an enumerator added later would also arrive there as 0.
int32_t PositionCode(TBranchInfoPosition p) {
  return p == bipAboveBranch ? 1 : p == bipBelowBranch ? 2 : 0;
}

// A name the source refuses gives an empty string and no error, so a misspelt property name shows
// up as nothing but a blank in the caption.
std::string TextProperty(const IPropertySource& source, const char* name) {
  TPropertyValue v;
  return source.GetProperty(name, v) ? v.Text : std::string();
}

// What the legends read of the shown box.
TCaptionTreeBox CaptionBoxValues(TTreeBox& b) {
  // The box is copied field by field into a plain struct, so the caption helper works on a
  // snapshot and never calls the box itself. A new fact for the legends needs a line here as well
  // as a field.
  TCaptionTreeBox c;
  c.BoxKind = b.BoxKind;
  c.isConsensus = b.isConsensus();
  c.isAncState = b.isAncState();
  c.IsStats = b.GetIsStats();
  c.IsBranchLength = b.isBranchLength();
  c.ShowCharState = b.GetShowCharState();
  c.ShowStats = b.ShowStats();
  c.ShowStatsRange = b.ShowStatsRange();
  c.ShowBLen = b.ShowBLen();
  c.ShowTopologyOnly = b.ShowTopologyOnly();
  c.IsCondensed = b.isCondensed;
  c.CanShowTimeScale = b.CanShowTimeScale();
  c.ShowDataCoverage = b.ShowDataCoverage();
  c.ShowDivergenceTimes = b.ShowDivergenceTimes;
  c.ShowHeightErrBar = b.ShowHeightErrBar;
  c.IsGeneDups = b.IsGeneDups;
  c.IsLinearized = b.isLinearized;
  c.TreeStyle = b.TreeStyle();
  c.StatsPosition = b.StatsPosition;
  c.BLenPosition = b.BLenPosition;
  c.ConsensusValue = b.ConsensusValue();
  c.CondenseValue = b.GetCondenseValue();
  c.NoOfTrees = b.NoOfTrees();
  c.TreeIndex = b.TreeIndex();
  // Legends quote the sums of the consensus and of the shown tree only; completing every tree costs time.
  c.SBLs.assign(static_cast<size_t>(std::max(c.TreeIndex, 0)) + 1, 0.0);
  // Slot 0 takes the sum of tree 0, and the slot numbered TreeIndex that of the shown tree. With
  // TreeIndex 5 the vector has 6 entries, of which 1 to 4 stay 0.0. Without the max above, an
  // index of -1 would make an empty vector and this write would fall outside it.
  c.SBLs[0] = b.GetSBL(0);
  if (c.TreeIndex > 0) c.SBLs[static_cast<size_t>(c.TreeIndex)] = b.GetSBL(c.TreeIndex);
  c.TimeFactor = b.TimeFactor;
  c.NumDupsBreakdown = b.NumDupsBreakdown();
  c.SiteIndexForCaption = b.SiteIndexForCaption();
  c.TreeCI = b.TreeCI();
  c.TreeRI = b.TreeRI();
  c.TreeRCI = b.TreeRCI();
  c.TreeCI_infosites = b.TreeCI_infosites();
  c.TreeRI_infosites = b.TreeRI_infosites();
  c.TreeRCI_infosites = b.TreeRCI_infosites();
  return c;
}

// What the legends read of the window: its own caption properties and the parsimony length of the tree.
TCaptionTreeWindow CaptionWindowValues(const IPropertySource& own, const TAnalysisInfo& a,
                                       const TTreeBox& box) {
  TCaptionTreeWindow w;
  // These texts are read back through GetProperty by name. The templates get the same source
  // through AssignData, so the flags and the finished text rest on the same values.
  w.ActiveTabName = TextProperty(own, "ActiveTabName");
  w.BLenCaption = TextProperty(own, "BLenCaption");
  w.StatPosCaption = TextProperty(own, "StatPosCaption");
  w.IsMLStr = TextProperty(own, "IsMLStr");
  w.QuarvestTypeStr = TextProperty(own, "QuarvestTypeStr");
  w.HasCalibrations = a.HasCalibrations();
  const TTreeList* list = box.TreeList();
  // The box counts its trees from 1 and the list from 0: tree 3 reads item 2. Index 0, the
  // consensus, falls back to item 0, as tree 1 does.
  const int i = box.TreeIndex() > 0 ? box.TreeIndex() - 1 : 0;
  if (list && i < list->Count())
    w.ParsimonyTreeLength = static_cast<int32_t>(Round(list->GetItems(i)->Value()));
  return w;
}

}  // namespace

// This list and the chain of names in GetProperty have to agree: a name added only here would be
// announced and then refused, and one added only there would never be listed.
std::vector<std::string> TTreeViewFormCaptionSource::PropertyNames() const {
  return {"IsMLStr",        "QuarvestTypeStr", "ActiveTabName",      "AnalysisType", "BLenCaption",
          "StatPosCaption", "AncStateCaption", "MolecularClockTest", "codonsUsed"};
}

// Most values are worked out from the form at the moment of the call; MolecularClockTest and
// CodonsUsed are fields of this object and give back whatever was last stored in them. The result
// is false only for an unknown name. A known name that lacks its analysis or box still succeeds,
// with an empty text, or with "false" for IsMLStr.
bool TTreeViewFormCaptionSource::GetProperty(std::string_view name, TPropertyValue& value) const {
  const TAnalysisInfo* a = F.Session().Analysis.get();
  const TTreeBox* box = F.CurrentTreeBox();
  // This is also false when there is no box, but each branch that passes it on tests box first, so
  // that case never reaches a caption.
  const bool traditional = box && box->TreeStyle() == tsTraditional;
  if (SamePropertyName(name, "IsMLStr")) {
    value = StringProperty(a && ReportsLikelihoodModel(a->InitialUsrOperation) ? "true" : "false");
  } else if (SamePropertyName(name, "QuarvestTypeStr")) {
    value = StringProperty(QuarvestTypeStr(F.VaduzazeFlags()));
  } else if (SamePropertyName(name, "ActiveTabName")) {
    // Qt reports index -1 for a tab bar without tabs; that becomes an empty tab name here.
    const int i = F.TreeTabControl()->currentIndex();
    value = StringProperty(i >= 0 ? F.TreeTabControl()->tabText(i).toStdString() : "");
  } else if (SamePropertyName(name, "AnalysisType")) {
    value = StringProperty(a ? AnalysisTypeName(a->InitialUsrOperation) : "");
  } else if (SamePropertyName(name, "BLenCaption")) {
    value = StringProperty(box ? ValuePositionCaption(traditional, box->isBranchLength() && box->ShowBLen(),
                                                      PositionCode(box->BLenPosition))
                               : "");
  } else if (SamePropertyName(name, "StatPosCaption")) {
    // Supports count as displayed when either the values or their ranges are switched on, but only
    // for a box that has statistics at all.
    value = StringProperty(
        box ? ValuePositionCaption(traditional, box->isStats && (box->ShowStats() || box->ShowStatsRange()),
                                   PositionCode(box->StatsPosition))
            : "");
  } else if (SamePropertyName(name, "AncStateCaption")) {
    const bool zezi = a && a->InitialUsrOperation == dtdoZEZI;
    value = StringProperty(box ? AncStateCaption(traditional, box->GetShowCharState(),
                                                 F.Session().Analyzer != nullptr, zezi,
                                                 F.AncestralStates().AncStateMode(),
                                                 F.Action("ActionAncStateExtended")->isChecked())
                               : "");
  } else if (SamePropertyName(name, "MolecularClockTest")) {
    value = FloatProperty(MolecularClockTest);
  } else if (SamePropertyName(name, "codonsUsed")) {
    value = StringProperty(CodonsUsed);
  } else {
    return false;
  }
  return true;
}

// The generator is made on first use and then kept. CaptionZoom depends on that: it changes the
// font size in this object's style sheet, and the next UpdateCaption has to find the same object.
TLegendGenerator& TTreeViewForm::LegendGenerator() {
  if (!FLegend) FLegend = std::make_unique<TLegendGenerator>();
  return *FLegend;
}

// Boxes are compared by address and never followed. A box has at most one entry, since
// CaptionShowInNewWindowActionExecute adds one only after this has returned null.
QWidget* TTreeViewForm::CaptionWindowOf(const TTreeBox* box) const {
  for (const auto& [b, w] : FCaptionWindows)
    if (b == box) return w;
  return nullptr;
}

// Rebuilds FCaptionHtml for the shown box in a fixed order: load a template, set the flags, assign
// the data, generate the text. Only then is it handed to the displays. A template that fails to
// load, or an exception, leaves the method before that point, so the previous caption stays both
// in FCaptionHtml and on the screen.
void TTreeViewForm::UpdateCaption() {
  TAnalysisInfo* a = FState.Analysis.get();
  // While FIgnoreMouse is set the caption stands still, and the old text stays until a later call
  // finds the flag cleared.
  if (FIgnoreMouse || !a || !FCurrent) return;
  try {
    // The source is kept between calls so that values stored in its public fields last. A fresh
    // one starts with MolecularClockTest 0 and an empty CodonsUsed.
    if (!FCaptionSource) FCaptionSource = std::make_unique<TTreeViewFormCaptionSource>(*this);
    TLegendGenerator& legend = LegendGenerator();
    legend.Clear();
    std::string error;
    // States drawn on a tree that is not the time tree take the ancestral-states caption.
    const bool statesShown = FCurrent != RizIvozTreeBox() && FCurrent->GetShowCharState() &&
                             !Ancestors().AncStateModeName().empty();
    if (statesShown && !legend.GenerateLegendFromTemplate("Infer_ancestral_sequences.htm")) {
      UI().ShowMessage("Failed to generate caption: failed to load Infer_ancestral_sequences.htm");
      return;
    }
    // Both tests name statesShown, so exactly one template is loaded per call: the fixed file
    // above, or the one LoadTreeTemplate picks by analysis and box kind.
    if (!statesShown && !LoadTreeTemplate(a, FCurrent->BoxKind, error, legend, FIQTreeLink != nullptr)) {
      UI().ShowMessage("Failed to generate caption: " + error);
      return;
    }
    // The helper keeps pointers to these two locals, so they must live until SetCaptionFlags has
    // run.
    const TCaptionTreeBox box = CaptionBoxValues(*FCurrent);
    const TCaptionTreeWindow window = CaptionWindowValues(*FCaptionSource, *a, *FCurrent);
    TCaptionHelper helper;
    helper.TreeBox = &box;
    helper.TreeViewForm = &window;
    helper.AnalysisInfo = a;
    helper.Analyzer = FState.Analyzer.get();
    helper.IQTreeLink = FIQTreeLink;
    helper.MolecularClockTest = FCaptionSource->MolecularClockTest;
    helper.DisplayingDivTimes = FCurrent->ShowDivergenceTimes;
    helper.DisplayingErrorBars = FCurrent->ShowHeightErrBar;
    // This asks whether the box has ancestral states, not whether they are drawn. For other boxes
    // both helper fields keep their starting values.
    if (FCurrent->isAncState()) {
      helper.AncStateMode = Ancestors().AncStateModeName();
      helper.UseExtendedIupac = Action("ActionAncStateExtended")->isChecked();
    }
    helper.SetCaptionFlags(legend);
    if (a->AnalysisSummary) legend.AssignData(a->AnalysisSummary.get());
    legend.AssignData(FCaptionSource.get());
    legend.SetFlag("DisplayingDivTimes", FCurrent->ShowDivergenceTimes ? "True" : "False");
    legend.SetFlag("DisplayingErrorBars", FCurrent->ShowHeightErrBar ? "True" : "False");
    // The clock rate belongs to the time tree alone; in every other case, or while its text is
    // still empty, the flag is not set at all.
    if (FCurrent == RizIvozTreeBox() && !FClockRateText.empty()) legend.SetFlag("clockRate", FClockRateText);
    FCaptionHtml = legend.GenerateLegendAndReferences();
  } catch (const std::exception& e) {
    // Under a session test the exception goes on to the caller unchanged, where the test can see
    // it; otherwise the user gets a message and the window carries on.
    if (SessionTestMode()) throw;
    UI().ShowErrorMessage(std::string("An application error occurred when refreshing the tree caption: ") +
                          e.what());
    return;
  }
  if (FCaptionDock && FCaptionDock->isVisible()) FCaptionPanel->SetHtml(FCaptionHtml);
  if (QWidget* w = CaptionWindowOf(FCurrent); w && w->isVisible()) SetCaptionWindowHtml(w, FCaptionHtml);
  // The panel gets the text even while its dock is hidden, because CaptionLines and the copy,
  // print and save commands take the caption from the panel.
  if (FCaptionPanel) FCaptionPanel->SetHtml(FCaptionHtml);
}

void TTreeViewForm::BuildCaptionActions() {
  FCaptionPanel = new TCaptionPanel(this);
  FCaptionDock = new QDockWidget(QStringLiteral("Caption"), this);
  // Qt's saveState and restoreState recognise a dock by its object name, so a changed name would
  // lose its place in a stored layout.
  FCaptionDock->setObjectName(QStringLiteral("CaptionDock"));
  FCaptionDock->setWidget(FCaptionPanel);
  // The closable feature is left out, so the dock has no close button. It is hidden by the caption
  // commands, which keep the check mark of CaptionDockInTEAction in step.
  FCaptionDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::BottomDockWidgetArea, FCaptionDock);
  FCaptionDock->hide();
  const auto make = [this](const char* name, const char* caption, std::function<void()> run) {
    return MakeAction(name, caption, std::move(run));
  };
  make("CaptionCopyToClipboardAction", "&Copy to Clipboard", [this] { FCaptionPanel->CopyToClipboard(); });
  make("CaptionPrintAction", "&Print Caption", [this] { CaptionPrintActionExecute(); });
  make("CaptionSaveToTextAction", "&Save to Text File", [this] { CaptionSaveToTextActionExecute(); });
  make("CaptionZoomInAction", "Zoom &In", [this] { CaptionZoom(true); });
  make("CaptionZoomOutAction", "Zoom &Out", [this] { CaptionZoom(false); });
  make("CaptionShowInNewWindowAction", "Display Caption in &New Window",
       [this] { CaptionShowInNewWindowActionExecute(); });
  make("CaptionDockInTEAction", "Show in &Tree Explorer", [this] {
    CaptionDockInTEActionExecute();
  })->setCheckable(true);
  make("CaptionHideAction", "&Hide Caption", [this] { CaptionHideActionExecute(); });
}

void TTreeViewForm::BuildCaptionMenu() {
  QMenu* caption = menuBar()->addMenu(QStringLiteral("&Caption"));
  caption->setObjectName(QStringLiteral("miCaptionExpert"));
  // An empty name stands for a separator. The other names are looked up, so BuildCaptionActions
  // must have run before the menu is built.
  for (const char* name : {"CaptionCopyToClipboardAction", "CaptionSaveToTextAction", "CaptionPrintAction",
                           "", "CaptionZoomInAction", "CaptionZoomOutAction", "",
                           "CaptionShowInNewWindowAction", "CaptionDockInTEAction", "CaptionHideAction"})
    *name ? (void)caption->addAction(Action(name)) : (void)caption->addSeparator();
}

// The new size reaches the screen only through newly generated text, hence the update. If
// UpdateCaption returns early, for instance without an analysis, the size is kept for the next
// caption.
void TTreeViewForm::CaptionZoom(bool in) {
  TStyleSheet& style = LegendGenerator().StyleSheet;
  in ? style.IncreaseFontSize() : style.DecreaseFontSize();
  UpdateCaption();
}

void TTreeViewForm::CaptionSaveToTextActionExecute() {
  const QString file =
      QFileDialog::getSaveFileName(this, QStringLiteral("Save Caption"), QStringLiteral("Caption.txt"),
                                   QStringLiteral("Text Files (*.txt);;All Files (*)"));
  if (file.isEmpty()) return;
  try {
    // Both calls share one try block, so an exception while saving skips the editor and no
    // half-written file is opened.
    FCaptionPanel->SaveToTextFile(file.toStdString());
    OpenFileInEditor(file.toStdString());
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TTreeViewForm::CaptionPrintActionExecute() {
  // This printer lives for one command only; its settings are separate from those of the printer
  // the tree pictures share through Printer().
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    FCaptionPanel->PrintTo(printer);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when printing the caption: ") + e.what());
  }
}

void TTreeViewForm::CaptionShowInNewWindowActionExecute() {
  if (!FCurrent) {
    UI().ShowMessage("Current tree not assigned. This is a bug!");
    return;
  }
  QWidget* w = CaptionWindowOf(FCurrent);
  // A box keeps its caption window once it has one: a second call shows the same window again. The
  // title is taken from the explorer's title at creation and is not renewed here.
  if (!w) {
    w = NewCaptionWindow(this, QString::fromStdString("Caption - " + windowTitle().toStdString()));
    FCaptionWindows.emplace_back(FCurrent, w);
  }
  // The docked caption and the separate windows exclude each other. Showing a window hides the
  // dock and clears its check mark; CaptionDockInTEActionExecute does the reverse.
  FCaptionDock->hide();
  Action("CaptionDockInTEAction")->setChecked(false);
  w->show();
  // The window is shown first because UpdateCaption refreshes only a visible one. The explicit
  // SetCaptionWindowHtml afterwards covers an update that returned early: the window then shows
  // the last caption made and is not blank.
  UpdateCaption();
  SetCaptionWindowHtml(w, FCaptionHtml);
}

void TTreeViewForm::CaptionDockInTEActionExecute() {
  // The windows of all boxes are hidden, not just that of the shown tree. They stay in
  // FCaptionWindows and can be shown again later.
  for (auto& [box, w] : FCaptionWindows)
    if (w->isVisible()) w->hide();
  FCaptionDock->show();
  // A click on a checkable action flips its mark before the command runs. Choosing it while the
  // dock is already showing would therefore clear the mark; setting it here puts it back.
  Action("CaptionDockInTEAction")->setChecked(true);
  UpdateCaption();
}

void TTreeViewForm::CaptionHideActionExecute() {
  for (auto& [box, w] : FCaptionWindows)
    if (w->isVisible()) w->hide();
  // The separate windows are dealt with before this test, so they go away even when the dock is
  // already hidden.
  if (!FCaptionDock->isVisible()) return;
  FCaptionDock->hide();
  Action("CaptionDockInTEAction")->setChecked(false);
}

// Collects plain facts and ready-formatted numbers; TreeStatusLine decides which of them appear
// and in what words. FCurrent is followed without a test, so the caller must have a shown box.
std::string TTreeViewForm::StatusLineText(bool bootstrapTab) {
  TTreeBox& b = *FCurrent;
  if (b.NoOfOTUs() == 0) return "";
  const int t = b.TreeIndex();
  const TTreeList* list = b.TreeList();
  TTreeStatusFacts f;
  f.BootstrapTab = bootstrapTab;
  f.HeightsBox = &b == FState.VaduzazeBox.get() && FState.VaduzazeBox->NoOfTrees() > 0 && b.BoxKind == 2;
  f.HasAnalyzer = FState.Analyzer != nullptr;
  f.VaduzazeWindow = FVaduzazeFlags & (vfRizIvozMain | vfRizIvozLocal);
  f.RizIvozLocal = FVaduzazeFlags & vfRizIvozLocal;
  f.StrictClock = FVaduzazeFlags & vfStrictClocksMain;
  f.ShowsDivergenceTimes = b.ShowDivergenceTimes;
  // This reads f.HeightsBox, which therefore has to be set first.
  f.HasCalibratedNodes = f.HeightsBox && !b.CalibratedNodes.empty();
  f.Subsampling = FState.Analysis && FState.Analysis->IsSubsampling;
  f.HasValue = b.GetIsValue() && list;
  f.HasValue2 = b.GetIsValue2() && list;
  if (list) {
    f.ValueName = list->ValueName;
    f.Value2Name = list->Value2Name;
  }
  f.Value = FormatTreeValue(b.GetTreeValue(t), b.ValueDecimals);
  f.Value2 = FormatTreeValue(b.GetTreeValue2(t), b.Value2Decimals);
  // The same number as Value2, but written with the decimals of the first value.
  f.SecondValue = FormatTreeValue(b.GetTreeValue2(t), b.ValueDecimals);
  f.SBL = FormatTreeValue(b.GetSBL(t), b.ValueDecimals);
  if (FState.Analyzer) {
    f.LogL = FormatTreeValue(static_cast<double>(FState.Analyzer->FittedLogLikelihood()), b.ValueDecimals);
    // The log likelihood takes the place of the tree's value only when the tree list brought none;
    // f.LogL is filled in either case.
    if (!f.HasValue) {
      f.ValueName = "LogL";
      f.Value = f.LogL;
    }
  }
  f.HasFreq = b.isFreq();
  f.Freq = FormatTreeValue(b.GetTreeFreq(t), b.FreqDecimals);
  f.FreqWholeNumbers = b.FreqDecimals == 0;
  f.TotalFreq = FormatTreeValue(b.TotalFrequency(), 0);
  f.BranchLengths = b.isBranchLength();
  f.HasParsimony = FParsimInfo != nullptr;
  f.SBLFull = FormatTreeValue(b.GetSBL(t), 8);
  return TreeStatusLine(f);
}

}  // namespace kest
