// The explorer's View, Subtree and Compute commands, its mouse tools, rooting and the action update.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <utility>

#include "analysis/AnalysisInfo.h"
#include "analysis/TreeType.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/ProgramResources.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/ui/KestWindowInfo.h"
#include "data/OtuInfo.h"
#include "divtime/RizIvozComputer.h"
#include "shell/ActiveData.h"
#include "shell/MainFormFacts.h"
#include "tree/TreeData.h"
#include "treedraw/TreeBox.h"
#include "treedraw/VaduzazeBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treeexplorer/ExplorerViewRules.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/ui/BootstrapFrame.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

namespace {

// These values select a case in ToggleNodeInfo, whose switch names the first three and takes
// kNodeIds as its default. A kind added here without its own case would toggle the node IDs.
enum { kNodeStats, kStatsRange, kDataCoverage, kNodeIds };
// ChooseFontFor takes these values. kScaleFont is handled by its default branch, so a new kind
// needs its own case there and its own arm in the choice of the starting font.
enum { kTaxonFont, kBranchInfoFont, kBLenFont, kTimesFont, kScaleFont };

// The steady clock never runs backwards, so the minimum gap kept by TreeActionListUpdate holds
// even when the system time is set to another value.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The tool cursors: a small glyph beside the arrow's tip, so the armed tool shows where the click lands.
QCursor ToolCursor(int index) {
  // The index is the cursor number that the tool commands hand to ArmTool: 1 for compress, 2 for
  // swap, 3 for flip and 4 for rooting. Both arrays hold eight entries in the same order, so a new
  // tool must be added to both, and to the range test below them.
  static const char* const glyphs[] = {"", "C", "S", "F", "R", "W", "+", "-"};
  // The program's own cursor pictures, where a tool has one; hot spot at their centre.
  static const char* const pictures[] = {"", "compress", "flip", "flipall", "root", "", "zoom", ""};
  if (index <= 0 || index > 7) return QCursor(Qt::ArrowCursor);
  // An empty picture name skips the lookup, so a tool such as number 5 goes straight to the drawn
  // cursor. A resource that isn't found, or whose bytes don't decode, ends up there too.
  if (const TProgramResource* r = *pictures[index] ? FindProgramResource(pictures[index], "CUR") : nullptr) {
    const QImage image =
        QImage::fromData(QByteArray(r->Bytes.data(), static_cast<int>(r->Bytes.size())), "CUR");
    if (!image.isNull()) return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
  }
  // The fallback is drawn on a 24 by 24 pixmap. Three lines meet at (1, 1), which is also the hot
  // spot returned below, and the letter sits in a 15 by 15 cell starting at (9, 9), so it reaches
  // the far edge without covering the tip.
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(1, 1, 9, 9);
  p.drawLine(1, 1, 1, 7);
  p.drawLine(1, 1, 7, 1);
  QFont f = p.font();
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(9, 9, 15, 15), Qt::AlignCenter, QString::fromLatin1(glyphs[index]));
  return QCursor(pm, 1, 1);
}

// A new font from the dialog, or nothing when it is cancelled.
std::optional<TTreeFont> ChooseFont(QWidget* parent, const TTreeFont& start) {
  QFontDialog dialog(TreeDialogFont(start), parent);
  dialog.setObjectName(QStringLiteral("FontDialog"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TreeFontFromDialog(dialog.selectedFont(), start);
}

}  // namespace

// Creates a command as a child of the form, so Qt deletes it with the window. The name becomes the
// object name, the same string that the rest of the form passes to Action(), so changing it here
// means changing it at those places too. The prefix is copied into the connection and needn't
// outlive the call.
QAction* TTreeViewForm::MakeAction(const char* name, const char* caption, std::function<void()> run,
                                   bool checkable, const char* errorPrefix) {
  auto* a = new QAction(QString::fromUtf8(caption), this);
  a->setObjectName(QString::fromLatin1(name));
  a->setCheckable(checkable);
  // The command hangs on triggered, not toggled. setChecked() emits only toggled, so code
  // throughout this form can correct a check without running the command behind it. For a
  // checkable action Qt has already flipped the check when run() starts, so isChecked() there
  // gives the new state.
  connect(a, &QAction::triggered, this, [run = std::move(run), prefix = std::string(errorPrefix)] {
    // Qt doesn't support exceptions that leave a slot, so an error from a command ends here as a
    // message and the event loop goes on.
    try {
      run();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(prefix + e.what());
    }
  });
  return a;
}

// The clock has to be in place before the first timer tick, since TreeActionListUpdate calls it
// without testing it. The groups below only create actions; placing them in menus is left to
// BuildViewMenus, which looks them up by name.
void TTreeViewForm::BuildViewActions() {
  FActionClock = SteadyMs;
  BuildTreeShapeActions();
  BuildToolActions();
  BuildDisplayToggleActions();
  BuildMarkerActions();
  BuildTimeDisplayActions();
  BuildDrawingRuleActions();
  BuildFontActions();
  BuildTimeTreeActions();
  FActionTimer = new QTimer(this);
  // The timer ticks twice as often as the update may run. After a run at 0 ms the tick at 250 ms
  // returns early and the one at 500 ms runs, so a refused tick delays the next update by only a
  // quarter of a second.
  FActionTimer->setInterval(250);
  connect(FActionTimer, &QTimer::timeout, this, [this] { TreeActionListUpdate(); });
  FActionTimer->start();
}

// The five style actions are checkable but not grouped by Qt. ApplyTreeStyle sets their checks
// from the box after a click, which keeps them exclusive.
void TTreeViewForm::BuildTreeShapeActions() {
  MakeAction(
      "ActionRectangular", "&Rectangular", [this] { ActionRectangularExecute(); }, true);
  MakeAction(
      "ActionSlanted", "&Straight", [this] { ApplyTreeStyle(tsTraditional, bsStraight); }, true);
  MakeAction(
      "ActionCurved", "&Curved", [this] { ApplyTreeStyle(tsTraditional, bsCurved); }, true);
  // Radiation and circle pass bsRectangular only to fill the parameter: ApplyTreeStyle stores the
  // branch style for tsTraditional alone, so the box keeps the branch style it had.
  MakeAction(
      "ActionRadial", "R&adiation", [this] { ApplyTreeStyle(tsRadiation, bsRectangular); }, true);
  MakeAction(
      "ActionCircular", "C&ircle", [this] { ApplyTreeStyle(tsCircle, bsRectangular); }, true);
  MakeAction(
      "ActionBalancedTree", "Sort Tree for &Balanced Shape", [this] { ToggleArrangement(true); }, true);
  MakeAction(
      "ActionInputOrderTree", "Sort Tree by &Input Order", [this] { ToggleArrangement(false); }, true);
  // The Subtree menu's own entries for the two orders: a click runs the order's action, and the check
  // follows the action however it is set (a sort by year, a session, a tree list clear both).
  for (const auto& [item, action] : {std::pair{"SortClusterShapeItem", "ActionBalancedTree"},
                                     std::pair{"SortClusterOrderItem", "ActionInputOrderTree"}}) {
    // The order's action is looked up by name, so both must have been made before this loop runs.
    QAction* order = Action(action);
    QAction* entry = MakeAction(
        item, order->text().toUtf8().constData(), [order] { order->trigger(); }, true);
    // The link runs one way, so it can't loop. With both off, a click checks the entry, trigger()
    // checks the order, and toggled(true) then sets the entry to the value it already has.
    connect(order, &QAction::toggled, entry, &QAction::setChecked);
  }
  // Offered only when the taxa carry the metadata (AssignOtuInfos).
  for (QAction* a :
       {MakeAction(
            "ActionSortTreeByYear", "By Year", [this] { ActionSortTreeByYearExecute(); }, true),
        MakeAction("ActionSortByContinent", "By Continent",
                   [this] { SortCurrentBy(&TTreeBox::SortByContinent); }),
        MakeAction("SortTreeByGroup", "By Group", [this] { SortCurrentBy(&TTreeBox::SortByGroup); })}) {
    // These start hidden and disabled because no taxon records are known yet.
    a->setVisible(false);
    a->setEnabled(false);
  }
}

void TTreeViewForm::BuildToolActions() {
  MakeAction(
      "ActionPoint", "Activate &Pointer", [this] { ActionPointExecute(); }, true);
  MakeAction(
      "ActionFlip", "&Flip Subtree", [this] { ActionFlipExecute(); }, true);
  MakeAction(
      "ActionSwap", "S&wap Subtree", [this] { ActionSwapExecute(); }, true);
  MakeAction(
      "ActionCompress", "&Compress/Expand Subtree", [this] { ActionCompressExecute(); }, true);
  QAction* resize = MakeAction(
      "ActionResize", "&Resize Tree", [this] { ActionResizeExecute(); }, true);
  resize->setData(152);
  MakeAction(
      "ActionRootOnBranch", "&Root Tree", [this] { ActionRootOnBranchExecute(); }, true);
  MakeAction(
      "ActionRootOnMidpoint", "Root on &Midpoint", [this] { ActionRootOnMidpointExecute(); }, true);
  MakeAction("ActionRootByOutgroup", "Root on Outgroup", [this] { ActionRootByOutgroupExecute(); });
  MakeAction("RootTreeFinishedAction", "&Finished", [this] { RootTreeFinishedActionExecute(); });
  // FToolAction must name a real tool from the start: the flip and compress commands compare it
  // with themselves to decide whether to stay armed, and some paths pass it back to ArmTool.
  FToolAction = Action("ActionPoint");
  FToolAction->setChecked(true);

  // Fits one direction by fitting the tree and then putting the other direction's old value back.
  // With 20 pixels per taxon and a width of 400, a horizontal fit saves both, lets AutoSizeTree
  // run, and restores the 20, so the taxon spacing stays as the user had it. Trees not in the
  // traditional style are left alone.
  auto fit = [this](bool horizontal, bool vertical) {
    TTreeBox* b = FCurrent;
    if (!b || b->NoOfOTUs() == 0 || b->TreeStyle() != tsTraditional) return;
    const int32_t ppo = b->PixelsPerOTU(), width = b->TreeWidth();
    AutoSizeTree(false);
    if (!vertical) b->SetPixelsPerOTU(ppo);
    if (!horizontal) b->SetTreeWidth(width);
    RefreshCurrentBox();
  };
  MakeAction("ActionHorizAutoSize", "Auto-size Tree Horizontally", [fit] { fit(true, false); });
  MakeAction("ActionVertAutoSize", "Auto-size Tree Vertically", [fit] { fit(false, true); });
}

void TTreeViewForm::BuildDisplayToggleActions() {
  MakeAction(
      "ActionTopology", "Toggle Scaling of &Tree", [this] { ActionTopologyExecute(); }, true);
  MakeAction(
      "DisplayTaxaNamesAction", "Toggle Display of Taxa &Names",
      [this] {
        if (!FCurrent) return;
        FCurrent->SetShowOTUName(!FCurrent->ShowOTUName());
        RefreshCurrentBox();
      },
      true);
  MakeAction(
      "ActionMarkerDisplay", "Toggle Display of Taxon &Marker",
      [this] {
        OriTreeBox().SetShowOTUMarker(!OriTreeBox().ShowOTUMarker());
        RefreshCurrentBox();
      },
      true);
  MakeAction(
      "ActionNodeIdsDisplay", "Toggle Display of Node &IDs", [this] { ToggleNodeInfo(kNodeIds); }, true);
  MakeAction(
      "ActionBranchInfoDisplay", "Toggle Display of Node &Stats", [this] { ToggleNodeInfo(kNodeStats); },
      true);
  MakeAction(
      "ActionStatsRangeDisplay", "Toggle Display of Stats &Range", [this] { ToggleNodeInfo(kStatsRange); },
      true);
  MakeAction(
      "ActionDataCoverageDisplay", "Toggle Display of &Data Coverage",
      [this] { ToggleNodeInfo(kDataCoverage); }, true);
  MakeAction(
      "ActionBranchLengthDisplay", "Toggle Display of &Branch Lengths",
      [this] {
        // The box is read from FCurrent when the command runs, not when the action is built, so
        // one action serves whichever tab is in front. The same holds for the other commands here.
        if (!FCurrent) return;
        FCurrent->SetShowBLen(!FCurrent->ShowBLen());
        Action("ActionBranchLengthDisplay")->setChecked(FCurrent->ShowBLen());
        RepaintCurrentBox();
      },
      true);
  MakeAction(
      "ActionScaleBarDisplay", "Toggle Display of S&cale Bar",
      [this] {
        if (!FCurrent) return;
        // This takes the value from the check instead of inverting the box's flag. It relies on Qt
        // having flipped the check before the command, and it brings box and check into agreement
        // even if they had drifted apart.
        FCurrent->ShowScale = Action("ActionScaleBarDisplay")->isChecked();
        RefreshCurrentBox();
      },
      true);
}

void TTreeViewForm::BuildMarkerActions() {
  auto markers = [this](bool geneDups) {
    if (!FCurrent) return;
    // The new value is the opposite of what the current box shows, and is then written to the
    // original, bootstrap and time tree boxes. Boxes that disagreed before therefore agree
    // afterwards. The time tree box may not exist, hence the pointer test in the loop.
    const bool v = !(geneDups ? FCurrent->ShowGeneDupMarkers : FCurrent->ShowSpeciationMarkers);
    for (TTreeBox* box : {&OriTreeBox(), &BootTreeBox(), RizIvozTreeBox()})
      if (box) (geneDups ? box->ShowGeneDupMarkers : box->ShowSpeciationMarkers) = v;
    Action(geneDups ? "ActionDisplayGeneDupMarkers" : "ActionDisplaySpeciationMarkers")->setChecked(v);
    RefreshCurrentBox();
  };
  MakeAction(
      "ActionDisplayGeneDupMarkers", "Toggle Display of &Gene Duplication Markers",
      [markers] { markers(true); }, true);
  MakeAction(
      "ActionDisplaySpeciationMarkers", "Toggle Display of S&peciation Markers",
      [markers] { markers(false); }, true);
  MakeAction(
      "ActionDisplaySpeciesNames", "Toggle Display of S&pecies Names",
      [this] {
        TTreeBox& ori = OriTreeBox();
        ori.SetShowSpeciesName(!ori.ShowSpeciesName());
        // The original tree decides for the others. Its new setting is copied to the boxes that
        // hold taxa, and the taxon names get the opposite value, so turning species names on turns
        // taxon names off and the reverse.
        const bool species = ori.ShowSpeciesName();
        for (TTreeBox* box : {&ori, &BootTreeBox(), RizIvozTreeBox()}) {
          if (!box || box->NoOfOTUs() == 0) continue;
          box->SetShowSpeciesName(species);
          box->SetShowOTUName(!species);
        }
        RefreshCurrentBox();
      },
      true);
}

void TTreeViewForm::BuildTimeDisplayActions() {
  // Shared body of the three time display commands. The pointer to member says which flag to flip,
  // and anything but one of the two time tree boxes is refused, since the other trees carry no
  // times to show.
  auto timed = [this](const char* name, bool TTreeCustomControl::*member, bool rebuild) {
    TTreeBox* b = FCurrent;
    if (!b || !(b == RizIvozTreeBox() || (CustomVaduzazeBox() && b == CustomVaduzazeBox()))) return;
    b->*member = !(b->*member);
    Action(name)->setChecked(b->*member);
    // The marker for calibrated nodes follows the divergence times. The timescale command writes
    // the same flag, so whichever of the two ran last decides whether the markers show.
    if (member == &TTreeCustomControl::ShowDivergenceTimes)
      b->ShowCalibratedNodeMarker = b->ShowDivergenceTimes;
    // Times or bars turned on make room: the time tree stops showing ancestral states.
    const bool makesRoom =
        member == &TTreeCustomControl::ShowDivergenceTimes || member == &TTreeCustomControl::ShowHeightErrBar;
    // This applies only when the flag has just been turned on: turning times or bars off doesn't
    // bring the ancestral states back.
    if (makesRoom && b->*member && b == RizIvozTreeBox() && b->GetShowCharState())
      FAncestors->ActionAncStateShowNoneExecute();
    // Error bars ask for a full refresh, while the times and the hiding of overlaps are satisfied
    // with a repaint of the existing layout.
    if (rebuild)
      RefreshCurrentBox();
    else
      RepaintCurrentBox();
    if (makesRoom) UpdateCaption();
  };
  MakeAction(
      "ActionDisplayDivergenceTimes", "Toggle Display of Divergence &Times",
      [timed] { timed("ActionDisplayDivergenceTimes", &TTreeCustomControl::ShowDivergenceTimes, false); },
      true);
  MakeAction(
      "ActionDisplayErrorBars", "Toggle Display of &Node Height Error Bars",
      [timed] { timed("ActionDisplayErrorBars", &TTreeCustomControl::ShowHeightErrBar, true); }, true);
  MakeAction(
      "ActionHideOverlappingDivTimes", "Hide Overlapping Divergence Times",
      [timed] {
        timed("ActionHideOverlappingDivTimes", &TTreeCustomControl::HideOverlappingDivTimes, false);
      },
      true);
}

void TTreeViewForm::BuildDrawingRuleActions() {
  // Copies the action's check into the box's flag, so after the command the two agree. It acts on
  // the current box only.
  auto flag = [this](const char* name, bool TTreeCustomControl::*member) {
    if (!FCurrent) return;
    FCurrent->*member = Action(name)->isChecked();
    RefreshCurrentBox();
  };
  MakeAction(
      "ActionEqualBranchLengths", "Equal Branch Lengths",
      [flag] { flag("ActionEqualBranchLengths", &TTreeCustomControl::EqualBranchLengths); }, true);
  MakeAction(
      "AllowNegativeStatsAction", "Allow Negative Node Stat Values",
      [flag] { flag("AllowNegativeStatsAction", &TTreeCustomControl::AllowNegativeStats); }, true);
  MakeAction(
      "DisplayNetBootstrapAction", "Show Mean BCL Values", [this] { DisplayNetBootstrapActionExecute(); },
      true);
  MakeAction(
      "ActionAlignTaxaNames", "Align Taxa Names",
      [this, flag] {
        // Names are aligned only in the traditional style. Qt has already flipped the check by
        // now, so on a circular tree with AlignNames false a click would leave the item checked
        // with nothing changed; the stored value is put back and the command ends.
        if (FCurrent && FCurrent->TreeStyle() != tsTraditional) {
          Action("ActionAlignTaxaNames")->setChecked(FCurrent->AlignNames);
          return;
        }
        flag("ActionAlignTaxaNames", &TTreeCustomControl::AlignNames);
      },
      true);
  MakeAction(
      "ActionHideOverlappingTaxa", "Hide &Overlapping Taxa",
      [this] {
        const bool v = Action("ActionHideOverlappingTaxa")->isChecked();
        // The current box is listed on its own because it may be the custom time tree, which isn't
        // among the other three. If it is one of them it is written twice with the same value.
        for (TTreeBox* box : {FCurrent, &OriTreeBox(), &BootTreeBox(), RizIvozTreeBox()})
          if (box) box->HideOverlappingTaxa = v;
        RepaintCurrentBox();
      },
      true);
  // Sets only the starting check. No command runs, since setChecked() doesn't emit triggered.
  Action("ActionHideOverlappingTaxa")->setChecked(true);
  MakeAction(
      "ActionCondensed", "Compute &Condensed Tree", [this] { ActionCondensedExecute(); }, true);
  MakeAction(
      "ActionConsensus", "Compute Con&sensus Tree", [this] { ActionConsensusExecute(); }, true);
}

void TTreeViewForm::BuildFontActions() {
  MakeAction("ActionTaxonFont", "&Taxon Name Font", [this] { ChooseFontFor(kTaxonFont); });
  MakeAction("ActionBranchInfoFont", "Branch &Information Font", [this] { ChooseFontFor(kBranchInfoFont); });
  MakeAction("ActionBLenFont", "&Branch Length Font", [this] { ChooseFontFor(kBLenFont); });
  MakeAction("ActionTimesFont", "&Divergence Times Font", [this] { ChooseFontFor(kTimesFont); });
  MakeAction("ActionScaleBarFont", "&Scale Bar Font", [this] { ChooseFontFor(kScaleFont); });
  MakeAction("UseDefaultFontsAction", "&Use Default Fonts", [this] {
    // The defaults are built in the form's own fields first and then handed to the boxes by
    // ApplyFonts. The four information fonts are set to size 10, while the taxon font keeps the
    // default size of TTreeFont.
    FOtuFont = FBLensFont = FStatsFont = FTimesFont = FScaleFont = TTreeFont();
    FStatsFont.Size = FTimesFont.Size = FBLensFont.Size = FScaleFont.Size = 10;
    ApplyFonts();
    for (TTreeBox* box : {&OriTreeBox(), &BootTreeBox(), RizIvozTreeBox()}) {
      if (!box || box->NoOfTrees() == 0) continue;
      // Unlike ChooseFontFor, which spares groups and subtrees with a font of their own, the reset
      // overwrites the font of each group and subtree entry.
      for (TNodeAttribList* list : {&box->GroupAttribList(), &box->SubtreeAttribList()})
        for (int i = 0; i < list->Count(); ++i) list->Items(i)->Font = FOtuFont;
      box->SetOTUFont(FOtuFont);
    }
    RefreshCurrentBox();
  });
}

void TTreeViewForm::BuildTimeTreeActions() {
  MakeAction(
      "ActionRizivoz", "Compute &Vaduzaze", [this] { ActionRizIvozExecute(); }, true);
  BuildVaduzazeActions();
  MakeAction("DedurodaAction", "DeduRoda", [this] { DedurodaActionExecute(); });
  MakeAction(
      "ToggleTimescaleAction", "Toggle Display of &Timescale",
      [this] {
        if (!FCurrent) return;
        // One check drives two flags: the scale and the markers on calibrated nodes appear and
        // disappear together.
        FCurrent->ShowTimeScale = FCurrent->ShowCalibratedNodeMarker =
            Action("ToggleTimescaleAction")->isChecked();
        RepaintCurrentBox();
      },
      true);
  MakeAction("ActionAddCalibration", "Calibrate the Selected &Node",
             [this] { ActionAddCalibrationExecute(); });
  MakeAction("ActionMolecularClock", "Calibrate Molecular Clock",
             [] { UI().ShowErrorMessage("The molecular clock action is deprecated"); });
}

// Places the finished actions in the menus, the toolbar and the tree's context menu. One QAction
// object serves every place it is added to, so its check, enabled and visible states need setting
// only once. Actions named here must exist before this runs.
void TTreeViewForm::BuildViewMenus(QMenu* subtree, QMenu* view, QToolBar* bar) {
  for (const char* name : {"ActionFlip", "ActionSwap", "ActionCompress", "ActionRootOnBranch"})
    subtree->addAction(Action(name));
  subtree->addSeparator();
  subtree->addAction(Action("SortClusterShapeItem"));
  subtree->addAction(Action("SortClusterOrderItem"));
  QMenu* style = view->addMenu(QStringLiteral("Tree/Branch St&yle"));
  style->setObjectName(QStringLiteral("TreeStyleMenu"));
  for (const char* name :
       {"ActionRectangular", "ActionSlanted", "ActionCurved", "ActionRadial", "ActionCircular"})
    style->addAction(Action(name));
  view->addAction(Action("ActionHorizAutoSize"));
  view->addAction(Action("ActionVertAutoSize"));
  view->addAction(Action("ActionTopology"));
  view->addSeparator();
  for (const char* name :
       {"ActionRootOnMidpoint", "ActionRootByOutgroup", "ActionBalancedTree", "ActionInputOrderTree",
        "ActionSortTreeByYear", "ActionSortByContinent", "SortTreeByGroup"})
    view->addAction(Action(name));
  QMenu* show = view->addMenu(QStringLiteral("S&how/Hide"));
  show->setObjectName(QStringLiteral("ShowHideMenu"));
  for (const char* name :
       {"DisplayTaxaNamesAction", "ActionMarkerDisplay", "ActionNodeIdsDisplay", "ActionBranchInfoDisplay",
        "ActionStatsRangeDisplay", "ActionDataCoverageDisplay", "ActionBranchLengthDisplay",
        "ActionScaleBarDisplay", "ToggleTimescaleAction", "ActionDisplayDivergenceTimes",
        "ActionDisplayErrorBars", "ActionHideOverlappingDivTimes", "ActionDisplaySpeciesNames",
        "ActionDisplayGeneDupMarkers", "ActionDisplaySpeciationMarkers", "ActionEqualBranchLengths",
        "ActionAlignTaxaNames", "ActionHideOverlappingTaxa", "AllowNegativeStatsAction"}) {
    // The marker items of a gene-duplication tree get a separator of their own.
    if (std::string_view(name) == "ActionDisplayGeneDupMarkers") show->addSeparator()->setObjectName("N2");
    show->addAction(Action(name));
  }
  QMenu* fonts = view->addMenu(QStringLiteral("&Fonts"));
  fonts->setObjectName(QStringLiteral("FontsMenu"));
  for (const char* name : {"ActionTaxonFont", "ActionBranchInfoFont", "ActionBLenFont", "ActionTimesFont",
                           "ActionScaleBarFont", "UseDefaultFontsAction"})
    fonts->addAction(Action(name));
  // Compute goes before Windows.
  auto* compute = new QMenu(QStringLiteral("&Compute"), this);
  compute->setObjectName(QStringLiteral("ComputeMenu"));
  for (const char* name : {"ActionCondensed", "ActionConsensus", "ActionRizivoz", "ActionRecalibrateVaduzaze",
                           "ActionAddCalibration", "DedurodaAction"})
    compute->addAction(Action(name));
  // If no Windows menu is found this stays null, and Qt then appends the new menus at the end of
  // the bar. Otherwise both are inserted in front of the same entry, giving Compute, Developer,
  // Windows.
  QAction* before = nullptr;
  for (QAction* a : menuBar()->actions())
    if (a->menu() && a->menu()->objectName() == QLatin1String("WindowsMenuItem")) before = a;
  menuBar()->insertMenu(before, compute);
  auto* developer = new QMenu(QStringLiteral("&Developer"), this);
  developer->setObjectName(QStringLiteral("DeveloperMenu"));
  developer->addAction(Action("DisplayNetBootstrapAction"));
  // insertMenu returns the menu's entry in the bar, and it is that entry which is hidden outside
  // developer mode. The action inside exists either way, so code that looks it up by name still
  // finds it.
  menuBar()->insertMenu(before, developer)->setVisible(IsDeveloper());

  bar->addSeparator();
  FTreeStyleBtn = new QToolButton(bar);
  FTreeStyleBtn->setObjectName(QStringLiteral("TreeStyleBtn2"));
  FTreeStyleBtn->setText(QStringLiteral("Style"));
  // The button shows the same menu object as the View menu, and the view menu remains its owner.
  // InstantPopup opens it on a plain click, as the button has no command of its own.
  FTreeStyleBtn->setMenu(style);
  FTreeStyleBtn->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(FTreeStyleBtn);
  for (const char* name : {"ActionPoint", "ActionFlip", "ActionSwap", "ActionCompress", "ActionRootOnBranch",
                           "ActionResize", "ActionTopology"})
    bar->addAction(Action(name));

  FTreePopupMenu = new QMenu(this);
  FTreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
  for (const char* name : {"ActionEditTaxonName", "ActionFlip", "ActionSwap", "ActionCompress",
                           "ActionRootOnBranch", "ActionTimesFont", "ActionMolecularClock"})
    FTreePopupMenu->addAction(Action(name));
  // A clade's sparse-learning analysis starts from the node the user right-clicked.
  FTreePopupMenu->addSeparator();
  FTreePopupMenu->addAction(Action("VelmoraAction"));
}

// ---- Small services ----

void TTreeViewForm::RepaintCurrentBox() {
  if (QWidget* view = CurrentTreeView()) static_cast<TTreePictureWidget*>(view)->Refresh();
  if (FCurrent) FCurrent->Changed(TBoxChange::Options);
}

// Finds the widget that hosts the current box, or null when the box isn't hosted, so callers test
// the result. The casts elsewhere rely on FHosted holding only TTreePictureWidget views.
QWidget* TTreeViewForm::CurrentTreeView() const {
  for (const auto& [box, view] : FHosted)
    if (box == FCurrent) return view;
  return nullptr;
}

// The cursor goes to every hosted view, so the armed tool stays visible after a change of tab. It
// is set on the viewport, the child widget that receives the mouse in a Qt scroll area.
void TTreeViewForm::SetToolCursor(int32_t index) {
  FToolCursor = index;
  for (const auto& [box, view] : FHosted)
    static_cast<TTreePictureWidget*>(view)->viewport()->setCursor(ToolCursor(index));
}

// Exactly one tool is checked: the armed one.
void TTreeViewForm::ArmTool(QAction* action, int32_t cursor) {
  // The action and the cursor are kept separately because the pointer and the resize tool both use
  // cursor 0: the number alone doesn't identify the tool. The loop then rewrites the six checks,
  // which also corrects the one Qt flipped on the click.
  FToolAction = action;
  for (const char* name :
       {"ActionPoint", "ActionFlip", "ActionSwap", "ActionCompress", "ActionResize", "ActionRootOnBranch"}) {
    QAction* a = Action(name);
    a->setChecked(a == action);
  }
  SetToolCursor(cursor);
}

// Applies the chosen order again after an operation that may have disturbed it, such as rerooting
// or loading another tree. With neither order checked, as after a manual flip or a sort by year,
// the branches stay as they are.
void TTreeViewForm::SortAsChecked(TTreeBox& box) {
  if (box.NoOfOTUs() == 0) return;
  if (Action("ActionBalancedTree")->isChecked())
    box.SortBalanced();
  else if (Action("ActionInputOrderTree")->isChecked())
    box.SortInInputOrder();
}

// ---- Styles and arrangement ----

void TTreeViewForm::ApplyTreeStyle(TTreeStyle style, TBranchStyle branches) {
  TTreeBox* b = FCurrent;
  // A radiation drawing spreads the tree by its branch lengths, so it is refused for a tree
  // without them.
  if (b && b->NoOfOTUs() > 0 && !(style == tsRadiation && !b->isBranchLength())) {
    // Radiation and topology-only exclude each other. ActionTopologyExecute handles the opposite
    // direction by leaving radiation when topology is turned on.
    if (style == tsRadiation) b->SetShowTopologyOnly(false);
    b->SetTreeStyle(style);
    if (style == tsTraditional) b->BranchStyle = branches;
    if (style == tsTraditional && branches == bsRectangular) {
      if (FState.BootHasTrees || BootTreeBox().NoOfTrees() > 0) {
        TTreeBox& other = b == &OriTreeBox() ? BootTreeBox() : OriTreeBox();
        other.SetTreeStyle(b->TreeStyle());
        other.BranchStyle = b->BranchStyle;
      }
    } else {
      ApplyTreeStyleToAllBoxes();
    }
    FTreeStyleImage = TreeStyleImage(b->TreeStyle(), b->BranchStyle);
    if (style != tsRadiation) FTabs->setEnabled(true);
    RefreshCurrentBox();
  }
  // The checks show the box's style, also when the command changed nothing.
  if (b) {
    // Qt has changed the clicked item's check before this point. If radiation is chosen for a
    // rectangular tree without branch lengths, the block above is skipped, the style is still
    // tsTraditional, and these lines uncheck Radiation and check Rectangular again.
    const TTreeStyle s = b->TreeStyle();
    Action("ActionRectangular")->setChecked(s == tsTraditional && b->BranchStyle == bsRectangular);
    Action("ActionSlanted")->setChecked(s == tsTraditional && b->BranchStyle == bsStraight);
    Action("ActionCurved")->setChecked(s == tsTraditional && b->BranchStyle == bsCurved);
    Action("ActionRadial")->setChecked(s == tsRadiation);
    Action("ActionCircular")->setChecked(s == tsCircle);
  }
}

// Copies the current box's style to the other boxes that hold trees. FCurrent must not be null,
// which ApplyTreeStyle has tested before it calls here.
void TTreeViewForm::ApplyTreeStyleToAllBoxes() {
  const TTreeStyle s = FCurrent->TreeStyle();
  std::vector<TTreeBox*> boxes;
  if (OriTreeBox().NoOfTrees() > 0) boxes.push_back(&OriTreeBox());
  // The bootstrap box is left out when the style is radiation and keeps the style it had.
  if ((FState.BootHasTrees || BootTreeBox().NoOfTrees() > 0) && s != tsRadiation)
    boxes.push_back(&BootTreeBox());
  if (RizIvozTreeBox() && RizIvozTreeBox()->NoOfTrees() > 0) boxes.push_back(RizIvozTreeBox());
  if (CustomVaduzazeBox()) boxes.push_back(CustomVaduzazeBox());
  for (TTreeBox* box : boxes) {
    if (box == FCurrent) continue;
    box->SetTreeStyle(s);
    // The branch style matters only to the traditional drawing; for the other styles each box
    // keeps its own, ready for a later return.
    if (s == tsTraditional) box->BranchStyle = FCurrent->BranchStyle;
  }
}

// Expects the chosen action to be checked already. A click does that by itself; InitForWizard has
// to set the check first, or the call would return without sorting.
void TTreeViewForm::ToggleArrangement(bool balanced) {
  QAction* self = Action(balanced ? "ActionBalancedTree" : "ActionInputOrderTree");
  QAction* other = Action(balanced ? "ActionInputOrderTree" : "ActionBalancedTree");
  if (!self->isChecked()) return;  // switched off: the order stays as it is
  other->setChecked(false);
  // The original and bootstrap boxes are both sorted, whichever is shown, so that the order is the
  // same after a change of tab.
  for (TTreeBox* box : {&OriTreeBox(), &BootTreeBox()}) {
    if (box->NoOfTrees() == 0) continue;
    if (balanced)
      box->SortBalanced();
    else
      box->SortInInputOrder();
  }
  RefreshCurrentBox();
}

void TTreeViewForm::ActionSortTreeByYearExecute() {
  if (!Action("ActionSortTreeByYear")->isChecked()) return;
  // With both standard orders cleared, SortAsChecked does nothing later, so a reroot or topology
  // change doesn't replace the order by year with one of them.
  Action("ActionBalancedTree")->setChecked(false);
  Action("ActionInputOrderTree")->setChecked(false);
  SortCurrentBy(&TTreeBox::SortByYear);
}

void TTreeViewForm::SortCurrentBy(void (TTreeBox::*sort)()) {
  if (!FCurrent || FCurrent->NoOfOTUs() == 0) return;
  (FCurrent->*sort)();
  RefreshCurrentBox();
}

// One record with a value is enough to offer a sort: years of -1 and 2004 offer the sort by year,
// since 0 and above count as known. Null entries are skipped, and a null list leaves the actions
// and boxes untouched.
void TTreeViewForm::AssignOtuInfos(const std::vector<TOtuInfo*>* infos) {
  if (!infos) return;
  bool group = false, year = false, continent = false;
  for (const TOtuInfo* o : *infos) {
    if (!o) continue;
    group = group || !o->GetGpName().empty();
    year = year || o->GetYear() >= 0;
    continent = continent || !o->GetContinent().empty();
  }
  const std::pair<const char*, bool> offers[] = {
      {"SortTreeByGroup", group}, {"ActionSortTreeByYear", year}, {"ActionSortByContinent", continent}};
  for (const auto& [name, offered] : offers) {
    Action(name)->setVisible(offered);
    Action(name)->setEnabled(offered);
  }
  // The records stay with the analysis, which lives as long as the window.
  for (TTreeBox* box : {&OriTreeBox(), &BootTreeBox()}) box->SetOtuInfos(infos);
}

void TTreeViewForm::ToggleNodeInfo(int kind) {
  TTreeBox* b = FCurrent;
  if (!b) return;
  // The box's setters turn the other three off.
  switch (kind) {
    case kNodeStats:
      b->SetShowStats(!b->ShowStats());
      break;
    case kStatsRange:
      b->SetShowStatsRange(!b->ShowStatsRange());
      break;
    case kDataCoverage:
      b->SetShowDataCoverage(!b->ShowDataCoverage());
      break;
    default:
      b->SetShowNodeIds(!b->ShowNodeIds());
      break;
  }
  // The four checks are read back from the box, not set from the kind, because turning one display
  // on changes the others as well.
  Action("ActionBranchInfoDisplay")->setChecked(b->ShowStats());
  Action("ActionStatsRangeDisplay")->setChecked(b->ShowStatsRange());
  Action("ActionDataCoverageDisplay")->setChecked(b->ShowDataCoverage());
  Action("ActionNodeIdsDisplay")->setChecked(b->ShowNodeIds());
  RefreshCurrentBox();
}

// The flag is changed before the style because a switch to radiation would clear it, while the
// switch to rectangular made here leaves it set. Aligned names and equal branch lengths are
// dropped when the topology view starts and aren't restored when it ends.
void TTreeViewForm::ActionTopologyExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  b->SetShowTopologyOnly(!b->ShowTopologyOnly());
  if (b->ShowTopologyOnly()) {
    if (b->TreeStyle() == tsRadiation) ActionRectangularExecute();
    b->AlignNames = false;
    b->EqualBranchLengths = false;
  }
  Action("ActionTopology")->setChecked(b->ShowTopologyOnly());
  SortAsChecked(*b);
  RefreshCurrentBox();
}

// ---- Mouse tools ----

void TTreeViewForm::ActionPointExecute() {
  ArmTool(Action("ActionPoint"), 0);
}

// Flip mirrors the focused cluster, swap exchanges the focused node's children; without a focused node the
// command arms its tool, or disarms it when its cursor is shown.
void TTreeViewForm::FlipOrSwap(bool mirror) {
  TTreeBox* b = FCurrent;
  QAction* self = Action(mirror ? "ActionFlip" : "ActionSwap");
  // These numbers must match the cursor table in ToolCursor, where 3 is the flip and 2 the swap.
  // The comparison with FToolCursor further down uses them to tell whether the tool is already
  // armed.
  const int32_t cursor = mirror ? 3 : 2;
  if (!b) return;
  // A focus on a branch is turned into one on the node with the same index, so the code below has
  // only node focus to handle.
  if (b->BranchFocused) b->FocusOnNode(b->FocusIndex);
  if (b->NodeFocused) {
    if (mirror)
      b->FlipAllCluster();
    else
      b->FlipCluster();
    // The order has now been changed by hand. If a sorting action stayed checked, the next
    // SortAsChecked would undo the flip.
    Action("ActionBalancedTree")->setChecked(false);
    Action("ActionInputOrderTree")->setChecked(false);
    // Flipping at the root can bring a different cluster to des2, the side shown as the outgroup
    // in wizard mode, so the highlight is set again from the new des2.
    if (mirror && FWizardMode && b->IsRootFocused()) {
      b->HighlightOutgroup(0x0000FF, b->Root->des2->index);
      b->BuildTree();
    }
    // A tool that was armed stays armed, so several nodes can be handled in a row. If the command
    // was run with another tool armed, the form returns to the pointer.
    ArmTool(FToolAction == self ? self : Action("ActionPoint"), FToolAction == self ? cursor : 0);
    RepaintCurrentBox();
  } else if (FToolCursor == cursor) {
    ActionPointExecute();
  } else {
    ArmTool(self, cursor);
  }
}

void TTreeViewForm::ActionCompressExecute() {
  TTreeBox* b = FCurrent;
  QAction* self = Action("ActionCompress");
  if (!b) return;
  if (b->BranchFocused) b->FocusOnNode(b->FocusIndex);
  // The root can't be compressed, since that would fold the whole tree into one mark. It gets a
  // branch of its own at the end.
  if (b->NodeFocused && !b->IsRootFocused()) {
    const int index = b->FocusIndex;
    TNodeAttrib attrib;
    // The node's existing attributes are loaded first, so that writing them back changes only the
    // compression flags. A node without attributes starts from a default TNodeAttrib.
    if (b->NodeIsAttributeHolder(index)) b->GetSubtreeAttrib(attrib, index);
    attrib.ManualCompressed = !attrib.ManualCompressed;
    // A compression chosen by hand replaces the automatic one, so the node doesn't count as both.
    // Expanding it leaves IsAutoCompressed as it was.
    if (attrib.ManualCompressed) attrib.IsAutoCompressed = false;
    b->SetSubtreeAttrib(attrib, index);
    b->BuildTree();
    ArmTool(FToolAction == self ? self : Action("ActionPoint"), FToolAction == self ? 1 : 0);
  } else if (!b->NodeFocused) {
    if (FToolCursor == 1)
      ActionPointExecute();
    else
      ArmTool(self, 1);
  } else {
    // With the root focused there is nothing to do, but Qt has flipped this action's check. Arming
    // the current tool again restores the checks and the cursor.
    ArmTool(FToolAction, FToolCursor);
  }
  RepaintCurrentBox();
}

// The mode itself, not the cursor, says whether resizing is on, because the resize tool shares
// cursor 0 with the pointer.
void TTreeViewForm::ActionResizeExecute() {
  if (IsResizeMode()) {
    EndResizeMode();
    ActionPointExecute();
  } else {
    BeginResizeMode();
    ArmTool(Action("ActionResize"), 0);
  }
}

// ---- Rooting ----

void TTreeViewForm::RootOnNames(TTreeBox& box, const std::vector<std::string>& names) {
  if (box.NoOfOTUs() == 0 || names.empty()) return;
  // The taxa are marked first: the box roots only a tree that carries marks.
  TStringList list;
  list.AddStrings(names);
  // The taxa are nodes 1 to NoOfOTUs, counted from 1. The assignment writes true or false for
  // each, so marks left by an earlier rooting are cleared in the same pass. An empty list returned
  // earlier and leaves the present root.
  for (int i = 1; i <= box.NoOfOTUs(); ++i) box.Node(i)->marked = list.IndexOf(box.Node(i)->name) >= 0;
  box.MakeRootByTaxa(list, false);
}

void TTreeViewForm::ActionRootOnBranchExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  if ((b->NodeFocused || b->BranchFocused) && b->FocusIndex > 0) {
    // Both facts are taken before MoveRoot, which may change the focus. With 10 taxa, index 7 is a
    // taxon and index 13 a cluster.
    const int focus = b->FocusIndex;
    const bool tip = focus <= b->NoOfOTUs();
    b->MoveRoot();
    // The taxa on the root's side are remembered by name. ShowTreeNumber uses them to root the
    // other trees of the set in the same way.
    b->GetRootSideTaxa(FOutgroupNames);
    SortAsChecked(*b);
    // While this action is checked, ShowTreeNumber roots on the midpoint and ignores the names
    // just stored, so it has to be cleared here.
    Action("ActionRootOnMidpoint")->setChecked(false);
    if (!FWizardMode) {
      ActionPointExecute();
    } else {
      // The highlight comes after SortAsChecked because sorting can exchange the root's children,
      // and des2 must be the cluster that ends up there. In wizard mode the tool stays armed, so
      // the user can try another branch.
      b->FocusOnRoot();
      b->HighlightOutgroup(0x0000FF, b->Root->des2->index);
      ArmTool(FToolAction, FToolCursor);
    }
    b->BuildTree();
    TTreeBox& boot = BootTreeBox();
    if (boot.NoOfTrees() > 0 && &boot != b) {
      // A taxon's number is used directly in the bootstrap box. A cluster's number belongs to one
      // tree's own shape, so a cluster is found there through the names of its taxa.
      if (tip) {
        boot.FocusOnBranch(focus);
        boot.MoveRoot();
      } else {
        RootOnNames(boot, FOutgroupNames);
      }
      SortAsChecked(boot);
      boot.BuildTree();
    }
  } else if (FToolCursor == 4) {
    ActionPointExecute();
  } else {
    ArmTool(Action("ActionRootOnBranch"), 4);
  }
  UpdateStatusBar();
  RepaintCurrentBox();
}

void TTreeViewForm::ActionRootOnMidpointExecute() {
  // Only checking the action reroots. Unchecking leaves the trees where they are and just updates
  // the status bar.
  if (Action("ActionRootOnMidpoint")->isChecked()) {
    // The midpoint replaces a rooting on chosen taxa for the trees shown later.
    FOutgroupNames.clear();
    for (TTreeBox* box : {&OriTreeBox(), &BootTreeBox()}) {
      if (box->NoOfTrees() == 0) continue;
      box->MakeRootOnMidPoint();
      // The root counts as chosen only for a tree with branch lengths, since a midpoint is
      // measured along them.
      if (box->GetIsBranchLength()) box->MarkRootChosen();
      SortAsChecked(*box);
      // Only the box that isn't shown is laid out here; the shown one is covered by the refresh
      // after the loop.
      if (box != FCurrent) box->BuildTree();
    }
    RefreshCurrentBox();
  }
  UpdateStatusBar();
}

void TTreeViewForm::ActionRootByOutgroupExecute() {
  for (TTreeBox* box : {&OriTreeBox(), &BootTreeBox()}) {
    if (box->NoOfTrees() == 0) continue;
    box->MakeRootByOutgroup(false);
    // MakeRootByOutgroup may find no outgroup in a tree, so the root is marked as chosen only when
    // the box reports one.
    if (box->HasOutgroup()) box->MarkRootChosen();
    SortAsChecked(*box);
    if (box != FCurrent) box->BuildTree();
  }
  RefreshCurrentBox();
}

// Tree numbers start at 1, and 0 stands for the consensus view, while FTreeStates counts from 0.
// Going from tree 3 to tree 5 saves state 2 and restores state 4; number 0 gives state -1, which
// both state methods ignore.
void TTreeViewForm::ShowTreeNumber(int32_t index) {
  TTreeBox* b = FCurrent;
  if (!b || index < 0 || index > b->NoOfTrees()) return;
  // A time tree's window keeps its trees' displays only once they were recorded.
  if ((FVaduzazeFlags & (vfRizIvozMain | vfRizIvozLocal)) != 0 && FTreeStates.empty()) return;
  // Saving must come before SetTreeIndex, because SaveTreeState reads the box as it is displayed
  // now.
  SaveTreeState(b->TreeIndex() - 1);
  if (b == &OriTreeBox()) FOriTreeIndex = index;
  if (b == &BootTreeBox()) FBootTreeIndex = index;
  b->SetTreeIndex(index);
  // The newly loaded tree has its own root, so the user's choice is applied again: the midpoint if
  // checked, otherwise the remembered taxa. With no names stored, RootOnNames leaves the tree as
  // loaded.
  if (Action("ActionRootOnMidpoint")->isChecked())
    b->MakeRootOnMidPoint();
  else
    RootOnNames(*b, FOutgroupNames);
  SortAsChecked(*b);
  // Comes after rooting and sorting, so the saved focus is set on the tree in its final form.
  RestoreTreeState(index - 1);
  RefreshCurrentBox();
}

// Gives each tree a state copied from the present display, so that a tree visited for the first
// time opens looking like the one before it. One tree or none needs no states; the empty vector
// then makes saving and restoring do nothing.
void TTreeViewForm::InitTreeStates() {
  FTreeStates.clear();
  if (!FCurrent || FCurrent->NoOfTrees() <= 1) return;
  FTreeStates.resize(static_cast<size_t>(FCurrent->NoOfTrees()));
  for (int32_t i = 0; i < FCurrent->NoOfTrees(); ++i) {
    SaveTreeState(i);
    // SaveTreeState took this flag from the tree now shown, which says nothing about the others.
    // It gets its own value when the user leaves that tree through ShowTreeNumber.
    FTreeStates[static_cast<size_t>(i)].IsVaduzaze = false;
  }
}

// Records the box's flags and, separately, the checks of their actions, since the two can differ
// between updates. An index outside the vector is ignored, which covers the consensus view and
// windows that keep no states.
void TTreeViewForm::SaveTreeState(int32_t index) {
  if (!FCurrent || index < 0 || index >= static_cast<int32_t>(FTreeStates.size())) return;
  const TTreeBox& b = *FCurrent;
  TRizIvozTreeState& s = FTreeStates[static_cast<size_t>(index)];
  auto checked = [this](const char* name) { return Action(name)->isChecked(); };
  s.ShowDivergenceTimes = b.ShowDivergenceTimes;
  s.ShowBLen = b.ShowBLen();
  s.ShowNodeIds = b.ShowNodeIds();
  s.ShowTimeScale = b.ShowTimeScale;
  s.ShowCalibrations = b.ShowCalibratedNodeMarker;
  // Only a focused node is recorded, not a focused branch. Index 0 means no focus.
  s.HasFocusedNode = b.NodeFocused && b.FocusIndex > 0;
  s.FocusedNode = s.HasFocusedNode ? b.FocusIndex : 0;
  s.CalibratedNodes = b.CalibratedNodes;
  s.IsVaduzaze = b.HeightsAreTimes;
  s.BLenActionChecked = checked("ActionBranchLengthDisplay");
  s.DivTimesActionChecked = checked("ActionDisplayDivergenceTimes");
  s.TimescaleActionChecked = checked("ToggleTimescaleAction");
  s.NodeIdsActionChecked = checked("ActionNodeIdsDisplay");
  s.Saved = true;
}

void TTreeViewForm::RestoreTreeState(int32_t index) {
  if (!FCurrent || index < 0 || index >= static_cast<int32_t>(FTreeStates.size())) return;
  const TRizIvozTreeState& s = FTreeStates[static_cast<size_t>(index)];
  if (!s.Saved) return;
  TTreeBox& b = *FCurrent;
  b.ShowDivergenceTimes = s.ShowDivergenceTimes;
  b.SetShowBLen(s.ShowBLen);
  b.SetShowNodeIds(s.ShowNodeIds);
  b.ShowCalibratedNodeMarker = s.ShowCalibrations;
  b.ShowTimeScale = s.ShowTimeScale;
  b.SetCalibratedNodes(s.CalibratedNodes);
  auto check = [this](const char* name, bool on) { Action(name)->setChecked(on); };
  check("ActionBranchLengthDisplay", s.BLenActionChecked);
  check("ActionDisplayDivergenceTimes", s.DivTimesActionChecked);
  check("ToggleTimescaleAction", s.TimescaleActionChecked);
  check("ActionNodeIdsDisplay", s.NodeIdsActionChecked);
  // The node number is tested against the tree now loaded, so a state can't put the focus on a
  // node beyond its last one.
  if (s.HasFocusedNode && s.FocusedNode <= b.GetNoOfNodes()) b.FocusOnNode(s.FocusedNode);
}

// The panel is built on the first call and then reused; later calls only give the Finished button
// a new target and show the panel again.
void TTreeViewForm::ShowRootOnBranchPrompt(int mode) {
  if (!FRootPrompt) {
    FRootPrompt = new QWidget(this);
    FRootPrompt->setObjectName(QStringLiteral("ButtonsPanel"));
    auto* layout = new QVBoxLayout(FRootPrompt);
    layout->setContentsMargins(5, 5, 20, 5);
    auto* label = new QLabel(
        QStringLiteral("  Click on a branch or node in the tree to set the root at that position.  "),
        FRootPrompt);
    label->setObjectName(QStringLiteral("RootPromptLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), FRootPrompt);
    cancel->setObjectName(QStringLiteral("RootPromptCancelButton"));
    auto* finish = new QPushButton(QStringLiteral("Finished"), FRootPrompt);
    finish->setObjectName(QStringLiteral("RootPromptFinishButton"));
    for (QPushButton* b : {cancel, finish}) {
      b->setFixedSize(115, 30);
      buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
      // The result is stored as a property before close(), so it is already there for anything
      // that runs as the window closes.
      setProperty("ModalResult", mrCancel);
      close();
    });
    centralWidget()->layout()->addWidget(FRootPrompt);
  }
  auto* finish = FRootPrompt->findChild<QPushButton*>(QStringLiteral("RootPromptFinishButton"));
  // Removes the button's earlier connection. Without this, showing the prompt twice would run the
  // finishing command twice per click, and a change of mode would run both commands.
  finish->disconnect();
  if (mode == 0) {
    connect(finish, &QPushButton::clicked, this, [this] { RootTreeFinishedActionExecute(); });
  } else {
    connect(finish, &QPushButton::clicked, Action("ActionLaunchGeneDupsSearch"), &QAction::trigger);
  }
  FRootPrompt->show();
}

void TTreeViewForm::RootTreeFinishedActionExecute() {
  const int answer =
      UI().QuestionDlg("Please confirm",
                       "Please confirm: the tree is correctly rooted with the outgroup displayed (drawn in "
                       "red) at the lower part "
                       "of the Tree Explorer window",
                       mtConfirmation, {{mrYes, "Yes"}, {mrNo, "No"}, {mrCancel, "Cancel"}}, mrYes);
  // No returns to the tree so the root can be corrected. Yes and Cancel both close the window and
  // differ only in the result, mrOk or mrCancel.
  if (answer == mrNo) return;
  setProperty("ModalResult", answer == mrYes ? mrOk : mrCancel);
  close();
}

// ---- Time trees ----

void TTreeViewForm::ActionRizIvozExecute() {
  // The click has flipped the check, but starting a wizard isn't a lasting state, so it is cleared
  // before any of the exits below.
  Action("ActionRizivoz")->setChecked(false);
  // The wizard needs either an outgroup in the original tree or sequence data that is currently
  // active; one of the two is enough to go on.
  if (!OriTreeBox().HasOutgroup() && !ActiveDataFacts().HasSequenceDataSet()) {
    UI().ShowMessage(
        "KEST only supports the Rizivoz analysis without sequence data by using the Vaduzaze Wizard. You can "
        "compute Rizivoz for a tree with branch lengths by clicking Clocks->Compute Vaduzaze->Rizivoz-Branch "
        "Lengths on the main form.");
    FVaduzazeDone = true;
    return;
  }
  // Taxa are handed to the wizard by name, so names edited in the window would no longer match
  // those of the analysis data.
  if (OriTreeBox().NamesAreChanged) {
    UI().ShowMessage("The vaduzaze analysis is not supported once taxa names have been edited");
    return;
  }
  if (!CanRunRizIvoz()) return;
  if (!VaduzazeWizardInstalled()) {
    UI().ShowMessage("The time-tree wizard is not in this build, so the time tree cannot be computed.");
    return;
  }
  TTreeBox& b = *FCurrent;
  FHeightBeforeWizard = height();
  if (b.HasOutgroup()) b.MakeRootByOutgroup(false);
  TVaduzazeWizardRequest request;
  request.Host = this;
  request.Info = FState.Analysis.get();
  request.Trees = std::make_unique<TTreeList>();
  TTreeData shown(b.NoOfOTUs(), false, false, false);
  b.GetTreeData(shown);
  // The list receives a clone, because shown is a local object that ends with this method.
  request.Trees->Add(shown.Clone());
  request.Trees->OTUNames = b.GetOTUNames();
  request.Trees->SetIsRooted(b.HasOutgroup());
  request.TreeBox = &b;
  const TStringList names = b.GetOTUNames();
  for (int i = 0; i < names.Count(); ++i) request.TaxonNames.push_back(names[i]);
  TStringList outgroup;
  b.GetOutgroupTaxa(outgroup);
  for (int i = 0; i < outgroup.Count(); ++i) request.Outgroup.push_back(outgroup[i]);
  request.Calibrations = FCalibrations.get();
  // A tree that already has an outgroup enters the wizard at step 3, any other at step 2.
  request.FirstStep = b.HasOutgroup() ? 3 : 2;
  // The lock is set before the wizard starts, so a command arriving during the start already meets
  // it. It is released below if no wizard comes back, which leaves the analysis available for
  // another try.
  FRizIvozLocked = true;
  FRizIvozUsesLikelihood = FState.Analyzer != nullptr;
  FWizard = StartVaduzazeWizard(request);
  if (!FWizard) {
    FRizIvozLocked = false;
    return;
  }
  if (QWidget* window = FWizard->WizardWindow()) WindowTray().AddWindowToTray(window, false);
  FWizard->SetWizardStep(request.FirstStep);
  FWizard->ShowWizard();
  RefreshCurrentBox();
}

// Prepares the original tree for editing calibrations. The caption's visibility is noted before it
// is hidden, so that UndockCalibrationEditor shows it again only if it was visible. Saving a
// session is disabled until then.
void TTreeViewForm::DockCalibrationEditor() {
  // The caption makes room for the editor.
  FCaptionWasVisible = FCaptionDock && FCaptionDock->isVisible();
  if (FCaptionDock) FCaptionDock->hide();
  TTreeBox& b = OriTreeBox();
  // Calibration works on the traditional drawing, so another style is replaced. Undocking doesn't
  // bring the old style back.
  if (b.TreeStyle() != tsTraditional) {
    b.SetTreeStyle(tsTraditional);
    FTreeStyleImage = TreeStyleImage(tsTraditional, b.BranchStyle);
  }
  b.ShowCalibrationTimes = true;
  FEditorDocked = true;
  Action("ActionSaveSession")->setEnabled(false);
  SelectBox(&b);
  RefreshCurrentBox();
}

void TTreeViewForm::UndockCalibrationEditor() {
  // Without a docked editor the remembered caption state has no meaning, so a second call changes
  // nothing.
  if (!FEditorDocked) return;
  FEditorDocked = false;
  OriTreeBox().ShowCalibrationTimes = false;
  Action("ActionSaveSession")->setEnabled(true);
  if (FCaptionDock && FCaptionWasVisible) FCaptionDock->show();
  RefreshCurrentBox();
}

void TTreeViewForm::SetWizardMode(bool on) {
  // Applying the mode again would reset actions that the regular update has set since, so only a
  // real change goes further.
  if (on == FWizardMode) return;
  FWizardMode = on;
  ApplyWizardMode();
}

void TTreeViewForm::ApplyWizardMode() {
  TExplorerFacts f;
  f.WizardMode = FWizardMode;
  for (const TActionStateRule& r : WizardModeActionStates(f)) {
    // The side panel makes some of the ruled actions when it is first built.
    QAction* a = FindAction(r.Name.c_str());
    if (!a) continue;
    // A rule's value below 0 leaves that property alone, 0 turns it off and 1 turns it on.
    // TreeActionListUpdate reads rules the same way.
    if (r.Enabled >= 0) a->setEnabled(r.Enabled == 1);
    if (r.Visible >= 0) a->setVisible(r.Visible == 1);
  }
  if (!FWizardMode)
    for (const char* name : {"ActionLoadImages", "ActionFormattingTools", "ActionPoint", "ActionSwap",
                             "ActionCompress", "ActionSubtreeOption", "ActionDisplaySeparately",
                             "ActionTopology", "ActionRadial", "ActionCircular", "ActionConsensus"})
      Action(name)->setVisible(true);
  if (FSideToolbar && FSideToolbar->ComputeFrame) FSideToolbar->ComputeFrame->setVisible(!FWizardMode);
}

void TTreeViewForm::InitForWizard() {
  SetWizardMode(true);
  for (const char* name : {"ActionCondensed", "ActionConsensus", "ActionRizivoz"})
    Action(name)->setEnabled(false);
  TTreeBox& b = OriTreeBox();
  if (b.NoOfOTUs() == 0) return;
  // ToggleArrangement returns at once if its action isn't checked, and setChecked() doesn't run
  // the command, so both lines are needed.
  Action("ActionBalancedTree")->setChecked(true);
  ToggleArrangement(true);
  b.isRooted = false;
  b.SetShowBLen(false);
  b.SetShowTopologyOnly(true);
  b.ShowScale = false;
  b.ShowTimeScale = false;
  b.SetPixelsPerOTU(WizardPixelsPerTaxon(devicePixelRatioF()));
  // The tree must be laid out before PictureHeight is read on the next line. A picture lower than
  // a quarter of the view is enlarged: 150 in a view of 800 gives 600 and is auto-sized, while 200
  // gives exactly 800 and isn't.
  b.BuildTree();
  if (QWidget* view = CurrentTreeView(); view && b.PictureHeight * 4 < view->height()) AutoSizeTree(false);
  RefreshCurrentBox();
  // With nothing focused and another cursor active, this call only arms the rooting tool, so the
  // user's next click can choose the root.
  ActionRootOnBranchExecute();
}

// ---- Consensus and condensed trees ----
// The cut-off dialog is not in this build: the box's own cut-off values apply.

void TTreeViewForm::RenameTab(const char* from, const char* to) {
  for (int i = 0; i < FTabs->count(); ++i)
    if (FTabs->tabText(i) == QLatin1String(from)) FTabs->setTabText(i, QString::fromLatin1(to));
}

void TTreeViewForm::ApplyConsensusCondense(int32_t consensus, int32_t condense) {
  TTreeBox* b = FCurrent;
  if (!b) return;
  const bool ori = b == &OriTreeBox(), boot = b == &BootTreeBox();
  const bool hasBoot = FState.BootHasTrees || BootTreeBox().NoOfTrees() > 0;
  b->SetCondenseValue(condense);
  b->SetConsensusValue(consensus);
  const bool consensusOn = Action("ActionConsensus")->isChecked();
  if (consensusOn) {
    if (hasBoot && ori) RenameTab("Original Tree", "Consensus Tree");
    if (hasBoot && boot) RenameTab("Bootstrap Tree", "Bootstrap Consensus Tree");
    // Index 0 selects the consensus tree, so the number of the tree shown now is kept first. From
    // tree 5 the field gets 5 and the box goes to 0; leaving the consensus later returns to 5. If
    // the box is at 0 already, the earlier number is kept.
    if (b->TreeIndex() > 0) {
      if (ori) FOriTreeIndex = b->TreeIndex();
      if (boot && !Action("ActionCondensed")->isChecked()) FBootTreeIndex = b->TreeIndex();
    }
    b->SetTreeIndex(0);
  }
  if (Action("ActionCondensed")->isChecked()) {
    b->SetIsCondensed(true);
    if (hasBoot && ori) RenameTab("Consensus Tree", "Original Tree");
    if (hasBoot && boot && !b->isConsensus()) RenameTab("Bootstrap Consensus Tree", "Bootstrap Tree");
    // Both at once show the condensed consensus tree.
    if (!consensusOn) {
      const int32_t back = ori ? FOriTreeIndex : FBootTreeIndex;
      // The fallback to tree 1 covers a field that was never filled: 0 there would select the
      // consensus again.
      b->SetTreeIndex(back > 0 ? back : 1);
    }
  }
  RefreshCurrentBox();
}

// Switching on goes through ApplyConsensusCondense with the box's own cut-offs. Switching off is
// done here: the tab gets its plain caption back, and the box returns to the remembered tree, or
// to tree 1.
void TTreeViewForm::ActionConsensusExecute() {
  TTreeBox* b = FCurrent;
  if (!b) return;
  if (Action("ActionConsensus")->isChecked()) {
    ApplyConsensusCondense(b->ConsensusValue(), b->GetCondenseValue());
    return;
  }
  const bool ori = b == &OriTreeBox();
  if (FState.BootHasTrees || BootTreeBox().NoOfTrees() > 0)
    RenameTab(ori ? "Consensus Tree" : "Bootstrap Consensus Tree", ori ? "Original Tree" : "Bootstrap Tree");
  const int32_t back = ori ? FOriTreeIndex : FBootTreeIndex;
  b->SetTreeIndex(back > 0 ? back : 1);
  RefreshCurrentBox();
}

void TTreeViewForm::ActionCondensedExecute() {
  TTreeBox* b = FCurrent;
  if (!b) return;
  // The box's state decides, not the check, which Qt has already flipped. The check is therefore
  // set explicitly on both paths, and before ApplyConsensusCondense, which reads it to decide
  // whether to condense.
  if (b->isCondensed) {
    Action("ActionCondensed")->setChecked(false);
    b->SetIsCondensed(false);
    RefreshCurrentBox();
    return;
  }
  Action("ActionCondensed")->setChecked(true);
  ApplyConsensusCondense(b->ConsensusValue(), b->GetCondenseValue());
}

// ---- Fonts ----

void TTreeViewForm::ChooseFontFor(int kind) {
  TTreeBox* b = FCurrent;
  if (!b) return;
  // This is a reference into the current box. ChooseFont returns a separate font, so writing to
  // that box later can't change the chosen one halfway through.
  const TTreeFont& start = kind == kTaxonFont        ? b->OTUFont
                           : kind == kBranchInfoFont ? b->StatsFont
                           : kind == kBLenFont       ? b->BLenFont
                           : kind == kTimesFont      ? b->TimesFont
                                                     : b->ScaleFont;
  const std::optional<TTreeFont> chosen = ChooseFont(this, start);
  if (!chosen) return;
  const TTreeFont& f = *chosen;
  // The original box takes part even when empty; the bootstrap and time tree boxes join only when
  // there are trees for them.
  std::vector<TTreeBox*> sharing{&OriTreeBox()};
  if (FState.BootHasTrees || BootTreeBox().NoOfTrees() > 0) sharing.push_back(&BootTreeBox());
  if (RizIvozTreeBox() && RizIvozTreeBox()->NoOfTrees() > 0) sharing.push_back(RizIvozTreeBox());
  switch (kind) {
    case kTaxonFont: {
      if (CustomVaduzazeBox()) sharing.push_back(CustomVaduzazeBox());
      // Group and subtree fonts set on their own keep them; those that followed the taxon font follow it.
      for (TTreeBox* box : sharing) {
        // The old font is copied before anything changes, because it is the yardstick: a group
        // whose font equals it follows the new one, and a group with a font of its own stays.
        // SetOTUFont comes last for the same reason.
        const TTreeFont old = box->OTUFont;
        for (int i = 0; i < box->GroupAttribList().Count(); ++i)
          if (box->GroupAttribList().SameFont(i, old)) box->GroupAttribList().Items(i)->Font = f;
        TNodeAttribList& subtrees = box->SubtreeAttribList();
        for (int i = 1; i < subtrees.Count(); ++i)
          if (subtrees.SameFont(i, old)) subtrees.Items(i)->Font = f;
        // Entry 0 takes the taxon font without a comparison, which is why the loop above starts at
        // 1.
        if (subtrees.Count() > 0) subtrees.Items(0)->Font = f;
        box->SetOTUFont(f);
      }
      FOtuFont = f;
      break;
    }
    case kBranchInfoFont:
      for (TTreeBox* box : sharing) box->StatsFont = f;
      FStatsFont = f;
      break;
    case kBLenFont:
      // Branch length fonts go to the current box and the time tree, not to the whole sharing
      // list.
      b->BLenFont = f;
      if (RizIvozTreeBox()) RizIvozTreeBox()->BLenFont = f;
      FBLensFont = f;
      break;
    case kTimesFont:
      OriTreeBox().TimesFont = f;
      if (RizIvozTreeBox()) RizIvozTreeBox()->TimesFont = f;
      if (CustomVaduzazeBox() && b == CustomVaduzazeBox()) b->TimesFont = f;
      FTimesFont = f;
      break;
    default:
      for (TTreeBox* box : sharing) box->ScaleFont = f;
      if (CustomVaduzazeBox() && b == CustomVaduzazeBox()) b->ScaleFont = f;
      FScaleFont = f;
      break;
  }
  RefreshCurrentBox();
}

// ---- The action update ----

void TTreeViewForm::SetActionUpdateClock(std::function<int64_t()> clock) {
  FActionClock = std::move(clock);
  FActionUpdateRan = false;
}

// Collects facts about the current box and analysis, asks the rule functions for action states and
// applies them. The facts are gathered in full before any action changes, so no decision depends
// on a half-updated toolbar.
void TTreeViewForm::TreeActionListUpdate() {
  if (FSessionLoading || FIgnoreMouse || FUpdatingActions) return;
  const int64_t now = FActionClock();
  if (FActionUpdateRan && now - FLastActionUpdate < 500) return;
  // Without a usable box the last run time isn't touched, so this attempt doesn't postpone the
  // update that follows once a tree is there.
  if (!FCurrent || FLoadingTree) {
    FActionsSuspended = true;
    return;
  }
  FLastActionUpdate = now;
  FActionUpdateRan = true;
  FActionsSuspended = false;
  // Setting a check emits toggled and may lead back here; the test at the top then returns instead
  // of starting a nested update.
  FUpdatingActions = true;
  try {
    const TTreeBox& b = *FCurrent;
    const TAnalysisInfo* info = FState.Analysis.get();
    // Node queries need a laid-out tree.
    const bool ready = b.Ready && b.Root && b.NoOfOTUs() > 0;
    TExplorerFacts f;
    f.HasBox = true;
    f.Style = b.TreeStyle();
    f.Branches = b.BranchStyle;
    f.IsOri = FCurrent == &OriTreeBox();
    f.IsBoot = FCurrent == &BootTreeBox();
    f.IsRizIvoz = FCurrent == RizIvozTreeBox();
    f.IsCustomVaduzaze = CustomVaduzazeBox() && FCurrent == CustomVaduzazeBox();
    f.BranchLengths = ready && b.isBranchLength();
    f.HasBLenFunc = static_cast<bool>(b.BLenFunc);
    f.LinearizedWithMatrix = b.isLinearized && b.DistMatrix();
    f.NonZeroBranchLength = ready && b.HasNonZeroBranchLength();
    f.DatedTree = b.HeightsAreTimes;
    f.Linearized = b.isLinearized;
    f.Condensed = b.isCondensed;
    f.TopologyOnly = b.ShowTopologyOnly();
    f.IsStats = ready && b.GetIsStats();
    f.IsConsensus = b.isConsensus();
    f.HasPartitions = b.HasPartitions();
    f.CurrentTreeHasStdDev = ready && b.CurrentTreeHasStdDev();
    f.NoOfTrees = b.NoOfTrees();
    f.TreeIndex = b.TreeIndex();
    f.WizardMode = FWizardMode;
    f.LoadedFromSession = FLoadedFromSession;
    f.VaduzazeDone = FVaduzazeDone;
    f.RizIvozLocked = !CanRunRizIvoz();
    f.RizIvozComputerEmpty = !FState.RizIvoz || FState.RizIvoz->IsEmpty();
    f.VaduzazeKinds = FVaduzazeFlags;
    f.Recalibrating = FRecalibrating;
    const int tab = FTabs->currentIndex();
    f.TabsPresent = FTabs->count() > 0;
    // Qt gives -1 as the current index of an empty tab bar, so the lower bound is needed as well
    // as the upper one.
    if (tab >= 0 && tab < static_cast<int>(FTabBoxes.size())) {
      const TTreeTabKind kind = FTabBoxes[static_cast<size_t>(tab)].first;
      f.BootTabSelected = kind == ttkBootstrap;
      f.BootConsTabSelected = kind == ttkBootstrapConsensus;
      f.DatedTreeTabSelected = kind == ttkVaduzaze;
    }
    if (info) {
      f.HasAnalysis = true;
      f.UPGMA = info->InitialUsrOperation == dtdoUPGMATree;
      f.Vorel = info->IsVorelAnalysis;
      f.CPTest = info->MyTreePack && info->MyTreePack->DoesContain(ttCPTest);
      f.Subsampling = info->IsSubsampling;
      f.BootReps = std::max(info->MyBootReps, info->NoOfReps);
    }
    f.HasMLAnalyzer = static_cast<bool>(FState.Analyzer);
    f.MainHasSeqData = ActiveDataFacts().HasSequenceDataSet();
    f.RizIvozHoldsTree = RizIvozTreeBox() && RizIvozTreeBox()->NoOfTrees() > 0;
    f.CalibrationsHeld = FCalibrationDlg && FCalibrationDlg->GetCalibrationCount() > 0;
    f.TimeFactor = b.TimeFactor;
    f.LatestTime = b.LatestTime;
    f.GeneDupNodes = ready && b.GetNumGeneDups() > 0;
    f.Speciations = ready && b.GetNumSpeciations() > 0;
    f.SubtreeAttribs = b.SubtreeAttribList().Count();
    f.GroupAttribs = b.GroupAttribList().Count();
    f.Focused = (b.NodeFocused || b.BranchFocused) && b.FocusIndex > 0;
    f.RootFocused = ready && b.IsRootFocused();
    f.ShowStats = b.ShowStats();
    f.ShowNodeIds = b.ShowNodeIds();
    f.ShowDataCoverage = b.ShowDataCoverage();
    f.ShowBLen = b.ShowBLen();
    f.ShowScale = b.ShowScale;
    // Without any subtree attributes the name and marker displays are reported as off, whatever
    // the box's flags say.
    f.ShowOTUName = b.SubtreeAttribList().Count() > 0 && b.ShowOTUName();
    f.ShowOTUMarker = b.SubtreeAttribList().Count() > 0 && b.ShowOTUMarker();
    f.ShowDivergenceTimes = b.ShowDivergenceTimes;
    f.ShowHeightErrBar = b.ShowHeightErrBar;
    f.ShowTimeScale = b.ShowTimeScale;
    f.ShowGeneDupMarkers = b.ShowGeneDupMarkers;
    f.ShowSpeciationMarkers = b.ShowSpeciationMarkers;
    f.UseSubtreeAttribs = b.UseSubtreeAttribs;
    f.UseGroupAttribs = b.UseGroupAttribs;
    f.GeneDupTree = b.IsGeneDups;
    f.HasSpeciesNames = b.HasSpeciesNames();
    f.HasOutgroup = ready && b.HasOutgroup();
    f.ForcedRoot = b.isRooted;
    f.AnalysisSeqs = info ? info->NoOfSeqs : 0;
    f.GeneDupAnalysis = info && (info->InitialUsrOperation == dtdoGeneDupInference || info->IsGeneDupsTree());
    f.HasStatsRanges = FHasStatsRanges;
    // The rules are applied in list order, so a later rule for the same action wins. The wizard's
    // rules come last and thus override the general ones and those for the kind of tree.
    std::vector<TActionStateRule> rules = ExplorerActionStates(f);
    for (TActionStateRule& r : TreeKindActionStates(f)) rules.push_back(std::move(r));
    for (TActionStateRule& r : WizardModeActionStates(f)) rules.push_back(std::move(r));
    for (const TActionStateRule& r : rules) {
      // The side panel makes some of the ruled actions when it is first built.
      QAction* a = FindAction(r.Name.c_str());
      if (!a) continue;
      if (r.Enabled >= 0) a->setEnabled(r.Enabled == 1);
      // setChecked() doesn't emit triggered, so matching a check to the box doesn't run the
      // command behind it.
      if (r.Checked >= 0 && a->isCheckable()) a->setChecked(r.Checked == 1);
      if (r.Visible >= 0) a->setVisible(r.Visible == 1);
    }
  } catch (const std::exception& e) {
    FUpdatingActions = false;
    UI().ShowErrorMessage(std::string("Error when update tree viewer action list: ") + e.what());
  }
  // The flag is cleared on both the normal and the failing path. If it stayed set, the test at the
  // top would stop every later update.
  FUpdatingActions = false;
}

// Subsampling results: the supports shown as mean confidence values instead of the replicate counts.
void TTreeViewForm::DisplayNetBootstrapActionExecute() {
  if (!FCurrent) return;
  const bool on = Action("DisplayNetBootstrapAction")->isChecked();
  FCurrent->SetDisplayNetBootstrap(on);
  if (on) {
    // Mean confidence values may lie below zero, so negative values are allowed as part of
    // switching on. Switching off changes only the box's own setting and leaves this permission
    // and the stats display as they are.
    Action("AllowNegativeStatsAction")->setChecked(true);
    FCurrent->AllowNegativeStats = true;
    if (FSideToolbar && FSideToolbar->BootstrapFrame) {
      TSideToolbarGuard guard(FSideToolbar->Lock());
      FSideToolbar->BootstrapFrame->StatTypeComboBox->setCurrentText(QStringLiteral("Frequency"));
    }
    // The range goes off before the stats go on, so the single value is what ends up displayed at
    // the nodes.
    FCurrent->SetShowStatsRange(false);
    FCurrent->SetShowStats(true);
  }
  RefreshCurrentBox();
}

}  // namespace kest
