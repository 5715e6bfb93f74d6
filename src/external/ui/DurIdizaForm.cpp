#include "external/ui/DurIdizaForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefModel.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/CommandThreads.h"
#include "analysis/ProcessPack.h"
#include "analysis/ui/AnalysisPrefDlg.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/SafeText.h"
#include "core/UIServices.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtText.h"
#include "data/D_InputDistData.h"
#include "data/DistExportOptions.h"
#include "external/IQTreeLink.h"
#include "external/WorkflowElements.h"
#include "external/WorkflowGenerator.h"
#include "external/ui/AppLinkerOptions.h"
#include "external/ui/AppOptionsDlg.h"
#include "formats/DataFileOpening.h"
#include "results/D_DisplayMatrix.h"
#include "results/ModelTestResults.h"
#include "results/TreeExplorerOpeners.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "results/ui/DistResultWindow.h"
#include "shell/ActiveData.h"
#include "shell/MainFormFacts.h"
#include "shell/MultithreadedCalc.h"
#include "shell/WindowFactories.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

// $BBGGRR as the designer's colours are written.
QColor Bgr(unsigned v) {
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

// "All Files|*.*|Text files|*.txt" as a Qt file-dialog filter.
QString QtFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  return out.join(";;");
}

std::string MiddleShortened(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  const size_t head = (n - 3) / 2;
  return s.substr(0, head) + "..." + s.substr(s.size() - (n - 3 - head));
}

QPointer<TWorkflowForm>& Designer();

// The windows' side of the engine's screen: which windows exist, and closing reported to observers.
class TQtWorkflowScreen : public IWorkflowScreen {
 public:
  bool Knows(TResultForm form) const override {
    return form && QApplication::allWidgets().contains(static_cast<QWidget*>(form));
  }
  void Show(TResultForm form) override {
    auto* w = static_cast<QWidget*>(form);
    w->show();
    w->raise();
    w->activateWindow();
  }
  std::vector<TResultForm> TopLevelForms() const override {
    std::vector<TResultForm> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) forms.push_back(w);
    return forms;
  }
  IWorkflowObservableForm* Observable(TResultForm form) override {
    if (!Knows(form)) return nullptr;
    auto& slot = FObservables[form];
    if (!slot) slot = std::make_unique<TObservable>(*this, static_cast<QWidget*>(form));
    return slot.get();
  }
  void Post(std::function<void()> call) override { QTimer::singleShot(0, qApp, std::move(call)); }
  void Registered(TResultForm form) override {
    if (TWorkflowForm* designer = Designer()) designer->NoteResultWindow(static_cast<QWidget*>(form));
  }

 private:
  // Every window reports its closing through its destruction.
  class TObservable : public IWorkflowObservableForm {
   public:
    TObservable(TQtWorkflowScreen& screen, QWidget* w) : FScreen(screen), FWidget(w) {}
    void AddFormObserver(IWorkflowFormObserver* observer) override {
      auto* element = dynamic_cast<TWorkflowElement*>(observer);
      std::weak_ptr<bool> alive = element ? element->Alive() : std::weak_ptr<bool>();
      TResultForm form = FWidget;
      TQtWorkflowScreen* screen = &FScreen;
      QObject::connect(FWidget, &QObject::destroyed, qApp, [observer, alive, form, screen] {
        if (const auto a = alive.lock(); a && *a) observer->UnregisterForm(form);
        screen->FObservables.erase(form);
      });
    }

   private:
    TQtWorkflowScreen& FScreen;
    QWidget* FWidget;
  };
  std::map<TResultForm, std::unique_ptr<TObservable>> FObservables;
};

QPointer<TWorkflowForm>& Designer() {
  static QPointer<TWorkflowForm> form;
  return form;
}

TQtWorkflowScreen& QtScreen() {
  static TQtWorkflowScreen screen;
  return screen;
}

TWorkflowNodeKind Compute(const std::string& name, const std::string& caption, std::vector<std::string> types,
                          const std::string& image) {
  return {TWorkflowNodeKind::nkCompute, name, caption, std::move(types), image};
}

}  // namespace

// ---- node kinds

const std::vector<std::string>& WorkflowNodeImageNames() {
  static const std::vector<std::string> names = {"analyze_user_tree_by_least_squares.png",
                                                 "analyze_user_tree_by_maximum_likelihood.png",
                                                 "analyze_user_tree_by_parsimony.png",
                                                 "zezi.png",
                                                 "ostrivane.png",
                                                 "clustalw_align.png",
                                                 "codon-based_fishers_exact_test_of_selection.png",
                                                 "codon-based_z-test_of_selection.png",
                                                 "compute_between_group_mean_distance.png",
                                                 "compute_coefficient_of_differentiation.png",
                                                 "compute_composition_distances.png",
                                                 "compute_mcl_substitution_matrix.png",
                                                 "compute_mcl_transition-transversion_bias.png",
                                                 "compute_mean_diversity_in_entire_population.png",
                                                 "compute_mean_diversity_within_subpopulations.png",
                                                 "compute_mean_interpopulation_diversity.png",
                                                 "compute_net_between_group_mean_distances.png",
                                                 "compute_overall_mean_distance.png",
                                                 "compute_pairwise_distances.png",
                                                 "compute_pattern_disparity_index.png",
                                                 "compute_within_group_mean_distance.png",
                                                 "construct-test_maximum_likelihood_tree.png",
                                                 "construct-test_maximum_parsimony_tree(s).png",
                                                 "construct-test_minimum-evolution_tree.png",
                                                 "construct-test_neighbor-joining_tree.png",
                                                 "construct-test_upgma_tree.png",
                                                 "deduroda_(branch_lengths).png",
                                                 "deduroda_(ml).png",
                                                 "disparity_index_test_of_pattern_heterogeneity.png",
                                                 "estimate_gamma_parameter_for_site_rates_(ml).png",
                                                 "estimate_position-by-position_rates_(ml).png",
                                                 "estimate_substitution_matrix_(ml).png",
                                                 "estimate_transition-transversion_bias_(ml).png",
                                                 "fasta_alignment.png",
                                                 "find_best_dna-protein_models_(ml).png",
                                                 "infer_ancestral_sequences_(ml).png",
                                                 "infer_ancestral_sequences_(parsimony).png",
                                                 "kest_alignment.png",
                                                 "muscle_align.png",
                                                 "predict_living_sequence.png",
                                                 "rizivoz-branch_lengths.png",
                                                 "rizivoz-ml.png",
                                                 "rizivoz-ols.png",
                                                 "ridt-rizivoz-branch_lengths.png",
                                                 "ridt-rizivoz-ml.png",
                                                 "ridt-rizivoz-ols.png",
                                                 "tajimas_relative_rate_test.png",
                                                 "tajimas_test_of_neutrality.png",
                                                 "test_molecular_clock_(ml).png",
                                                 "tree_explorer.png",
                                                 "unknown.png",
                                                 "usertree.png"};
  return names;
}

const std::vector<TWorkflowNodeKind>& WorkflowNodeKinds() {
  using K = TWorkflowNodeKind;
  static const std::vector<TWorkflowNodeKind> kinds = {
      {K::nkInput, "fasta alignment", "FASTA Input", {"ppFastaAlignment"}, "fasta_alignment.png"},
      {K::nkInput, "kest alignment", "Kest Alignment Input", {"ppKestAlignment"}, "kest_alignment.png"},
      {K::nkInput, "newick tree", "Newick Tree Input", {"ppNewickIn"}, "usertree.png"},
      {K::nkInput, "groups", "Taxa Groups Input", {"ppTaxaGroups"}, "unknown.png"},
      {K::nkInput,
       "calibration constraints",
       "Calibrations Input",
       {"ppCalibrationConstraints"},
       "unknown.png"},
      {K::nkIterator, "file iterator", "Folder of Alignments", {"ppSequenceFileIterator"}, "unknown.png"},
      {K::nkAlignment, "Align by MUSCLE", "Align by MUSCLE", {"ppAlign", "ppMuscle"}, "muscle_align.png"},
      {K::nkAlignment,
       "Align by ClustalW",
       "Align by ClustalW",
       {"ppAlign", "ppClustalW"},
       "clustalw_align.png"},
      Compute("Tree Construction (NJ)", "Neighbor-Joining Tree", {"ppInfer", "ppNJ"},
              "construct-test_neighbor-joining_tree.png"),
      Compute("Tree Construction (ME)", "Minimum-Evolution Tree", {"ppInfer", "ppME"},
              "construct-test_minimum-evolution_tree.png"),
      Compute("Tree Construction (UPGMA)", "UPGMA Tree", {"ppInfer", "ppUPGMA"},
              "construct-test_upgma_tree.png"),
      Compute("Tree Construction (MP)", "Maximum Parsimony Tree", {"ppInfer", "ppMP"},
              "construct-test_maximum_parsimony_tree(s).png"),
      Compute("Tree Construction (ML)", "Maximum Likelihood Tree", {"ppInfer", "ppML"},
              "construct-test_maximum_likelihood_tree.png"),
      Compute("Analyze Tree (ML)", "Analyze User Tree by ML", {"ppAnalyzeUserTree", "ppML"},
              "analyze_user_tree_by_maximum_likelihood.png"),
      Compute("Analyze Tree (MP)", "Analyze User Tree by MP", {"ppAnalyzeUserTree", "ppMP"},
              "analyze_user_tree_by_parsimony.png"),
      Compute("Analyze Tree (LS)", "Analyze User Tree by LS", {"ppAnalyzeUserTree", "ppLeastSquares"},
              "analyze_user_tree_by_least_squares.png"),
      Compute("Ancestral Sequences (ML)", "Ancestral Sequences (ML)", {"ppAncSeq", "ppML"},
              "infer_ancestral_sequences_(ml).png"),
      Compute("Ancestral Sequences (MP)", "Ancestral Sequences (MP)", {"ppAncSeq", "ppMP"},
              "infer_ancestral_sequences_(parsimony).png"),
      Compute("Model Selection (ML)", "Find Best DNA/Protein Models", {"ppModelSelML"},
              "find_best_dna-protein_models_(ml).png"),
      Compute("Pairwise Distances", "Compute Pairwise Distances", {"ppDistEst", "ppPairTaxa"},
              "compute_pairwise_distances.png"),
      Compute("Overall Mean Distance", "Compute Overall Mean", {"ppDistEst", "ppOverallMean"},
              "compute_overall_mean_distance.png"),
      Compute("Within Group Mean", "Within Group Mean", {"ppDistEst", "ppWithinGpAvg"},
              "compute_within_group_mean_distance.png"),
      Compute("Between Group Mean", "Between Group Mean", {"ppDistEst", "ppBetweenGpAvg"},
              "compute_between_group_mean_distance.png"),
      Compute("Net Between Group Mean", "Net Between Group Mean", {"ppDistEst", "ppNetBetweenGpAvg"},
              "compute_net_between_group_mean_distances.png"),
      Compute("Composition Distances", "Composition Distances", {"ppEstCompDist"},
              "compute_composition_distances.png"),
      Compute("Disparity Index", "Pattern Disparity Index", {"ppEstDispIndex"},
              "compute_pattern_disparity_index.png"),
      Compute("Disparity Index Test", "Disparity Index Test", {"ppDistTestPatternHomo"},
              "disparity_index_test_of_pattern_heterogeneity.png"),
      Compute("Substitution Matrix (ML)", "Substitution Matrix (ML)", {"ppSubPatternEstML"},
              "estimate_substitution_matrix_(ml).png"),
      Compute("Ts/Tv Bias (ML)", "Transition/Transversion Bias (ML)", {"ppTsTvML"},
              "estimate_transition-transversion_bias_(ml).png"),
      Compute("Substitution Matrix (MCL)", "Substitution Matrix (MCL)", {"ppSubPatternEstMCL"},
              "compute_mcl_substitution_matrix.png"),
      Compute("Ts/Tv Bias (MCL)", "Transition/Transversion Bias (MCL)", {"ppTsTvMCL"},
              "compute_mcl_transition-transversion_bias.png"),
      Compute("Gamma Parameter (ML)", "Gamma Parameter (ML)", {"ppEstRateVarAmongSitesML"},
              "estimate_gamma_parameter_for_site_rates_(ml).png"),
      Compute("Site Rates (ML)", "Position-by-Position Rates (ML)", {"ppEstRateBySite"},
              "estimate_position-by-position_rates_(ml).png"),
      Compute("Tajima's Neutrality Test", "Tajima's Test of Neutrality", {"ppTajimaNeutrality"},
              "tajimas_test_of_neutrality.png"),
      Compute("Tajima's Relative Rate Test", "Tajima's Relative Rate Test", {"ppTajimaRelativeRate"},
              "tajimas_relative_rate_test.png"),
      Compute("Molecular Clock Test (ML)", "Molecular Clock Test (ML)", {"ppMLClock"},
              "test_molecular_clock_(ml).png"),
      Compute("Codon Z-Test", "Codon-based Z-Test of Selection", {"ppZtest"},
              "codon-based_z-test_of_selection.png"),
      Compute("Codon Fisher's Exact Test", "Codon-based Fisher's Exact Test", {"ppFisherExact"},
              "codon-based_fishers_exact_test_of_selection.png"),
      {K::nkOutput, "tree explorer", "Tree Explorer", {"ppTreeExplorer"}, "tree_explorer.png"},
      {K::nkOutput,
       "distance matrix explorer",
       "Distance Matrix",
       {"ppDistanceMatrixExplorer"},
       "unknown.png"},
      {K::nkOutput, "spreadsheet", "Spreadsheet (XLSX)", {"ppExcelSpreadsheet"}, "unknown.png"},
      {K::nkOutput, "caption expert", "Caption", {"ppCaptionExpert"}, "unknown.png"},
  };
  return kinds;
}

TGuiWorkflowNode* AddWorkflowNode(TGuiNodeList& list, const TWorkflowNodeKind& k) {
  switch (k.Class) {
    case TWorkflowNodeKind::nkInput:
      return list.Make<TGuiInputNode>(k.Name, k.Caption, k.ProcessTypes);
    case TWorkflowNodeKind::nkIterator:
      return list.Make<TGuiInputIteratorNode>(k.Name, k.Caption, k.ProcessTypes);
    case TWorkflowNodeKind::nkAlignment:
      return list.Make<TGuiAlignmentNode>(k.Name, k.Caption, k.ProcessTypes);
    case TWorkflowNodeKind::nkCompute:
      return list.Make<TGuiComputeNode>(k.Name, k.Caption, k.ProcessTypes);
    case TWorkflowNodeKind::nkOutput:
      return list.Make<TGuiOutputNode>(k.Name, k.Caption, k.ProcessTypes);
  }
  return nullptr;
}

// ---- the drawing surface

TWorkflowNodePanel::TWorkflowNodePanel(TGuiNodeList& list, QWidget* parent) : QWidget(parent), FList(list) {
  setObjectName(QStringLiteral("NodePanel"));
  setMouseTracking(true);
  setMinimumSize(640, 380);
}

void TWorkflowNodePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (auto* header = findChild<QLabel*>(QStringLiteral("Panel5")))
    header->setGeometry(0, 0, width(), LegendTop);
  FList.SetSize(width(), height());
}

void TWorkflowNodePanel::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  FList.MouseMove(p.x(), p.y());
  FList.MouseDown(p.x(), p.y());
}

void TWorkflowNodePanel::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  FList.MouseMove(p.x(), p.y());
}

void TWorkflowNodePanel::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  FList.MouseUp(p.x(), p.y());
  FList.MouseMove(p.x(), p.y());
}

void TWorkflowNodePanel::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setRenderHint(QPainter::Antialiasing, true);
  g.fillRect(rect(), Qt::white);
  const QFontMetrics fm(font());
  FList.HeaderHeight = fm.height() + 8;

  // The legend shows the pins' own colours.
  struct TEntry {
    const char* Label;
    unsigned Colour;
  };
  const TEntry legend[] = {{"Sequence", 0x0000FF},     {"Distance", 0xFF00FF}, {"Tree", 0x008000},
                           {"Calibrations", 0xFF0000}, {"Groups", 0x000080},   {"Spreadsheet", 0x00FF00}};
  int x = 20;
  const int y = LegendTop + 20;
  for (const TEntry& e : legend) {
    g.setPen(Bgr(e.Colour));
    g.setBrush(Bgr(e.Colour));
    g.drawRect(x, y + 4, 10, 6);
    x += 13;
    g.setPen(Qt::black);
    g.drawText(x, y + fm.ascent(), QString::fromLatin1(e.Label));
    x += fm.horizontalAdvance(QString::fromLatin1(e.Label)) + 10;
  }

  for (int i = 0; i < FList.Count(); ++i) {
    TGuiWorkflowNode* n = FList.Node(i);
    const TNodeRect& b = n->Bounds;
    const bool hot = n == FList.HotNode, selected = n == FList.SelectedNode;
    QColor colour = hot ? Bgr(0xA68517) : Bgr(0xA0A0A0);
    QPen pen(selected ? Bgr(0x00FF00) : colour, selected ? 2 : 1);
    if (selected) colour = Bgr(0xA68517);
    g.setPen(pen);
    g.setBrush(Bgr(0xF2F2F3));
    g.drawRoundedRect(QRect(b.Left, b.Top, b.Width(), b.Height()), 10, 10);
    g.setPen(colour);
    g.drawText(b.Left + 8, b.Top + 4 + fm.ascent(),
               Q(MiddleShortened(Format("%d. %s", n->ID, n->GetName()), 33)));
    g.setPen(QPen(Bgr(0xA0A0A0), 1));
    // Close box.
    const TNodeRect c = n->CloseBox();
    g.setBrush(n->CloseBoxDown ? Bgr(0xC0C0C0) : Qt::white);
    g.drawRect(c.Left, c.Top, c.Width(), c.Height());
    g.drawLine(c.Left + 3, c.Top + 3, c.Right - 3, c.Bottom - 3);
    g.drawLine(c.Left + 3, c.Bottom - 3, c.Right - 3, c.Top + 3);

    if (auto* ctl = dynamic_cast<TGuiControlNode*>(n)) {
      const TNodeRect br = ctl->ButtonRect();
      const bool isOperation = dynamic_cast<TGuiOperationNode*>(n) != nullptr;
      const QRect button(br.Left, br.Top, br.Width(), br.Height());
      g.setPen(QPen(ctl->ButtonDown ? Bgr(0xA68517)
                                    : (dynamic_cast<TGuiInputBaseNode*>(n) ? Bgr(0x000080) : colour)));
      g.setBrush(hot ? Bgr(0x0000FF) : Bgr(0x3234C3));
      g.drawRoundedRect(button, 4, 4);
      g.setPen(Qt::white);
      const std::string caption = isOperation ? n->Caption : ctl->GetButtonCaption();
      g.drawText(button, Qt::AlignCenter, Q(caption));
      if (auto* op = dynamic_cast<TGuiOperationNode*>(n)) {
        const TNodeRect pr = op->ProgressBarRect();
        g.setPen(Bgr(0xA0A0A0));
        g.setBrush(Qt::white);
        g.drawRect(pr.Left, pr.Top, pr.Width(), pr.Height());
        g.setBrush(Bgr(0x00B000));
        g.drawRect(pr.Left, pr.Top, pr.Width() * op->Percent / 100, pr.Height());
      }
    }
    // Pins.
    for (const auto& p : n->Inputs) {
      g.setPen(QPen(Bgr(p->Color()), 2));
      g.drawLine(b.Left, p->Y, p->X, p->Y);
      g.drawLine(p->X, p->Y - 5, p->X - 10, p->Y - 5);
      g.drawLine(p->X, p->Y + 5, p->X - 10, p->Y + 5);
      g.drawLine(p->X, p->Y - 5, p->X, p->Y + 5);
    }
    for (const auto& p : n->Outputs) {
      g.setPen(QPen(Bgr(p->Color()), 2));
      g.setBrush(Bgr(p->Color()));
      g.drawLine(b.Right, p->Y, p->X, p->Y);
      QPointF to(p->X + 12, p->Y);
      if (p->Dragging && p->DragX >= 0)
        to = QPointF(p->DragX, p->DragY);
      else if (p->Connected)
        to = QPointF(p->Connected->X - 10, p->Connected->Y);
      g.drawLine(QPointF(p->X, p->Y), to);
      const double angle = std::atan2(to.y() - p->Y, to.x() - p->X);
      QPolygonF head;
      head << to << to - QPointF(8 * std::cos(angle - 0.4), 8 * std::sin(angle - 0.4))
           << to - QPointF(8 * std::cos(angle + 0.4), 8 * std::sin(angle + 0.4));
      g.drawPolygon(head);
    }
  }
  if (FList.HotNode) {
    const QString text = Q(FList.HotNode->GetDescription());
    const int h = fm.height() + 8, w = fm.horizontalAdvance(text) + 16;
    const QRect box(width() - w - 2, height() - h - 2, w, h);
    g.setPen(Bgr(0xA68517));
    g.setBrush(Bgr(0xF2F2F3));
    g.drawRect(box);
    g.drawText(box.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
}

// ---- app depot

std::string AppDepotPage(const std::string& musclePath, const std::string& iqtreePath) {
  std::string html =
      "<h3>Kest AppDepot</h3><p>The external programs that workflows and the Alignment and "
      "Phylogeny menus can run:</p><ul>";
  const auto row = [&html](const char* tool, const char* use, const std::string& path, const char* setting) {
    html += std::string("<li><b>") + tool + "</b> (" + use + "): ";
    html += path.empty() ? std::string("not found on the search path; install it or give its path in the ") +
                               setting + " environment setting"
                         : "found at " + HtmlEscape(path);
    html += "</li>";
  };
  row("MUSCLE", "sequence alignment", musclePath, "KEST_MUSCLE_PATH");
  row("IQ-TREE 2", "maximum-likelihood trees and model selection", iqtreePath, "KEST_IQTREE_PATH");
  html += "</ul>";
  if (musclePath.empty() && iqtreePath.empty())
    html += "<p>No tool can be activated: none of these programs was found on this computer.</p>";
  html += "<p>The built-in analyses need no external program.</p>";
  return html;
}

TAppDepotForm::TAppDepotForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TAppDepotForm"));
  setWindowTitle(QStringLiteral("Kest AppDepot"));
  setWindowFlag(Qt::Window);
  resize(640, 440);
  auto* layout = new QVBoxLayout(this);
  auto* browser = new QTextBrowser(this);
  browser->setObjectName(QStringLiteral("Chromium1"));
  browser->setHtml(Q(AppDepotPage(GetMuscleExePath(), GetIQTreeExePath())));
  layout->addWidget(browser, 1);
  FBottom = new QWidget(this);
  FBottom->setObjectName(QStringLiteral("BottomPanel"));
  FBottom->setFixedHeight(44);
  layout->addWidget(FBottom);
  FToolBar = new QToolBar(FBottom);
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* help = FToolBar->addAction(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("HelpAction"));
  QAction* cancel = FToolBar->addAction(QStringLiteral("&Cancel"));
  cancel->setObjectName(QStringLiteral("CancelAction"));
  QAction* ok = FToolBar->addAction(QStringLiteral("&Ok"));
  ok->setObjectName(QStringLiteral("OkAction"));
  SetDlgImageIndex(help, kDlgImageHelp);
  SetDlgImageIndex(cancel, kDlgImageCancel);
  SetDlgImageIndex(ok, kDlgImageOk);
  connect(help, &QAction::triggered, this, [] { UI().ShowMessage("AppDepot help is not yet implemented"); });
  connect(cancel, &QAction::triggered, this, [this] { close(); });
}

void TAppDepotForm::CentreToolBar() {
  FToolBar->adjustSize();
  const int w = FToolBar->sizeHint().width();
  if (w < FBottom->width())
    FToolBar->move(static_cast<int>(std::lround((FBottom->width() - w) * 0.5)), 4);
  else
    FToolBar->move(0, 4);
}

void TAppDepotForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  CentreToolBar();
}

void TAppDepotForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyDlgButtonPictures(FToolBar);
  CentreToolBar();
}

// ---- the designer

TWorkflowForm::TWorkflowForm(QWidget* parent)
    : QMainWindow(parent), FNodeList(std::make_unique<TGuiNodeList>()) {
  setObjectName(QStringLiteral("TWorkflowForm"));
  setWindowTitle(QStringLiteral("Kest DurIdiza"));
  setWindowFlag(Qt::Window);
  BuildWindow();
  FNodeList->OnChange = [this](TGuiNodeList&) {
    FNodePanel->update();
    RefreshNodeComboBox();
  };
  FNodeList->OnSelect = [this](TGuiNodeList&) { ShowNodeSettings(); };
  FNodeList->OnButton = [this](TGuiWorkflowNode& node) { NodeButton(node); };
  ChooseOpenFile = [this](const std::string& filter) {
    return QFileDialog::getOpenFileName(this, QString(),
                                        QString::fromStdString(std::filesystem::current_path().string()),
                                        QtFilter(filter))
        .toStdString();
  };
  ChooseFolder = [this] {
    return QFileDialog::getExistingDirectory(this, QString(),
                                             QString::fromStdString(std::filesystem::current_path().string()))
        .toStdString();
  };
  ChooseSaveFile = [this](const std::string& filter) {
    return QFileDialog::getSaveFileName(this, QString(), QString(), QtFilter(filter)).toStdString();
  };
  resize(1100, 700);
}

TWorkflowForm::~TWorkflowForm() {
  FNodeList->OnChange = nullptr;
  FNodeList->OnSelect = nullptr;
  FNodeList->OnButton = nullptr;
  FWorkflow.reset();
  ForgetNodeOptions();
  FNodeList.reset();
  ForgetWorkflowDataAnswers();
}

void TWorkflowForm::ForgetNodeOptions() {
  for (auto& [node, dlg] : FComputeOptions)
    if (dlg) dlg->Core().SetRequest(nullptr);
  FComputeOptions.clear();
  FAlignOptions.clear();
}

QAction* TWorkflowForm::FindAction(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

QAction* TWorkflowForm::Action(const char* name) const {
  return ExpectAction(FindAction(name), *this, QString::fromLatin1(name));
}

void TWorkflowForm::BuildWindow() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* outer = new QHBoxLayout(central);
  outer->setContentsMargins(2, 2, 2, 2);
  auto* splitter1 = new QSplitter(Qt::Horizontal, central);
  splitter1->setObjectName(QStringLiteral("Splitter1"));
  outer->addWidget(splitter1);

  FPalette = new QListWidget(splitter1);
  FPalette->setObjectName(QStringLiteral("PaletteList"));
  FPalette->setToolTip(
      QStringLiteral("Drag a kind of node onto the workflow editor, or double-click it to add it"));
  FPalette->viewport()->installEventFilter(this);
  for (const TWorkflowNodeKind& k : WorkflowNodeKinds()) {
    auto* item = new QListWidgetItem(Q(k.Caption), FPalette);
    item->setToolTip(Q(k.Name + " (" + k.Image + ")"));
  }
  connect(FPalette, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { AddNodeOfKind(FPalette->row(item)); });

  auto* centre = new QWidget(splitter1);
  centre->setObjectName(QStringLiteral("CenterPanel"));
  auto* cl = new QVBoxLayout(centre);
  cl->setContentsMargins(0, 0, 0, 0);
  auto* splitter3 = new QSplitter(Qt::Vertical, centre);
  splitter3->setObjectName(QStringLiteral("Splitter3"));
  cl->addWidget(splitter3);
  FNodePanel = new TWorkflowNodePanel(*FNodeList, splitter3);
  auto* header = new QLabel(QStringLiteral("WORKFLOW EDITOR"), FNodePanel);
  header->setObjectName(QStringLiteral("Panel5"));
  header->setAlignment(Qt::AlignCenter);
  header->setStyleSheet(QStringLiteral("background:#e8e8e8; font-weight:bold"));
  header->setGeometry(0, 0, 2000, 22);
  FNodePanel->LegendTop = 22;
  // New nodes stay below the header and the legend.
  FNodeList->TopMargin = 22 + 50;
  FMemo = new QPlainTextEdit(splitter3);
  FMemo->setObjectName(QStringLiteral("MessagesMemo"));
  FMemo->setReadOnly(true);
  FMemo->setPlainText(QStringLiteral("Idle"));
  splitter3->setStretchFactor(0, 4);
  splitter3->setStretchFactor(1, 1);

  FSettingsPanel = new QGroupBox(QStringLiteral("No Workflow Node Selected"), splitter1);
  FSettingsPanel->setObjectName(QStringLiteral("SettingsPanel"));
  auto* sl = new QVBoxLayout(FSettingsPanel);
  auto* panel1 = new QLabel(QStringLiteral("NODE SETTINGS"), FSettingsPanel);
  panel1->setObjectName(QStringLiteral("Panel1"));
  sl->addWidget(panel1);
  FCombo = new QComboBox(FSettingsPanel);
  FCombo->setObjectName(QStringLiteral("NodeSettingsComboBox"));
  sl->addWidget(FCombo);
  connect(FCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (FRefreshingCombo || i < 0) return;
    FNodeList->SelectIndex(i);
    ShowNodeSettings();
    FNodePanel->update();
  });
  FSettingsGrid = new QTableWidget(0, 2, FSettingsPanel);
  FSettingsGrid->setObjectName(QStringLiteral("NodeSettingsGrid"));
  FSettingsGrid->setHorizontalHeaderLabels({QStringLiteral("Option"), QStringLiteral("Setting")});
  FSettingsGrid->horizontalHeader()->setStretchLastSection(true);
  // Values wrap within the panel and carry their whole text as a tooltip: nothing to scroll sideways to.
  FSettingsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FSettingsGrid->setWordWrap(true);
  FSettingsGrid->verticalHeader()->hide();
  FSettingsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sl->addWidget(FSettingsGrid, 1);
  FStatusBar2 = new QStatusBar(FSettingsPanel);
  FStatusBar2->setObjectName(QStringLiteral("StatusBar2"));
  sl->addWidget(FStatusBar2);
  auto* panel3 = new QLabel(QStringLiteral("WORKFLOW TOOLS"), FSettingsPanel);
  panel3->setObjectName(QStringLiteral("Panel3"));
  sl->addWidget(panel3);
  auto* tools = new QToolBar(FSettingsPanel);
  tools->setObjectName(QStringLiteral("ToolBar1"));
  tools->setOrientation(Qt::Vertical);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  sl->addWidget(tools);

  struct TRow {
    const char* Name;
    const char* Caption;
    const char* Hint;
    bool OnToolBar;
  };
  const TRow rows[] = {
      {"AppDepotAction", "Open AppDepot", "Open the AppDepot toolshed to activate available tools", true},
      {"ExportWorkflowAction", "Export Workflow",
       "Saving a workflow to a file is not available yet: build the workflow again to reuse it", true},
      {"LaunchWorkflowAction", "Execute Workflow",
       "Launch the workflow using the currently active data and settings", true},
      {"HelpAction", "Help", "The workflow designer has no help page yet", true},
      {"ValidateWorkflowAction", "Validate", "Check the workflow for errors", true},
      {"ShowOptionsAction", "Options...", "The workflow designer has no options of its own yet", true},
      {"DeveloperAction", "Developer Action", "", false}};
  for (const TRow& r : rows) {
    auto* a = new QAction(QString::fromLatin1(r.Caption), this);
    a->setObjectName(QString::fromLatin1(r.Name));
    a->setToolTip(QString::fromLatin1(r.Hint));
    a->setStatusTip(QString::fromLatin1(r.Hint));
    addAction(a);
    if (r.OnToolBar) tools->addAction(a);
  }
  connect(Action("AppDepotAction"), &QAction::triggered, this, [this] {
    TAppDepotForm* depot = GetAppDepotForm(parentWidget());
    depot->show();
    depot->raise();
  });
  connect(Action("DeveloperAction"), &QAction::triggered, this,
          [] { UI().ShowMessage("developer action called"); });
  // Commands with nothing to do yet are shown disabled, their reason in the tooltip.
  for (const char* idle : {"ExportWorkflowAction", "HelpAction", "ShowOptionsAction"}) {
    Action(idle)->setEnabled(false);
    Action(idle)->setStatusTip(Action(idle)->toolTip());
  }
  connect(Action("LaunchWorkflowAction"), &QAction::triggered, this,
          [this] { LaunchWorkflowActionExecute(); });
  connect(Action("ValidateWorkflowAction"), &QAction::triggered, this,
          [this] { ValidateWorkflowActionExecute(); });

  splitter1->setStretchFactor(0, 0);
  splitter1->setStretchFactor(1, 4);
  splitter1->setStretchFactor(2, 1);
  // The palette is as wide as its longest tool name, so that no name is cut.
  const int palette = std::max(170, FPalette->sizeHintForColumn(0) + 2 * FPalette->frameWidth() +
                                        FPalette->verticalScrollBar()->sizeHint().width() + 4);
  splitter1->setSizes({palette, 810 - palette, 290});
}

TGuiWorkflowNode* TWorkflowForm::AddNodeOfKind(int kindIndex) {
  return AddNodeOfKindAt(kindIndex, QPoint(-1, -1));
}

TGuiWorkflowNode* TWorkflowForm::AddNodeOfKindAt(int kindIndex, QPoint at) {
  const auto& kinds = WorkflowNodeKinds();
  if (kindIndex < 0 || kindIndex >= static_cast<int>(kinds.size())) return nullptr;
  try {
    TGuiWorkflowNode* n = AddWorkflowNode(*FNodeList, kinds[static_cast<size_t>(kindIndex)]);
    // The list's cascade would put a new node over the earlier ones.
    if (at.x() >= 0)
      FNodeList->PlaceAt(n, at.x(), at.y());
    else
      FNodeList->PlaceAt(n, n->Bounds.Left, n->Bounds.Top);
    AddMessage("Added " + n->GetDescription());
    return n;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    return nullptr;
  }
}

bool TWorkflowForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FPalette->viewport()) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      FDragging = false;
      FDragKind = -1;
      if (e->button() == Qt::LeftButton)
        if (QListWidgetItem* item = FPalette->itemAt(e->position().toPoint())) {
          FDragKind = FPalette->row(item);
          FDragStart = e->position().toPoint();
        }
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (FDragKind >= 0 && (e->buttons() & Qt::LeftButton) && !FDragging &&
          (e->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
        FDragging = true;
        FPalette->viewport()->setCursor(Qt::DragCopyCursor);
      }
      if (FDragging) return true;
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      const bool dropped = FDragging && e->button() == Qt::LeftButton;
      const int kind = FDragKind;
      FDragging = false;
      FDragKind = -1;
      if (!dropped) break;
      FPalette->viewport()->unsetCursor();
      const QPoint p = FNodePanel->mapFromGlobal(e->globalPosition().toPoint());
      // The dropped point is where the node's header is held: its box's top-left lies above and left.
      if (FNodePanel->rect().contains(p))
        AddNodeOfKindAt(kind,
                        QPoint(p.x() - TGuiWorkflowNode::kWidth / 2, p.y() - FNodeList->HeaderHeight / 2));
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TWorkflowForm::ValidateWorkflowActionExecute() {
  std::string error;
  std::string description;
  if (FWorkflow && FWorkflow->IsRunning) {
    error = "a workflow is running; validate it when it has finished";
  } else {
    // A trial generation must not take the nodes from the last run's elements and result windows.
    std::vector<std::pair<TWorkflowElement*, std::weak_ptr<bool>>> kept;
    for (int i = 0; i < FNodeList->Count(); ++i)
      kept.emplace_back(FNodeList->Node(i)->Element, FNodeList->Node(i)->ElementAlive);
    try {
      for (int i = 0; i < FNodeList->Count(); ++i) {
        TGuiWorkflowNode* n = FNodeList->Node(i);
        if (auto* in = dynamic_cast<TGuiInputNode*>(n); in && in->FileName.empty())
          throw EKestError(Format("node %d (%s) has no input file", n->ID, n->GetName()));
        if (auto* it = dynamic_cast<TGuiInputIteratorNode*>(n); it && it->Directory.empty())
          throw EKestError(Format("node %d (%s) has no folder", n->ID, n->GetName()));
      }
      ApplyNodeSettings();
      TGuiWorkflowGenerator generator;
      bool success = false;
      // An iterator builds its chain at every iteration: the chain is what can fail.
      std::unique_ptr<TBaseWorkflow> trial = FNodeList->HasIteratorNode()
                                                 ? generator.GenerateWorkflow(success, *FNodeList)
                                                 : generator.Generate(success, *FNodeList);
      if (!success) throw EKestError(Trim(generator.Log.Text()));
      auto* chain = dynamic_cast<TWorkflow*>(trial.get());
      if (!chain || chain->ElementCount() == 0 ||
          !dynamic_cast<TWorkflowOutputDataElement*>(chain->Element(chain->ElementCount() - 1)))
        throw EKestError("invalid workflow - last element is not an output");
      description = trial->GetDescription();
    } catch (const std::exception& e) {
      error = e.what();
    }
    for (int i = 0; i < FNodeList->Count(); ++i) {
      FNodeList->Node(i)->Element = kept[static_cast<size_t>(i)].first;
      FNodeList->Node(i)->ElementAlive = kept[static_cast<size_t>(i)].second;
    }
  }
  if (error.empty()) {
    AddMessage("Workflow is valid: " + description);
    UI().ShowMessage("Workflow is valid: " + description);
    return true;
  }
  AddMessage("Workflow is not valid: " + error);
  UI().ShowMessage("Workflow is not valid: " + error);
  return false;
}

void TWorkflowForm::SetDataContext(TSnTokenCode dataKind, bool containsCodingNuc) {
  FNodeList->DataKind = dataKind;
  FNodeList->ContainsCodingNuc = containsCodingNuc;
}

void TWorkflowForm::AddMessage(const std::string& text) {
  ++FMessageCount;
  const std::string line = Format("%.0n. %s", static_cast<double>(FMessageCount), text);
  QString all = FMemo->toPlainText();
  FMemo->setPlainText(Q(line) + (all.isEmpty() ? QString() : "\n" + all));
}

void TWorkflowForm::RefreshNodeComboBox() {
  // The options of removed nodes go with them (a new node may get the same address).
  for (auto it = FComputeOptions.begin(); it != FComputeOptions.end();)
    it = FNodeList->Contains(it->first) ? std::next(it) : FComputeOptions.erase(it);
  for (auto it = FAlignOptions.begin(); it != FAlignOptions.end();)
    it = FNodeList->Contains(it->first) ? std::next(it) : FAlignOptions.erase(it);
  FRefreshingCombo = true;
  const int index = FCombo->currentIndex();
  FCombo->clear();
  for (int i = 0; i < FNodeList->Count(); ++i)
    FCombo->addItem(Q(Format("%d. %s", i + 1, FNodeList->Node(i)->GetName())));
  FCombo->setCurrentIndex(index >= 0 && index < FCombo->count() ? index : (FCombo->count() > 0 ? 0 : -1));
  FRefreshingCombo = false;
}

void TWorkflowForm::FillSettingsGrid(TGuiWorkflowNode* node) {
  FSettingsGrid->setRowCount(0);
  auto row = [this](const std::string& name, const std::string& value) {
    const int r = FSettingsGrid->rowCount();
    FSettingsGrid->insertRow(r);
    FSettingsGrid->setItem(r, 0, new QTableWidgetItem(Q(name)));
    auto* cell = new QTableWidgetItem(Q(value));
    cell->setToolTip(Q(value));
    FSettingsGrid->setItem(r, 1, cell);
  };
  if (!node) return;
  if (auto* c = dynamic_cast<TGuiComputeNode*>(node)) {
    TAnalysisPrefDlg* dlg = ComputeOptions(*c);
    // The options dialog's "====" rows separate its sections; in a two-column list they say nothing.
    for (const TAnalysisSetting* s : dlg->Core().Layout().FShownSettings)
      if (s && s->FIsVisible && s->Name().rfind("==", 0) != 0)
        row(s->GetIndentedDisplayName(), s->GetStringValue());
  } else if (auto* a = dynamic_cast<TGuiAlignmentNode*>(node)) {
    if (TAppOptions* form = AlignmentOptions(*a))
      for (const auto& s : form->Frame()->Model().Settings) row(s->Name(), s->GetStringValue());
  } else if (auto* in = dynamic_cast<TGuiInputNode*>(node)) {
    row("File", in->FileName.empty() ? "(none chosen)" : in->FileName);
  } else if (auto* it = dynamic_cast<TGuiInputIteratorNode*>(node)) {
    row("Folder", it->Directory.empty() ? "(none chosen)" : it->Directory);
    row("Files", std::to_string(it->Files.size()));
  } else if (auto* out = dynamic_cast<TGuiOutputNode*>(node)) {
    static const std::map<std::string, std::string> kShownAs = {
        {"ppTreeExplorer", "Tree Explorer"},
        {"ppDistanceMatrixExplorer", "Distance Matrix Explorer"},
        {"ppExcelSpreadsheet", "Spreadsheet"},
        {"ppCaptionExpert", "Caption"}};
    const std::string kind = out->ProcessTypes.empty() ? "" : out->ProcessTypes.front();
    row("Output", kShownAs.count(kind) ? kShownAs.at(kind) : kind);
    row("File", out->FileName.empty() ? "(none chosen)" : out->FileName);
  }
  // The names may take half of the panel at most: the settings are what the user came to read.
  FSettingsGrid->resizeColumnToContents(0);
  // Half of what stays beside the vertical scroll bar, which the rows just added may bring.
  const int half =
      (FSettingsGrid->viewport()->width() - (FSettingsGrid->verticalScrollBar()->isVisible()
                                                 ? 0
                                                 : FSettingsGrid->verticalScrollBar()->sizeHint().width())) /
      2;
  if (FSettingsGrid->columnWidth(0) > half) FSettingsGrid->setColumnWidth(0, half);
  FSettingsGrid->resizeRowsToContents();
}

void TWorkflowForm::ShowNodeSettings() {
  TGuiWorkflowNode* node = FNodeList->SelectedNode;
  if (!node) {
    FSettingsPanel->setTitle(QStringLiteral("No Workflow Node Selected"));
    FSettingsGrid->setRowCount(0);
    return;
  }
  AddMessage("Selected " + node->GetDescription());
  FSettingsPanel->setTitle(Q(Format("%d. %s", node->ID, node->GetName())));
  try {
    FillSettingsGrid(node);
  } catch (const std::exception& e) {
    FStatusBar2->showMessage(Q(e.what()));
  }
  for (int i = 0; i < FNodeList->Count(); ++i)
    if (FNodeList->Node(i) == node && FCombo->currentIndex() != i) {
      FRefreshingCombo = true;
      FCombo->setCurrentIndex(i);
      FRefreshingCombo = false;
    }
}

TAnalysisPrefDlg* TWorkflowForm::ComputeOptions(TGuiComputeNode& node) {
  auto& slot = FComputeOptions[&node];
  if (slot) return slot.get();
  auto dlg = std::make_unique<TAnalysisPrefDlg>(this);
  TAnalysisPrefDlgCore& core = dlg->Core();
  TAnalysisPrefModel& layout = core.Layout();
  layout.SetRunningAnalyses(&ProgramRunningAnalyses());
  const TSnTokenCode kind = FNodeList->DataKind;
  const bool sequences = kind != snDistance;
  layout.NoOfSites = 1000;
  layout.Operation = node.ProcessPack->GetOperation();
  core.SetRequest(node.ProcessPack.get());
  layout.HasSeqData = sequences;
  if (sequences) {
    layout.SetIsNucleotide(kind == snNucleotide);
    layout.SetIsCoding(kind == snNucleotide && FNodeList->ContainsCodingNuc);
    layout.SetIsAmino(kind == snProtein);
    layout.SetIsDistanceData(false);
  } else {
    layout.SetIsDistanceData(true);
  }
  core.DataKind = kind;
  core.ContainsCodingNuc = FNodeList->ContainsCodingNuc;
  dlg->Activate();
  TAnalysisPrefDlg* raw = dlg.get();
  TProcessPack* pack = node.ProcessPack.get();
  node.WriteOptions = [raw, pack](TStringList& lines) {
    raw->Core().SetRequest(pack);
    raw->Core().Layout().UpdatePacksFromRows();
    return raw->Core().WriteAnalysisOptions(lines);
  };
  slot = std::move(dlg);
  return raw;
}

TAppOptions* TWorkflowForm::AlignmentOptions(TGuiAlignmentNode& node) {
  auto& slot = FAlignOptions[&node];
  if (slot) return slot.get();
  TApplinkOptionsManager manager;
  const TSnTokenCode kind = FNodeList->DataKind == snProtein ? snProtein : snNucleotide;
  slot = node.IsMuscle() ? manager.GetMuscleOptionsForm(kind) : manager.GetClustalOptionsForm(kind);
  TAppOptions* form = slot.get();
  std::vector<TProcessType> types;
  for (int i = 0; i < node.ProcessPack->Count; ++i) types.push_back(node.ProcessPack->At(i));
  node.WriteOptions = [form, types](TStringList& lines) {
    lines.Clear();
    lines.AddStrings(form->GetAnalysisOptionsText(types));
    return true;
  };
  return form;
}

void TWorkflowForm::ComputeButton(TGuiComputeNode& node) {
  const std::string text = Trim(node.ProcessPack->Settings.Text());
  if (!text.empty()) {
    UI().ShowMessage(text);
    return;
  }
  TAnalysisPrefDlg* dlg = ComputeOptions(node);
  TPrefModalResult r = pmrRetry;
  while (r == pmrRetry) r = dlg->Source().ShowModalOptions();
  dlg->Core().SetRequest(node.ProcessPack.get());
  AddMessage(Format("Options of node %d set", node.ID));
  FillSettingsGrid(FNodeList->SelectedNode);
}

void TWorkflowForm::AlignmentButton(TGuiAlignmentNode& node) {
  TAppOptions* form = AlignmentOptions(node);
  int r = form->ShowModal();
  while (r == mrRetry) r = form->ShowModal();
  FillSettingsGrid(FNodeList->SelectedNode);
}

void TWorkflowForm::NodeButton(TGuiWorkflowNode& node) {
  try {
    if (auto* c = dynamic_cast<TGuiComputeNode*>(&node)) {
      ComputeButton(*c);
    } else if (auto* a = dynamic_cast<TGuiAlignmentNode*>(&node)) {
      AlignmentButton(*a);
    } else if (auto* in = dynamic_cast<TGuiInputNode*>(&node)) {
      const std::string file = ChooseOpenFile ? ChooseOpenFile(in->GetFileFilter()) : std::string();
      if (!file.empty()) {
        in->FileName = file;
        in->Changed();
      }
    } else if (auto* it = dynamic_cast<TGuiInputIteratorNode*>(&node)) {
      const std::string folder = ChooseFolder ? ChooseFolder() : std::string();
      if (!folder.empty()) it->SetDirectory(folder);
    } else if (auto* out = dynamic_cast<TGuiOutputNode*>(&node)) {
      const std::string file =
          ChooseSaveFile ? ChooseSaveFile("All Files|*.*|FASTA files|*.fas|Kest files|*.kst;*.kasx;*.kas")
                         : std::string();
      if (!file.empty()) out->SetFileName(file);
    }
  } catch (const std::exception& e) {
    UI().ShowMessage(e.what());
  }
  FillSettingsGrid(FNodeList->SelectedNode);
  RefreshNodeComboBox();
  FNodePanel->update();
}

void TWorkflowForm::LaunchWorkflowActionExecute() {
  if (FWorkflow && FWorkflow->IsRunning) {
    UI().ShowMessage(
        "Aborting workflow launch because another workflow is already running. Please wait for the currently "
        "running workflow to finish.");
    return;
  }
  try {
    if (SwitchToAnalysisMode) SwitchToAnalysisMode();
    ReplaceLastRunWindows();
    ApplyNodeSettings();
    TGuiWorkflowGenerator generator;
    FWorkflow.reset();
    bool success = false;
    FWorkflow = generator.Generate(success, *FNodeList);
    if (!success) throw EKestError(Trim(generator.Log.Text()));
    FWorkflow->WorkflowDoneNotify = [this](TBaseWorkflow& sender) { WorkflowDone(sender); };
    AddMessage("Launching " + FWorkflow->GetDescription());
    FWorkflow->Launch(0);
  } catch (const std::exception& e) {
    const std::string message = std::string("Error when generating workflow: ") + e.what();
    AddMessage(message);
    UI().ShowMessage(message);
    FWorkflow.reset();
  }
}

void TWorkflowForm::ApplyNodeSettings() {
  // A node whose options were never opened runs with the options' defaults.
  for (int i = 0; i < FNodeList->Count(); ++i) {
    if (auto* c = dynamic_cast<TGuiComputeNode*>(FNodeList->Node(i)); c && !c->WriteOptions)
      ComputeOptions(*c);
    if (auto* a = dynamic_cast<TGuiAlignmentNode*>(FNodeList->Node(i)); a && !a->WriteOptions)
      AlignmentOptions(*a);
  }
  FNodeList->ApplyOperationSettings();
}

void TWorkflowForm::NoteResultWindow(QWidget* window) {
  if (!window) return;
  for (const QPointer<QWidget>& w : FRunWindows)
    if (w == window) return;
  FRunWindows.emplace_back(window);
}

std::string TWorkflowForm::RunKey() const {
  std::string key = FNodeList->GetDescription();
  for (int i = 0; i < FNodeList->Count(); ++i) {
    const TGuiWorkflowNode* n = FNodeList->Node(i);
    if (auto* in = dynamic_cast<const TGuiInputNode*>(n)) key += "\n" + in->FileName;
    if (auto* it = dynamic_cast<const TGuiInputIteratorNode*>(n)) key += "\n" + it->Directory;
  }
  return key;
}

void TWorkflowForm::ReplaceLastRunWindows() {
  // The same workflow on the same data shows its new results in place of the last run's, which it computes
  // again: no window asks to keep them. A changed workflow leaves them for comparison.
  const std::string key = RunKey();
  if (key == FLastRunKey)
    for (const QPointer<QWidget>& w : FRunWindows) {
      if (auto* tree = qobject_cast<TTreeViewForm*>(w.data())) tree->SkipClosePrompt();
      if (w) w->close();
    }
  FRunWindows.clear();
  FLastRunKey = key;
}

void TWorkflowForm::WorkflowDone(TBaseWorkflow& sender) {
  for (int i = 0; i < FNodeList->Count(); ++i)
    if (auto* op = dynamic_cast<TGuiOperationNode*>(FNodeList->Node(i)))
      op->SetPercent(sender.IsSuccess ? 100 : 0);
  if (sender.IsSuccess) {
    AddMessage("Workflow completed successfully");
    return;
  }
  const std::string text = Trim(sender.Messages.Text()).substr(0, 200);
  AddMessage("Workflow returned failure status: " + text);
  UI().ShowMessage("Workflow returned failure status: " + text);
}

// ---- what output and distance elements present

namespace {

// The pairwise distances of a finished estimate replace the active data, so that the next calculation
// works on them; group and overall means have no matrix of taxa and load nothing.
bool LoadDistancesAsData(TAnalysisInfo& info) {
  TDistCommandResultsWrapper* wrapper = info.DistResultsWrapper;
  TDisplayMatrixDlg* w = wrapper ? wrapper->ResultsWindow.data() : nullptr;
  TD_DisplayMatrix* m = w ? w->Matrix() : nullptr;
  if (!m || m->ComputeType != gdPairwise || !m->IsSquare() || m->NoOfRows < 2) return false;
  const int n = m->NoOfRows;
  std::vector<std::string> names;
  TDistMatrixGuard d(n, false);
  for (int i = 0; i < n; ++i) names.push_back(m->GetRowName(i));
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      bool invalid = false, se = false;
      const double v = m->GetValue(i + 1, j + 1, invalid, se);
      d[i][j] = invalid ? MissingDistance : v;
    }
  TDistExportOptions options;
  options.ExportFormat = defKest;
  options.Precision = 12;
  options.IsLowerLeft = true;
  options.IsUpperRight = false;
  options.Title = m->Title.empty() ? "Workflow distances" : m->Title;
  const std::unique_ptr<TStringList> lines = FormatDistanceExport(options, d.Get(), &names);
  if (!lines) return false;
  // The data name points at a file that holds these very distances.
  const std::string file = NewWorkflowTempFile("Kest_workflow_distances", ".kst");
  lines->SaveToFile(file);
  ActiveData().CloseActiveData();
  if (!ReadDistanceDataLines(*lines, file, true, snDistance, snLowerMatrix) ||
      !ActiveData().HasActiveDistanceData())
    return false;
  // Titles and captions name the user's file the distances came from, not this private one.
  if (!info.DataFilename.empty() && ActiveData().DataFileName() == file)
    ActiveData().SetDataFileName(info.DataFilename);
  // The file's reader cleans names (an underscore reads back as a blank): the taxa keep the names the
  // matrix window shows.
  if (TD_InputDistdata* data = D_InputDistData(); data && data->OtuInfos && data->OtuInfos->Count() == n)
    for (int i = 0; i < n; ++i)
      data->OtuInfos->OtuList[static_cast<size_t>(i)]->Name = names[static_cast<size_t>(i)];
  return true;
}

// The results display of model selections that leaves a workflow element's analysis to the element.
struct TWorkflowAwareModelTestDisplay {
  TModelTestResultsDisplay Previous;
  void operator()(IAnalysisRunRecord* analysis) const {
    if (auto* info = dynamic_cast<TAnalysisInfo*>(analysis); info && info->OwnerCallback) return;
    if (!Previous) throw EKestError("The model selection results window is not available in this build");
    Previous(analysis);
  }
};

// Kind 1 shows the "Models Test" window; any other kind writes that export to the file.
bool PresentModelTest(TAnalysisInfo& info, int exportKind, const std::string& fileName) {
  if (exportKind == 1) {
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    ShowModelTestResultsOf(info);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.contains(w)) return true;
    return false;
  }
  TModelTestResults results(&info);
  std::unique_ptr<TModelTestMatrixExport> exporter = std::move(results.GetExport());
  if (!exporter) return false;
  std::string name = fileName;
  exporter->DoExport(static_cast<TExportType>(exportKind), name);
  return FileExists(name);
}

}  // namespace

// ---- entry points

TWorkflowForm* GetWorkflowForm(QWidget* owner) {
  QPointer<TWorkflowForm>& form = Designer();
  if (!form) form = new TWorkflowForm(owner);
  form->show();
  return form;
}

TAppDepotForm* GetAppDepotForm(QWidget* owner) {
  static QPointer<TAppDepotForm> depot;
  if (!depot) depot = new TAppDepotForm(owner);
  return depot;
}

void RegisterWorkflowTools(QWidget* owner, std::function<void()> switchBack) {
  SetWorkflowScreen(&QtScreen());
  InstallWorkflowResultRouting();
  SetWorkflowFormRegistrar([](TWorkflowElement& element, QWidget& form) { element.RegisterForm(&form); });
  TWorkflowPresenters& p = WorkflowPresenters();
  if (!p.OpenFile)
    p.OpenFile = [](const std::string& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(Q(file))); };
  if (!p.ShowDistances)
    p.ShowDistances = [](TAnalysisInfo& info) {
      RestoreFromWrapper(info);
      return true;
    };
  if (!p.LoadDistances) p.LoadDistances = LoadDistancesAsData;
  if (!p.ModelTest) p.ModelTest = PresentModelTest;
  // A workflow's model selection is presented by its output element, not by the menu's results window.
  TModelTestResultsDisplay current = SetModelTestResultsDisplay({});
  if (current.target<TWorkflowAwareModelTestDisplay>())
    SetModelTestResultsDisplay(std::move(current));
  else
    SetModelTestResultsDisplay(TWorkflowAwareModelTestDisplay{std::move(current)});
  RegisterToolWindowFactory(twWorkflowTools, [owner, switchBack] {
    TAppDepotForm* depot = GetAppDepotForm(owner);
    depot->show();
    TWorkflowForm* form = GetWorkflowForm(owner);
    form->SwitchToAnalysisMode = switchBack;
    const IMainFormFacts& facts = MainFormFacts();
    const std::string word = facts.DataKindWord();
    const TSnTokenCode kind = word == "distances" ? snDistance : word == "protein" ? snProtein : snNucleotide;
    form->SetDataContext(kind, word == "coding");
    form->show();
    form->raise();
    form->activateWindow();
    return true;
  });
}

void TWorkflowForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  WindowTray().AddWindowToTray(this, false);
}

void TWorkflowForm::closeEvent(QCloseEvent* event) {
  WindowTray().RemoveWindowFromTray(this);
  QMainWindow::closeEvent(event);
}

}  // namespace kest
