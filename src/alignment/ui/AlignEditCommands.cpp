// The alignment editor's search, translation, display, web and sequencer commands, its pop-up menus and
// its handling of the grids' mouse events.
#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cctype>

#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignEditState.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/TraceEditForm.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PropertySource.h"
#include "core/SafeText.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "data/D_Sequences.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "results/LegendGenerator.h"
#include "results/ui/CaptionWindow.h"
#include "shell/GlobalPreferences.h"
#include "shell/ui/BrowserWindows.h"

namespace kest {

namespace {

// Shared by Find and by EnsureSearchMotif, so the first search asks the same question whichever
// command starts it.
constexpr const char* kFindPrompt =
    "Enter the sequence to search. \r\nExtended IUPAC codes such as R (for A or G) and Y (for T or C) can be "
    "used.";

// Callers append paths that begin with a slash, so the configured address should not end in one.
std::string NcbiBase() {
  return SettingOr("KEST_NCBI_URL", "https://www.ncbi.nlm.nih.gov");
}

// Record ids and accessions from files go into addresses: only [A-Za-z0-9._] is kept.
std::string SafeId(const std::string& id) {
  // Other characters are dropped, not replaced: "AB 12/3" becomes "AB123". ActionQueryExecute
  // compares the result with its input to learn whether anything was dropped, so this must return
  // a clean id unchanged. The cast to unsigned char is needed because isalnum is undefined for
  // negative char values, which bytes above 127 can be.
  std::string out;
  for (char c : id)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_') out += c;
  return out;
}

void OpenPage(QWidget* owner, const std::string& url, const std::string& caption, const std::string& what) {
  TBrowserWindowRequest request;
  request.Mode = bmWebWindow;
  request.Owner = owner;
  request.Url = url;
  request.TabCaption = caption;
  OpenBrowserWindow(request, what);
}

// Snapshot of the current cell and the selection, taken before a motif search moves them, so that
// a failed search can put the user back with PutBack.
struct TCursor {
  int32_t Col, Row;
  TGridRect Selection;
};
TCursor CursorOf(const TAlignGrid* g) {
  return {g->Col(), g->Row(), g->Selection()};
}
// The selection goes in last, so that whatever moving the cell does to the selection is
// overwritten by the saved one.
void PutBack(TAlignGrid* g, const TCursor& c) {
  g->SetCol(c.Col);
  g->SetRow(c.Row);
  g->SetSelection(c.Selection);
  g->Refresh();
}

// The aligner's published settings as the caption templates read them, under "TClustalW".
class TClustalCaptionSource : public IPropertySource {
 public:
  // Keeps a reference, not a copy: the aligner must outlive this object, and each GetProperty call
  // reads its settings as they are at that moment.
  explicit TClustalCaptionSource(const TClustalW& c) : C(c) {}
  std::string PropertyClassName() const override { return "TClustalW"; }
  std::vector<std::string> PropertyNames() const override { return Table().Names(); }
  bool GetProperty(std::string_view name, TPropertyValue& value) const override {
    return Table().Get(C, name, value);
  }

 private:
  static const TPropertyTable<TClustalW>& Table() {
    using T = TClustalW;
    // Built once, on first use, and shared by all instances. The readers take the aligner as an
    // argument and capture nothing, so the table holds no state of any one aligner. The strings
    // are the names that GetProperty looks up, so renaming one also changes what a template has to
    // ask for.
    static const TPropertyTable<T> table({
        {"DNAMatrix",
         [](const T& c) { return EnumProperty(c.DNAMatrix, c.DNAMatrix == iub ? "iub" : "clustalw"); }},
        {"ProteinMatrix",
         [](const T& c) {
           // Indexed directly by the ProteinMatrix value, so the order here must follow that
           // enumeration and a value added there needs a name here.
           static const char* const names[] = {"blosum", "pam", "gonnet", "identity"};
           return EnumProperty(c.ProteinMatrix, names[c.ProteinMatrix]);
         }},
        {"DNAPWGapOpenPenalty", [](const T& c) { return FloatProperty(c.DNAPWGapOpenPenalty); }},
        {"DNAPWGapExtendPenalty", [](const T& c) { return FloatProperty(c.DNAPWGapExtendPenalty); }},
        {"DNAGapOpenPenalty", [](const T& c) { return FloatProperty(c.DNAGapOpenPenalty); }},
        {"DNAGapExtendPenalty", [](const T& c) { return FloatProperty(c.DNAGapExtendPenalty); }},
        {"ProteinPWGapOpenPenalty", [](const T& c) { return FloatProperty(c.ProteinPWGapOpenPenalty); }},
        {"ProteinPWGapExtendPenalty", [](const T& c) { return FloatProperty(c.ProteinPWGapExtendPenalty); }},
        {"ProteinGapOpenPenalty", [](const T& c) { return FloatProperty(c.ProteinGapOpenPenalty); }},
        {"ProteinGapExtendPenalty", [](const T& c) { return FloatProperty(c.ProteinGapExtendPenalty); }},
        {"DivergentCutoff", [](const T& c) { return IntegerProperty(c.DivergentCutoff); }},
        {"TransitionWeight", [](const T& c) { return FloatProperty(c.TransitionWeight); }},
        {"UseNegativeMatrix", [](const T& c) { return BooleanProperty(c.UseNegativeMatrix); }},
        {"ResidueSpecificPenalty", [](const T& c) { return BooleanProperty(c.ResidueSpecificPenalty); }},
        {"HydrophilicPenalty", [](const T& c) { return BooleanProperty(c.HydrophilicPenalty); }},
        {"EndGapSeparation", [](const T& c) { return BooleanProperty(c.EndGapSeparation); }},
        {"GapSeparationDistance", [](const T& c) { return IntegerProperty(c.GapSeparationDistance); }},
        {"ResetGaps", [](const T& c) { return BooleanProperty(c.ResetGaps); }},
        {"RequestUntranslate", [](const T& c) { return BooleanProperty(c.RequestUntranslate); }},
        {"GuideTreeFile", [](const T& c) { return StringProperty(c.GuideTreeFile); }},
        {"ShowProgress", [](const T& c) { return BooleanProperty(c.ShowProgress()); }},
    });
    return table;
  }
  const TClustalW& C;
};

}  // namespace

void TAlignEditMainForm::ActionCaptionExpertExecute() {
  TLegendGenerator caption;
  // Without a template there is nothing to fill, and the command ends with no window.
  if (!caption.GenerateLegendFromTemplate("default_alignment.template")) return;
  const TClustalCaptionSource source(FState->Clustal->Clustal());
  // The data source is handed over by address and must stay alive until
  // GenerateLegendAndReferences has run; as a local of this function it does.
  caption.AssignData(&source);
  caption.SetDataFlag("WindowCaption", FormatWindowCaption("Alignment Caption"));
  TBrowserWindowRequest request;
  request.Mode = bmCaption;
  request.Owner = this;
  request.Html = caption.GenerateLegendAndReferences();
  request.TabCaption = "Caption";
  OpenBrowserWindow(request, "the alignment caption");
}

void TAlignEditMainForm::FormHelp() {
  // The innermost open menu that has a context of its own, else the window's.
  int context = property("helpContext").toInt();
  // Walks from the open pop-up up through its parents. A widget without the property yields 0 from
  // toInt, so 0 counts as "no context" and the walk goes on.
  for (QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
    if (const int own = w->property("helpContext").toInt()) {
      context = own;
      break;
    }
  const std::string topic = HelpTopicForContext(context);
  try {
    // The help table's general default page is replaced by the alignment editor's own page; a
    // specific topic is shown as it is.
    ShowHelpPage(topic == kDefaultHelpTopic ? std::string("Alignment_Explorer.htm") : topic);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when initializing the help browser: ") +
                          e.what());
  }
}

// Menus are numbered from 1 to 6 here but stored from 0 to 5, so PopupMenu(1) is Popups[0]. Any
// other number gives null.
QMenu* TAlignEditMainForm::PopupMenu(int n) const {
  return n >= 1 && n <= 6 ? FState->Popups[n - 1] : nullptr;
}

void TAlignEditMainForm::BindCommand(QAction* a, std::function<void()> f) {
  if (!a) return;
  // Exceptions stop here because they must not travel through Qt's signal delivery. The refresh
  // and the action update run after a failed command too, since it may have changed part of the
  // data. FCurrent is read after the command has run, so one that switches pages refreshes the
  // grid it switched to. Binding adds a handler and removes none: an action bound twice runs both.
  connect(a, &QAction::triggered, this, [this, f = std::move(f)] {
    try {
      f();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
    }
    FCurrent->Refresh();
    SyncScrollBars(FPages->currentIndex(), false);
    UpdateActions(true);
  });
}

void TAlignEditMainForm::BuildCommandMenus() {
  // Reads FCurrent when the command runs, not when it is bound, so one binding serves whichever
  // page is showing.
  auto grid = [this] { return FCurrent; };
  // The remembered click is a grid row that counts the header rows; subtracting FixedRows gives
  // the sequence index. With 2 header rows, grid row 5 is sequence 3.
  BindCommand(Action("ActionEditSeqName"),
              [this] { FCurrent->EditSequenceName(FState->LastClickRow - FCurrent->FixedRows()); });
  BindCommand(Action("ActionEditGrpName"),
              [this] { FCurrent->EditGroupName(FState->LastClickRow - FCurrent->FixedRows()); });
  BindCommand(Action("ActionToUpper"), [grid] { grid()->CapitalizeSelection(); });
  BindCommand(Action("ActionFind"), [this] { ActionFindExecute(); });
  BindCommand(Action("ActionFindNext"), [this] { ActionFindNextExecute(); });
  BindCommand(Action("ActionFindPrevious"), [this] { ActionFindPreviousExecute(); });
  BindCommand(Action("ActionHighlightMotif"),
              [grid] { grid()->HighlightSearchBox = !grid()->HighlightSearchBox; });
  BindCommand(Action("ActionFindMark"), [grid] {
    if (!grid()->GoToMarkedSite()) UI().ShowMessage("No site has been marked.");
  });
  BindCommand(Action("ActionUnmarkSite"), [grid] { grid()->UnmarkAllSites(); });
  BindCommand(Action("ActionAlignMarkedSites"), [grid] { grid()->AlignMarkedSites(); });
  // Caught here, ahead of BindCommand's own handler, so that this command reports with its own
  // wording and the usual refresh still follows.
  BindCommand(Action("ActionDelGapOnlySites"), [grid] {
    try {
      grid()->RemoveGapOnlySites();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Application Error: ") + e.what());
    }
  });
  BindCommand(Action("ActionMoveLeft"), [grid] { grid()->MoveBlockLeft(); });
  BindCommand(Action("ActionMoveRight"), [grid] { grid()->MoveBlockRight(); });
  BindCommand(Action("ActionTranslate"), [this] { ActionTranslateExecute(); });
  BindCommand(Action("ActionGeneticCode"), [this] { ActionGeneticCodeExecute(); });
  // This and the next two address the DNA grid itself and not the current one, since complementing
  // applies to nucleotides.
  BindCommand(Action("ActionRevComp"), [this] { FDnaGrid->ReverseComplementSelection(); });
  BindCommand(Action("ActionRev"), [this] { FDnaGrid->ReverseSelection(); });
  BindCommand(Action("ActionComp"), [this] { FDnaGrid->ComplementSelection(); });
  BindCommand(Action("ActionTraceEdit"), [this] { ActionTraceEditExecute(); });
  BindCommand(Action("ActionSpeciesVisible"), [this] {
    FCurrent->Columns.GetItems(0)->SetVisible(!FCurrent->Columns.GetItems(0)->Visible());
    FCurrent->ApplyColumnVisibility(0);
  });
  BindCommand(Action("ActionGroupNameVisible"),
              [this] { ShowGroupColumn(FCurrent, !FCurrent->Columns.GetItems(1)->Visible()); });
  BindCommand(Action("ActionFontSetup"), [this] { ActionFontSetupExecute(); });
  BindCommand(Action("ActionShowHelp"), [this] { ActionShowHelpExecute(); });
  // The display switches act on both grids.
  for (const char* name : {"ActionUseColor", "ActionShowBgColor"}) {
    QAction* a = Action(name);
    // Removes every handler already connected to the action. BindCommand only adds, so an earlier
    // handler would otherwise run alongside this one.
    disconnect(a, &QAction::triggered, nullptr, nullptr);
    const bool color = std::string(name) == "ActionUseColor";
    BindCommand(a, [this, color] {
      // The new state is worked out once from the current grid and then written to both. Toggling
      // each grid by itself would keep them apart if they ever differed.
      const bool on = color ? !FCurrent->ShowColor : !FCurrent->ShowBGColor;
      for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) (color ? g->ShowColor : g->ShowBGColor) = on;
    });
  }

  QMenuBar* bar = menuBar();
  QMenu* web = bar->findChild<QMenu*>(QStringLiteral("WebMenu"));
  // Emptied first, so that the four entries below are the whole menu, in this order.
  web->clear();
  BindCommand(AddAction(web, "ActionQuery", "&Query Genbank"), [this] { ActionQueryExecute(); });
  BindCommand(AddAction(web, "ActionBlast", "Do &BLAST Search"), [this] { ActionBlastExecute(); });
  BindCommand(AddAction(web, "ActionBrowse", "&Show Browser"), [this] { ActionBrowseExecute(); });
  web->addAction(Action("ActionReferToGenbank"));
  BindCommand(Action("ActionReferToGenbank"), [this] { ActionReferToGenbankExecute(); });
  QMenu* display = bar->findChild<QMenu*>(QStringLiteral("DisplayMenu"));
  // Full names: the name column as wide as the longest name; off, its usual measure.
  BindCommand(AddAction(display, "ActionShowSeqInfo", "Show Full Sequence Names"), [this] {
    // Qt flips a checkable action before it emits triggered, so this already reads the new state.
    const bool full = Action("ActionShowSeqInfo")->isChecked();
    for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
      if (g->IsEmpty()) continue;
      if (!full) {
        g->AdjustNameColumnWidth();
        continue;
      }
      // Each grid is measured with its own font and its own names. The text measured includes the
      // running number, such as "12. Name", and 10 pixels are added as a margin.
      int32_t widest = 0;
      for (int32_t i = 0; i < g->NoOfSeqs(); ++i)
        widest = std::max(widest, g->fontMetrics().horizontalAdvance(
                                      Q(std::to_string(i + 1) + ". " + g->SequenceAt(i)->SeqName)));
      g->SetColWidths(0, widest + 10);
    }
  });
  // Without this isChecked would stay false, and the command could only ever restore the usual
  // width.
  Action("ActionShowSeqInfo")->setCheckable(true);
  QMenu* help = bar->findChild<QMenu*>(QStringLiteral("HelpMenu"));
  BindCommand(AddAction(help, "MenuItem82", "Ask &Kest Assistant"), [this] { AskAssistantExecute(); });
  BindCommand(AddAction(help, "ActionCaptionExpert", "Caption E&xpert"),
              [this] { ActionCaptionExpertExecute(); });
  // Each menu's own page in the help table (Data 2013 to Display 2019); Help falls back to the window's.
  int context = 2013;
  // The position in this list decides the number: WebMenu is fifth and gets 2017. Reordering or
  // inserting a name shifts the help page of every menu after it. The event filter lets F1 reach
  // FormHelp while the menu is open.
  for (const char* name :
       {"DataMenu", "EditMenu", "SearchMenu", "AlignmentMenu", "WebMenu", "SequencerMenu", "DisplayMenu"}) {
    QMenu* m = bar->findChild<QMenu*>(QString::fromLatin1(name));
    m->setProperty("helpContext", context++);
    m->installEventFilter(this);
  }
  help->installEventFilter(this);
  auto* f1 = new QAction(this);
  f1->setShortcut(QKeySequence(Qt::Key_F1));
  f1->setShortcutContext(Qt::WindowShortcut);
  addAction(f1);
  connect(f1, &QAction::triggered, this, [this] { FormHelp(); });
  // Actions only the pop-up menus show.
  auto* hidden = new QMenu(this);
  BindCommand(AddAction(hidden, "ActionSelectSiteOnClick", "Select Site"), [this] {
    FCurrent->SetCol(FState->LastClickCol);
    FCurrent->SelectSites();
  });
  BindCommand(AddAction(hidden, "ActionSelectSeqOnClick", "Select Sequence"), [this] {
    FCurrent->SetRow(FState->LastClickRow);
    FCurrent->SelectSequences();
  });
  BindCommand(AddAction(hidden, "ActionEditSequenceName", "Edit Sequence Name"),
              [this] { FCurrent->EditSequenceName(FState->LastClickRow - FCurrent->FixedRows()); });
  BindCommand(AddAction(hidden, "ActionShowInfo", "Show &Information"), [this] { ActionShowInfoExecute(); });
  BindCommand(AddAction(hidden, "MenuItem121", "BLAST Sequence"), [this] {
    // The remembered click may lie in the header rows, giving a negative index, or below the last
    // sequence, so the index is checked before use.
    const int32_t seq = FState->LastClickRow - FCurrent->FixedRows();
    if (seq >= 0 && seq < FCurrent->NoOfSeqs())
      BlastSequence(FCurrent->SequenceAt(seq)->GetSeqData(), FCurrent->IsDNA());
  });

  // The position of each list is the index OpenPopup uses: 0 for a single site, 1 for a block, 2
  // for a block of full height, 3 for selected rows, 4 for one name and 5 for the header row.
  // Insert or reorder lists only together with the choices made there.
  const std::vector<std::vector<const char*>> items = {
      {"ActionSelectSiteOnClick", "ActionSelectSeq", "ActionSelectAll", "ActionMarkSite", "ActionCopy",
       "ActionCut", "ActionPaste", "ActionDelete"},
      {"ActionCopy", "ActionCut", "ActionPaste", "ActionDelete", "ActionDelGap", "ActionSelectSite",
       "ActionSelectSeq", "ActionSelectAll", "ActionUndo"},
      {"ActionCopy", "ActionCut", "ActionPaste", "ActionDelete", "ActionDelGap", "ActionUndo"},
      {"ActionCopy", "ActionCut", "ActionPaste", "ActionDelete", "ActionRevComp", "ActionDelGap",
       "ActionUndo"},
      {"ActionEditSequenceName", "ActionEditGrpName", "ActionShowInfo", "ActionShowSeqInfo",
       "ActionTraceEdit", "ActionReferToGenbank", "MenuItem121", "ActionCopy", "ActionCut", "ActionPaste",
       "ActionDelete", "ActionRevComp", "ActionDelGap", "ActionUndo"},
      {"ActionSelectSiteOnClick"}};
  for (int i = 0; i < 6; ++i) {
    auto* m = new QMenu(this);
    m->setObjectName(QStringLiteral("PopupMenu%1").arg(i + 1));
    for (const char* n : items[static_cast<std::size_t>(i)]) m->addAction(Action(n));
    FState->Popups[i] = m;
  }

  for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
    g->viewport()->installEventFilter(this);
    // Without tracking, Qt sends move events only while a button is down, and GridMouse could not
    // change the cursor over a column border.
    g->viewport()->setMouseTracking(true);
    // The last click cell, read by the "on click" commands, name editing and the pop-up menus.
    g->OnCellAction = [this, g](int32_t col, int32_t row) {
      // An empty grid has no cell worth remembering, so the previous click stays recorded.
      if (g->IsEmpty()) return;
      FState->LastClickCol = col;
      FState->LastClickRow = row;
    };
  }
  FPages->tabBar()->installEventFilter(this);
  // PageShown becomes the only handler of page changes connected from here on. It runs for clicks
  // on a tab as well as for setCurrentIndex.
  disconnect(FPages, &QTabWidget::currentChanged, nullptr, nullptr);
  connect(FPages, &QTabWidget::currentChanged, this, [this](int page) { PageShown(page); });
}

// ---- motif search ----

bool TAlignEditMainForm::SearchRowsFrom(int32_t firstRow, int32_t lastRow, bool forward) {
  // Rows are sequence indices and both ends are included; going backward, lastRow is the lower
  // one. Each row is searched from its first site with no selection, whatever the direction of the
  // steps. After a miss the cursor is left on the last row tried, so callers restore it with
  // PutBack. An empty range, such as 5 to 4 going forward, returns false without moving anything.
  TAlignGrid* g = FCurrent;
  const int32_t step = forward ? 1 : -1;
  for (int32_t r = firstRow; forward ? r <= lastRow : r >= lastRow; r += step) {
    g->SetCol(g->SiteToCol(1));
    g->SetRow(r + g->FixedRows());
    g->CollapseSelection();
    if (g->FindMotif()) return true;
  }
  return false;
}

void TAlignEditMainForm::ActionFindExecute() {
  TAlignGrid* g = FCurrent;
  std::string motif = g->SearchMotif;
  // A selected block takes precedence over the previous motif as the suggested text; only its
  // first sequence is used.
  if (g->IsBlockSelected()) {
    TSequenceList block;
    g->GetSelectedSequences(block);
    if (block.Count() > 0) motif = block.GetItems(0)->GetSeqData();
  }
  if (!UI().InputQuery("Find Motif", kFindPrompt, motif)) return;
  g->SetSearchMotif(UpperCase(motif));
  // Tested on the grid's stored motif. An empty entry clears the old motif and ends the command
  // without a message.
  if (g->SearchMotif.empty()) return;
  const TCursor was = CursorOf(g);
  // Taken before the first search, which may move the cursor.
  const int32_t start = g->Row() - g->FixedRows();
  // The search wraps around: the current row from the cursor, the rows below, then from the top
  // down to the starting row, which is tried once more from its first site. With 5 sequences and
  // the cursor in index 2 the order is 2, 3, 4, 0, 1, 2.
  if (g->FindMotif()) return;
  if (SearchRowsFrom(start + 1, g->NoOfSeqs() - 1, true)) return;
  if (SearchRowsFrom(0, start, true)) return;
  PutBack(g, was);
  UI().ShowMessage("The query sequence is not found in the data.");
}

namespace {
// Find Next and Previous ask for a motif only when none has been searched yet.
bool EnsureSearchMotif(TAlignGrid* g) {
  if (!g->SearchMotif.empty()) return true;
  std::string motif;
  if (!UI().InputQuery("Find Motif", kFindPrompt, motif)) return false;
  g->SetSearchMotif(UpperCase(motif));
  // False both when the prompt was cancelled and when the entry was empty, so callers can stop
  // without a message of their own.
  return !g->SearchMotif.empty();
}
}  // namespace

void TAlignEditMainForm::ActionFindNextExecute() {
  TAlignGrid* g = FCurrent;
  if (!EnsureSearchMotif(g)) return;
  const TCursor was = CursorOf(g);
  const int32_t start = g->Row() - g->FixedRows();
  if (g->FindNextMotif()) return;
  // Unlike Find, this does not wrap. In the last of 5 sequences the range is 5 to 4, which is
  // empty, and the message follows at once.
  if (SearchRowsFrom(start + 1, g->NoOfSeqs() - 1, true)) return;
  PutBack(g, was);
  UI().ShowMessage("The query sequence is not found in the rest of the data.");
}

void TAlignEditMainForm::ActionFindPreviousExecute() {
  TAlignGrid* g = FCurrent;
  if (!EnsureSearchMotif(g)) return;
  const TCursor was = CursorOf(g);
  const int32_t start = g->Row() - g->FixedRows();
  if (g->FindPreviousMotif()) return;
  // Rows above are searched forward: the first match of the nearest row above.
  for (int32_t r = start - 1; r >= 0; --r) {
    g->SetCol(g->SiteToCol(1));
    g->SetRow(r + g->FixedRows());
    g->CollapseSelection();
    if (g->FindMotif()) return;
  }
  // Also reached straight away when the cursor is in the first sequence, since no rows lie above
  // it and the loop does not run.
  PutBack(g, was);
  UI().ShowMessage("The query sequence is not found in the rest of the data.");
}

// ---- translation and pages ----

void TAlignEditMainForm::EnsureGeneticCode() {
  // Both parts are tested because ActionGeneticCodeExecute can set the name and then be cancelled,
  // leaving the table empty. The dialog below is created but never shown; the choice it starts
  // with is taken for both grids.
  if (!FDnaGrid->CodeTable.empty() && !FDnaGrid->CodeTableName.empty()) return;
  TSelectGeneticCodeDlg dlg(this);
  for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
    g->CodeTableName = dlg.GetCodeTableName();
    g->CodeTable = dlg.GetCodeTable();
  }
  UpdateGeneticCodeLabel();
}

// Must run while the DNA page is still current: it settles what to translate and with which code,
// then fills the protein grid. False means the caller must not change the page, either because too
// few sites are selected or because there is nothing to translate.
bool TAlignEditMainForm::LeaveDnaPage() {
  TAlignEditState& s = *FState;
  const TGridRect r = FDnaGrid->SaveSelectionRect();
  // Columns become site numbers counted from 1: with 2 fixed columns, grid column 2 is site 1.
  // Rows stay grid rows.
  s.SelectionMap.SetDnaSelection(
      {r.Left - FDnaGrid->FixedCols() + 1, r.Top, r.Right - FDnaGrid->FixedCols() + 1, r.Bottom});
  s.TranslateSelectionOnly = false;
  // Asked only for a partial selection; with everything or nothing selected the whole alignment is
  // translated.
  if (!FDnaGrid->IsAllSelected() && (FDnaGrid->IsBlockSelected() || FDnaGrid->AnyRowSelected()))
    s.TranslateSelectionOnly = AskYesNo("", "Translate only the selected segment?");
  // Three sites make one codon, the least that yields an amino acid. The test covers a block
  // translated by itself and not a whole alignment.
  if (s.TranslateSelectionOnly && FDnaGrid->IsBlockSelected() && FDnaGrid->SelectedSiteCount() < 3) {
    UI().ShowMessage("At least 3 sites must be selected in order to translate DNA to protein");
    return false;
  }
  bool notAgain = false;
  std::string value;
  GetGlobalPreference(kPrefAlignmentGeneticCode, notAgain, value);
  if (!notAgain) {
    // Makes sure there is a name to show in the question.
    EnsureGeneticCode();
    TCustomMsgRequest request;
    request.Message = "The current Genetic Code is: " + FDnaGrid->CodeTableName + ". Is this correct?";
    request.CheckBoxCaption = "Use the selected genetic code for rest of the Alignment Session.";
    request.OptionSwitch = true;
    const int answer = UI().CustomMessageDlg(request);
    SetGlobalPreference(kPrefAlignmentGeneticCode, request.Checked, request.Checked ? "true" : "false");
    // Cancelling the choice keeps the present code, and the translation still goes ahead with it.
    if (answer == mrNo) ActionGeneticCodeExecute();
  }
  return TranslateToProteinGrid(s.TranslateSelectionOnly, false);
}

// Only records the selection. Turning the protein rows back into DNA waits until PageShown calls
// DataTabSheetShow.
void TAlignEditMainForm::LeaveProteinPage() {
  const TGridRect r = FProteinGrid->SaveSelectionRect();
  FState->SelectionMap.SetAASelection(
      {r.Left - FProteinGrid->FixedCols() + 1, r.Top, r.Right - FProteinGrid->FixedCols() + 1, r.Bottom});
}

void TAlignEditMainForm::PageShown(int page) {
  // Set before anything else, because DataTabSheetShow, the focus call and later commands depend
  // on the current page.
  FCurrent = page == 1 ? FProteinGrid : FDnaGrid;
  if (page == 0) {
    // The page being left passes its conservation settings on, so a change made on either page
    // follows the user to the other.
    FDnaGrid->HighlightConserved = FProteinGrid->HighlightConserved;
    FDnaGrid->ConservedLevel = FProteinGrid->ConservedLevel;
    DataTabSheetShow();
  } else {
    FProteinGrid->HighlightConserved = FDnaGrid->HighlightConserved;
    FProteinGrid->ConservedLevel = FDnaGrid->ConservedLevel;
    // Visibility is brought into line before the widths are copied, so that the DNA grid's widths
    // have the last word.
    for (int c = 0; c < 2; ++c)
      if (FProteinGrid->Columns.GetItems(c)->Visible() != FDnaGrid->Columns.GetItems(c)->Visible()) {
        FProteinGrid->Columns.GetItems(c)->SetVisible(FDnaGrid->Columns.GetItems(c)->Visible());
        FProteinGrid->ApplyColumnVisibility(c);
      }
    for (int32_t c = 0; c < FDnaGrid->FixedCols() && c < FProteinGrid->FixedCols(); ++c)
      FProteinGrid->SetColWidths(c, FDnaGrid->ColWidths(c));
  }
  SyncScrollBars(page, false);
  FCurrent->setFocus();
  UpdateGeneticCodeLabel();
}

void TAlignEditMainForm::ActionTranslateExecute() {
  if (FPages->currentIndex() == 0) {
    if (!LeaveDnaPage()) return;
    // True only while setCurrentIndex runs. The page signal is delivered inside that call, so
    // PageShown has finished before the flag is cleared.
    FState->OwnPageSwitch = true;
    FPages->setCurrentIndex(1);
    FState->OwnPageSwitch = false;
  } else {
    // A switch made in code sends no mouse press to the tab bar, so the work eventFilter does for
    // a clicked tab has to be called here, before the page changes.
    LeaveProteinPage();
    FPages->setCurrentIndex(0);
  }
}

bool TAlignEditMainForm::TranslateToProteinGrid(bool selectionOnly, bool mapSelection) {
  if (FDnaGrid->IsEmpty()) return false;
  // The user is asked first; if the dialog is cancelled, the next call still supplies a table, so
  // the translation never starts without one.
  if (FDnaGrid->CodeTable.empty()) ActionGeneticCodeExecute();
  EnsureGeneticCode();
  int32_t firstSite = 0, firstSeq = 0, lastSeq = 0, lastSite = 0;
  FDnaGrid->GetSelectedBlock(firstSite, firstSeq, lastSeq, lastSite);
  TSequenceList list;
  if (selectionOnly)
    FDnaGrid->GetSelectedSequences(list);
  else
    FDnaGrid->GetAllSequences(list);
  // Remembered for the way back: DataTabSheetShow then replaces either the whole alignment or only
  // the selected segment.
  FState->LastTranslationAll = !selectionOnly;
  // The code must be in place before TranslateToProtein, which works on the grid's own data.
  FProteinGrid->CodeTable = FDnaGrid->CodeTable;
  FProteinGrid->CodeTableName = FDnaGrid->CodeTableName;
  FProteinGrid->AssignSequences(list);
  FProteinGrid->TranslateToProtein();
  // Sites become codon numbers. The first is the codon holding the first site: 4, 5 and 6 all give
  // 2. The last is the last codon completed by the last site: 9 gives 3, but 8 gives 2.
  if (!selectionOnly || mapSelection)
    FProteinGrid->SelectAndShow((firstSite + 2) / 3, firstSeq, lastSeq, lastSite / 3);
  else
    FProteinGrid->SelectBlock(FProteinGrid->FixedCols(), FProteinGrid->FixedRows(), FProteinGrid->FixedRows(),
                              FProteinGrid->FixedCols());
  FProteinGrid->setFont(FDnaGrid->font());
  FProteinGrid->EditEnabled = false;
  FStatusLabel->setText(QStringLiteral("Edit disabled for translated protein data."));
  return true;
}

void TAlignEditMainForm::DataTabSheetShow() {
  try {
    // Nothing to bring back: either no translation was made or the second grid already holds DNA.
    if (FProteinGrid->IsEmpty() || FProteinGrid->IsDNA()) return;
    // The selection, the row lengths and the row origins must all be read before the grid is
    // untranslated and cleared.
    const TGridRect protein = FProteinGrid->Selection();
    const bool dnaHadSelection = FDnaGrid->IsBlockSelected() || FDnaGrid->AnyRowSelected();
    const bool proteinRows = FProteinGrid->AnyRowSelected();
    const int32_t pfc = FProteinGrid->FixedCols();
    std::vector<std::size_t> aminoLengths;
    for (int32_t i = 0; i < FProteinGrid->NoOfSeqs(); ++i)
      aminoLengths.push_back(FProteinGrid->SequenceAt(i)->GetSeqData().size());
    FProteinGrid->UntranslateToDNA();
    const std::vector<int32_t> from = FProteinGrid->TranslatedFrom;
    TSequenceList list;
    FProteinGrid->GetSequenceList(list);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list.Count(); ++i) {
      rows.push_back(list.GetItems(i)->GetSeqData());
      // Gaps after a row's last codon come back too: every amino acid or gap stands for three sites.
      const std::size_t want = 3 * aminoLengths[static_cast<std::size_t>(i)];
      if (rows.back().size() < want) rows.back().resize(want, '-');
    }
    FProteinGrid->Clear();
    // The rows are written over the DNA grid's selection. After a partial translation that is
    // still the segment the user chose, so it must not be altered while the protein page is
    // showing.
    if (FState->LastTranslationAll) FDnaGrid->SelectAll();
    // ReplaceSelection is an edit, so editing is switched on for it and then set back to what the
    // user had.
    const bool edit = FDnaGrid->EditEnabled;
    FDnaGrid->EditEnabled = true;
    if (DropRowsGoneFromTranslation(from, rows)) FDnaGrid->ReplaceSelection(rows);
    FDnaGrid->EditEnabled = edit;
    // A segment the user had selected stays selected. Otherwise the selection made on the protein
    // page is carried over.
    if (!dnaHadSelection || FState->LastTranslationAll) {
      const int32_t fc = FDnaGrid->FixedCols();
      // Amino acid n covers sites 3n-2 to 3n, so a selection of 2 to 4 becomes sites 4 to 12. A
      // single cell puts the cursor on the first site of its codon.
      const int32_t left = protein.Left - pfc + 1, right = protein.Right - pfc + 1;
      if (proteinRows) {
        FDnaGrid->SelectBlock(fc, protein.Top, protein.Bottom, fc);
        FDnaGrid->SelectSequences();
      } else if (left == right && protein.Top == protein.Bottom) {
        FDnaGrid->SetCol(FDnaGrid->SiteToCol(3 * left - 2));
        FDnaGrid->SetRow(protein.Top);
        FDnaGrid->CollapseSelection();
      } else {
        FDnaGrid->SelectBlock(FDnaGrid->SiteToCol(3 * left - 2), protein.Top, protein.Bottom,
                              FDnaGrid->SiteToCol(3 * right));
      }
    }
    FDnaGrid->Refresh();
    FStatusLabel->setText(FDnaGrid->EditEnabled ? QStringLiteral("Editing enabled")
                                                : QStringLiteral("Editing disabled."));
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred: ") + e.what());
  }
}

// Each entry of from is the origin of the matching row, counted from 0 within the DNA grid's
// selected rows. On return rows holds just the survivors, and the selection fits them again. With
// 4 rows selected and origins 0, 2, 3, the second DNA row is deleted and three rows are left to
// write. False means no row survived and nothing may be replaced.
bool TAlignEditMainForm::DropRowsGoneFromTranslation(const std::vector<int32_t>& from,
                                                     std::vector<std::string>& rows) {
  int32_t first = 0, last = 0;
  FDnaGrid->GetSelectedRowRange(first, last);
  const int32_t count = last - first + 1;
  // Without a selected range, or without one origin for each row, rows cannot be matched, so they
  // are passed on unchanged.
  if (count <= 0 || from.size() != rows.size()) return true;
  // Row by row the translation's rows meet the rows they came from; a row deleted from the translation
  // goes from the alignment too, or every row after it would take its neighbour's DNA.
  std::vector<char> kept(static_cast<std::size_t>(count), 0);
  std::vector<std::string> own;
  // Origins outside the range are skipped, and of several rows with the same origin only the first
  // is used.
  for (std::size_t i = 0; i < from.size(); ++i)
    if (from[i] >= 0 && from[i] < count && !kept[static_cast<std::size_t>(from[i])]) {
      kept[static_cast<std::size_t>(from[i])] = 1;
      own.push_back(std::move(rows[i]));
    }
  rows = std::move(own);
  if (static_cast<int32_t>(rows.size()) == count) return true;
  // Saved now, because each deletion below selects the row it removes.
  const TGridRect was = FDnaGrid->Selection();
  const bool wholeRows = FDnaGrid->AnyRowSelected();
  int32_t removed = 0;
  // From the bottom up, so that a deletion does not shift the rows still to be examined.
  for (int32_t k = count - 1; k >= 0; --k) {
    if (kept[static_cast<std::size_t>(k)]) continue;
    const int32_t row = first + k + FDnaGrid->FixedRows();
    FDnaGrid->SelectBlock(FDnaGrid->FixedCols(), row, row, FDnaGrid->FixedCols());
    FDnaGrid->SelectSequences();
    FDnaGrid->DeleteSelectedSequences();
    ++removed;
  }
  if (rows.empty()) return false;
  if (FState->LastTranslationAll) {
    FDnaGrid->SelectAll();
  } else {
    // The saved selection shrinks by the rows removed: rows 2 to 5 with one removed become 2 to 4.
    FDnaGrid->SelectBlock(was.Left, was.Top, was.Bottom - removed, was.Right);
    if (wholeRows) FDnaGrid->SelectSequences();
  }
  return true;
}

void TAlignEditMainForm::ActionGeneticCodeExecute() {
  TSelectGeneticCodeDlg dlg(this);
  if (FDnaGrid->CodeTableName.empty()) FDnaGrid->CodeTableName = "Standard";
  try {
    // An unknown name is ignored on purpose; the dialog then opens so that the user can choose.
    dlg.SetCodeTableName(FDnaGrid->CodeTableName);
  } catch (const std::exception&) {
  }
  // On cancel neither grid's table changes.
  if (dlg.exec() != QDialog::Accepted) return;
  for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
    g->CodeTableName = dlg.GetCodeTableName();
    g->CodeTable = dlg.GetCodeTable();
  }
  UpdateGeneticCodeLabel();
}

void TAlignEditMainForm::SelectGeneticCodeByName(const std::string& name) {
  // Works without showing the dialog. If the name is refused with an exception, it reaches the
  // caller before either grid has been changed.
  TSelectGeneticCodeDlg dlg(this);
  dlg.SetCodeTableName(name);
  for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
    g->CodeTableName = dlg.GetCodeTableName();
    g->CodeTable = dlg.GetCodeTable();
  }
  UpdateGeneticCodeLabel();
}

// ---- web, sequencer, information, display ----

void TAlignEditMainForm::ActionQueryExecute() {
  TAlignGrid* g = FCurrent;
  const std::string db = g->IsDNA() ? "nuccore" : "protein";
  std::string label;
  // Only the DNA page supplies a label; from the protein page the database's start page opens.
  if (g->IsDNA() && (g->IsBlockSelected() || g->AnyRowSelected())) {
    int32_t fs = 0, first = 0, last = 0, ls = 0;
    g->GetSelectedBlock(fs, first, last, ls);
    if (first >= 0 && first < g->NoOfSeqs()) label = Trim(g->SequenceAt(first)->SeqId);
  }
  // Three cases: no label opens the start page; a label that SafeId leaves unchanged, such as
  // "AB123456.1", is opened as a record; one it would alter, such as "my seq 1", becomes an
  // encoded search term.
  if (label.empty())
    OpenPage(this, NcbiBase() + "/" + db + "/", "GenBank", "the GenBank query page");
  else if (SafeId(label) == label)
    OpenPage(this, NcbiBase() + "/" + db + "/" + label, "GenBank", "the GenBank record");
  else  // not a record id: searched for instead
    OpenPage(this, NcbiBase() + "/" + db + "/?term=" + UrlEncode(label), "GenBank", "the GenBank record");
}

void TAlignEditMainForm::BlastSequence(const std::string& residues, bool isDNA) {
  // Alignment gaps are not part of the sequence and are left out of the query: "AC--GT" is sent as
  // "ACGT".
  std::string query;
  for (char c : residues)
    if (c != '-') query += c;
  OpenPage(this,
           NcbiBase() + "/blast/Blast.cgi?PROGRAM=" + (isDNA ? "blastn" : "blastp") +
               "&PAGE_TYPE=BlastSearch&QUERY=" + UrlEncode(query),
           "BLAST", "the BLAST page");
}

void TAlignEditMainForm::ActionBlastExecute() {
  TAlignGrid* g = FCurrent;
  if (g->IsBlockSelected() || g->AnyRowSelected()) {
    TSequenceList block;
    g->GetSelectedSequences(block);
    // Only the first sequence of the selection is sent.
    if (block.Count() > 0) return BlastSequence(block.GetItems(0)->GetSeqData(), g->IsDNA());
  }
  OpenPage(this, NcbiBase() + "/blast/Blast.cgi", "BLAST", "the BLAST page");
}

void TAlignEditMainForm::ActionBrowseExecute() {
  try {
    OpenPage(this, NcbiBase() + "/", "NCBI", "the NCBI home page");
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when launching the internal web browser: ") +
                          e.what());
  }
}

void TAlignEditMainForm::ActionReferToGenbankExecute() {
  TAlignGrid* g = FCurrent;
  // Needs a whole selected row; a block of sites is not enough. Without one, or without a usable
  // accession, the command does nothing.
  if (!g->AnyRowSelected()) return;
  int32_t fs = 0, first = 0, last = 0, ls = 0;
  g->GetSelectedBlock(fs, first, last, ls);
  if (first < 0 || first >= g->NoOfSeqs()) return;
  const std::string accession = SafeId(g->SequenceAt(first)->Accession);
  if (accession.empty()) return;
  OpenPage(this, NcbiBase() + (g->IsDNA() ? "/nuccore/" : "/protein/") + accession, "GenBank",
           "the GenBank record");
}

void TAlignEditMainForm::AskAssistantExecute() {
  OpenKestAssistant();
}

void TAlignEditMainForm::ActionTraceEditExecute() {
  TAlignGrid* g = FCurrent;
  std::string file;
  // Exactly one selected row names a single source file. With none or several, or with a sequence
  // that has no file, a new trace window opens instead.
  if (g->AnyRowSelected() && g->SelectedRowCount() == 1) {
    int32_t fs = 0, first = 0, last = 0, ls = 0;
    g->GetSelectedBlock(fs, first, last, ls);
    if (first >= 0 && first < g->NoOfSeqs()) file = g->SequenceAt(first)->SourceFile;
  }
  if (!file.empty()) {
    // A file that is already open gets no second window.
    if (IsTraceFileOpen(file)) return;
    if (TTraceEditForm* w = OpenTraceFile(file)) w->show();
    return;
  }
  if (TTraceEditForm* w = NewTraceEditWindow()) w->show();
}

void TAlignEditMainForm::ActionShowInfoExecute() {
  // Goes by the last clicked row and not by the selection, since the command belongs to the name
  // pop-up.
  const int32_t seq = FState->LastClickRow - FCurrent->FixedRows();
  if (seq < 0 || seq >= FCurrent->NoOfSeqs()) {
    UI().ShowMessage("Application error: no sequence is selected");
    return;
  }
  TSequence* s = FCurrent->SequenceAt(seq);
  std::string text = s->Description;
  // The description is changed only when the prompt is confirmed.
  if (UI().InputQuery(s->SeqName, "", text)) s->Description = text;
}

void TAlignEditMainForm::ActionFontSetupExecute() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, FCurrent->font(), this, QStringLiteral("Font"));
  if (!ok) return;
  // Both grids change together, so that they keep the same look when the page is switched.
  for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
    g->setFont(f);
    g->AdjustLayout();
  }
}

void TAlignEditMainForm::ActionShowHelpExecute() {
  try {
    ShowHelpPage("Alignment_Explorer.htm");
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when initializing the help browser: ") +
                          e.what());
  }
}

// ---- the grids' mouse and the page tabs ----

bool TAlignEditMainForm::eventFilter(QObject* watched, QEvent* e) {
  // F1 in an open menu: the menu's page.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1 &&
      qobject_cast<QMenu*>(watched)) {
    FormHelp();
    return true;
  }
  // The press is caught before the tab bar acts on it, while the old page is still current.
  // Returning true swallows it, so the user stays on the DNA page when LeaveDnaPage refuses.
  // Returning false lets the tab bar switch, which then leads to PageShown.
  if (watched == FPages->tabBar() && e->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(e);
    const int tab = FPages->tabBar()->tabAt(me->position().toPoint());
    if (tab >= 0 && tab != FPages->currentIndex() && FPages->isTabVisible(tab)) {
      if (FPages->currentIndex() == 0) {
        if (!LeaveDnaPage()) return true;
      } else {
        LeaveProteinPage();
      }
    }
    return false;
  }
  for (TAlignGrid* g : {FDnaGrid, FProteinGrid})
    if (g && watched == g->viewport()) return GridMouse(g, e);
  return QMainWindow::eventFilter(watched, e);
}

// True keeps the event from the grid; false lets the grid handle it as well. ResizeCol and
// PressedHeaderCol carry a drag or a header click from press to release, with -1 meaning none.
bool TAlignEditMainForm::GridMouse(TAlignGrid* g, QEvent* e) {
  TAlignEditState& s = *FState;
  const QEvent::Type type = e->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  auto* me = static_cast<QMouseEvent*>(e);
  const QPoint pos = me->position().toPoint();
  // A column border of the name side: within 5 pixels left of it.
  auto borderAt = [g](const QPoint& p) {
    for (int32_t c = 0; c < g->FixedCols(); ++c) {
      const QRect r = g->CellRect(c, 0);
      // For a right edge at 100 this accepts 96 to 101. Only x is tested, so a border can be
      // gripped at any height.
      if (p.x() <= r.right() + 1 && p.x() > r.right() - 5) return c;
    }
    return -1;
  };
  if (type == QEvent::MouseMove) {
    if (s.ResizeCol >= 0) {
      const int32_t left = g->CellRect(s.ResizeCol, 0).left();
      const int32_t w = pos.x() - left;
      // Measured on the DNA grid for both pages. It leaves room for one wide letter, the scroll
      // bar and 4 pixels, so the name side cannot push all sites out of view.
      const int32_t limit = FDnaGrid->width() - FDnaGrid->fontMetrics().horizontalAdvance('W') -
                            FDnaGrid->Host().ScrollBarWidth() - 4;
      // A width outside 16 to the limit is ignored, and the column keeps the last one accepted.
      if (w > 15 && w <= limit) {
        g->SetColWidths(s.ResizeCol, w);
        g->Refresh();
      }
      return true;
    }
    if (me->buttons() == Qt::NoButton)
      g->viewport()->setCursor(borderAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    return false;
  }
  if (type == QEvent::MouseButtonRelease) {
    if (s.ResizeCol >= 0) {
      s.ResizeCol = -1;
      return true;
    }
    int32_t col = 0, row = 0;
    const bool in = g->CellAt(pos, col, row);
    if (s.PressedHeaderCol >= 0) {
      const int32_t pressed = s.PressedHeaderCol;
      s.PressedHeaderCol = -1;
      // All flags are cleared, since the button may be released far from the header that was
      // pressed.
      for (int32_t c = 0; c < g->Columns.Count(); ++c) g->Columns.GetItems(c)->Pressed = false;
      if (g == FDnaGrid && in && row == 0 && col == pressed && g->IsNameColumn(col)) {
        // Sorting needs press and release on the same name header. State 1 goes to 2 and any other
        // state to 1, so repeated clicks alternate between the two.
        const int32_t state = g->Columns.GetItems(0)->SortState;
        g->SortByName(state == 1 ? 2 : 1);
        g->Refresh();
        UpdateActions(true);
        return true;
      }
      g->Refresh();
    }
    if (in && col >= g->FixedCols() && FSiteBox) {
      // The box only reports the site here. Its signals are blocked so that setting the value does
      // not act like an entry by the user.
      FSiteBox->blockSignals(true);
      FSiteBox->setValue(col - g->FixedCols() + 1);
      FSiteBox->blockSignals(false);
    }
    return false;
  }
  // Press.
  const int32_t border = borderAt(pos);
  // Tested before the cell lookup, because the pixels of a border also belong to a cell.
  if (border >= 0 && me->button() == Qt::LeftButton) {
    s.ResizeCol = border;
    g->CollapseSelection();
    return true;
  }
  int32_t col = 0, row = 0;
  if (!g->CellAt(pos, col, row)) return false;
  // Over the site columns the header has its own pop-up. Over the name columns, or in an empty
  // grid, the right press is swallowed.
  if (row == 0 && me->button() == Qt::RightButton) {
    if (!g->IsEmpty() && col >= g->FixedCols()) {
      s.LastClickCol = col;
      s.LastClickRow = row;
      OpenPopup(g, me->globalPosition().toPoint(), col, row);
      return true;
    }
    return true;
  }
  if (row == 0 && me->button() == Qt::LeftButton && col < g->FixedCols()) {
    // Only marks the header; the sort waits for the release.
    s.PressedHeaderCol = col;
    if (col < g->Columns.Count()) g->Columns.GetItems(col)->Pressed = true;
    g->Refresh();
    return false;
  }
  if (g->IsEmpty()) return false;
  // Presses the grid sees tell it through its cell action; a pop-up takes the press from the grid.
  if (me->button() != Qt::RightButton || row < g->FixedRows()) return false;
  // The grid will not see this press, so its cell action is called by hand. The pop-up's commands
  // read the click position it records.
  if (g->OnCellAction) g->OnCellAction(col, row);
  OpenPopup(g, me->globalPosition().toPoint(), col, row);
  return true;
}

void TAlignEditMainForm::OpenPopup(TAlignGrid* g, const QPoint& at, int32_t col, int32_t row) {
  TAlignEditState& s = *FState;
  UpdateActions(true);
  if (row == 0) {
    s.Popups[5]->popup(at);
    return;
  }
  // A click outside the selection moves the cursor there first; one inside leaves the selection
  // alone, so that the menu acts on it. The column is raised to the first site column, because the
  // name columns cannot hold the cursor.
  if (!g->IsCellSelectedAt(col, row)) {
    g->SetCol(std::max(col, g->FixedCols()));
    g->SetRow(row);
    g->CollapseSelection();
  }
  QMenu* menu = nullptr;
  if (col < g->FixedCols()) {
    // With several rows selected, a click on one of their names keeps them all. Otherwise the
    // clicked row alone is selected and gets the name menu.
    if (g->IsCellSelectedAt(col, row) && g->SelectedRowCount() > 1 && g->AnyRowSelected()) {
      menu = s.Popups[3];
    } else {
      g->SetRow(row);
      g->SelectRow(row - g->FixedRows());
      menu = s.Popups[4];
    }
  } else if (g->AnyRowSelected()) {
    menu = s.Popups[3];
  } else if (g->IsBlockSelected() && g->Selection().Top <= g->FixedRows() &&
             g->Selection().Bottom >= g->RowCount() - 1) {
    // The block reaches from the first sequence row to the last grid row, so it stands for whole
    // sites.
    menu = s.Popups[2];
  } else if (g->IsBlockSelected()) {
    menu = s.Popups[1];
  } else if (row - g->FixedRows() < g->NoOfSeqs() &&
             col - g->FixedCols() < g->SeqLength(row - g->FixedRows())) {
    // Only a cell within the sequence gets this menu; past the sequence's end menu stays null and
    // nothing opens.
    g->SetCol(col);
    g->SetRow(row);
    menu = s.Popups[0];
  }
  g->Refresh();
  // Updated a second time because the selection may have changed above, and the menu must show
  // which commands apply to it now.
  UpdateActions(true);
  if (menu) menu->popup(at);
}

}  // namespace kest
