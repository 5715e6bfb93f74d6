// The explorer's formatting pages in the shared options window, the subtree and group draw options, and
// the group-name editor.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/ui/QtText.h"
#include "core/ui/SharedIcons.h"
#include "core/ui/WholeImageFile.h"
#include "results/LegendGenerator.h"
#include "shell/OptionsPageOpener.h"
#include "treedraw/TreeBox.h"
#include "treedraw/VaduzazeBox.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/TreeOptionPages.h"
#include "treeexplorer/ui/GroupNamesEditor.h"
#include "treeexplorer/ui/TreeCutoffForm.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

namespace {

// The items are made anew at each opening, after the program's pictures were handed out, so each takes its
// own; -1 is an item without a picture.
void SetItemImage(QAction* item, int imageIndex) {
  // The index is also kept as a property, so the picture number can be read back from the action,
  // which the icon alone does not allow.
  item->setProperty("imageIndex", imageIndex);
  item->setIcon(SharedIcon(imageIndex));
}

}  // namespace

void TTreeViewForm::BuildOptionPageActions() {
  MakeAction("ActionSubtreeOption", "Format S&ubtree", [this] {
    ActionSubtreeOptionExecute();
  })->setToolTip(QStringLiteral("Set formatting options for the selected subtree"));
  MakeAction("EditGroupAction", "&Edit Group Name", [this] { EditGroupActionExecute(); });
  FProcessCefMsgTimer = new QTimer(this);
  FProcessCefMsgTimer->setObjectName(QStringLiteral("ProcessCefMsgTimer"));
  // The timer repeats by default; its handler stops it first, so each queued reply is applied
  // once.
  FProcessCefMsgTimer->setInterval(100);
  // What the apply routines leave uncaught goes to the error handler, never through the event loop.
  connect(FProcessCefMsgTimer, &QTimer::timeout, this, [this] {
    try {
      ProcessCefMsgTimerTimer();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  });
}

void TTreeViewForm::BuildOptionPageMenus(QMenu* subtree, QMenu* view, QToolBar* bar) {
  auto* popup = new QMenu(QStringLiteral("&Options"), this);
  popup->setObjectName(QStringLiteral("TreeOptionsPopup"));
  // Makes one page item. The object name matters, because the format command finds the scale and
  // cutoff items by it. The caught exception is shown here so that it does not pass through Qt's
  // signal call.
  auto item = [this, popup](const char* name, const char* caption, void (TTreeViewForm::*run)()) {
    QAction* a = popup->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, run] {
      try {
        (this->*run)();
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  };
  item("TreeStyleOptionsItem", "Tree", &TTreeViewForm::TreeStyleOptionsItemClick);
  item("FormatBranchesItem", "Branches", &TTreeViewForm::FormatBranchesItemClick);
  item("FormatLabelsItem", "Labels", &TTreeViewForm::FormatLabelsItemClick);
  item("FormatScaleItem", "Scale", &TTreeViewForm::FormatScaleItemClick);
  item("FormatCuttoffItem", "Cutoff", &TTreeViewForm::FormatCuttoffItemClick);
  // The same menu serves the View menu and the tool-bar button.
  view->addMenu(popup);
  // The format command prepares the items first, then drops the menu below its tool-bar button.
  auto* button = new QToolButton(bar);
  button->setObjectName(QStringLiteral("FormattingToolsBtn"));
  QAction* format = MakeAction("ActionFormattingTools", "F&ormat Tree", [this, popup, button] {
    QAction* scale = popup->findChild<QAction*>(QStringLiteral("FormatScaleItem"));
    QAction* cutoff = popup->findChild<QAction*>(QStringLiteral("FormatCuttoffItem"));
    // The scale item needs a current tree that can show a scale. The cutoff item needs the
    // condensed or the consensus view to be available.
    if (scale) scale->setEnabled(FCurrent && FCurrent->CanShowScale());
    if (cutoff)
      cutoff->setEnabled(Action("ActionCondensed")->isEnabled() || Action("ActionConsensus")->isEnabled());
    popup->popup(button->mapToGlobal(QPoint(0, button->height())));
  });
  button->setDefaultAction(format);
  bar->addWidget(button);

  subtree->addSeparator();
  FDrawOptionsMenu = subtree->addMenu(QStringLiteral("&Draw Options"));
  FDrawOptionsMenu->setObjectName(QStringLiteral("DrawOptionsItem"));
  // Options1 is the format command itself.
  FDrawOptionsMenu->addAction(Action("ActionSubtreeOption"));
  // The submenu is refilled each time it is about to open, so it follows the current tree's
  // groups, subtrees and focus.
  connect(FDrawOptionsMenu, &QMenu::aboutToShow, this, [this] { DrawOptionsItemClick(); });
  QAction* useSubtree = subtree->addAction(QStringLiteral("Use S&ubtree Draw Options"));
  useSubtree->setObjectName(QStringLiteral("UseSubtreeAttribItem"));
  useSubtree->setCheckable(true);
  connect(useSubtree, &QAction::triggered, this, [this] { UseSubtreeAttribItemClick(); });
  QAction* useGroup = subtree->addAction(QStringLiteral("Use &Group Draw Options"));
  useGroup->setObjectName(QStringLiteral("UseGroupAttribItem"));
  useGroup->setCheckable(true);
  connect(useGroup, &QAction::triggered, this, [this] { UseGroupAttribItemClick(); });
  // The check marks are read from the box at each opening, because the current tree may have
  // changed and a click can be refused after Qt has already flipped the mark.
  connect(subtree, &QMenu::aboutToShow, this, [this, useSubtree, useGroup] {
    if (!FCurrent) return;
    useSubtree->setChecked(FCurrent->UseSubtreeAttribs);
    useGroup->setChecked(FCurrent->UseGroupAttribs);
  });
  subtree->addAction(Action("EditGroupAction"));
}

// ---- The options window ----

void TTreeViewForm::PrepareOptionsDialog() {
  // The window is dimmed to about 75 percent and disabled while a page is open, so the tree cannot
  // be changed under it. Each call must be matched by RestoreAfterOptionsDialog.
  setWindowOpacity(190 / 255.0);
  setEnabled(false);
}

void TTreeViewForm::RestoreAfterOptionsDialog() {
  HideOptionsPage();
  setWindowOpacity(1.0);
  setEnabled(true);
  activateWindow();
  setFocus();
}

// Opens a page and returns without waiting for the answer. A reply goes through QueueOptionsReply
// to the timer, which later calls the given apply method; closing the page only restores the
// window.
void TTreeViewForm::OpenOptionPage(const TOptionPageInfo& page, const std::string& script,
                                   void (TTreeViewForm::*apply)()) {
  TOptionsPageRequest request;
  request.File = page.File;
  request.Script = script;
  request.Caption = page.Caption;
  request.ClientWidth = page.ClientWidth;
  request.ClientHeight = page.ClientHeight;
  request.HelpContext = page.HelpContext;
  request.DomProcedure = page.DomProcedure;
  // The callbacks may run after this window has been destroyed. The guarded pointer is then null
  // and they do nothing.
  QPointer<TTreeViewForm> self(this);
  request.OnReply = [self, apply](const std::vector<std::string>& args) {
    if (self) self->QueueOptionsReply(args, apply);
  };
  request.OnClosed = [self] {
    if (self) self->RestoreAfterOptionsDialog();
  };
  PrepareOptionsDialog();
  try {
    OpenOptionsPage(request);
  } catch (...) {
    // If the page cannot be opened, no reply or close would follow to restore the window, so it is
    // done here before the error goes on to the caller.
    RestoreAfterOptionsDialog();
    throw;
  }
}

void TTreeViewForm::QueueOptionsReply(const std::vector<std::string>& args, void (TTreeViewForm::*apply)()) {
  // Only stored: the window applies it from its timer, the last reply winning.
  FPendingReplyArgs = args;
  FHasPendingReplyArgs = true;
  FPendingReplyProc = apply;
  // Starting a running timer restarts its interval, so two replies 40 ms apart lead to a single
  // call, 100 ms after the second, with the second's arguments.
  FProcessCefMsgTimer->start();
}

void TTreeViewForm::ProcessCefMsgTimerTimer() {
  FProcessCefMsgTimer->stop();
  // The page is hidden and the window enabled first, so error messages and file dialogs from the
  // apply method appear over a usable window.
  RestoreAfterOptionsDialog();
  auto proc = FPendingReplyProc;
  const bool haveArgs = FHasPendingReplyArgs;
  // Clears the pending reply on every way out, exceptions included. It must not happen earlier,
  // because the apply methods read FPendingReplyArgs themselves.
  struct TClear {
    TTreeViewForm* Form;
    ~TClear() {
      Form->FPendingReplyProc = nullptr;
      Form->FPendingReplyArgs.clear();
      Form->FHasPendingReplyArgs = false;
    }
  } clear{this};
  if (!proc) return;
  if (!haveArgs) throw EKestError("missing argument list");
  (this->*proc)();
  // Observers are told only after the apply method has returned; one that throws skips this.
  if (FCurrent) FCurrent->Changed(TBoxChange::Options);
}

// Collects the trees and window hooks that the apply functions work on. The pointers are borrowed
// and the state is read anew on each call, so the result is for immediate use and should not be
// stored.
TOptionPageWindow TTreeViewForm::OptionPageWindow() {
  TOptionPageWindow w;
  w.Current = FCurrent;
  w.Ori = FState.OriBox.get();
  const bool hasBoot = FState.BootHasTrees || BootTreeBox().NoOfTrees() > 0;
  // The bootstrap box is offered only when it has trees; otherwise the pointer is null and the
  // tree stays out of the list.
  w.Boot = hasBoot ? FState.BootBox.get() : nullptr;
  w.RizIvoz = RizIvozTreeBox() && RizIvozTreeBox()->NoOfTrees() > 0 ? RizIvozTreeBox() : nullptr;
  for (TTreeBox* b : {w.Ori, w.Boot, w.RizIvoz})
    if (b) w.All.push_back(b);
  // The current tree is added only if it is not already listed, so no tree is handled twice. With
  // the original and bootstrap trees listed, a current bootstrap tree leaves two entries, while
  // some other current tree makes three.
  if (FCurrent && std::find(w.All.begin(), w.All.end(), FCurrent) == w.All.end()) w.All.push_back(FCurrent);
  w.SetBranchLineWidth = [this](int width) {
    if (FSideToolbar) FSideToolbar->SetBranchLineWidth(width);
  };
  w.SetLegendFlag = [this](const std::string& flag, bool on) {
    LegendGenerator().SetFlag(flag, on ? "True" : "False");
  };
  w.CheckAction = [this](const std::string& name, bool on) { Action(name.c_str())->setChecked(on); };
  return w;
}

void TTreeViewForm::FinishOptionPage(bool refreshInfo) {
  // The page methods pass true when the change may also affect the information shown about the
  // tree; the label page passes false.
  if (refreshInfo && FCurrent) FCurrent->Changed(TBoxChange::Info);
  if (FCurrent) FCurrent->BuildTree();
  RefreshCurrentBox();
}

// ---- The four tree pages ----

void TTreeViewForm::TreeStyleOptionsItemClick() {
  if (!FCurrent) return;
  OpenOptionPage(kTreeOptionsPage, TreePageSteps(*FCurrent).Script(), &TTreeViewForm::ApplyTreeOptions);
}

void TTreeViewForm::FormatBranchesItemClick() {
  if (!FCurrent) return;
  OpenOptionPage(kBranchOptionsPage, BranchPageSteps(*FCurrent).Script(), &TTreeViewForm::ApplyBranchOptions);
}

void TTreeViewForm::FormatLabelsItemClick() {
  if (!FCurrent) return;
  OpenOptionPage(kLabelOptionsPage, LabelPageSteps(*FCurrent).Script(), &TTreeViewForm::ApplyLabelOptions);
}

void TTreeViewForm::FormatScaleItemClick() {
  if (!FCurrent) return;
  TScalePageFacts facts;
  // Time settings are offered when the heights are already times or when the timescale command is
  // available.
  facts.TimeAllowed = FCurrent->HeightsAreTimes || Action("ToggleTimescaleAction")->isEnabled();
  const QAction* errorBars = Action("ActionDisplayErrorBars");
  facts.ErrorBarsAvailable = errorBars->isEnabled() && errorBars->isVisible();
  facts.RizIvoz = OptionPageWindow().RizIvoz;
  OpenOptionPage(kScaleOptionsPage, ScalePageSteps(*FCurrent, facts).Script(),
                 &TTreeViewForm::ApplyScaleOptions);
}

void TTreeViewForm::FormatCuttoffItemClick() {
  if (!FCurrent) return;
  // This page is a local modal dialog, so its values are applied right here, without the reply
  // queue and timer.
  TTreeCutoffForm form(this);
  const bool consensus = Action("ActionConsensus")->isChecked();
  form.CondensedSEdit->setValue(FCurrent->CondenseValue);
  // At most one of the two fields can be edited: the condense value outside the consensus view,
  // the consensus value inside it. Neither can be edited in the radiation style. Both values are
  // passed on when the dialog is accepted.
  form.CondensedSEdit->setEnabled(FCurrent->GetIsStats() && FCurrent->TreeStyle() != tsRadiation &&
                                  !consensus);
  form.ConsensusSEdit->setValue(FCurrent->ConsensusValue());
  form.ConsensusSEdit->setEnabled(FCurrent->isConsensus() && FCurrent->TreeStyle() != tsRadiation &&
                                  consensus);
  if (form.exec() == QDialog::Accepted)
    ApplyConsensusCondense(form.ConsensusSEdit->value(), form.CondensedSEdit->value());
}

void TTreeViewForm::ApplyTreeOptions() {
  try {
    TOptionPageWindow w = OptionPageWindow();
    // The namespace is needed because the method of the same name hides the free function.
    kest::ApplyTreeOptions(FPendingReplyArgs, w);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when applying format updates: ") + e.what());
  }
  // Runs after an error too, so whatever part of the reply was already applied gets drawn.
  FinishOptionPage(true);
}

void TTreeViewForm::ApplyBranchOptions() {
  try {
    TOptionPageWindow w = OptionPageWindow();
    kest::ApplyBranchOptions(FPendingReplyArgs, w);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error: ") + e.what());
  }
  FinishOptionPage(true);
}

void TTreeViewForm::ApplyLabelOptions() {
  try {
    TOptionPageWindow w = OptionPageWindow();
    kest::ApplyLabelOptions(FPendingReplyArgs, w);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("An application error has occurred: ") + e.what());
  }
  FinishOptionPage(false);
}

void TTreeViewForm::ApplyScaleOptions() {
  try {
    TOptionPageWindow w = OptionPageWindow();
    kest::ApplyScaleOptions(FPendingReplyArgs, w);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error: ") + e.what());
  }
  FinishOptionPage(true);
}

// ---- Subtrees and groups ----

void TTreeViewForm::DrawOptionsItemClick() {
  QMenu* menu = FDrawOptionsMenu;
  if (!menu || !FCurrent) return;
  const QList<QAction*> items = menu->actions();
  // Starts at 1 to keep the first entry, the shared format command, which other menus also use.
  for (int i = 1; i < items.size(); ++i) {
    menu->removeAction(items[i]);
    // Only actions the menu itself owns are deleted; removing an action from a menu does not free
    // it.
    if (items[i]->parent() == menu) delete items[i];
  }
  QAction* options1 = items.value(0);
  TTreeBox& b = *FCurrent;
  bool first = true;
  const TNodeAttribList& groups = b.GroupAttribList();
  for (int i = 0; i < groups.Count(); ++i) {
    const TNodeAttrib* g = groups.Items(i);
    if (g->IsAutoHighlight) continue;
    // The separator goes in with the first group actually listed, so a tree whose groups are all
    // automatic highlights gets none.
    if (first) menu->addSeparator();
    first = false;
    QAction* a = menu->addAction(Q(g->GroupName));
    a->setToolTip(Q(g->GroupName));
    a->setObjectName(QStringLiteral("GroupOptionItem"));
    SetItemImage(a, 36);
    // The name is copied for the click handler, because the attribute entry may be gone or changed
    // by the time the item is chosen.
    const std::string name = g->GroupName;
    connect(a, &QAction::triggered, this, [this, name] {
      try {
        GroupOptionSubmenuItemClick(name);
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  }
  const TNodeAttribList& subtrees = b.SubtreeAttribList();
  // Entry 0 is never listed, so with one entry or none there are no subtree items and no clear
  // commands.
  if (subtrees.Count() <= 1) return;
  first = true;
  for (int i = 1; i < subtrees.Count(); ++i) {
    const TNodeAttrib* t = subtrees.Items(i);
    if (t->IsAutoHighlight) continue;
    if (first) menu->addSeparator();
    first = false;
    const std::string hint = std::to_string(t->NodeIndex);
    // A subtree without a name is listed by its node, so node 12 appears as (Node 12).
    QAction* a = menu->addAction(Q(t->Name.empty() ? "(Node " + hint + ")" : t->Name));
    a->setToolTip(Q(hint));
    a->setObjectName(QStringLiteral("SubtreeOptionItem"));
    SetItemImage(a, 175);
    const int node = t->NodeIndex;
    connect(a, &QAction::triggered, this, [this, node] {
      try {
        SubtreeOptionSubmenuItemClick(node);
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  }
  menu->addSeparator();
  TNodeAttrib focused;
  // The options found for the focus must be stored at that very node. If node 40 is focused and
  // the entry found carries node 30, the clear command stays disabled.
  const bool own =
      b.FocusIndex > 0 && b.GetSubtreeAttrib(focused, b.FocusIndex) && focused.NodeIndex == b.FocusIndex;
  const bool enabled = Action("ActionSubtreeOption")->isEnabled() && own;
  QAction* clear = menu->addAction(QStringLiteral("Clear Selected Subtree Drawing Options"));
  clear->setObjectName(QStringLiteral("ClearSubtreeOptionItem"));
  SetItemImage(clear, 24);
  clear->setEnabled(enabled);
  if (options1) options1->setText(QStringLiteral("Selected Subtree"));
  if (enabled) {
    const std::string name =
        focused.Name.empty() ? "(Node " + std::to_string(focused.NodeIndex) + ")" : focused.Name;
    // A real name is put in quotation marks and the node form is not: Clear "Bears" but Clear
    // (Node 12).
    clear->setText(Q("Clear " + (focused.Name.empty() ? name : "\"" + name + "\"")));
    if (options1) options1->setText(Q(name));
  }
  connect(clear, &QAction::triggered, this, [this] { ClearSubtreeOptionSubmenuItemClick(); });
  QAction* clearAll = menu->addAction(QStringLiteral("Clear All Subtree Drawing Options"));
  clearAll->setObjectName(QStringLiteral("ClearAllSubtreeOptionItem"));
  SetItemImage(clearAll, -1);
  connect(clearAll, &QAction::triggered, this, [this] { ClearAllSubtreeOptionSubmenuItemClick(); });
}

void TTreeViewForm::GroupOptionSubmenuItemClick(const std::string& group) {
  if (!FCurrent) return;
  TNodeAttrib a;
  // The name is set before the lookup, so the dialog has it even if the group has no stored
  // attributes yet.
  a.GroupName = group;
  FCurrent->GetGroupAttrib(a, group);
  SetupSubtreeOptionsDlg(a, true, true, -1);
}

void TTreeViewForm::SubtreeOptionSubmenuItemClick(int node) {
  if (!FCurrent || node == 0) return;
  TNodeAttrib a;
  FCurrent->GetSubtreeAttrib(a, node);
  SetupSubtreeOptionsDlg(a, false, false, node);
}

void TTreeViewForm::ActionSubtreeOptionExecute() {
  if (!FCurrent) return;
  const int node = FCurrent->FocusIndex;
  if (node <= 0) {
    UI().ShowMessage("Please select a node or branch to apply subtree formatting to");
    return;
  }
  TNodeAttrib a;
  // The return value tells whether the node has options of its own; the attributes may be filled
  // in either way.
  if (!FCurrent->GetSubtreeAttrib(a, node)) {
    // The enclosing subtree's options are offered, not its name nor its picture.
    a.ClearImage();
    a.Name.clear();
  }
  SetupSubtreeOptionsDlg(a, false, false, node);
}

TSubtreeDlg* TTreeViewForm::SubtreeDlg() {
  // Made on first use and kept; the window is its parent and deletes it.
  if (!FSubtreeDlg) FSubtreeDlg = new TSubtreeDlg(this);
  return FSubtreeDlg;
}

// Runs the built-in dialog and applies its result before returning. FCurrent must be set, which
// the callers check. For a group, node is not used.
void TTreeViewForm::RunSubtreeDlg(const TNodeAttrib& attrib, bool group, int node) {
  TTreeBox& b = *FCurrent;
  TSubtreeDlg* d = SubtreeDlg();
  d->SetNodeAttrib(attrib);
  d->DefaultCkBx->setVisible(group);
  d->VertAlignCBx->setChecked(b.AlignCaption);
  d->CompressedSizeSEdit->setValue(b.PixelsPerGroupMember());
  // 1 is the value of QDialog::Accepted; a cancelled dialog changes nothing.
  if (d->exec() != 1) return;
  TNodeAttrib a;
  // Starts from the given attributes, so what the dialog does not edit is carried over.
  a.Assign(attrib);
  d->GetNodeAttrib(a);
  b.AlignCaption = d->VertAlignCBx->isChecked();
  b.SetPixelsPerGroupMember(d->CompressedSizeSEdit->value());
  if (group) {
    b.SetGroupAttrib(a, a.GroupName);
    if (a.OverwriteMarker) b.SetTaxonMarkerOfGroup(a.GroupName, a.Marker);
    if (d->DefaultCkBx->isChecked()) SaveGroupDefaults(GetPrivateDir(), a);
  } else {
    a.NodeIndex = node;
    b.SetInternalNodeLabel(node, a.Name);
    // The node's own attributes are stored before the downstream overwrite, which is given only
    // the node's index.
    b.SetSubtreeAttrib(a, node);
    if (a.OverwriteDownstream) b.OverwriteAttribDownstream(node);
    if (a.OverwriteMarker) b.SetTaxonMarkerOfSubtree(node, a.Marker);
  }
  b.BuildTree();
  RefreshCurrentBox();
}

void TTreeViewForm::SetupSubtreeOptionsDlg(const TNodeAttrib& attrib, bool group, bool showDefaults,
                                           int node) {
  // Without an options window the built-in dialog is used. It shows its defaults box according to
  // group, so showDefaults matters only to the page.
  if (!HasOptionsPageOpener()) {
    RunSubtreeDlg(attrib, group, node);
    return;
  }
  const std::string script =
      SubtreePageSteps(attrib, *FCurrent, showDefaults, node, ImageDataUrl(attrib.Bitmap)).Script();
  OpenOptionPage(kSubtreeOptionsPage, script,
                 group ? &TTreeViewForm::ApplyGroupOptions : &TTreeViewForm::ApplySubtreeOptions);
}

void TTreeViewForm::ApplySubtreeOptions() {
  try {
    // The node is filled in from the reply, not taken from the focus, which is why the image
    // export below reads that node's attributes.
    int node = -1;
    const TSubtreeReply reply = kest::ApplySubtreeOptions(FPendingReplyArgs, *FCurrent, node);
    if (reply.ExportImage) {
      TNodeAttrib a;
      FCurrent->GetSubtreeAttrib(a, node);
      QImage image = QImage::fromData(a.Bitmap.Bytes.data(), static_cast<int>(a.Bitmap.Bytes.size()));
      const QString file =
          QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Bitmap Files (*.bmp)"));
      if (!file.isEmpty() && !image.isNull()) {
        QString name = file;
        // Only a dot after the last slash starts an extension. For /home/t.png the dot is at 7 and
        // the slash at 5, so the result is /home/t.bmp. For /a.b/tree the dot at 2 comes before
        // the slash at 4, and the name becomes /a.b/tree.bmp.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > name.lastIndexOf(QLatin1Char('/'))) name.truncate(dot);
        SaveImageWhole(image, (name + QStringLiteral(".bmp")).toStdString(), "BMP");
      }
    }
    FCurrent->BuildTree();
    RefreshCurrentBox();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error: ") + e.what());
  }
}

void TTreeViewForm::ApplyGroupOptions() {
  TNodeAttrib a;
  // The attributes come back in a, so the defaults saved below are the ones just applied. An
  // exception here is left to the timer's handler, which shows it.
  const TSubtreeReply reply = kest::ApplyGroupOptions(FPendingReplyArgs, *FCurrent, a);
  FCurrent->BuildTree();
  RefreshCurrentBox();
  if (reply.SaveAsDefaults) SaveGroupDefaults(GetPrivateDir(), a);
}

void TTreeViewForm::ApplyGroupInfo(const TStringList& lines) {
  TTreeBox& ori = OriTreeBox();
  std::vector<TTreeBox*> others;
  if (IsVaduzazeWindow() && RizIvozTreeBox()->NoOfOTUs() > 0) others.push_back(RizIvozTreeBox());
  if (FState.BootHasTrees) others.push_back(&BootTreeBox());
  if (CustomVaduzazeBox()) others.push_back(CustomVaduzazeBox());
  // Every tree gets the group membership before the loop sets attributes and markers by group
  // name.
  ori.SetGroupInfo(lines);
  for (TTreeBox* b : others) b->SetGroupInfo(lines);
  // The original tree's groups take their stored defaults; the other trees draw each group as it does.
  for (const std::string& group : ori.GetGroupNames()) {
    TNodeAttrib a;
    ori.GetGroupAttrib(a, group);
    // Stored defaults replace what was read from the original tree; without them its present
    // attributes stay. Either way the same values then go to the other trees.
    if (LoadGroupDefaults(GetPrivateDir(), group, a)) ori.SetGroupAttrib(a, group);
    // Markers are set only when the group has a shape, so a group without one does not wipe the
    // markers its taxa already have.
    if (a.Marker.Shape != msNone) ori.SetTaxonMarkerOfGroup(group, a.Marker);
    for (TTreeBox* b : others) {
      b->SetGroupAttrib(a, group);
      if (a.Marker.Shape != msNone) b->SetTaxonMarkerOfGroup(group, a.Marker);
    }
  }
}

void TTreeViewForm::ApplyGroupInfoAndRoot(const TStringList& lines) {
  ApplyGroupInfo(lines);
  if (!FCurrent) return;
  FCurrent->BuildTree();
  // The outgroup is looked up after the new groups are in place, and the tree is rooted by it if
  // there is one.
  if (FCurrent->HasOutgroup())
    ActionRootByOutgroupExecute();
  else
    RefreshCurrentBox();
}

void TTreeViewForm::ClearSubtreeOptionSubmenuItemClick() {
  // Needs a focused node or branch, since the focus index alone names the subtree to clear.
  if (!FCurrent || !(FCurrent->NodeFocused || FCurrent->BranchFocused)) return;
  FCurrent->ClearSubtreeAttrib(FCurrent->FocusIndex, false);
  FCurrent->BuildTree();
  RefreshCurrentBox();
}

void TTreeViewForm::ClearAllSubtreeOptionSubmenuItemClick() {
  if (!FCurrent) return;
  if (!AskYesNo("Confirm", "Are you sure you want to clear all subtree drawing options?", mbNo)) return;
  FCurrent->ClearAllSubtreeAttrib();
  FCurrent->BuildTree();
  RefreshCurrentBox();
  // The caption is reset here because DrawOptionsItemClick returns before setting it when no more
  // than one subtree entry is left; the old subtree's name would otherwise remain.
  if (FDrawOptionsMenu && !FDrawOptionsMenu->actions().isEmpty())
    FDrawOptionsMenu->actions().first()->setText(QStringLiteral("Selected Subtree"));
}

void TTreeViewForm::UseSubtreeAttribItemClick() {
  if (!FCurrent) return;
  // The new value is the opposite of the box's own flag, not the menu item's check mark, so the
  // box decides.
  FCurrent->SetUseSubtreeAttrib(!FCurrent->UseSubtreeAttribs);
  FCurrent->BuildTree();
  RefreshCurrentBox();
}

void TTreeViewForm::UseGroupAttribItemClick() {
  // Group drawing cannot be switched while the side toolbar is locked. The check mark is put right
  // when the menu next opens.
  if (!FCurrent || (FSideToolbar && FSideToolbar->IsSideToolbarLocked())) return;
  FCurrent->SetUseGroupAttrib(!FCurrent->UseGroupAttribs);
  FCurrent->BuildTree();
  RefreshCurrentBox();
}

void TTreeViewForm::EditGroupActionExecute() {
  if (!FCurrent) return;
  TTreeBox& b = *FCurrent;
  if (!b.NodeFocused && !b.BranchFocused) {
    UI().ShowMessage("To edit a group name, please select a node first");
    return;
  }
  if (!FGroupNamesEditor) FGroupNamesEditor = new TGroupNamesEditor(this);
  const TStringList names = b.GetGroupNames();
  std::vector<std::string> list;
  for (int i = 0; i < names.Count(); ++i) list.push_back(names[i]);
  FGroupNamesEditor->SetGroupNames(list);
  std::string name, group;
  b.GetFocusedNodeName(name, group);
  FGroupNamesEditor->SetTaxonAndGroup(name, group);
  FGroupNamesEditor->setWindowTitle(Q(Format("Group Name for %s", name)));
  if (FGroupNamesEditor->exec() != QDialog::Accepted) return;
  const std::string chosen = FGroupNamesEditor->GetGroupName();
  // On a tip or its branch the group is given to that one taxon, by name; on an inner node it goes
  // to the whole cluster below the focus.
  if (b.IsOTUFocused() || b.IsTipBranchFocused())
    b.SetTaxonGroup(b.GetOTUName(b.FocusIndex), chosen);
  else
    b.SetClusterGroup(chosen, b.FocusIndex);
  b.BuildTree();
  RefreshCurrentBox();
}

}  // namespace kest
