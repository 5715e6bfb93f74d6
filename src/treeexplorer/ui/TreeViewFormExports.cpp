// The tree explorer's exports: Newick with chosen contents, the node table, path lengths between tips,
// group names and name translations, the analysis summary and partitions; the picture saved in six
// formats, printed and copied; taxon pictures from a folder.
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include "analysis/AnalysisInfo.h"
#include "analysis/DistPack.h"
#include "analysis/ui/NewickExportOptionsForm.h"
#include "core/AppFlags.h"
#include "core/AtomicFile.h"
#include "core/DataFileFormats.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "core/ui/QtText.h"
#include "divtime/RizIvozComputer.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "results/ui/DistResultWindow.h"
#include "results/ui/WriteOutputDlg.h"
#include "shell/ActiveData.h"
#include "shell/RememberedFolder.h"
#include "shell/WindowFactories.h"
#include "tree/NexusWriter.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "treedraw/TreeBox.h"
#include "treedraw/VaduzazeBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/TreeExplorerExports.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/CaptionPanel.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

// "Desc|*.a|Desc|*.b" as the dialog's name filters, in the same order.
QStringList QtFilters(const std::string& filter) {
  // SaveTreeImage finds the picture format by position in this list, so the order must not change.
  // "PNG files|*.png" becomes "PNG files (*.png)"; the entry at position 0 is filter index 1.
  QStringList out;
  for (const auto& [description, pattern] : SplitDialogFilter(filter))
    out << Q(description + " (" + pattern + ")");
  return out;
}

// A bare file name has no folder part; it leaves the remembered folder as it was and does not
// blank it.
void Remember(const std::string& file) {
  const std::string folder = ExtractFilePath(file);
  if (!folder.empty()) SetRememberedFolder(folder);
}

TStringList Lines(const std::vector<std::string>& lines) {
  TStringList out;
  out.AddStrings(lines);
  return out;
}

}  // namespace

// The actions made here are found again by name. AddExportItems looks up the exports among them,
// so this has to run first, and a renamed action must be renamed there too.
void TTreeViewForm::BuildSearchAndExportActions() {
  auto make = [this](const char* name, const char* caption, std::function<void()> run) {
    MakeAction(name, caption, std::move(run), false, "Oh no! An error has occurred: ");
  };
  make("ActionFindTaxaName", "&Find Taxon Name", [this] { ActionFindTaxaNameExecute(); });
  make("ActionFindLabelledNode", "Find &Labelled Node", [this] { ActionFindLabelledNodeExecute(); });
  make("FindMrcaAction", "Find &Most Recent Common Ancestor", [this] { FindMrcaActionExecute(); });
  make("GoToNodeBranch1", "&Go To Node\\Branch...", [this] { GoToNodeBranch1Click(); });
  make("EditNodeLabelAction", "Edit Node Label", [this] { EditNodeLabelActionExecute(); });
  make("ActionEditTaxonName", "Edit &Taxon Name", [this] { ActionEditTaxonNameExecute(); });
  make("VelmoraAction", "Launch Velmora", [this] { VelmoraActionExecute(); });
  make("ActionLaunchGeneDupsSearch", "Find Gene &Duplications",
       [this] { ActionLaunchGeneDupsSearchExecute(); });
  make("ActionExportCurrentTree", "Export Current Tree (&Newick)",
       [this] { ActionExportCurrentTreeExecute(); });
  make("ActionExportAllTrees", "Export A&ll Trees (Newick)", [this] { ActionExportAllTreesExecute(); });
  make("ActionExportCurrentTreeNexus", "Export Current Tree (NEXUS)",
       [this] { ActionExportCurrentTreeNexusExecute(); });
  make("ActionExportElapsedTimes", "Export Vaduzaze (Elapsed &Times)",
       [this] { ActionExportElapsedTimesExecute(); });
  // The action is made for everybody, so that the lookup by name in AddExportItems finds it.
  // Outside developer mode it is then hidden, and the disabling keeps trigger() from running it.
  if (!IsDeveloper()) {
    Action("ActionExportElapsedTimes")->setVisible(false);
    Action("ActionExportElapsedTimes")->setEnabled(false);
  }
  make("ActionExportCurrentTreeClock", "Export &Vaduzaze (Tabular)",
       [this] { ActionExportCurrentTreeClockExecute(); });
  make("ActionExportCurrentTreeCalibrations", "Export &Calibrations",
       [this] { ActionExportCurrentTreeCalibrationsExecute(); });
  make("ActionExportAnalysisSummary", "Export Anal&ysis Summary",
       [this] { ActionExportAnalysisSummaryExecute(); });
  make("ActionExportPartitionList", "Exp&ort Partition List", [this] { ActionExportPartitionListExecute(); });
  make("ExportPairwiseDistancesAction", "Export Pairwise Distances",
       [this] { ExportPairwiseDistancesActionExecute(); });
  make("ActionExportTreeTabular", "&Write Tree in a Table Format",
       [this] { ActionExportTreeTabularExecute(); });
  make("ActionExportGpNames", "Export &Group Names", [this] { ActionExportGpNamesExecute(); });
  make("ActionImportGpNames", "&Import Group Names", [this] { ActionImportGpNamesExecute(); });
  make("ActionImportNames", "Import Name Translations", [this] { ActionImportNamesExecute(); });
  make("ActionExportTaxaNames", "Export Taxa Names", [this] { ActionExportTaxaNamesExecute(); });
  // The number is a code that ImageSaveCode turns into a default extension and a starting filter
  // for the dialog. It does not fix the format: the filter selected when the dialog is accepted
  // decides that.
  make("ActionSaveImageToPng", "Save as PNG file", [this] { SaveTreeImage(0); });
  make("ActionSaveImageToBmp", "Save as BMP file", [this] { SaveTreeImage(1); });
  make("ActionSaveImageToTIFF", "Save as &TIFF File", [this] { SaveTreeImage(2); });
  make("ActionSaveImageToPdf", "Save as PDF file", [this] { SaveTreeImage(4); });
  make("ActionSaveImageToEmf", "Save as EMF File", [this] { SaveTreeImage(5); });
  make("ActionSaveImageToSvg", "Save as SVG file", [this] { SaveTreeImage(6); });
  make("ActionPrint", "&Print Tree", [this] { ActionPrintExecute(); });
  make("ActionPrintSmall", "Print in a S&heet", [this] { ActionPrintSmallExecute(); });
  make("ActionPrinterSetup", "Printer Set&up...", [this] { ActionPrinterSetupExecute(); });
  make("ActionCopy", "&Copy to Clipboard", [this] { ActionCopyExecute(); });
  make("ActionLoadImages", "&Load Taxon Images from a Folder", [this] { ActionLoadImagesExecute(); });
}

void TTreeViewForm::AddExportItems(QMenu* file) {
  file->addSeparator();
  // The names are the only link between this menu and its actions, so every action listed must
  // exist by the time the menu is built.
  for (const char* name :
       {"ActionExportCurrentTree", "ActionExportAllTrees", "ActionExportCurrentTreeNexus",
        "ActionExportCurrentTreeClock", "ActionExportVaduzazeNexus", "ActionExportElapsedTimes",
        "ActionExportCurrentTreeCalibrations", "ActionExportTreeTabular", "ExportPairwiseDistancesAction",
        "ActionExportPartitionList", "ActionExportAnalysisSummary", "ActionExportTaxaNames"})
    file->addAction(Action(name));
  file->addSeparator();
  for (const char* name : {"ActionExportGpNames", "ActionImportGpNames", "ActionImportNames"})
    file->addAction(Action(name));
  file->addSeparator();
  for (const char* name : {"ActionPrint", "ActionPrintSmall", "ActionPrinterSetup"})
    file->addAction(Action(name));
}

// ---- Newick ----

bool TTreeViewForm::CalibrationsExist() const {
  const TTreeBox* timeBox = FState.VaduzazeBox.get();
  // The shown box counts by itself, even without an analysis. The time box and the calibrations of
  // the analysis are asked only when there is an analysis.
  if (FCurrent && !FCurrent->CalibratedNodes.empty()) return true;
  if (!FState.Analysis) return false;
  return (timeBox && !timeBox->CalibratedNodes.empty()) || FState.Analysis->HasCalibrations();
}

TNewickExportOptions TTreeViewForm::GetNewickExportAvailability() const {
  // This only gathers facts about the box and its current tree; NewickExportAvailability turns
  // them into the choices the dialog offers. Without a box, the facts keep their starting values.
  TNewickExportFacts f;
  const TTreeBox* b = FCurrent;
  if (!b) return NewickExportAvailability(f);
  f.NonZeroBranchLength = b->HasNonZeroBranchLength();
  f.IsVaduzazeBox = b == FState.VaduzazeBox.get() && b->NoOfTrees() > 0;
  f.IsBootBox = b == FState.BootBox.get();
  f.IsCustomVaduzazeBox = FState.LbsBox && b == static_cast<const TTreeBox*>(FState.LbsBox.get());
  f.HasStats = b->GetIsStats();
  f.HasStdDev = b->CurrentTreeHasStdDev();
  f.HasNodeLabels = b->HasInternalNodeLbls();
  f.HasGeneDups = b->GetNumGeneDups() > 0;
  f.HasSpeciations = b->GetNumSpeciations() > 0;
  f.CalibrationsExist = CalibrationsExist();
  return NewickExportAvailability(f);
}

namespace {

// The options dialog, modal; false unless the user chose to export.
bool AskNewickOptions(QWidget* owner, const TNewickExportOptions& available, TNewickExportOptions& chosen) {
  TNewickExportOptionsForm form(owner);
  form.SetOptions(available);
  // The output is written only after a yes, so a cancelled dialog leaves the caller's options
  // untouched.
  if (form.exec() != mrYes) return false;
  chosen = form.GetOptions();
  return true;
}

}  // namespace

void TTreeViewForm::ActionExportCurrentTreeExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  TNewickExportOptions o;
  if (!AskNewickOptions(this, GetNewickExportAvailability(), o)) return;
  std::string text;
  // For the time tree this tells which object writes the text: the analyzer, or the window's own
  // RizIvoz. It is also true when Analyzer is null, which is why the first branch below can use
  // the analyzer without a test. A time box with neither writer falls through to the box's own
  // GetNewickTree.
  const bool ownComputer = !FState.Analyzer || (FState.Analysis && FState.Analysis->IsSubsampling) ||
                           (FVaduzazeFlags & vfRizIvozLocal);
  if (b == FState.VaduzazeBox.get() && !ownComputer) {
    // Of the chosen options only DivergenceTimes reaches the two time-tree writers, and the LbsBox
    // writer takes none; the full set goes to GetNewickTree alone.
    FState.Analyzer->GenerateRizIvozNewick(b->GetOTUNames(), o.DivergenceTimes, text);
  } else if (b == FState.VaduzazeBox.get() && FState.RizIvoz) {
    FState.RizIvoz->GenerateNewick(b->GetOTUNames(), o.DivergenceTimes, text);
  } else if (FState.LbsBox && b == static_cast<TTreeBox*>(FState.LbsBox.get())) {
    FState.LbsBox->GetVaduzazeNewick(text);
  } else {
    b->GetNewickTree(o, text);
  }
  TStringList lines;
  lines.Add(text);
  SaveNewickExport(lines);
}

void TTreeViewForm::ActionExportAllTreesExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  TNewickExportOptions o;
  // The choices offered are judged by the box and its shown tree, and what is chosen then holds
  // for every tree written.
  if (!AskNewickOptions(this, GetNewickExportAvailability(), o)) return;
  SaveNewickExport(b->GetAllNewickTrees(o));
}

// A Newick export asks where to go, as the NEXUS export does, and says where it went.
void TTreeViewForm::SaveNewickExport(const TStringList& lines) {
  try {
    TSaveFileQuestion q;
    q.FileName = RememberedFolder() + "Newick Export.nwk";
    q.Filters = {{"Newick files", DataFilePatterns({dffNewick}, " ")}, {"All files", "*"}};
    std::string file;
    if (!AskSaveFile(q, file)) return;
    std::string text;
    // Each line gets its newline, the last one included, so the file ends with a line break.
    for (int i = 0; i < lines.Count(); ++i) text.append(lines[i]).push_back('\n');
    // The folder is remembered and success reported only after the write. An exception jumps to
    // the catch and skips both.
    WriteFileAtomically(file, text);
    Remember(file);
    UI().ShowMessage("The Newick tree file was saved as " + file);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred when exporting the tree: ") + e.what());
  }
}

void TTreeViewForm::ActionExportCurrentTreeNexusExecute() {
  TTreeBox* b = FCurrent;
  // At least two taxa and a root are needed, since every inner node below is written with two
  // descendants.
  if (!b || b->NoOfOTUs() < 2 || !b->Root) return;
  try {
    // The tree as shown: its rooting, its order and the supports it displays.
    const int32_t n = b->NoOfOTUs();
    std::vector<std::string> names;
    std::vector<TNexusTreeNode> nodes(static_cast<size_t>(b->GetNoOfNodes()));
    const bool supports = b->GetIsStats();
    // A root the user placed is part of the tree as shown.
    const bool rooted = b->isRooted || b->IsRootChosen();
    for (int k = 1; k <= b->GetNoOfNodes(); ++k) {
      const TNode* v = b->Node(k);
      // The slot follows the node's own index and not the loop counter. Indexes count from 1 and
      // slots from 0: with 4 taxa, the inner node of index 5 goes to slot 4, and a descendant of
      // index 1 is entered as 0.
      TNexusTreeNode& out = nodes[static_cast<size_t>(v->index - 1)];
      out.BLen = v->blen;
      // Tips stop here: they have no descendants to follow, so Des1 and Des2 keep their starting
      // values and no support is written.
      if (v->index <= n) continue;
      out.Des1 = v->des1->index - 1;
      out.Des2 = v->des2->index - 1;
      // Unrooted, the two edges at the root are one edge: its support belongs to neither half. Rooted, a
      // side beside a single taxon is the whole tree less that taxon, a split without support.
      const bool rootEdge = v->anc == b->Root && (!rooted || b->Root->des1->otu || b->Root->des2->otu);
      // Take ((A,B),C), rooted: the node above A and B hangs from the root beside the single taxon
      // C, so it gets no label. In ((A,B),(C,D)) both inner nodes keep their supports when the
      // tree is rooted and lose them when it is not. A negative support counts as none.
      if (supports && v != b->Root && !rootEdge && v->stats >= 0) out.Label = std::to_string(v->stats);
    }
    // Names are added in tip order, so names[0] belongs to nodes[0]. This relies on Node(i) having
    // index i for the tips.
    for (int i = 1; i <= n; ++i) names.push_back(b->Node(i)->name);
    const auto lines = BuildNexusTreeFile(names, nodes, b->Root->index - 1, b->isBranchLength(), rooted);
    TSaveFileQuestion q;
    q.FileName = RememberedFolder() + "NEXUS Export.nex";
    q.Filters = {{"NEXUS files", DataFilePatterns({dffNexus}, " ")}, {"All files", "*"}};
    std::string file;
    if (!AskSaveFile(q, file)) return;
    std::string text;
    for (int i = 0; i < lines->Count(); ++i) text.append((*lines)[i]).push_back('\n');
    WriteFileAtomically(file, text);
    Remember(file);
    UI().ShowMessage("The NEXUS tree file was saved as " + file);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred when exporting the tree: ") + e.what());
  }
}

// ---- Tables ----

void TTreeViewForm::ActionExportAnalysisSummaryExecute() {
  try {
    if (!FState.Analysis || !FState.Analysis->AnalysisSummary) return;
    const TStringList lines = Lines(FState.Analysis->AnalysisSummary->GetSummaryStrings());
    OpenStringListInEditor(&lines, "Analysis Summary");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TTreeViewForm::ActionExportPartitionListExecute() {
  TTreeBox* b = FCurrent;
  if (!b || !b->GetPartitionList()) return;
  try {
    // The consensus value is a percentage and the cutoff a fraction: 50 becomes 0.5. Anything
    // below 1 becomes 0.
    const double cutoff = b->ConsensusValue() < 1 ? 0.0 : b->ConsensusValue() / 100.0;
    TPartitionList* partitions = b->GetPartitionList();
    // The larger of the two replicate counts is taken, so it is enough for the analysis to have
    // set one of them.
    int reps = FState.Analysis ? std::max(FState.Analysis->NoOfReps, FState.Analysis->MyBootReps) : 0;
    // Partitions from trees read without an analysis: every split would be dropped against 0 replicates.
    if (reps < 1) reps = static_cast<int>(std::lround(partitions->GetTotalFrequency()));
    partitions->BuildPartitionFrequencyList(reps, cutoff);
    // The summary is fetched after BuildPartitionFrequencyList, so that it reflects the count and
    // cutoff just passed; fetched earlier, it could not.
    const auto summary = partitions->GetSummaryCopy();
    OpenStringListInEditor(summary.get(), "Partions List", false);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occured when exporting the partition list: ") + e.what());
  }
}

void TTreeViewForm::ActionExportTreeTabularExecute() {
  if (!FCurrent || FCurrent->NoOfOTUs() == 0) return;
  const TStringList lines = Lines(FCurrent->GetNodeTable());
  OpenStringListInEditor(&lines, "Export Table");
}

void TTreeViewForm::ExportPairwiseDistancesActionExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  // A patristic distance is the sum of the branch lengths on the path between two tips: with A at
  // 0.1 and B at 0.2 from their common node it is 0.3. A tree without lengths has nothing to add
  // up.
  if (!b->isBranchLength()) {
    UI().ShowMessage(
        "Cannot compute pairwise distances because the active tree does not have branch lengths.");
    return;
  }
  // A large tree takes seconds: run from the event loop, the menu that chose this is gone from the screen
  // first, and the window underneath is drawn again while the please-wait shows.
  QTimer::singleShot(0, this, [this] {
    // The shown box is fetched and tested again, because it may have changed between the command
    // and this call; a captured b could point to a box that is gone. Since the timer has this
    // window as its context, Qt drops the call if the window is destroyed first.
    TTreeBox* now = FCurrent;
    if (!now || now->NoOfOTUs() == 0 || !now->isBranchLength()) return;
    UI().PleaseWaitBegin("Computing pairwise distances");
    try {
      ShowPairwiseDistances(now);
    } catch (const std::exception& e) {
      // The wait notice has to end on both paths, and here it ends before the error message asks
      // for the user's attention.
      UI().PleaseWaitEnd();
      UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
      return;
    }
    UI().PleaseWaitEnd();
  });
}

void TTreeViewForm::ShowPairwiseDistances(TTreeBox* b) {
  const bool timeBox = b == FState.VaduzazeBox.get();
  TTreeData tree(b->NoOfOTUs(), true, false, false);
  std::vector<std::string> names;
  // The time box hands over tree and names in one call; any other box gives them separately.
  // Either way the names must stand in the order of the tree's tips, because they label the rows
  // of the matrix.
  if (timeBox) {
    b->GetTreeDataAndNames(tree, names, !b->SamplingTimeMode);
  } else {
    b->GetTreeData(tree);
    const TStringList list = b->GetOTUNames();
    for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  }
  TSimpleTreeDataAdapter adapter;
  const auto distances = adapter.GetPatristicDistances(tree, b->isRooted, false);
  TPairwiseDistInfo info;
  info.TaxonNames = names;
  info.Title = IsRizIvozKind() ? "Pairwise divergence times" : "Patristic distances";
  info.Caption = IsRizIvozKind() ? ": Pairwise Divergence Times" : ": Patristic Distances";
  info.ValueCaption = "d";
  // Without an analysis no template name and no flags are passed, so the two fields stay at their
  // starting values.
  if (FState.Analysis) {
    info.TemplateName = "Pairwise_Times_Matrix.htm";
    info.CaptionFlags = {{"Operation", OperationTypeString(FState.Analysis->InitialUsrOperation)},
                         {"IsLinearized", timeBox ? "True" : "False"}};
  }
  // Group lines are "taxon=group".
  if (FState.Analysis && FState.Analysis->MyGpNames().Count() > 0) {
    const TStringList& groups = FState.Analysis->MyGpNames();
    for (const std::string& name : names) {
      // One entry is added per taxon, empty ones included, so that GroupNames stays parallel to
      // TaxonNames. Outgroup members of a time tree get an empty group. The test for tip >= 1
      // keeps a name that was not found away from GetOutgroupMember.
      const int tip = b->IndexOfOTUName(name);
      const bool outgroup = timeBox && tip >= 1 && b->GetOutgroupMember(tip);
      info.GroupNames.push_back(outgroup ? std::string() : groups.Values(name));
    }
  }
  TDisplayMatrixDlg* window =
      ShowPairwiseDistanceResult(distances->Get(), nullptr, std::move(info), parentWidget());
  // For a data file "/data/mtdna.txt" the title gains " (mtdna.txt)". Without a window or a file
  // name it is left alone.
  if (window && FState.Analysis && !FState.Analysis->DataFilename.empty())
    window->setWindowTitle(window->windowTitle() +
                           Q(" (" + ExtractFileName(FState.Analysis->DataFilename) + ")"));
}

// ---- Time trees ----

namespace {

// For these kinds the exports below open the saved workbook in the default program; for the other
// workbook kinds they only save it.
bool IsDisplayKind(TExportType kind) {
  return kind == EXCsvDisp || kind == EXXlsDisp || kind == EXXlsxDisp || kind == EXOdsDisp;
}

}  // namespace

void TTreeViewForm::ActionExportElapsedTimesExecute() {
  TTreeBox* box = FState.VaduzazeBox.get();
  if (!box || FCurrent != box || box->NoOfTrees() == 0) return;
  // The proposed name comes from the user's tree file, else from the session file, else from a
  // fixed text. ChangeFileExt puts the suffix in place of the extension, so "apes.nwk" becomes
  // "apes-elapsed-times".
  const std::string source = FState.Analysis && !FState.Analysis->UserTreeFile.empty()
                                 ? FState.Analysis->UserTreeFile
                             : FSessionFileName.empty() ? std::string("Kest_dated_tree")
                                                        : FSessionFileName;
  std::string name = ChangeFileExt(source, "-elapsed-times");
  // Spreadsheets only: the table has no text form.
  TWriteOutputDlg dialog(this);
  dialog.RemoveFormatOption(EXText);
  const TExportType kind = dialog.Prompt(name, true, EXXlsxDisp);
  if (kind == EXNone || Trim(name).empty()) return;
  // The dialog no longer offers text, and this stops the command should such a kind come back all
  // the same. It returns before the wait notice begins, so there is none to end.
  if (kind == EXText || kind == EXTextSave) {
    UI().ShowMessage("Application Error: text export not yet implemented for elapsed time");
    return;
  }
  UI().PleaseWaitBegin("Generating Rizivoz Export");
  try {
    // Problems are thrown so that they reach the one catch below. The method then runs on to
    // PleaseWaitEnd, which is why no early return is used inside the try.
    if (!FState.RizIvoz) throw EKestError("the time tree has no divergence times");
    TStringList labels;
    const TStringList caption = CaptionLines();
    box->GetInternalNodeLbls(labels);
    auto book = FState.RizIvoz->GenerateElapsedTimesSpreadsheet(box->GetOTUNames(), &labels, &caption);
    if (!book) throw EKestError("the workbook was not written");
    if (!book->SaveFile(name, WorkbookTypeOf(kind))) throw EKestError(book->LastError());
    // The book is asked for the file it saved; the name typed in the dialog is not used for
    // opening.
    if (IsDisplayKind(kind)) OpenFileWithDefaultApp(book->SavedFileName());
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error has occurred when exporting the vaduzaze results: ") +
                     e.what());
  }
  UI().PleaseWaitEnd();
}

// The flags alone are not enough: they describe the window, while the time tree must also be the
// box now shown. The clock export chooses its table and its workbook by this result.
bool TTreeViewForm::IsStrictClockShown() const {
  return FCurrent && FCurrent == RizIvozTreeBox() &&
         (FVaduzazeFlags & (vfStrictClocksMain | vfStrictClocksLocal));
}

TStringList TTreeViewForm::CaptionLines() const {
  TStringList lines;
  // The exports can carry the caption without it being on the screen, because this reads the panel
  // and not the dock. Before the panel exists the result is an empty list.
  if (FCaptionPanel) lines.SetText(FCaptionPanel->PlainText());
  return lines;
}

void TTreeViewForm::ActionExportCurrentTreeClockExecute() {
  TTreeBox* box = FCurrent;
  if (!box || box->NoOfTrees() == 0) return;
  const TAnalysisInfo* a = FState.Analysis.get();
  const std::string userTree = a ? a->UserTreeFile : std::string();
  // base is a file name without a folder and serves as the editor's title; name is offered in the
  // dialog and keeps the folder of the user's tree. "/data/apes.nwk" gives base "apes.nwk" and
  // name "/data/apes-vaduzaze". With no user tree, the session file "run1.abc" leads to
  // "run1-vaduzaze".
  std::string base = ExtractFileName(userTree);
  if (Trim(base).empty() && !FSessionFileName.empty()) base = ExtractFileName(FSessionFileName);
  if (Trim(base).empty()) base = "Kest_dated_tree";
  std::string name = ChangeFileExt(userTree.empty() ? base : userTree, "-vaduzaze");
  const TExportType kind = PromptUserWriteOutput(name, true, EXXlsxDisp);
  if (kind == EXNone || Trim(name).empty()) return;
  UI().PleaseWaitBegin("Generating Clock Tree Export");
  try {
    const bool strict = IsStrictClockShown();
    // Tested before anything else, because the strict case reads the node count and a divergence
    // time from RizIvoz a few lines further down.
    if (strict && !FState.RizIvoz) throw EKestError("the time tree has no divergence times");
    TStringList labels;
    box->GetInternalNodeLbls(labels);
    // A strict clock with one calibrated node: that node's time bounds it on both sides.
    TDivTimesArray minTimes, maxTimes;
    if (strict) {
      const size_t nodes = static_cast<size_t>(FState.RizIvoz->GetNodeCount());
      minTimes.assign(nodes, 0);
      maxTimes.assign(nodes, 0);
      // Calibrated nodes are numbered from 1, while the arrays and GetDivTime count from 0: a
      // single calibrated node 7 puts GetDivTime(6) into slot 6 of both arrays. With no calibrated
      // node, or with two or more, all slots stay 0. The range test skips a number outside the
      // computed nodes.
      if (box->CalibratedNodes.size() == 1) {
        const int32_t k = box->CalibratedNodes[0] - 1;
        if (k >= 0 && static_cast<size_t>(k) < nodes)
          minTimes[static_cast<size_t>(k)] = maxTimes[static_cast<size_t>(k)] = FState.RizIvoz->GetDivTime(k);
      }
    }
    if (kind == EXText || kind == EXTextSave) {
      TStringList table;
      // A strict clock has its table computed on the spot; any other clock takes a copy of the
      // lines stored with the analysis, which needs no RizIvoz. If neither is at hand, the export
      // ends with an error.
      if (strict)
        FState.RizIvoz->GenerateCalibratedNodeTimesTable(table, box->GetOTUNames(), &labels, minTimes,
                                                         maxTimes);
      else if (a && a->MyNodeTimesLines)
        table = *a->MyNodeTimesLines;
      else
        throw EKestError("the time tree has no node-times table");
      // EXText shows the table in the editor and writes nothing to name; only EXTextSave uses the
      // path chosen in the dialog.
      if (kind == EXText)
        OpenStringListInEditor(&table, ChangeFileExt(base, "_vaduzaze.txt"));
      else
        table.SaveToFile(name);
    } else {
      // The earlier test covered strict clocks only; a workbook needs the computer for every
      // clock.
      if (!FState.RizIvoz) throw EKestError("the time tree has no divergence times");
      const TStringList caption = CaptionLines();
      // The workbook with bounds is made only for a strict clock that has at least one calibrated
      // node. In all other cases the plain one is written and minTimes and maxTimes play no part.
      std::unique_ptr<TExcelWrite> book =
          strict && !box->CalibratedNodes.empty()
              ? FState.RizIvoz->GenerateCalibratedTimesSpreadsheet(box->GetOTUNames(), &labels, minTimes,
                                                                   maxTimes, &caption)
              : FState.RizIvoz->GenerateDivTimesSpreadsheet(box->GetOTUNames(), &labels, &caption);
      if (!book) throw EKestError("the workbook was not written");
      if (!book->SaveFile(name, WorkbookTypeOf(kind))) throw EKestError(book->LastError());
      if (IsDisplayKind(kind)) OpenFileWithDefaultApp(book->SavedFileName());
    }
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error has occurred when exporting the vaduzaze results: ") +
                     e.what());
  }
  UI().PleaseWaitEnd();
}

void TTreeViewForm::ActionExportCurrentTreeCalibrationsExecute() {
  CalibrationDlg().ExportSelectedCalibrations();
}

// ---- Names ----

void TTreeViewForm::ActionExportGpNamesExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  std::vector<std::pair<std::string, std::string>> pairs;
  const TNodeAttribList& attribs = b->SubtreeAttribList();
  // From each tip the walk goes up towards the root and stops at the first node whose attributes
  // have a name, so the innermost group wins: a taxon in "Apes" inside "Primates" is listed under
  // "Apes". The two index tests keep the lookup within the list and pass over index 0.
  if (b->UseSubtreeAttribs)
    for (int i = 1; i <= b->NoOfOTUs(); ++i)
      for (const TNode* v = b->Node(i); v; v = v->anc)
        if (v->attribIndex > 0 && v->attribIndex < attribs.Count() &&
            !attribs.Items(v->attribIndex)->Name.empty()) {
          pairs.emplace_back(b->Node(i)->name, attribs.Items(v->attribIndex)->Name);
          break;
        }
  // Both sources are read, one after the other. A taxon in a named subtree that also has a group
  // name therefore gives two pairs, with the subtree's name first.
  if (b->UseGroupAttribs)
    for (int i = 1; i <= b->NoOfOTUs(); ++i) {
      const std::string group = b->GetGroupName(i);
      if (!group.empty()) pairs.emplace_back(b->Node(i)->name, group);
    }
  const TStringList lines = GroupNameLines(pairs);
  if (lines.Count() == 0) {
    UI().ShowMessage("No groups have been defined. Nothing to export");
    return;
  }
  OpenStringListInEditor(&lines, "group_names.txt", false);
}

std::string TTreeViewForm::ChooseFileToOpen(const QString& title, const QString& filter,
                                            const std::string& folder) {
  QFileDialog dialog(this, title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The filter comes in the ";;" form of Qt's static dialogs, whereas setNameFilters wants a list
  // with one entry per filter.
  dialog.setNameFilters(filter.split(QStringLiteral(";;")));
  dialog.setDirectory(Q(DialogInitialDir(folder)));
  // An empty result means that nothing was chosen, and the import commands stop on it.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const std::string file = dialog.selectedFiles().first().toStdString();
  // The folder is remembered as soon as a file is chosen, whether or not reading it succeeds
  // later.
  Remember(file);
  return file;
}

void TTreeViewForm::ActionImportGpNamesExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  const std::string file = ChooseFileToOpen(QStringLiteral("Select a Group Names File"),
                                            QStringLiteral("Text File (*.txt)"), RememberedFolder());
  if (file.empty()) return;
  TStringList lines;
  // The file is read before the box is touched, so an exception while loading leaves the present
  // groups and FGroupNamesFile as they were.
  lines.LoadFromFile(file);
  b->SetGroupInfo(CleanGroupNameLines(lines));
  RefreshCurrentBox();
  FGroupNamesFile = file;
}

void TTreeViewForm::ActionImportNamesExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  const std::string file =
      ChooseFileToOpen(QStringLiteral("Import Name Translations"),
                       QStringLiteral("Text File(*.txt);;All Files (*)"), RememberedFolder());
  if (file.empty()) return;
  TStringList pairs;
  pairs.LoadFromFile(file);
  const int count = b->RenameTaxa(pairs);
  // The box is refreshed before the message appears, so the new names do not wait for the user to
  // close it.
  RefreshCurrentBox();
  if (count < 1)
    UI().ShowMessage(NoNamesReplacedMessage());
  else
    UI().ShowMessage(Format("%d taxa name(s) were replaced", count));
}

void TTreeViewForm::ActionExportTaxaNamesExecute() {
  if (!FCurrent || FCurrent->NoOfOTUs() == 0) return;
  const TStringList names = FCurrent->GetOTUNames();
  OpenStringListInEditor(&names, "Tree Taxa Names", false);
}

// ---- Pictures ----

void TTreeViewForm::SaveTreeImage(int code) {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  const TImageSaveCode c = ImageSaveCode(code);
  QFileDialog dialog(this, QStringLiteral("Save Tree Image"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filters = QtFilters(kTreeImageFilter);
  dialog.setNameFilters(filters);
  dialog.setDirectory(Q(DialogInitialDir(RememberedFolder())));
  dialog.setDefaultSuffix(Q(c.DefaultExt));
  const std::string mainData = GetActiveDataFileName();
  // The candidates are passed in this order: session file, data file of the analysis, active data,
  // user's tree file. Without an analysis its two places hold empty strings, so the list always
  // has four entries.
  dialog.selectFile(Q(ProposedImageFileName(
      {FSessionFileName, FState.Analysis ? FState.Analysis->DataFilename : std::string(), mainData,
       FState.Analysis ? FState.Analysis->UserTreeFile : std::string()},
      c.DefaultExt)));
  // The filter index counts from 1 and the list from 0, so index 3 selects filters[2]. With index
  // 0 the dialog keeps its own first choice.
  if (c.FilterIndex > 0) dialog.selectNameFilter(filters[c.FilterIndex - 1]);
  // A new filter sets the default extension and takes the extension off the name typed.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& chosen) {
    // The first filter gives index 1. A filter that is not in the list gives -1 + 1 = 0.
    const int index = static_cast<int>(filters.indexOf(chosen)) + 1;
    dialog.setDefaultSuffix(Q(FilterDefaultExt(kTreeImageFilter, index)));
    const QStringList files = dialog.selectedFiles();
    // "apes.png" is put back as "apes", and on acceptance the dialog adds the new default suffix
    // to a name without one. Left in place, the old extension would stay on a file of another
    // format.
    if (!files.isEmpty())
      dialog.selectFile(Q(ChangeFileExt(ExtractFileName(files.first().toStdString()), "")));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string file = dialog.selectedFiles().first().toStdString();
  const TTreeImageFormat format =
      ImageFormatOfFilterIndex(static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
  Remember(file);
  // A filter that stands for no picture format ends the command here, before the wait notice
  // starts.
  if (format == tifNone) return;
  UI().PleaseWaitBegin("Generating Image Export...");
  // The two variables tell three outcomes apart: an exception fills error, a refused save leaves
  // saved false with no error text, and only a true result reports the file as written.
  bool saved = false;
  std::string error;
  try {
    switch (format) {
      case tifBmp:
        saved = b->SaveAsBMP(file);
        break;
      case tifPdf:
        saved = b->SaveAsPDF(file);
        break;
      case tifPng:
        saved = b->SaveAsPNG(file);
        break;
      case tifSvg:
        saved = b->SaveAsSVG(file);
        break;
      case tifTiff:
        saved = b->SaveAsTIFF(file);
        break;
      case tifEmf:
        saved = b->SaveAsEMF(file);
        break;
      case tifNone:
        break;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  UI().PleaseWaitEnd();
  // Says where the picture went, as the tree file exports do, or that it went nowhere.
  if (!error.empty())
    UI().ShowMessage("An error has occurred: " + error);
  else if (saved)
    UI().ShowMessage("The tree image was saved as " + file);
  else
    UI().ShowMessage("The tree image could not be saved as " + file);
}

// Both print commands and the page setup use this one printer, made on first use. Paper and
// orientation set in ActionPrinterSetupExecute therefore still hold at the next print.
QPrinter& TTreeViewForm::Printer() {
  if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *FPrinter;
}

void TTreeViewForm::PrintCurrent(bool onePage) {
  TTreePictureWidget* view = CurrentView();
  // FCurrent is followed once a view has been found, so CurrentView must return null whenever no
  // box is shown.
  if (!view || FCurrent->NoOfOTUs() == 0) return;
  QPrintDialog dialog(&Printer(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (onePage)
    view->PrintTreeOnOnePage(Printer());
  else
    view->PrintTree(Printer());
}

void TTreeViewForm::ActionPrintExecute() {
  PrintCurrent(false);
}

void TTreeViewForm::ActionPrintSmallExecute() {
  PrintCurrent(true);
}

void TTreeViewForm::ActionPrinterSetupExecute() {
  QPageSetupDialog dialog(&Printer(), this);
  dialog.exec();
}

void TTreeViewForm::ActionCopyExecute() {
  TTreePictureWidget* view = CurrentView();
  // With the caption dock showing, the keyboard focus decides: the tree picture is copied only if
  // it has the focus, otherwise the caption. With the dock hidden the command is always for the
  // tree.
  if (FCaptionDock && FCaptionDock->isVisible() && !(view && view->hasFocus())) {
    FCaptionPanel->CopyToClipboard();
    return;
  }
  if (view && FCurrent->NoOfOTUs() > 0) view->CopyToClipboard();
}

void TTreeViewForm::ActionLoadImagesExecute() {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() == 0) return;
  QFileDialog dialog(this, QStringLiteral("Select a folder of taxon images"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setDirectory(Q(DialogInitialDir(RememberedFolder())));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string folder = dialog.selectedFiles().first().toStdString();
  // The trailing delimiter matters: the exports build their proposed path as RememberedFolder() +
  // "Newick Export.nwk", and without it the folder's name would run into the file's.
  SetRememberedFolder(IncludeTrailingPathDelimiter(folder));
  // Keeps the raw bytes of the file and takes only the width and height from a trial decoding. A
  // file that cannot be opened or decoded gives false, and image is not touched.
  auto read = [](const std::string& file, TAttribImage& image) {
    QFile f(Q(file));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    const QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull()) return false;
    image.Bytes.assign(bytes.begin(), bytes.end());
    image.Width = decoded.width();
    image.Height = decoded.height();
    return true;
  };
  // All nodes are visited, not only the tips, so a named inner node can get a picture too.
  for (int i = 1; i <= b->GetNoOfNodes(); ++i) {
    const std::string name = b->Node(i)->name;
    if (name.empty()) continue;
    TNodeAttrib scratch;
    TAttribImage image;
    // A bitmap goes before a JPEG of the same name, since the second is looked for only when the
    // first was not found.
    if (const std::string bmp = TaxonPictureFile(folder, name, "bmp"); !bmp.empty()) {
      // The node's present attributes are read first, so that the picture is added to them and
      // does not replace them. A node that had none gets a new set with the bracket switched off.
      if (!b->GetSubtreeAttrib(scratch, i)) scratch.ShowBracket = false;
      if (read(bmp, image)) scratch.LoadBitmap(std::move(image));
      // This asks the attributes and not the result of reading, so a picture the node already had
      // is switched on even when the new file could not be read.
      if (scratch.HasImage()) {
        scratch.ShowImage = true;
        b->SetSubtreeAttrib(scratch, i);
      }
    } else if (const std::string jpg = TaxonPictureFile(folder, name, "jpg"); !jpg.empty()) {
      b->GetSubtreeAttrib(scratch, i);
      if (read(jpg, image)) {
        scratch.LoadJpeg(std::move(image));
        scratch.ShowImage = true;
      }
      b->SetSubtreeAttrib(scratch, i);
    }
  }
  // One refresh after the loop serves all the pictures together.
  RefreshCurrentBox();
}

}  // namespace kest
