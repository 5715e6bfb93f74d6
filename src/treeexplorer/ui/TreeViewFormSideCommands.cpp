// The commands the side toolbar's buttons run (base font, event navigator, time-tree computations), the
// group, gene-duplication and statistics-font handlers, and the frames these reach in the toolbar update.
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <tuple>
#include <type_traits>

#include "analysis/AnalysisInfo.h"
#include "core/AppFlags.h"
#include "core/DrawingStyles.h"
#include "core/UIServices.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/CollapseNodesFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/GeneDuplicationsFrame.h"
#include "treeexplorer/ui/JumpToGeneDupForm.h"
#include "treeexplorer/ui/KestFontNameDialog.h"
#include "treeexplorer/ui/NodeStatsFrame.h"
#include "treeexplorer/ui/SideToolbarControls.h"
#include "treeexplorer/ui/SubtreeBracketFrame.h"
#include "treeexplorer/ui/SubtreeBranchesFrame.h"
#include "treeexplorer/ui/SubtreeCaptionFrame.h"
#include "treeexplorer/ui/SubtreeCompressFrame.h"
#include "treeexplorer/ui/SubtreeFormatting.h"
#include "treeexplorer/ui/SubtreeImageFrame.h"
#include "treeexplorer/ui/SubtreeMarkersFrame.h"
#include "treeexplorer/ui/TaxaNamesFrame.h"
#include "treeexplorer/ui/TreeExplorerHost.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

using side::SetCheck;
using side::SetRadios;

namespace {

// The handler's failures go to the error handler, never through the event loop; a signal's arguments
// the handler does not take are dropped.
template <typename F>
auto Reporting(F run) {
  // The choice is made at compile time. QAction::triggered passes a bool, for instance, and a
  // handler without parameters is then called with none. The held copy is const because the lambda
  // is not mutable, so a handler whose call operator is mutable would not compile.
  return [run](auto&&... args) {
    try {
      if constexpr (std::is_invocable_v<F, decltype(args)...>)
        run(std::forward<decltype(args)>(args)...);
      else
        run();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  };
}

// A label that runs its command on a click and is underlined while the mouse is over it.
class TLabelCommand : public QObject {
 public:
  // The label is the parent, so it deletes this object along with itself. That is why callers can
  // create one with new and keep no pointer.
  TLabelCommand(QLabel* label, std::function<void()> run)
      : QObject(label), FLabel(label), FRun(Reporting(std::move(run))) {
    label->installEventFilter(this);
    label->setCursor(Qt::PointingHandCursor);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
      QFont f = FLabel->font();
      f.setUnderline(e->type() == QEvent::Enter);
      FLabel->setFont(f);
    } else if (e->type() == QEvent::MouseButtonRelease && FLabel->isEnabled()) {
      // The enabled test above is needed because an event filter sees mouse events before the
      // widget does, even for a disabled label. Returning true keeps the release from going on to
      // the label.
      FRun();
      return true;
    }
    return false;
  }

 private:
  QLabel* FLabel;
  std::function<void()> FRun;
};

}  // namespace

// Must run before WireSideCommands, which hands both actions to buttons. Each is made only if it
// is not found, so a second call adds neither a duplicate action nor a duplicate menu entry. The
// window owns them, and without a View menu they still exist for the toolbar.
void TTreeViewFormSideToolbar::BuildSideCommands() {
  // Made with the panel, so a window whose panel is not built yet has neither.
  if (!FForm.FindAction("ActionGlobalFont")) {
    auto* font = new QAction(QStringLiteral("Ba&se Font"), &FForm.Window());
    font->setObjectName(QStringLiteral("ActionGlobalFont"));
    font->setToolTip(QStringLiteral("One font family for all labels"));
    connect(font, &QAction::triggered, this, Reporting([this] { ActionGlobalFontExecute(); }));
    if (auto* view = FForm.Window().findChild<QMenu*>(QStringLiteral("ViewMenu"))) view->addAction(font);
  }
  if (!FForm.FindAction("ActionSearchGeneDups")) {
    auto* search = new QAction(QStringLiteral("&Gene Duplication/Speciation Events"), &FForm.Window());
    search->setObjectName(QStringLiteral("ActionSearchGeneDups"));
    connect(search, &QAction::triggered, this, [this] { ActionSearchGeneDupsExecute(); });
    if (auto* view = FForm.Window().findChild<QMenu*>(QStringLiteral("ViewMenu"))) view->addAction(search);
  }
}

// Connects the frames to their handlers. It has to run once per set of frames, since a second pass
// would connect the same signals again and each change would be handled twice.
void TTreeViewFormSideToolbar::WireSideCommands() {
  TCommonlyUsedToolsFrame* q = CommonlyUsedToolsFrame;
  q->ToolButton1->setDefaultAction(FForm.Action("ActionGlobalFont"));
  On(q->GroupNamesChbox, &QCheckBox::toggled, &TTreeViewFormSideToolbar::GroupNamesNotify);

  TGeneDuplicationsFrame* g = GeneDuplicationsFrame;
  g->SearchBtn->setDefaultAction(FForm.Action("ActionSearchGeneDups"));
  for (QRadioButton* r : {g->DisplaySequenceNamesBtn, g->DisplaySpeciesNamesBtn})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // Switching between the two buttons makes both report, one turning off and one turning on.
      // Only the latter is handled, so a switch is applied once.
      Reporting([this, r, on] {
        if (on) GeneDupNamesNotify(r);
      })();
    });

  NodeStatsFrame->OnNameFontChange = [this](QObject* sender) {
    Reporting([this, sender] { StatsFontNotify(sender); })();
  };

  for (TSubtreeOptionsFrame* f : Subtrees().InSaveOrder())
    f->SetOnChange(
        [this](QObject* sender) { Reporting([this, sender] { ApplySubtreeFramesFormat(sender); })(); });

  TComputeFrame* k = ComputeFrame;
  k->DedurodaBtn->setDefaultAction(FForm.Action("DedurodaAction"));
  new TLabelCommand(k->DedurodaLabel, [this] { FForm.Action("DedurodaAction")->trigger(); });
  // The action is read from the button at the click rather than captured here, because
  // UpdateCommandFrames exchanges it when the shown tree changes.
  new TLabelCommand(k->OperationLabel,
                    [this] { ComputeFrame->ComputeVaduzazeBtn->defaultAction()->trigger(); });
  new TLabelCommand(k->ConsensusLabel, [this] { ConsensusNotify(ComputeFrame->ConsensusLabel); });
  new TLabelCommand(k->CondensedLabel, [this] { CondensedNotify(ComputeFrame->CondensedLabel); });
  // These two buttons borrow only the icon, not the action. They therefore do not follow its
  // enabled state, and UpdateCommandFrames copies that onto them.
  k->ConsensusTreeBtn->setIcon(FForm.Action("ActionConsensus")->icon());
  k->CondensedTreeBtn->setIcon(FForm.Action("ActionCondensed")->icon());
}

// ---- Handlers ----

void TTreeViewFormSideToolbar::StatsFontNotify(QObject*) {
  const QFont& chosen = NodeStatsFrame->NameFont;
  TTreeFont& f = Box().NodeLabelFont;
  f.Name = chosen.family().toStdString();
  // Qt returns -1 as the point size of a font set in pixels; the label font then keeps its present
  // size.
  if (chosen.pointSize() > 0) f.Size = chosen.pointSize();
  // The styles are separate bits, so bold with italic gives fsBold | fsItalic and a plain font
  // gives 0.
  f.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
            (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
  Repaint();
}

void TTreeViewFormSideToolbar::GroupNamesNotify(QObject* sender) {
  // The lock is held while code sets the controls. Without this test such a change would be
  // written back to the groups as if the user had made it.
  if (IsSideToolbarLocked()) return;
  const bool on = AsCheckBox(sender)->isChecked();
  TNodeAttribList& groups = Box().GroupAttribList();
  for (int i = 0; i < groups.Count(); ++i) {
    groups.Items(i)->ShowCaption = on;
    groups.Items(i)->ShowBracket = on;
  }
  Repaint();
}

void TTreeViewFormSideToolbar::GeneDupNamesNotify(QObject* sender) {
  if (IsSideToolbarLocked()) return;
  AsRadioButton(sender);
  TGeneDuplicationsFrame* g = GeneDuplicationsFrame;
  const bool sequences = g->DisplaySequenceNamesBtn->isChecked();
  const bool species = g->DisplaySpeciesNamesBtn->isChecked();
  if (!sequences && !species) {
    UI().ShowMessage("Application Error: missing taxa name display source");
    return;
  }
  // Taken so that ticking the taxa-names box below does not set off handlers that test the lock.
  const TSideToolbarGuard hold(FLock);
  Box().SetShowOTUName(sequences);
  // Derived from the sequence flag, so exactly one of the two kinds of name is shown afterwards.
  Box().SetShowSpeciesName(!sequences);
  SetCheck(TaxaNamesFrame->ShowTaxaNamesCheckBx, true);
  Repaint();
}

// Gathers the current frame pointers afresh on each call. The result owns nothing, and the members
// must already be set when it is used.
TSubtreeFrames TTreeViewFormSideToolbar::Subtrees() const {
  TSubtreeFrames f;
  f.Branches = SubtreeBranchesFrame;
  f.Bracket = SubtreeBracketFrame;
  f.Caption = SubtreeCaptionFrame;
  f.Image = SubtreeImageFrame;
  f.Compress = SubtreeCompressFrame;
  f.Markers = SubtreeMarkersFrame;
  return f;
}

// The lock state is passed on instead of ending the call here, which leaves the decision to
// ApplySubtreeFormatting. Its result says whether the layout has to be built again.
void TTreeViewFormSideToolbar::ApplySubtreeFramesFormat(QObject*) {
  // Compression and the vertical unit change the layout, not only the look.
  if (ApplySubtreeFormatting(Box(), Subtrees(), IsSideToolbarLocked())) Rebuild();
}

void TTreeViewFormSideToolbar::DisableComputeFrame() {
  // Remembered as well as applied, so the call also works before the frame exists, and
  // UpdateCommandFrames disables the frame again on each update.
  FComputeDisabled = true;
  if (ComputeFrame) ComputeFrame->setEnabled(false);
}

// ---- Commands ----

void TTreeViewFormSideToolbar::ActionGlobalFontExecute() {
  TTreeBox& b = Box();
  if (!FFontNameDialog) FFontNameDialog = new TKestFontNameDialog(&FForm.Window());
  FFontNameDialog->SetTreeBox(&b);
  const bool groups = b.GroupAttribList().Count() > 0;
  // The first subtree entry always takes the new family in ApplyFontFamily, so the choice to
  // overwrite only matters from the second entry on.
  const bool subtrees = b.SubtreeAttribList().Count() >= 2;
  for (auto [box, on] : {std::pair{FFontNameDialog->OverwriteGroupFontsCheckbox, groups},
                         std::pair{FFontNameDialog->OverwriteNodeFontsCheckbox, subtrees}}) {
    box->setEnabled(on);
    QFont f = box->font();
    f.setBold(on);
    box->setFont(f);
    box->setStyleSheet(on ? QString() : QStringLiteral("color: #808080"));
  }
  if (FFontNameDialog->exec() != QDialog::Accepted) return;
  const std::string family = FFontNameDialog->GetSelectedFontName();
  if (family.empty()) return;
  // The flags are combined because a tick may remain in the kept dialog from an earlier tree. With
  // no groups now, a ticked group option still counts as false.
  ApplyFontFamily(family, groups && FFontNameDialog->OverwriteGroupFonts(),
                  subtrees && FFontNameDialog->OverwriteNodeFonts());
}

// Carries the family to the window fonts and to each tree box, not just the shown one, so
// switching trees does not bring the old font back. Only the family changes; sizes and styles
// stay.
void TTreeViewFormSideToolbar::ApplyFontFamily(const std::string& family, bool groupFonts,
                                               bool subtreeFonts) {
  ITreeExplorerHost& w = FForm;
  w.ChangeWindowFonts([&family](TTreeFont& f) { f.Name = family; });
  for (TTreeBox* box : {&w.OriTreeBox(), &w.BootTreeBox(), w.RizIvozTreeBox()}) {
    // The third box is held by pointer and may be null.
    if (!box) continue;
    box->NodeLabelFont.Name = family;
    // The node-label font is set before this test, so a box without trees has the family ready for
    // later. Its group and subtree entries are left alone.
    if (box->NoOfTrees() == 0) continue;
    if (groupFonts)
      for (int i = 0; i < box->GroupAttribList().Count(); ++i)
        box->GroupAttribList().Items(i)->Font.Name = family;
    TNodeAttribList& subtrees = box->SubtreeAttribList();
    // Entry 0 is changed whatever the option says. With three entries and subtreeFonts false,
    // entries 1 and 2 keep their fonts.
    for (int i = 0; i < subtrees.Count(); ++i)
      if (i == 0 || subtreeFonts) subtrees.Items(i)->Font.Name = family;
  }
  Rebuild();
}

void TTreeViewFormSideToolbar::ActionSearchGeneDupsExecute() {
  if (!FGeneDupJumpForm) {
    FGeneDupJumpForm = new TJumpToGeneDupForm(&FForm.Window());
    FGeneDupJumpForm->OnJump = [this](int node) {
      // The form stays open while the tree may change, so the current box is fetched at each jump
      // and may be null by then.
      if (!FForm.CurrentTreeBox()) return;
      FForm.CurrentTreeBox()->FocusOnNode(node);
      Repaint();
      RefreshInfoTables();
    };
  }
  // Updated on every call, since the form is reused and may hold an earlier box.
  FGeneDupJumpForm->TreeBox = FForm.CurrentTreeBox();
  FGeneDupJumpForm->show();
  FGeneDupJumpForm->raise();
}

// May be called before the panel is built: the label toolbars are then styled alone, because the
// frames are used only once FBuilt is set. Repeating it is harmless, as each button's style is
// worked out again from its icon.
void TTreeViewFormSideToolbar::StyleSideToolbarButtons() {
  std::vector<QToolBar*> bars = FLabelToolbars;
  std::vector<QToolButton*> buttons;
  if (FBuilt) {
    for (QToolBar* t : {ComputeFrame->OperationToolbar, ComputeFrame->DedurodaToolbar,
                        ComputeFrame->ConsensusToolbar, ComputeFrame->CondensedToolbar})
      bars.push_back(t);
    for (const char* name : {"AncExportSpeedBtn", "PrevChangeBtn", "NextChangeBtn"})
      if (auto* b =
              AncestorsFrame ? AncestorsFrame->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr)
        buttons.push_back(b);
  }
  // Entries may be null and are skipped.
  for (QToolBar* t : bars)
    if (t)
      for (QToolButton* b : t->findChildren<QToolButton*>()) buttons.push_back(b);
  // A command without a picture shows its caption whole rather than a clipped icon place.
  for (QToolButton* b : buttons) {
    const QAction* a = b->defaultAction();
    // With a default action its icon decides; a button without one is judged by its own icon.
    const bool picture = a ? !a->icon().isNull() : !b->icon().isNull();
    b->setToolButtonStyle(picture ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
  }
}

// ---- Toolbar update of these frames ----

void TTreeViewFormSideToolbar::UpdateCommandFrames() {
  TTreeBox& b = Box();
  // Repeated here so that the frame stays off once DisableComputeFrame has been called.
  if (FComputeDisabled) ComputeFrame->setEnabled(false);
  // The box is recognised by its address. That one gets the recalibrate command, and any other box
  // gets ActionRizivoz.
  const bool timeBox = &b == FForm.RizIvozTreeBox();
  QAction* operation = FollowedAction(timeBox ? "ActionRecalibrateVaduzaze" : "ActionRizivoz");
  if (ComputeFrame->ComputeVaduzazeBtn->defaultAction() != operation) {
    ComputeFrame->ComputeVaduzazeBtn->setDefaultAction(operation);
    // Removes the menu mnemonic mark, which is of no use in the label: "&Run" becomes "Run". The
    // text is set only when the action changes, so a later change to the same action's text does
    // not reach the label.
    ComputeFrame->OperationLabel->setText(operation->text().remove(QLatin1Char('&')));
  }
  ComputeFrame->OperationLabel->setEnabled(operation->isEnabled());
  ComputeFrame->DedurodaLabel->setEnabled(FollowedAction("DedurodaAction")->isEnabled());
  for (auto [name, label, button] :
       {std::tuple{"ActionConsensus", ComputeFrame->ConsensusLabel, ComputeFrame->ConsensusTreeBtn},
        std::tuple{"ActionCondensed", ComputeFrame->CondensedLabel, ComputeFrame->CondensedTreeBtn}}) {
    const bool enabled = FollowedAction(name)->isEnabled();
    label->setEnabled(enabled);
    button->setEnabled(enabled);
  }

  // Gene duplications
  TGeneDuplicationsFrame* g = GeneDuplicationsFrame;
  // A hidden frame is skipped unless the tree has gene duplications, so its controls may be out of
  // date while it is hidden.
  if (g->isVisible() || b.IsGeneDups) {
    g->ShowSpeciationsChbx->setEnabled(b.GetNumSpeciations() > 0);
    g->ShowGeneDupsChbx->setEnabled(b.GetNumGeneDups() > 0);
    g->DisplaySpeciesNamesBtn->setEnabled(b.HasSpeciesNames());
    SetRadios(
        {{g->DisplaySequenceNamesBtn, b.ShowOTUName()}, {g->DisplaySpeciesNamesBtn, b.ShowSpeciesName()}});
  }

  // Collapse
  TCollapseNodesFrame* c = CollapseNodesFrame;
  bool compressed = false;
  // Stops at the first compressed subtree, since one is enough to tick the box.
  for (int i = 0; i < b.SubtreeAttribList().Count() && !compressed; ++i)
    compressed = b.SubtreeAttribList().Items(i)->IsCompressed();
  const bool autoCompressed =
      b.GroupsAreAutoCompressed() || b.ClustersAreAutoCompressed() || b.SimilarSeqsAreAutoCompressed();
  SetCheck(c->CollapseNodesChbx, compressed || autoCompressed);
  c->CollapseGroupsBtn->setEnabled(b.GroupAttribList().Count() > 0);
  // The mode buttons are touched only while an automatic compression is active. Otherwise the mode
  // the user has picked but not yet applied stays.
  if (autoCompressed)
    SetRadios({{c->CollapseGroupsBtn, b.GroupsAreAutoCompressed()},
               {c->CollapseSizeBtn, b.ClustersAreAutoCompressed()},
               {c->CollapseByDiffBtn, b.SimilarSeqsAreAutoCompressed()}});

  // Commonly used tools
  TCommonlyUsedToolsFrame* q = CommonlyUsedToolsFrame;
  const bool groups = b.GroupAttribList().Count() > 0;
  q->GroupNamesChbox->setEnabled(groups);
  SetCheck(q->GroupNamesChbox, b.UseGroupAttribs);
  // Two separate questions over subtrees and groups: does any entry have an image, and is any such
  // image shown. A tree whose images are all hidden gives an enabled but unticked box.
  bool picture = false, shown = false;
  for (const TNodeAttribList* list : {&b.SubtreeAttribList(), &b.GroupAttribList()})
    for (int i = 0; i < list->Count(); ++i) {
      picture = picture || list->Items(i)->HasImage();
      shown = shown || (list->Items(i)->HasImage() && list->Items(i)->ShowImage);
    }
  q->TipImagesChbox->setEnabled(picture);
  SetCheck(q->TipImagesChbox, shown);
  const TAnalysisInfo* analysis = FForm.Session().Analysis.get();
  // A session may have no analysis; that does not block site coverage, whereas a subsampling one
  // does.
  q->SiteCoverageRadioBtn->setEnabled(b.MaxSiteIndex() > 0 && !(analysis && analysis->IsSubsampling));

  // The subtree frames show the focused subtree (they are shown in developer mode only).
  if (IsDeveloper()) LoadSubtreeFrames(b, Subtrees());

  // Both statistics frames' font dialogs start from the node-label font.
  NodeStatsFrame->NameFont = TreeQFont(b.NodeLabelFont);
  StyleSideToolbarButtons();
}

}  // namespace kest
