/*
 * Runs the tumour module's window: it loads read counts, cell fractions, copy numbers or allele
 * frequencies, shows them and starts the clone and tumour tree analyses. Tree nodes trigger
 * actions through TreeViewChange, and UpdateTreeNodes reveals nodes as data and results arrive.
 * The renderers hold plain pointers to data this window owns, so a pointer has to be cleared or
 * renewed whenever its data change. An analysis turns the profiles into an SNV alignment, makes
 * that the program's active data and dispatches a process pack. Module() keeps the one window that
 * is open.
 */
#include "tumour/ui/OstrivaneMainForm.h"

#include "tumour/ui/RendererGridModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <climits>
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QShowEvent>
#include "analysis/AnalysisInfo.h"
#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "analysis/TreePack.h"
#include "core/AppFlags.h"
#include "core/ExampleFiles.h"
#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "core/ui/ButtonPictures.h"
#include "core/ui/KestWindowInfo.h"
#include "data/D_InputSeqData.h"
#include "data/LexAlleleFreq.h"
#include "data/LocusInfo.h"
#include "data/OtuInfo.h"
#include "data/SeqExportOptions.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "tumour/data/OstrivaneAlignment.h"
#include "tumour/data/ReadCountsFile.h"
#include "tumour/data/TumourData.h"
#include "tumour/data/TumourParsers.h"
#include "tumour/ui/AlleleFreqViewer.h"
#include "tumour/ui/OstrivaneGridRenderers.h"
#include "tumour/ui/OstrivaneLauncher.h"

namespace kest {

namespace {

// A QPointer turns null by itself when the form is destroyed, whoever deletes it, so later callers
// find no module instead of a dangling pointer.
QPointer<TOstrivaneMainForm>& Module() {
  static QPointer<TOstrivaneMainForm> form;
  return form;
}

std::string BaseName(const std::string& fileName) {
  return std::filesystem::path(fileName).filename().string();
}

std::string FormatInt(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// Compares captions exactly, case included, and gives the first match. A null parent gives null,
// so one lookup can feed the next.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* text) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == QLatin1String(text)) return parent->child(i);
  return nullptr;
}

QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const char* text) {
  auto* node = new QTreeWidgetItem(parent, QStringList{QString::fromLatin1(text)});
  return node;
}

// A page with a tool bar (horizontal or vertical) above or beside its content.
QWidget* PageWithToolBar(QWidget* content, QToolBar* bar, bool vertical) {
  // The page has no parent yet: the tab widget it is added to becomes its owner, and the layout
  // makes the page the parent of the bar and the content.
  auto* page = new QWidget;
  QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QHBoxLayout(page))
                                : static_cast<QBoxLayout*>(new QVBoxLayout(page));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (vertical) bar->setOrientation(Qt::Vertical);
  layout->addWidget(bar);
  layout->addWidget(content, 1);
  return page;
}

}  // namespace

// Null when no window is open, which callers have to test.
TOstrivaneMainForm* OstrivaneMainForm() {
  return Module().data();
}

// The renderers must exist before BuildControls hands their raw pointers to the grid models, and
// FindTreeNodes needs the tree that BuildControls fills. The pages stay hidden until a file has
// been loaded.
TOstrivaneMainForm::TOstrivaneMainForm(QWidget* owner) : QMainWindow(owner, Qt::Window) {
  setObjectName(QStringLiteral("OstrivaneMainForm"));
  WatchButtonPictures(this);
  setWindowTitle(QStringLiteral("Ostrivane"));
  ReadCountsRenderer = std::make_unique<TReadCountsDrawGridRenderer>();
  CnvRenderer = std::make_unique<TCnvDrawGridRenderer>();
  CloneFreqsRenderer = std::make_unique<TCloneFreqsGridRenderer>();
  BuildControls();
  MainPageControl->setCurrentWidget(DataTab);
  FindTreeNodes();
  HideDataPages();
  // A first open starts among the module's examples, so that the module can be tried at once.
  if (std::filesystem::is_directory(GetTumourExamplesFolder()))
    FOpenFolder = QString::fromStdString(GetTumourExamplesFolder());
  resize(900, 560);
}

// The base class destroys the child widgets after this class's own members, renderers and data
// included, are gone. So the models are switched off first, and ClearResults deletes the viewer
// while the populations it reads still exist. IsClosing keeps TreeViewChange from acting on
// selection changes during the teardown.
TOstrivaneMainForm::~TOstrivaneMainForm() {
  IsClosing = true;
  // Nothing may draw from the data freed below.
  FReadCountsModel->Enabled = false;
  FCnvModel->Enabled = false;
  FCloneFreqsModel->Enabled = false;
  // False leaves the tree windows' own close prompt in force, since no question about the results
  // is put here.
  ClearResults(false);
  // The clone alignment was the program's active data: it goes with the window, and with it the explorer
  // that shows it.
  ActiveData().CloseActiveData();
}

void TOstrivaneMainForm::BuildControls() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  OpenReadCountsAction = file->addAction(QStringLiteral("Open Read Counts File..."));
  OpenCnvAction = file->addAction(QStringLiteral("Open CNV File..."));
  OpenCcfAction = file->addAction(QStringLiteral("Open CCF File..."));
  // Hidden, but the read counts entry accepts these files too: OpenDataActionExecute tells the two
  // kinds apart with IsReadCountsFile.
  OpenCcfAction->setVisible(false);
  OpenAlleleFreqAction = file->addAction(QStringLiteral("Open Allele Frequencies File..."));
  for (QAction* a : {OpenReadCountsAction, OpenCnvAction, OpenCcfAction, OpenAlleleFreqAction})
    connect(a, &QAction::triggered, this, [this, a] { OpenDataActionExecute(a); });
  // The clone-frequency file opens from here only: shown to developers.
  DeveloperMenu = menuBar()->addMenu(QStringLiteral("&Developer"));
  DebugAction = DeveloperMenu->addAction(QStringLiteral("&Debug"));
  connect(DebugAction, &QAction::triggered, this, [this] { MenuItem5Click(); });
  DeveloperMenu->menuAction()->setVisible(IsDeveloper());

  ToggleMagnitudeBarsAction = new QAction(QStringLiteral("Display &Bars"), this);
  ToggleMagnitudeBarsAction->setCheckable(true);
  ToggleMagnitudeBarsAction->setToolTip(QStringLiteral("Toggle the display of magnitude bars"));
  InferClonesAction = new QAction(QStringLiteral("&Infer Clones..."), this);
  InferClonesAction->setToolTip(QStringLiteral("Infer clones from tumor sample data"));
  BuildTumorTreeAction = new QAction(QStringLiteral("Construct/Test Tumor Tree"), this);
  BuildTumorTreeAction->setToolTip(QStringLiteral("Construct a tumor tree using Maximum Parsimony"));

  TreeView = new QTreeWidget;
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setHeaderHidden(true);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setFixedWidth(208);
  {
    // The children reading "empty" and "N/A" are value lines. SetReadCountsFileText,
    // SetReadCoverageText and LoadCnvFile overwrite child(0) of their node, so these must stay the
    // first children. A further root node would need a branch in FindTreeNodes, which throws on
    // captions it does not know.
    auto* input = new QTreeWidgetItem(TreeView, QStringList{QStringLiteral("Input Data")});
    QTreeWidgetItem* reads = AddNode(input, "Read Counts File");
    AddNode(reads, "empty");
    AddNode(AddNode(reads, "read coverage"), "N/A");
    AddNode(AddNode(input, "CNV File"), "empty");
    auto* profiles = new QTreeWidgetItem(TreeView, QStringList{QStringLiteral("Tumor Profiles")});
    for (const char* t : {"Read Counts", "SNV Frequencies", "Tumor Tree"}) AddNode(profiles, t);
    auto* clones = new QTreeWidgetItem(TreeView, QStringList{QStringLiteral("Clones")});
    for (const char* t : {"Infer Clones", "Clone Alignment", "Clonal Composition", "Clone Tree"})
      AddNode(clones, t);
    TreeView->expandAll();
  }
  // Connected after the nodes are in place, so filling the tree starts no action. FChangedNode
  // remembers the node that has just acted, for the click handler below.
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node, QTreeWidgetItem*) {
    FChangedNode = node;
    TreeViewChange(node);
  });
  // A click on the node that is already current acts again (it raises the tumour tree, for one).
  connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) {
    // Pressing the mouse on a new node changes the current item and acts at once; the click signal
    // for the same node follows on release. The comparison drops that second call, and clearing
    // FChangedNode lets the next click on the node act.
    const bool handled = node == FChangedNode;
    FChangedNode = nullptr;
    if (!handled) TreeViewChange(node);
  });

  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The models get raw pointers while the window keeps ownership, so a renderer must not be
  // replaced as long as its grid can paint.
  FReadCountsModel = new TRendererGridModel(ReadCountsRenderer.get());
  ReadCountsGrid = NewRendererGrid(FReadCountsModel, nullptr);
  ReadCountsGrid->setObjectName(QStringLiteral("ReadCountsGrid"));
  FCnvModel = new TRendererGridModel(CnvRenderer.get());
  CnvDrawGrid = NewRendererGrid(FCnvModel, nullptr);
  CnvDrawGrid->setObjectName(QStringLiteral("CnvDrawGrid"));
  FCloneFreqsModel = new TRendererGridModel(CloneFreqsRenderer.get());
  CloneFreqsDrawGrid = NewRendererGrid(FCloneFreqsModel, nullptr);
  CloneFreqsDrawGrid->setObjectName(QStringLiteral("CloneFreqsDrawGrid"));

  auto* readsBar = new QToolBar;
  DisplayBarsButton = new QToolButton;
  DisplayBarsButton->setObjectName(QStringLiteral("DisplayBarsButton"));
  DisplayBarsButton->setText(ToggleMagnitudeBarsAction->text());
  DisplayBarsButton->setToolTip(ToggleMagnitudeBarsAction->toolTip());
  DisplayBarsButton->setCheckable(true);
  readsBar->addWidget(DisplayBarsButton);
  connect(DisplayBarsButton, &QToolButton::clicked, this,
          [this] { ToggleMagnitudeBarsActionExecute(DisplayBarsButton); });
  connect(ToggleMagnitudeBarsAction, &QAction::triggered, this,
          [this] { ToggleMagnitudeBarsActionExecute(ToggleMagnitudeBarsAction); });

  ReadCountsTab = PageWithToolBar(ReadCountsGrid, readsBar, false);
  CnvTab = PageWithToolBar(CnvDrawGrid, new QToolBar, false);
  CcfTextEditor = new QPlainTextEdit;
  CcfTextEditor->setObjectName(QStringLiteral("CcfTextEditor"));
  CcfTextEditor->setReadOnly(true);
  CcfTextEditor->setFont(mono);
  CcfTab = CcfTextEditor;
  DataPageControl = new QTabWidget;
  DataPageControl->setObjectName(QStringLiteral("DataPageControl"));
  DataPageControl->addTab(ReadCountsTab, QStringLiteral("Profile Data"));
  DataPageControl->addTab(CnvTab, QStringLiteral("CNV"));
  DataPageControl->addTab(CcfTab, QStringLiteral("CCF"));
  // LoadCcfFile fills this page although its tab is hidden.
  DataPageControl->setTabVisible(2, false);

  DataTab = new QWidget;
  auto* dataLayout = new QVBoxLayout(DataTab);
  dataLayout->setContentsMargins(0, 0, 0, 0);
  dataLayout->addWidget(DataPageControl);

  ClonesTextEditor = new QPlainTextEdit;
  ClonesTextEditor->setReadOnly(true);
  QFont clonesFont(QStringLiteral("DejaVu Sans Mono"));
  clonesFont.setPixelSize(13);
  ClonesTextEditor->setFont(clonesFont);

  MainPageControl = new QTabWidget;
  MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
  MainPageControl->addTab(DataTab, QStringLiteral("Input Data"));
  MainPageControl->addTab(PageWithToolBar(ClonesTextEditor, new QToolBar, true), QStringLiteral("Clones"));
  MainPageControl->addTab(PageWithToolBar(CloneFreqsDrawGrid, new QToolBar, true), QStringLiteral("Tumors"));
  // The numbers are positions in the order of the addTab calls above, so a page inserted earlier
  // shifts them.
  MainPageControl->setTabVisible(1, false);
  MainPageControl->setTabVisible(2, false);

  auto* splitter = new QSplitter;
  splitter->addWidget(TreeView);
  splitter->addWidget(MainPageControl);
  // Extra window width goes to the pages, as the tree has a fixed width.
  splitter->setStretchFactor(1, 1);
  setCentralWidget(splitter);
  StatusText = new QLabel;
  StatusText->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(StatusText, 1);

  SaveDialog = new QFileDialog(this);
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
}

// Turns captions into node pointers, which the rest of the class compares by address. Root
// captions match in any case, child captions only exactly. The nodes are used without a null test,
// so a caption changed in BuildControls must change here too.
void TOstrivaneMainForm::FindTreeNodes() {
  for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = TreeView->topLevelItem(i);
    const QString text = root->text(0);
    if (text.compare(QLatin1String("Input Data"), Qt::CaseInsensitive) == 0)
      InputDataNode = root;
    else if (text.compare(QLatin1String("Tumor Profiles"), Qt::CaseInsensitive) == 0)
      TumorProfilesNode = root;
    else if (text.compare(QLatin1String("Clones"), Qt::CaseInsensitive) == 0)
      ClonesNode = root;
    else
      throw EKestError("Found unexpected root node in the TreeView");
  }
  ReadCountsFileNode = Child(InputDataNode, "Read Counts File");
  CnvFileNode = Child(InputDataNode, "CNV File");
  ReadCoverageNode = Child(ReadCountsFileNode, "read coverage");
  ReadCountsNode = Child(TumorProfilesNode, "Read Counts");
  SnvFrequenciesNode = Child(TumorProfilesNode, "SNV Frequencies");
  TumorTreeNode = Child(TumorProfilesNode, "Tumor Tree");
  InferClonesNode = Child(ClonesNode, "Infer Clones");
  CloneAlignmentNode = Child(ClonesNode, "Clone Alignment");
  ClonalCompositionNode = Child(ClonesNode, "Clonal Composition");
  CloneTreeNode = Child(ClonesNode, "Clone Tree");
  // From here on UpdateTreeNodes decides which of these nodes show, except for the read coverage
  // node, which SetReadCoverageText controls.
  ReadCoverageNode->setHidden(true);
  TumorProfilesNode->setHidden(true);
  ClonesNode->setHidden(true);
  CloneAlignmentNode->setHidden(true);
  ClonalCompositionNode->setHidden(true);
  CloneTreeNode->setHidden(true);
}

void TOstrivaneMainForm::SelectNode(QTreeWidgetItem* node) {
  // The node of a click whose action selects another one has acted: its release must not act again (a
  // second open dialog after a file was loaded from the "Read Counts File" node).
  QTreeWidgetItem* const clicked = FChangedNode;
  // The selection handler runs before setCurrentItem returns: it calls TreeViewChange for the node
  // and overwrites FChangedNode, hence the copy taken above. If the node is already current, no
  // handler runs.
  TreeView->setCurrentItem(node);
  FChangedNode = clicked;
}

// Maps a node to its action. Nodes without a branch, such as the roots and the read coverage node,
// only refresh the tree. A null node arrives when the tree loses its current item.
void TOstrivaneMainForm::TreeViewChange(QTreeWidgetItem* node) {
  if (IsClosing || !node) return;
  if (node == ReadCountsFileNode) {
    OpenDataActionExecute(OpenReadCountsAction);
  } else if (node == CnvFileNode) {
    OpenDataActionExecute(OpenCnvAction);
  } else if (node == ReadCountsNode || node == SnvFrequenciesNode) {
    // Both nodes share one grid and one page. The mode is set first because UpdateReadCountsGrid
    // derives the number of columns from it.
    ReadCountsRenderer->SetShowCounts(node == ReadCountsNode);
    UpdateReadCountsGrid();
    DataPageControl->setCurrentWidget(ReadCountsTab);
  } else if (node == TumorTreeNode) {
    if (!Profiles) {
      UI().ShowMessage("To build a tumor tree, please load tumor profile data first");
      return;
    }
    // A tree window that was closed but still exists is shown again. Once it has been destroyed
    // the QPointer is null, and the tree is built anew.
    if (TumorTreeWindow) {
      TumorTreeWindow->show();
      TumorTreeWindow->raise();
    } else {
      BuildTumorTreeActionExecute();
    }
  } else if (node == InferClonesNode) {
    if (!Profiles) {
      UI().ShowMessage("To infer clones, please load tumor profile data first");
      return;
    }
    InferClonesActionExecute();
  } else if (node == CloneTreeNode) {
    if (CloneTreeWindow)
      CloneTreeWindow->show();
    else
      UI().ShowMessage("To view a clone tree, please run the 'Infer Clones' analysis first");
  } else if (node == CloneAlignmentNode) {
    UI().ShowMessage("To view clone sequences, please run the 'Infer Clones' analysis first");
  } else if (node == ClonalCompositionNode) {
    if (CloneFrequencies && AlleleFreqViewer) {
      AlleleFreqViewer->show();
      AlleleFreqViewer->raise();
    } else {
      UI().ShowMessage("To view clone frequencies, please run the 'Infer Clones' analysis first");
    }
  }
  UpdateTreeNodes();
}

// Derives what is visible from the data and results present now, so it has to run after either
// changes. A cell fraction table alone is enough to open the profile and clone groups, even if no
// read profiles were made from it.
void TOstrivaneMainForm::UpdateTreeNodes() {
  const bool profiles =
      (Profiles && Profiles->Count() > 0) || (CancerCellFractions && CancerCellFractions->Count() > 0);
  TumorProfilesNode->setHidden(!profiles);
  ClonesNode->setHidden(!profiles);
  CloneAlignmentNode->setHidden(true);  // no clone sequences are kept by this window
  ClonalCompositionNode->setHidden(!(CloneFrequencies && CloneFrequencies->Count() > 0));
  CloneTreeNode->setHidden(CloneTreeWindow == nullptr);
  if (profiles) {
    TumorProfilesNode->setExpanded(true);
    ClonesNode->setExpanded(true);
  }
}

void TOstrivaneMainForm::ToggleMagnitudeBarsActionExecute(QObject* sender) {
  ToggleMagnitudeBarsAction->setChecked(!ToggleMagnitudeBarsAction->isChecked());
  if (sender != DisplayBarsButton) {
    UI().ShowMessage("Missing event handler for toggling magnitude bars");
    return;
  }
  // The action holds the state, and the renderer and the button follow it. A first click on the
  // button takes the action from off to on, and the viewport update then repaints the cells with
  // bars.
  ReadCountsRenderer->ShowMagnitudeBars = ToggleMagnitudeBarsAction->isChecked();
  DisplayBarsButton->setChecked(ToggleMagnitudeBarsAction->isChecked());
  ReadCountsGrid->viewport()->update();
}

// Hides three levels: the inner tabs, the outer data tab and the outer control. ShowDataPages has
// to undo all three, or a loaded file would stay out of sight.
void TOstrivaneMainForm::HideDataPages() {
  DataPageControl->hide();
  MainPageControl->setTabVisible(MainPageControl->indexOf(DataTab), false);
  MainPageControl->hide();
}

void TOstrivaneMainForm::ShowDataPages() {
  DataPageControl->show();
  MainPageControl->setTabVisible(MainPageControl->indexOf(DataTab), true);
  MainPageControl->show();
}

// Sizes the grid to fit the renderer's column mapping: three samples give 7 columns with counts
// and 4 with frequencies, index column included. It must run after Profiles or ShowCounts changes.
// Without profiles the grid shrinks to 0 by 0, so no cell is left to paint.
void TOstrivaneMainForm::UpdateReadCountsGrid() {
  if (!Profiles || Profiles->Count() == 0) {
    FReadCountsModel->SetSize(0, 0);
    ReadCountsGrid->viewport()->update();
    return;
  }
  const int snvs = Profiles->NumSnvs();
  const int rows = snvs + 1;
  const int cols = ReadCountsRenderer->ShowCounts ? 2 * Profiles->Count() + 1 : Profiles->Count() + 1;
  FReadCountsModel->SetSize(cols, rows);
  // The index column is made wide enough for the largest row number, which equals snvs, plus 8
  // pixels.
  ReadCountsGrid->setColumnWidth(0,
                                 ReadCountsGrid->fontMetrics().horizontalAdvance(QString::number(snvs)) + 8);
  ReadCountsGrid->viewport()->update();
  StatusText->setText(
      QStringLiteral("Columns: %1, Rows: %2, ShowCounts: %3")
          .arg(cols)
          .arg(rows)
          .arg(ReadCountsRenderer->ShowCounts ? QStringLiteral("True") : QStringLiteral("False")));
}

// A copy number profile takes one column whatever ShowCounts says, so four samples give 5 columns
// with the index column. The extra row holds the sample names.
void TOstrivaneMainForm::UpdateCnvGrid() {
  if (!CnvProfiles) {
    FCnvModel->SetSize(0, 0);
  } else {
    const int snvs = CnvProfiles->NumSnvs();
    FCnvModel->SetSize(CnvProfiles->Count() + 1, snvs + 1);
    CnvDrawGrid->setColumnWidth(0, CnvDrawGrid->fontMetrics().horizontalAdvance(QString::number(snvs)) + 8);
  }
  CnvDrawGrid->viewport()->update();
}

bool TOstrivaneMainForm::HasResults() const {
  // An open sequence explorer counts unless it shows the samples' alignment that this window opened for an
  // analysis (opening data always shows the explorer here, so that one would be asked about every time).
  const TV_SeqDataExplorer* explorer = SeqDataExplorer();
  // Both the data object and the file name must match what KeepSampleData recorded. Data opened
  // later under another name therefore count as a result while the explorer shows them.
  const bool samples = D_InputSeqData() == FSampleData && ActiveData().DataFileName() == FSampleDataName;
  return CloneTreeWindow || TumorTreeWindow || AlleleFreqViewer || PopulationCount > 0 || CloneFrequencies ||
         (explorer && explorer->isVisible() && !samples);
}

// Tells the caller whether it may discard the results: true when there are none, when they were
// saved or when the answer was No. Cancelling either dialog or a failed save gives false, and the
// caller must then stop before it clears anything.
bool TOstrivaneMainForm::AskSaveResults() {
  if (!HasResults()) return true;
  const int answer = UI().MessageDlg(
      "Save Active Results?",
      "Do you want to save current results before continuing? Otherwise the active results will be lost",
      mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
  if (answer == mrYes) {
    try {
      const int saved = SaveResults();
      if (saved == mrCancel) return false;
      if (saved != mrYes) {
        UI().ShowMessage("Oh no! An error occurred when saving data: unknown error");
        return false;
      }
      return true;
    } catch (const std::exception& e) {
      UI().ShowMessage(std::string("Oh no! An error occurred when saving data: ") + e.what());
      return false;
    }
  }
  return answer == mrNo;
}

// Returns mrYes when the results present were written, mrCancel when no file was chosen and mrNo
// when the sequence export fails; a failed tree export throws. AskSaveResults handles all of
// these. Files written before a failure stay on disk.
int TOstrivaneMainForm::SaveResults() {
  const std::filesystem::path data(DataFileName);
  SaveDialog->setDirectory(QDir::currentPath());
  SaveDialog->selectFile(QString::fromStdString(data.stem().string() + "-results.txt"));
  if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return mrCancel;
  std::filesystem::path chosen(SaveDialog->selectedFiles().first().toStdString());
  // The chosen name is only a stem: its extension is dropped and each result adds its own suffix.
  // Choosing run.txt gives run-frequencies.txt and run-clones.fas, and run.txt itself is not
  // written.
  const auto derived = [&](const char* suffix) {
    std::filesystem::path p = chosen;
    p.replace_extension();
    return p.string() + suffix;
  };
  if (CloneFrequencies) CloneFrequencies->ToStringList()->SaveToFile(derived("-frequencies.txt"));
  TV_SeqDataExplorer* explorer = SeqDataExplorer();
  if (explorer && explorer->isVisible() && D_InputSeqData()) {
    TSeqExportOptions options;
    options.SetExportFormat(sefFasta);
    options.SitesPerLine = 60;
    options.Title = ActiveData().GetDataFileBaseName();
    options.Description = "inferred clone sequences";
    TStringList lines;
    const std::string fasta = derived("-clones.fas");
    if (!D_InputSeqData()->WriteExportToFile(options, fasta, nullptr, &lines)) return mrNo;
    // The export writes the file itself, or leaves its text in the list.
    if (lines.Count() > 0) lines.SaveToFile(fasta);
  }
  // The trees are written whenever their windows exist, with or without the clone alignment.
  const auto saveTrees = [&](QWidget* window, const char* suffix) {
    // A missing window, or one of another class, gives null here and is skipped without an error.
    auto* trees = qobject_cast<TTreeViewForm*>(window);
    if (trees && trees->CurrentTreeBox() &&
        !trees->CurrentTreeBox()->ExportAllTreesToNewickFile(derived(suffix)))
      throw EKestError("the trees could not be written to " + derived(suffix));
  };
  saveTrees(CloneTreeWindow, "-clone-tree.nwk");
  saveTrees(TumorTreeWindow, "-tumor-tree.nwk");
  return mrYes;
}

// Drops the computed results and the windows on them but leaves the loaded profiles and copy
// numbers alone, so that RunOstrivane can clear and start an analysis on the same data.
void TOstrivaneMainForm::ClearResults(bool answered) {
  CloneFrequencies.reset();
  // The viewer reads Populations: it goes first.
  delete AlleleFreqViewer;
  AlleleFreqViewer = nullptr;
  Populations.clear();
  ClonePopulations.clear();
  // The loop takes the members' addresses so that it resets the members themselves and not copies
  // of them.
  for (QPointer<QWidget>* w : {&CloneTreeWindow, &TumorTreeWindow}) {
    // The question about the results has been answered: the tree windows do not ask again.
    if (auto* tree = qobject_cast<TTreeViewForm*>(w->data()); tree && answered) tree->SkipClosePrompt();
    if (*w) (*w)->close();
    *w = nullptr;
  }
  // Closing only hides the explorer: the data stay, and Explore Active Data shows them again.
  if (TV_SeqDataExplorer* explorer = SeqDataExplorer(); explorer && explorer->isVisible()) explorer->close();
}

void TOstrivaneMainForm::SetReadCountsFileText(const std::string& text) {
  ReadCountsFileNode->child(0)->setText(0, QString::fromStdString(text));
}

// The text is written even when the node stays hidden. Files with read counts hide the node; for
// cell fractions it shows the coverage the user entered.
void TOstrivaneMainForm::SetReadCoverageText(const std::string& text, bool visible) {
  ReadCoverageNode->child(0)->setText(0, QString::fromStdString(text));
  ReadCoverageNode->setHidden(!visible);
  if (visible) ReadCoverageNode->setExpanded(true);
}

void TOstrivaneMainForm::ClearCcfData() {
  CancerCellFractions.reset();
  ClearResults();
  SetReadCoverageText("N/A", false);
  DataFileName.clear();
  ReadCountsFileName.clear();
  PopulationCount = LocusCount = AlleleDataKind = 0;
  CcfReadCoverage = 0;
}

// Takes the window back to the state before a read counts or cell fraction file was loaded.
// CnvProfiles is not touched, so copy numbers stay loaded beside the next profile file.
void TOstrivaneMainForm::ClearAll() {
  // The renderer's pointer goes before the data. A repaint in between, for example while
  // ClearResults closes windows, would otherwise read freed profiles.
  ReadCountsRenderer->Profiles = nullptr;
  Profiles.reset();
  CancerCellFractions.reset();
  ClearResults();
  SetReadCountsFileText("empty");
  SetReadCoverageText("N/A", false);
  DataFileName.clear();
  CcfFileName.clear();
  ReadCountsFileName.clear();
  PopulationCount = LocusCount = AlleleDataKind = 0;
  CcfReadCoverage = 0;
  UpdateReadCountsGrid();
}

// Serves the four open entries. Nothing is cleared before a file has been chosen, so cancelling
// the question or the dialog keeps everything. Read counts and cell fractions replace the profiles
// and results, while copy number and allele frequency files leave the loaded profiles in place.
void TOstrivaneMainForm::OpenDataActionExecute(QAction* sender) {
  try {
    if (!AskSaveResults()) return;
    const bool allele = sender == OpenAlleleFreqAction;
    QFileDialog dialog(this, QString(), FOpenFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        allele ? QStringList{QStringLiteral("Kest Files (*.kst)"), QStringLiteral("All Files (*)")}
               : QStringList{QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string fileName = dialog.selectedFiles().first().toStdString();
    FOpenFolder = QString::fromStdString(std::filesystem::path(fileName).parent_path().string());
    std::string msg;
    bool loaded = false;
    if (sender == OpenReadCountsAction || sender == OpenCcfAction) {
      ClearCcfData();
      ClearAll();
      loaded = IsReadCountsFile(fileName) ? LoadReadCountsFile(fileName, msg) : LoadCcfFile(fileName, msg);
    } else if (sender == OpenCnvAction) {
      loaded = LoadCnvFile(fileName, msg);
    } else if (sender == OpenAlleleFreqAction) {
      loaded = LoadAlleleFreqFile(fileName, msg, true);
    } else {
      throw EKestError("Missing file handler. This is a bug");
    }
    if (!loaded) UI().ShowMessage("Failed to parse data file: " + msg);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
  // Reached after a success, a failed load and an exception alike, because data may have been
  // cleared or replaced before the failure.
  UpdateTreeNodes();
}

bool TOstrivaneMainForm::LoadReadCountsFile(const std::string& fileName, std::string& msg) {
  try {
    std::unique_ptr<TDefaultCloneDataParser> parser = CreateReadCountsParser(fileName);
    if (!parser) {
      msg = "no read-count columns in the first line of " + fileName;
      return false;
    }
    parser->SetFileName(fileName);
    if (!parser->Parse(msg)) return false;
    // ClearAll has already set the renderer's pointer to null, so the renderer never sees the
    // moment between this assignment and the new pointer below. Another caller would have to do
    // the same first.
    Profiles = parser->GetProfiles();
    ReadCountsFileName = fileName;
    DataFileName = fileName;
    ReadCountsRenderer->Profiles = Profiles.get();
    ShowDataPages();
    UpdateReadCountsGrid();
    MainPageControl->setCurrentWidget(DataTab);
    DataPageControl->setCurrentWidget(ReadCountsTab);
    // The Read Counts node lies in a group that is hidden until profiles exist, so the tree is
    // refreshed before the node is selected. The selection runs TreeViewChange, which puts the
    // grid in count mode.
    UpdateTreeNodes();
    SelectNode(ReadCountsNode);
    SetReadCountsFileText(BaseName(fileName));
    SetReadCoverageText("N/A", false);
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Error parsing input data: ") + e.what());
    msg = e.what();
    return false;
  }
}

// The old viewer and populations are replaced only after the whole file has been read. A failed
// read leaves them as they were and puts the reason in msg.
bool TOstrivaneMainForm::LoadAlleleFreqFile(const std::string& fileName, std::string& msg,
                                            bool formatRequired) {
  try {
    const auto read = ReadAlleleFreqAsking([&](TLexAlleleFreq& r) {
      r.OpenFile(fileName);
      r.ReadHeader();
      // Tested between header and data, since HasFormat is to be relied on only after the header
      // has been read.
      if (!r.HasFormat && formatRequired) throw EKestError("missing format specifier");
      r.ReadData();
    });
    TLexAlleleFreq& reader = *read;
    delete AlleleFreqViewer;
    AlleleFreqViewer = nullptr;
    AlleleDataKind = reader.DataType;
    PopulationCount = reader.PopulationCount;
    LocusCount = reader.NoOfLoci;
    Populations.clear();
    std::vector<TOtuInfo*> pops;
    for (int32_t i = 0; i < PopulationCount; ++i) {
      auto pop = std::make_unique<TOtuInfo>();
      pop->Id = i;
      pop->Name = reader.GetName(i);
      pop->IsUsed = true;
      // Populations keeps ownership and the viewer gets plain pointers. Moving the unique_ptr does
      // not move the object, so the address taken here stays valid.
      pops.push_back(pop.get());
      Populations.push_back(std::move(pop));
    }
    AlleleFreqViewer = new TAlleleFreqDispForm(this);
    AlleleFreqViewer->SetData(reader.DataType == snGenotypeFreq, reader.MissingSymbol, std::move(pops),
                              reader.TakeLoci(), reader.TakePopulationFrequencies());
    AlleleFreqViewer->SetFileName(fileName);
    AlleleFreqViewer->show();
    return true;
  } catch (const std::exception& e) {
    msg = e.what();
    return false;
  }
}

// Asks again until the answer is valid or the dialog is cancelled; a cancel returns false and
// leaves coverage unchanged. The upper limit of INT_MAX keeps the later conversion to int in
// OstrivaneModuleFacts within range.
bool TOstrivaneMainForm::AskReadCoverage(double& coverage) {
  std::string text;
  if (!UI().InputQuery("CCF Read Coverage", "Please provide the read coverage value for this CCF file", text))
    return false;
  double v = 0;
  bool ok = false;
  try {
    size_t used = 0;
    v = std::stod(text, &used);
    // stod stops at the first character it cannot use, so the rest is checked as well: 500
    // followed by blanks passes, 500x fails because of the x at position 3. Text without a number
    // makes stod throw and counts as invalid too.
    ok = used > 0 && text.find_first_not_of(" \t", used) == std::string::npos && v >= 1 && v <= INT_MAX;
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    UI().ShowMessage("Read coverage must be a numeric value between 1 and " + std::to_string(INT_MAX));
    return AskReadCoverage(coverage);
  }
  coverage = v;
  // Writes the value but keeps the node as visible as it was; LoadCcfFile shows it once the file
  // has been parsed.
  SetReadCoverageText(FormatInt("%.0f", v), !ReadCoverageNode->isHidden());
  return true;
}

// Reads the file twice. The first pass combines the fractions with the coverage into read profiles
// for the grid; the second keeps the table itself in CancerCellFractions and puts it on the text
// page. Cancelling the coverage question skips just the first pass, and the return value is that
// of the second.
bool TOstrivaneMainForm::LoadCcfFile(const std::string& fileName, std::string& msg) {
  ReadCountsRenderer->Profiles = nullptr;
  Profiles.reset();
  try {
    double coverage = 0;
    if (AskReadCoverage(coverage)) {
      TCancerCellFractionsParser parser;
      parser.SetReadCoverage(coverage);
      parser.SetFileName(fileName);
      std::string parseMsg;
      if (!parser.Parse(parseMsg)) throw EKestError(parseMsg);
      CcfReadCoverage = coverage;
      Profiles = parser.GetProfiles();
      CcfFileName = fileName;
      DataFileName = fileName;
      SetReadCountsFileText(BaseName(fileName));
      ReadCountsRenderer->Profiles = Profiles.get();
      ShowDataPages();
      UpdateReadCountsGrid();
      MainPageControl->setCurrentWidget(DataTab);
      DataPageControl->setCurrentWidget(ReadCountsTab);
      SetReadCoverageText(FormatInt("%.0f", coverage), true);
      UpdateTreeNodes();
      // TreeViewChange has no branch for this node, so selecting it changes neither the page nor
      // the display mode.
      SelectNode(ReadCoverageNode);
    }
  } catch (const std::exception& e) {
    msg = std::string("Error when parsing ccf file: ") + e.what();
  }
  try {
    TCcfFileParser parser;
    parser.SetFileName(fileName);
    std::string parseMsg;
    if (!parser.Parse(parseMsg)) throw EKestError(parseMsg);
    CancerCellFractions = parser.GetCancerCellFractions();
    std::string text;
    CancerCellFractions->GetText(text);
    CcfTextEditor->setPlainText(QString::fromStdString(text));
    return true;
  } catch (const std::exception& e) {
    msg = std::string("Error when parsing ccf file: ") + e.what();
    return false;
  }
}

// Replaces the copy numbers and nothing else. No member changes until Parse has succeeded, so a
// bad file leaves the earlier data on view.
bool TOstrivaneMainForm::LoadCnvFile(const std::string& fileName, std::string& msg) {
  try {
    TCnvFileParser parser;
    parser.SetFileName(fileName);
    if (!parser.Parse(msg)) return false;
    // The assignment below frees the old list, so the renderer must not point at it any more.
    CnvRenderer->CnvProfiles = nullptr;
    CnvProfiles = parser.GetCnvProfiles();
    CnvFileName = fileName;
    CnvRenderer->CnvProfiles = CnvProfiles.get();
    UpdateCnvGrid();
    ShowDataPages();
    MainPageControl->setCurrentWidget(DataTab);
    DataPageControl->setCurrentWidget(CnvTab);
    CnvFileNode->child(0)->setText(0, QString::fromStdString(BaseName(fileName)));
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Error parsing input data: ") + e.what());
    msg = e.what();
    return false;
  }
}

namespace {

// The samples' SNV alignment as native data text. The clone search wants each SNV pattern once; the tumour
// tree shows every sample, also those whose patterns are the same.
std::unique_ptr<TStringList> SampleAlignment(const TTumorSampleProfileList& profiles, bool removeDuplicates) {
  // The caller owns the returned text, which ReadDataFromLines then reads as if it were a data
  // file.
  TOstrivaneAlignment alignment;
  if (!alignment.BuildFromProfiles(profiles))
    throw EKestError("Failed to initialize tumor profile to alignment converter");
  return alignment.GetStrings(removeDuplicates);
}

// True means that the dispatch threw nothing, not that an analysis has finished: the clone
// launcher shows its own errors and leaves the search to a thread. An exception is shown here and
// becomes false.
bool DispatchPack(std::initializer_list<TProcessType> types) {
  try {
    TProcessPack pack(types);
    pack.Caption = "Ostrivane";
    pack.Dispatch();
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(
        std::string("Oh no! An error has occurred so that the analysis could not be completed: ") + e.what());
    return false;
  }
}

}  // namespace

// Call this directly after ReadDataFromLines has made the samples' alignment the active data, as
// HasResults compares the active data with these two values.
void TOstrivaneMainForm::KeepSampleData() {
  FSampleData = D_InputSeqData();
  FSampleDataName = ActiveData().DataFileName();
}

void TOstrivaneMainForm::InferClonesActionExecute() {
  try {
    if (!Profiles) throw EKestError("To infer clones, please load tumor profile data first");
    const std::unique_ptr<TStringList> text = SampleAlignment(*Profiles, true);
    if (!ReadDataFromLines(*text, false, "ostrivane.kst"))
      throw EKestError("Failed to parse Kest sequence alignment");
    // Has to come before RunOstrivane: its question about unsaved results would otherwise count an
    // explorer showing this alignment as a result to save.
    KeepSampleData();
    if (!RunOstrivane()) throw EKestError("Ostrivane analysis returned failure code");
    // The samples' alignment in the sequence data explorer while the run goes on. The data are the text just
    // opened under the same name, so the explorer is shown over them: reading it again would replace the
    // candidate clones when the run's search ends during the read.
    if (TV_SeqDataExplorer* explorer = SeqDataExplorer()) {
      explorer->show();
      explorer->raise();
    }
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Error in dev button click: ") + e.what());
  }
}

// Clears the results only after the user has agreed, and before the run that makes new ones.
// ClearResults also closes the explorer, so InferClonesActionExecute shows it after this returns.
bool TOstrivaneMainForm::RunOstrivane() {
  if (!AskSaveResults()) return false;
  ClearResults();
  return DispatchPack({ppInfer, ppMP, ppAncSeq, ppFindClones});
}

// Does not set TumorTreeWindow itself. When the result opens, the wrapper put in by
// InstallTumorTreeHandOver passes the tree's window to KeepTumorTreeWindow.
void TOstrivaneMainForm::BuildTumorTreeActionExecute() {
  try {
    if (!Profiles) throw EKestError("To build a tumor tree, please load tumor profile data first");
    const std::unique_ptr<TStringList> text = SampleAlignment(*Profiles, false);
    // The data are named after the loaded file: samples.txt gives samples.kst in the same folder.
    const std::string name = std::filesystem::path(DataFileName).replace_extension(".kst").string();
    if (!ReadDataFromLines(*text, false, name)) throw EKestError("Failed to parse Kest sequence alignment");
    KeepSampleData();
    if (!DispatchPack({ppInfer, ppNJ, ppBuildTumorTree}))
      throw EKestError("Tumor tree builder returned a failure code");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Error in dev button click: ") + e.what());
  }
}

// Takes ownership of the list, which must not be null, and shows it in the allele frequency viewer
// after converting it to taxa, one locus and a frequency table. ClonePopulations keeps the taxa
// alive because the viewer gets plain pointers to them.
void TOstrivaneMainForm::ShowCloneFrequencies(std::unique_ptr<TTumorCloneFrequenciesList> list) {
  delete AlleleFreqViewer;
  AlleleFreqViewer = nullptr;
  ClonePopulations.clear();
  // Both counts are read before the list is moved into CloneFrequencies, which leaves the
  // parameter empty.
  PopulationCount = list->Count();
  LocusCount = list->NumClones();
  CloneFrequencies = std::move(list);
  TAlleleFrequencyData converted;
  auto table = std::make_unique<TPopulationFrequencies>();
  CloneFrequencies->ToAlleleFrequencies(converted, *table);
  std::vector<TOtuInfo*> pops;
  for (auto& taxon : converted.Taxa) {
    pops.push_back(taxon.get());
    ClonePopulations.push_back(std::move(taxon));
  }
  std::vector<std::unique_ptr<TLocusInfo>> loci;
  loci.push_back(std::move(converted.Locus));
  AlleleFreqViewer = new TAlleleFreqDispForm(this);
  AlleleFreqViewer->SetData(false, '?', std::move(pops), std::move(loci), std::move(table));
  AlleleFreqViewer->SetFileName(DataFileName);
  AlleleFreqViewer->show();
  UpdateTreeNodes();
}

// Keeps the chosen name filter for its next use and shares the folder with the other open dialogs.
// A file that cannot be parsed is reported and leaves the display unchanged.
void TOstrivaneMainForm::MenuItem5Click() {
  try {
    QFileDialog dialog(this, QString(), FOpenFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    if (!FDebugFilter.isEmpty()) dialog.selectNameFilter(FDebugFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    FDebugFilter = dialog.selectedNameFilter();
    const std::string fileName = dialog.selectedFiles().first().toStdString();
    FOpenFolder = QString::fromStdString(std::filesystem::path(fileName).parent_path().string());
    TCloneFrequencyParser parser;
    parser.SetFileName(fileName);
    std::string msg;
    if (!parser.Parse(msg)) throw EKestError(msg);
    ShowCloneFrequencies(parser.GetCloneFrequencies());
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("debug code error: ") + e.what());
  }
}

// The developer menu is checked again at each show, so a change of mode since the window was built
// takes effect. The tray entry added here is removed in closeEvent.
void TOstrivaneMainForm::showEvent(QShowEvent* event) {
  DeveloperMenu->menuAction()->setVisible(IsDeveloper());
  QMainWindow::showEvent(event);
  WindowTray().AddWindowToTray(this, false);
}

// From here on TreeViewChange ignores selections. The close is accepted without a question about
// unsaved results.
void TOstrivaneMainForm::closeEvent(QCloseEvent* event) {
  IsClosing = true;
  WindowTray().RemoveWindowFromTray(this);
  event->accept();
}

void TOstrivaneMainForm::KeepTumorTreeWindow(QWidget* window) {
  // Owned by this window: it goes with the module, and stays a window of its own.
  const bool shown = window->isVisible();
  // setParent hides the widget, so its visibility is noted before and restored after. Without
  // Qt::Window the tree would be embedded in this form as a child.
  if (window->parentWidget() != this) window->setParent(this, window->windowFlags() | Qt::Window);
  if (shown) window->show();
  if (QAction* hide = window->findChild<QAction*>(QStringLiteral("CaptionHideAction"))) hide->trigger();
  TumorTreeWindow = window;
}

// The tree results display keeps the explorer of a tumour tree as the module's window.
void InstallTumorTreeHandOver() {
  // A second installation would wrap the wrapper, so the flag lets only the first call through.
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto& openers = TreeResultOpeners();
  openers.DistTree = [previous = openers.DistTree](std::unique_ptr<TAnalysisInfo> info) {
    // Read before info is moved into the previous opener, which leaves it empty.
    const bool tumour = info && info->MyTreePack && info->MyTreePack->DoesContain(ttTumorTree);
    // The new explorer is found by comparing the top-level windows before and after the previous
    // opener runs: the first TTreeViewForm that was not there before is handed over.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    previous(std::move(info));
    // The module may be gone by the time a tree opens; its window then stays as the previous
    // opener left it.
    if (!tumour || !Module()) return;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.contains(w) && qobject_cast<TTreeViewForm*>(w)) {
        Module()->KeepTumorTreeWindow(w);
        break;
      }
  };
}

void RegisterOstrivaneModule(QWidget* mainWindow) {
  RegisterOstrivaneLauncher();
  InstallTumorTreeHandOver();
  // The factory can run long after registration. If the main window has been destroyed by then,
  // the pointer is null and the form gets no owner.
  QPointer<QWidget> owner(mainWindow);
  RegisterCommandWindowFactory(cwOstrivane, [owner](TCommandWindowRequest&) {
    if (Module()) {
      if (UI().MessageDlg(
              "Confirmation Needed",
              "Ostrivane analysis is already running. Clear current analysis and restart Ostrivane?",
              mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
      // The destructor clears the old results and closes the active data before the new form is
      // built, so the two never share them.
      delete Module().data();
    }
    Module() = new TOstrivaneMainForm(owner.data());
    Module()->show();
  });
}

// Without an open window the default facts are returned. A coverage of 0 means that none was given
// and is not passed on; the conversion drops decimals, so 250.7 becomes 250.
TOstrivaneInputFacts OstrivaneModuleFacts() {
  TOstrivaneInputFacts facts;
  if (TOstrivaneMainForm* form = Module().data()) {
    facts.HasCopyNumberData = form->HasCnvData();
    facts.HasCcfTable = form->HasCcfData();
    if (form->CcfReadCoverage >= 1) facts.CcfReadCoverage = static_cast<int>(form->CcfReadCoverage);
  }
  return facts;
}

// Deleting null does nothing and the QPointer clears itself, so this may be called with no window
// open and more than once.
void FreeOstrivaneModule() {
  delete Module().data();
}

}  // namespace kest
