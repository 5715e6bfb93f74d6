/*
 * Shows and edits the genes, domains and site labels of sequence data in a dialog with two tabs: a
 * table of records, and a pair of one-row site grids under a slider. Edits go through Model, and
 * RefreshGrid then rebuilds the table, puts the selection back and updates column widths, count
 * and actions. The current site is shared by the slider and both site grids, and UpdateSiteView
 * moves them together. A running search holds row indexes, so the add and delete commands drop it
 * before they touch the model. Loading happens on show, or earlier in the factory for a restored
 * session, and is skipped once Model.Initialized is set.
 */
#include "explorers/ui/GeneDomainDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/GridColumnResizer.h"
#include "core/ui/QtText.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "data/SiteAttributes.h"
#include "data/VS_SeqDataExplorer.h"
#include "explorers/ui/GeneDomainTableModel.h"
#include "formats/ui/GenesDomainsPropertiesEditor.h"
#include "methods/DomainInfoSearch.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// Set by the constructor and cleared by the destructor, so it points to the newest dialog without
// owning it.
TGeneDomainDlg* FDialog = nullptr;

using TCell = TGeneDomainTableModel::TCell;
using enum TGeneDomainTableModel::TImage;

// The tick and the inner square are placed by fractions of size, so one routine serves the 16 and
// 14 pixel images. At size 16 the tick runs from about (4, 8.3) through (6.9, 11.5) to (12.2,
// 4.5).
QPixmap CheckPixmap(TCheckState state, int size, const QColor& frame, bool round) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the pen, which reaches 0.75 beyond the outline on each side. At size
  // 16 the box spans 1.5 to 14.5 and its ink ends at 15.25, inside the pixmap.
  const QRectF box(1.5, 1.5, size - 3, size - 3);
  p.setPen(QPen(frame, 1.5));
  p.setBrush(Qt::white);
  if (round)
    p.drawRoundedRect(box, 4, 4);
  else
    p.drawRect(box);
  if (state == csChecked) {
    p.setPen(QPen(frame, 2.2));
    p.drawPolyline(QPolygonF({QPointF(size * 0.25, size * 0.52), QPointF(size * 0.43, size * 0.72),
                              QPointF(size * 0.76, size * 0.28)}));
  } else if (state == csPartlyChecked) {
    // With the pen off, the partly checked mark is a plain filled square in a paler shade of the
    // frame colour.
    p.setPen(Qt::NoPen);
    p.setBrush(frame.lighter(150));
    p.drawRect(QRectF(size * 0.28, size * 0.28, size * 0.44, size * 0.44));
  }
  return pm;
}

QPixmap EditPixmap() {
  QPixmap pm(34, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(120, 120, 120));
  p.setBrush(QColor(235, 235, 235));
  // A one pixel outline covers one pixel more than the rectangle's size, so 33 by 15 fills the 34
  // by 16 pixmap exactly.
  p.drawRoundedRect(QRect(0, 0, 33, 15), 3, 3);
  p.setPen(Qt::black);
  QFont f = p.font();
  f.setPointSize(7);
  p.setFont(f);
  p.drawText(QRect(0, 0, 34, 16), Qt::AlignCenter, "Edit");
  return pm;
}

}  // namespace

// Sample texts size the columns; a column's images need room beside its text.
class TGeneDomainColumnResizer : public TGridColumnResizer {
 public:
  // Extra pixels for each column, by column index. They must be set before the widths are
  // computed.
  std::vector<int> ImageWidths;
  // The base class works out the text widths first and the image room is added on top. The loop
  // stops at the shorter vector, so a column without an entry keeps its text width.
  void ComputeWidths() override {
    TGridColumnResizer::ComputeWidths();
    for (std::size_t i = 0; i < ColumnWidths.size() && i < ImageWidths.size(); ++i)
      ColumnWidths[i] += ImageWidths[i];
  }
};

namespace {

// Paints the whole cell without calling the base class, so background, image, text and separator
// lines all come from here. The table and the dialog are borrowed pointers; the dialog is asked
// which rows match the search.
class TGeneDomainDelegate : public QStyledItemDelegate {
 public:
  TGeneDomainDelegate(TGeneDomainTableModel* table, const TGeneDomainDlg* dlg, QObject* parent)
      : QStyledItemDelegate(parent), T(table), D(dlg) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TCell c = T->Cell(index.row(), index.column());
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(r, selected ? option.palette.highlight() : QBrush(Qt::white));
    int x = r.left() + 1;
    // The image number doubles as the index into Images; a negative one means the cell has no
    // image and the text starts at the left edge.
    if (c.Image >= 0) {
      const QPixmap& pm = T->Images[static_cast<std::size_t>(c.Image)];
      // The edit button stands a third of its width in: 34 pixels wide gives 35 / 3 = 11. Check
      // boxes start one pixel in and are centred, so a 16 pixel box in a 20 pixel row has 2 pixels
      // above it. SizeColumns reserves room for the same offsets.
      const int left = c.Image == imEdit ? r.left() + (pm.width() + 1) / 3 : r.left() + 1;
      const int top = c.Image == imEdit ? r.top() + 1 : r.top() + (r.height() - pm.height()) / 2;
      p->drawPixmap(left, top, pm);
      x = left + pm.width() + 2;
    }
    // Only the name cell of a matching row is coloured, and magenta wins over the highlighted text
    // colour so that the match shows in the selected row too.
    const bool match = c.Name && D->IsMatch(index.row());
    p->setPen(match ? QColor(255, 0, 255)
                    : (selected ? option.palette.highlightedText().color() : Qt::black));
    const QRect text(x, r.top() + 1, r.right() - x - 2, r.height() - 1);
    p->drawText(text, c.Align | Qt::AlignVCenter, c.Text);
    p->setPen(QColor(192, 192, 192));
    // The view's own grid is switched off. Right and bottom edges are enough, because the cell to
    // the left and the one above draw the other two.
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->restore();
  }

 private:
  TGeneDomainTableModel* T;
  const TGeneDomainDlg* D;
};

}  // namespace

// One row of sites: the labels (typed into) or the first taxon's characters with codon brackets.
class TSiteRowGrid : public QWidget {
 public:
  TSiteRowGrid(TGeneDomainDlg* dlg, bool labels, QWidget* parent)
      : QWidget(parent), Dlg(dlg), Labels(labels) {
    // Without a focus policy the widget would get no key presses, and both label typing and the
    // arrow keys depend on them.
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(RowHeight() + 2);
  }
  // Sized for a W, a wide letter, so the columns stay equal even in a proportional font.
  int ColWidth() const { return fontMetrics().horizontalAdvance('W') + 4; }
  int RowHeight() const { return fontMetrics().height() + 2; }
  // Counts whole columns: 100 pixels at 15 each give 6, although painting also draws the cut-off
  // seventh. The minimum of 1 lets ShowSite treat its first column as visible in a very narrow
  // widget.
  int VisibleCols() const { return std::max(1, width() / ColWidth()); }
  // Gives 0 when there are no data or no marks. Painting and mouse handling rely on this, since
  // with 0 sites they never reach the code that needs the marks.
  int32_t Sites() const {
    const TD_InputSeqData* d = Dlg->Data();
    return d && d->DomainMarks ? d->DomainMarks->NoOfSites : 0;
  }
  // Scrolls so the site shows and makes it the focused one.
  void ShowSite(int32_t s) {
    // A site outside the view becomes the first column. With 40 columns from site 0, site 39
    // leaves the view alone, while site 40 makes FirstCol 40.
    if (s < FirstCol || s >= FirstCol + VisibleCols()) FirstCol = s;
    Focused = s;
    update();
  }
  int32_t FirstCol = 0;
  int32_t Focused = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const TD_InputSeqData* d = Dlg->Data();
    const int w = ColWidth(), h = RowHeight();
    // Stays null when there is no taxon; the sequence row then draws cells and brackets without
    // characters.
    const TOtuInfo* first = d && d->OtuInfos && d->OtuInfos->Count() > 0 ? d->OtuInfos->GetInfo(0) : nullptr;
    // Sites() is tested before each cell, so d and its marks are known to exist inside the loop.
    for (int32_t s = FirstCol, x = 0; s < Sites() && x < width(); ++s, x += w) {
      const QRect r(x, 0, w, h);
      const bool selected = s == Focused;
      // The sequence row keeps its current site highlighted at all times, the label row only while
      // it has the focus and typing would change that label.
      const bool navy = selected && (!Labels || hasFocus());
      p.fillRect(r, navy ? QColor(0, 0, 128) : QColor(Qt::white));
      p.setPen(navy ? Qt::white : Qt::black);
      if (Labels) {
        const char c = d->DomainMarks->GetLabel(s);
        p.drawText(r.adjusted(0, 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QString(QChar(c)));
      } else {
        const char* seq = first ? first->Sequence() : nullptr;
        if (seq) p.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QString(QChar(seq[s])));
        // Brackets are drawn only where a domain covers the site and that domain is coding.
        if (const TDomainInfo* rec = d->DomainMarks->GetDomainMark(s); rec && rec->IsCoding) {
          // The three positions of a codon make one bracketed box.
          const TSiteAttrMask pos = rec->GetCodonPositionAttr(s);
          // The first position draws the left edge and the third the right, each inset by 2; the
          // one between has just top and bottom lines. Three neighbouring cells thus join into one
          // box, with a gap before the next codon.
          const bool opens = pos == SiteAttrBit(saFirstPos), closes = pos == SiteAttrBit(saThirdPos);
          const QRect b = r.adjusted(opens ? 2 : 0, 2, closes ? -2 : 0, -2);
          p.setPen(QColor(128, 128, 128));
          p.drawLine(b.bottomLeft(), b.bottomRight());
          p.drawLine(b.topLeft(), b.topRight());
          if (opens) p.drawLine(b.topLeft(), b.bottomLeft());
          if (closes) p.drawLine(b.topRight(), b.bottomRight());
        }
      }
      p.setPen(QColor(192, 192, 192));
      if (Labels) p.drawLine(r.topRight(), r.bottomRight());
      if (selected && hasFocus()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(r.adjusted(1, 1, -2, -2));
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    setFocus();
    // With FirstCol 100 and columns of 15 pixels, a click at x = 47 gives 100 + 3 = site 103.
    // Clicks to the right of the last site are ignored.
    const int32_t s = FirstCol + static_cast<int32_t>(e->position().x()) / ColWidth();
    if (s < Sites()) Dlg->UpdateSiteView(s);
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Label keys are tried first. A key that LabelForKey refuses falls through to the arrow keys
    // and then to the base class.
    if (Labels) {
      const QString t = e->text();
      // Zero stands for no usable character. Delete counts as a space, and characters beyond ASCII
      // are dropped because a label is a single char.
      char key = 0;
      if (e->key() == Qt::Key_Delete)
        key = ' ';
      else if (t.size() == 1 && t[0].unicode() < 128)
        key = static_cast<char>(t[0].unicode());
      char label = ' ';
      // LabelForKey is asked only whether the key is acceptable; its label is not used here, and
      // the typed key itself goes on to the model.
      if (key && TGeneDomainModel::LabelForKey(key, label)) {
        Dlg->SiteLabelKey(key);
        e->accept();
        return;
      }
    }
    if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Left) {
      // Stops at both ends, so Left at site 0 stays at 0. The inner max keeps the upper bound from
      // being -1 without sites, since std::clamp needs it to be no less than the lower one.
      const int32_t s =
          std::clamp(Focused + (e->key() == Qt::Key_Right ? 1 : -1), 0, std::max(Sites() - 1, 0));
      Dlg->UpdateSiteView(s);
      return;
    }
    QWidget::keyPressEvent(e);
  }
  // The cell colours and the dotted frame depend on the focus, so gaining or losing it calls for a
  // repaint.
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }

 private:
  TGeneDomainDlg* Dlg;
  bool Labels;
};

// Null while no dialog is registered, so callers must check. The caller does not own the result.
TGeneDomainDlg* GeneDomainDlg() {
  return FDialog;
}

TGeneDomainDlg::TGeneDomainDlg(TD_InputSeqData* data, QWidget* parent)
    : QDialog(parent), Model(data), D(data) {
  setObjectName("GeneDomainDlg");
  FDialog = this;
  setWindowTitle(Q(VersionCaptionPrefix() + ": Genes/Domain Organization"));
  auto* main = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  Pages->setObjectName("PageControl");
  auto* genes = new QWidget(Pages);
  auto* labels = new QWidget(Pages);
  Pages->addTab(genes, "Define/Edit/Select");
  Pages->addTab(labels, "Site Labels");
  main->addWidget(Pages);
  BuildGenesPage(genes);
  BuildSiteLabelsPage(labels);

  auto* bottom = new QHBoxLayout();
  CountLabel = new QLabel(this);
  CountLabel->setObjectName("CountLabel");
  bottom->addWidget(CountLabel);
  bottom->addStretch(1);
  auto* help = new QPushButton("Help", this);
  help->setObjectName("HelpBtn");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OkBtn");
  bottom->addWidget(help);
  bottom->addWidget(ok);
  main->addLayout(bottom);
  OkAction = new QAction("OK", this);
  OkAction->setObjectName("OkAction");
  OkAction->setShortcut(QKeySequence("Ctrl+S"));
  addAction(OkAction);
  // Runs for both Ctrl+S and the OK button. accept() leads to done(), which can still refuse to
  // close.
  connect(OkAction, &QAction::triggered, this, [this] {
    ClearSearch();
    accept();
  });
  connect(ok, &QPushButton::clicked, OkAction, &QAction::trigger);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpPage(HelpTopicForContext(kHelpContext)); });
  // Connected after both pages are built: adding the first tab already emits currentChanged, and
  // PageChanged uses widgets from both pages.
  connect(Pages, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });
  resize(760, 460);
}

TGeneDomainDlg::~TGeneDomainDlg() {
  // The test matters when a newer dialog has already registered itself: destroying the older one
  // must not clear the newer pointer.
  if (FDialog == this) FDialog = nullptr;
}

QWidget* TGeneDomainDlg::LabelGrid() const {
  return FLabelGrid;
}

QWidget* TGeneDomainDlg::SequenceGrid() const {
  return FSeqGrid;
}

// Nucleotide data have two columns more, and GridCellClick uses the number 9 to tell the two
// layouts apart. Without data the answer is 7.
int TGeneDomainDlg::ColumnCount() const {
  return D && D->IsNuc ? 9 : 7;
}

void TGeneDomainDlg::BuildGenesPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QToolBar(page);
  bar->setObjectName("GenesToolBar");
  // Builds an action that calls a member function of the dialog. Adding it to the dialog itself
  // makes its shortcut work in the window without a menu being open.
  const auto make = [this](const char* name, const char* caption, const char* hint,
                           void (TGeneDomainDlg::*run)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    addAction(a);
    return a;
  };
  AddGeneAction = make("AddGeneAction", "Add New Gene At The &End", "Adds a new gene at the end of the list",
                       &TGeneDomainDlg::AddGeneAtEnd);
  InsertGeneAction = make("InsertGeneAction", "Insert &Gene", "Inserts a new gene at the current position",
                          &TGeneDomainDlg::InsertGene);
  AddDomainAction = make("AddDomainAction", "Add &Domain", "Add a new domain at the selected position",
                         &TGeneDomainDlg::AddDomain);
  InsertDomainAction = make("InsertDomainAction", "Insert &Domain",
                            "Inserts a new domain at the current position", &TGeneDomainDlg::InsertDomain);
  AddDomainToGeneAction =
      make("AddDomainToGeneAction", "Add Domain &To Gene", "Add a domain to the currently selected gene",
           &TGeneDomainDlg::AddDomainToGene);
  DeleteAction = make("DeleteAction", "&Delete Gene/Domain", "", &TGeneDomainDlg::DeleteSelected);
  FindFirstAction =
      make("FindFirstAction", "Find &First", "Search for genes/domains by name", &TGeneDomainDlg::FindFirst);
  FindNextAction = make("FindNextAction", "Find &Next", "Find the next occurrence of the search query",
                        &TGeneDomainDlg::FindNext);
  FindPreviousAction =
      make("FindPreviousAction", "Find &Previous", "Find the previous occurrence of the search query",
           &TGeneDomainDlg::FindPrevious);
  FindFirstAction->setShortcut(QKeySequence("Ctrl+F"));
  FindNextAction->setShortcut(QKeySequence(Qt::Key_F3));
  FindPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));

  // A button that runs its first action when clicked and drops its actions down.
  const auto dropDown = [bar](const char* name, const char* caption, QAction* run,
                              std::initializer_list<QAction*> items) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    auto* menu = new QMenu(button);
    for (QAction* a : items) menu->addAction(a);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QObject::connect(button, &QToolButton::clicked, run, &QAction::trigger);
    return button;
  };
  AddGeneBtn = dropDown("AddGeneBtn", "Add &Gene", AddGeneAction, {AddGeneAction, InsertGeneAction});
  // The action for a plain click is passed apart from the menu items: this button runs
  // AddDomainAction although InsertDomainAction comes first in its menu.
  AddDomainBtn = dropDown("AddDomainBtn", "Add& Domain", AddDomainAction,
                          {InsertDomainAction, AddDomainAction, AddDomainToGeneAction});
  DeleteBtn = new QToolButton(bar);
  DeleteBtn->setObjectName("DeleteBtn");
  DeleteBtn->setText("D&elete Gene/Domain");
  connect(DeleteBtn, &QToolButton::clicked, DeleteAction, &QAction::trigger);
  bar->addWidget(AddGeneBtn);
  bar->addWidget(AddDomainBtn);
  bar->addWidget(DeleteBtn);
  layout->addWidget(bar);

  GenesDomainsDrawGrid = new QTableView(page);
  GenesDomainsDrawGrid->setObjectName("GenesDomainsDrawGrid");
  // The table asks for the column count through the callback, so the number is decided in one
  // place.
  FTable = new TGeneDomainTableModel(this, Model, [this] { return ColumnCount(); });
  // An image is found as the base of its kind plus the check state, so the enum values must leave
  // room for the three states after each base. Genes get square boxes, domains rounded ones, and
  // the coding boxes are smaller.
  FTable->Images[imGene + csChecked] = CheckPixmap(csChecked, 16, QColor(0, 70, 160), false);
  FTable->Images[imGene + csUnchecked] = CheckPixmap(csUnchecked, 16, QColor(0, 70, 160), false);
  FTable->Images[imGene + csPartlyChecked] = CheckPixmap(csPartlyChecked, 16, QColor(0, 70, 160), false);
  FTable->Images[imDomain + csChecked] = CheckPixmap(csChecked, 16, QColor(0, 120, 60), true);
  FTable->Images[imDomain + csUnchecked] = CheckPixmap(csUnchecked, 16, QColor(0, 120, 60), true);
  FTable->Images[imDomain + csPartlyChecked] = CheckPixmap(csPartlyChecked, 16, QColor(0, 120, 60), true);
  FTable->Images[imCoding + csChecked] = CheckPixmap(csChecked, 14, QColor(60, 60, 60), false);
  FTable->Images[imCoding + csUnchecked] = CheckPixmap(csUnchecked, 14, QColor(60, 60, 60), false);
  FTable->Images[imCoding + csPartlyChecked] = CheckPixmap(csPartlyChecked, 14, QColor(60, 60, 60), false);
  FTable->Images[imEdit] = EditPixmap();
  GenesDomainsDrawGrid->setModel(FTable);
  GenesDomainsDrawGrid->setItemDelegate(new TGeneDomainDelegate(FTable, this, GenesDomainsDrawGrid));
  GenesDomainsDrawGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  GenesDomainsDrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  GenesDomainsDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GenesDomainsDrawGrid->verticalHeader()->hide();
  GenesDomainsDrawGrid->verticalHeader()->setDefaultSectionSize(20);
  GenesDomainsDrawGrid->setShowGrid(false);
  GenesDomainsDrawGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Two filters are needed because mouse events arrive at the viewport and key presses at the view
  // itself.
  GenesDomainsDrawGrid->viewport()->installEventFilter(this);
  GenesDomainsDrawGrid->installEventFilter(this);
  auto* popup = new QMenu(GenesDomainsDrawGrid);
  popup->setObjectName("GridPopup");
  popup->addAction(AddGeneAction);
  popup->addAction(InsertGeneAction);
  popup->addSeparator();
  popup->addAction(AddDomainToGeneAction);
  popup->addAction(AddDomainAction);
  popup->addAction(InsertDomainAction);
  popup->addSeparator();
  popup->addAction(DeleteAction);
  // The states are refreshed first so that the menu opens with the right items enabled. The
  // position is in viewport coordinates, hence the mapping through the viewport.
  connect(GenesDomainsDrawGrid, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) {
    UpdateActionStates();
    popup->popup(GenesDomainsDrawGrid->viewport()->mapToGlobal(at));
  });
  // The selection model comes into being with setModel, so this connection has to follow it.
  connect(GenesDomainsDrawGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { UpdateActionStates(); });
  layout->addWidget(GenesDomainsDrawGrid, 1);

  auto* search = new QHBoxLayout();
  search->addWidget(new QLabel("Search", page));
  SearchEdit = new QLineEdit(page);
  SearchEdit->setObjectName("SearchEdit");
  search->addWidget(SearchEdit);
  auto* previous = new QToolButton(page);
  previous->setObjectName("FindPreviousBtn");
  previous->setDefaultAction(FindPreviousAction);
  auto* next = new QToolButton(page);
  next->setObjectName("FindNextBtn");
  next->setDefaultAction(FindNextAction);
  search->addWidget(previous);
  search->addWidget(next);
  SearchResultLabel = new QLabel(page);
  SearchResultLabel->setObjectName("SearchResultLabel");
  search->addWidget(SearchResultLabel, 1);
  layout->addLayout(search);
  // Enter starts a search at the first match and, while the text stays the same, steps on to the
  // next one. Any change of the text drops the search, so the next Enter begins anew.
  connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { FindNext(); });
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] { ClearSearch(); });
}

void TGeneDomainDlg::BuildSiteLabelsPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  GenomeTrackBar = new QSlider(Qt::Horizontal, page);
  GenomeTrackBar->setObjectName("GenomeTrackBar");
  GenomeTrackBar->setPageStep(10);
  layout->addWidget(GenomeTrackBar);
  FLabelGrid = new TSiteRowGrid(this, true, page);
  FLabelGrid->setObjectName("SiteLabelGrid");
  FSeqGrid = new TSiteRowGrid(this, false, page);
  FSeqGrid->setObjectName("SeqGrid");
  layout->addWidget(FLabelGrid);
  layout->addWidget(FSeqGrid);
  SiteLabelsHint = new QLabel(
      "You can auto-label sites by selecting an attribute type from the drop down list below and clicking "
      "the "
      "\"Apply\" button.",
      page);
  SiteLabelsHint->setObjectName("SiteLabelsHint");
  QFont hintFont = SiteLabelsHint->font();
  hintFont.setPointSize(12);
  SiteLabelsHint->setFont(hintFont);
  SiteLabelsHint->setWordWrap(true);
  SiteLabelsHint->hide();
  layout->addWidget(SiteLabelsHint);
  auto* info = new QHBoxLayout();
  SiteNumEdit = new QLineEdit(page);
  SiteNumEdit->setObjectName("SiteNumEdit");
  SiteNumEdit->setReadOnly(true);
  SiteNumEdit->setMaximumWidth(140);
  GeneDomainNameSText = new QLabel(page);
  GeneDomainNameSText->setObjectName("GeneDomainNameSText");
  info->addWidget(SiteNumEdit);
  info->addWidget(GeneDomainNameSText, 1);
  layout->addLayout(info);
  auto* autoLabel = new QHBoxLayout();
  autoLabel->addWidget(new QLabel("Label Site Attributes", page));
  AutoHighlightComboBox = new QComboBox(page);
  AutoHighlightComboBox->setObjectName("AutoHighlightComboBox");
  AutoHighlightComboBox->addItems({"Conserved Sites (c)", "Variable Sites (v)",
                                   "Parsimony Informative Sites (p)", "Singleton Sites (s)",
                                   "0-Fold Sites (0)", "2-Fold Sites (2)", "4-Fold Sites (4)"});
  AutoHighlightComboBox->setCurrentIndex(2);
  AutoLabelBtn = new QPushButton("Apply", page);
  AutoLabelBtn->setObjectName("AutoLabelBtn");
  AutoLabelBtn->setToolTip("Automatically label all sites based on coverage (conserved, variable, etc...)");
  autoLabel->addWidget(AutoHighlightComboBox);
  autoLabel->addWidget(AutoLabelBtn);
  autoLabel->addStretch(1);
  layout->addLayout(autoLabel);
  layout->addStretch(1);
  // The slider's value is the zero-based site, the same number the grids and the model use.
  connect(GenomeTrackBar, &QSlider::valueChanged, this, [this](int v) { UpdateSiteView(v); });
  // The labelling itself is done by the FAutoLabel callback, if one is set; the grid is repainted
  // afterwards to show the labels it wrote.
  connect(AutoLabelBtn, &QPushButton::clicked, this, [this] {
    if (FAutoLabel) FAutoLabel();
    FLabelGrid->update();
  });
}

// The array must keep the order of the items in AutoHighlightComboBox. Index 2, the preset one,
// gives saParsimInfo; with no current item the result is -1.
int32_t TGeneDomainDlg::AutoLabelAttribute() const {
  static const int32_t attrs[] = {saConserved, saVariable, saParsimInfo, saSingleton,
                                  saZeroFold,  saTwoFold,  saFourFold};
  const int i = AutoHighlightComboBox->currentIndex();
  return i >= 0 && i < 7 ? attrs[i] : -1;
}

// Created on first use and kept in FEditor, so later edits reuse the same editor and must load
// their record into it first.
TGenesDomainsPropertiesEditor* TGeneDomainDlg::PropertiesEditor() {
  if (!FEditor) FEditor = new TGenesDomainsPropertiesEditor(D, this);
  return FEditor;
}

// Does nothing once the model is initialized, so it may be called from both the factory and
// showEvent.
void TGeneDomainDlg::LoadGenesDomains() {
  if (Model.Initialized) return;
  // Rows and genes are only the dialog's view of the marks: the data count as changed only if they were.
  const bool changed = D->DomainMarks && D->DomainMarks->IsDirty;
  UI().PleaseWaitBegin("Please Wait...");
  try {
    PropertiesEditor();
    // The callback lets pending events be handled during a long load, so the window can repaint.
    Model.LoadGenesDomains([] { QCoreApplication::processEvents(); });
    SetUpSiteLabelsPage();
  } catch (...) {
    // The wait notice must also be closed when loading throws; the exception then goes on to the
    // caller.
    UI().PleaseWaitEnd();
    throw;
  }
  UI().PleaseWaitEnd();
  // Puts the flag back to its value before loading. Data that were unchanged stay so even if
  // building the rows set it, and data already changed remain marked.
  if (D->DomainMarks) D->DomainMarks->IsDirty = changed;
  RefreshGrid();
}

void TGeneDomainDlg::SetUpSiteLabelsPage() {
  const int32_t sites = D && D->DomainMarks ? D->DomainMarks->NoOfSites : 0;
  {
    // Setting the range can move the slider's value and so emit valueChanged; the blocker leaves
    // the one update to the explicit call below. For 300 sites the range is 0 to 299, and without
    // sites it is 0 to 0.
    QSignalBlocker b(GenomeTrackBar);
    GenomeTrackBar->setRange(0, std::max(sites - 1, 0));
  }
  UpdateSiteView(0);
}

void TGeneDomainDlg::RefreshGrid() {
  // Read before the reset, which loses the view's current row.
  const int index = SelectedIndex();
  FTable->Reset();
  // Row Model.Count() exists: it is the extra row for independent sites below the records. If the
  // last of 5 records, row 4, is deleted, min(4, 4) selects that extra row.
  if (index >= 0) SelectIndex(std::min(index, Model.Count()));
  SizeColumns();
  CountLabel->setText(Q(Model.CountText()));
  UpdateActionStates();
}

// Measures each cell and the header and hands the widest text of each column to the resizer as its
// sample. The image room is collected apart, because it adds to the text instead of competing with
// it.
void TGeneDomainDlg::SizeColumns() {
  if (!FColumnResizer) FColumnResizer = std::make_unique<TGeneDomainColumnResizer>();
  const QFontMetrics fm(GenesDomainsDrawGrid->font());
  std::vector<std::string> texts;
  std::vector<int> images;
  for (int c = 0; c < ColumnCount(); ++c) {
    QString widest = FTable->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    int image = 0;
    // The bound is inclusive so that the independent sites row is measured too.
    for (int i = 0; i <= Model.Count(); ++i) {
      const TCell cell = FTable->Cell(i, c);
      if (fm.horizontalAdvance(cell.Text) > fm.horizontalAdvance(widest)) widest = cell.Text;
      if (cell.Image == imNone) continue;
      const int w = FTable->Images[static_cast<std::size_t>(cell.Image)].width();
      // The edit button stands a third of its width in from the cell's edge.
      image = std::max(image, cell.Image == imEdit ? w + (w + 2) / 3 : w + 2);
    }
    texts.push_back(widest.toStdString());
    images.push_back(image);
  }
  FColumnResizer->ImageWidths = std::move(images);
  FColumnResizer->AutoSizeColumns(GenesDomainsDrawGrid, texts);
}

void TGeneDomainDlg::AddDomainInfo(TDomainInfo* record) {
  Model.AddDomainInfo(record);
  RefreshGrid();
}

void TGeneDomainDlg::RemoveDomainInfo(TDomainInfo* record) {
  Model.RemoveDomainInfo(record);
  RefreshGrid();
}

// -1 means that no row is current. The number can also be Model.Count(), the row that holds no
// record.
int TGeneDomainDlg::SelectedIndex() const {
  const QModelIndex i = GenesDomainsDrawGrid->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// The current index must be set as well as the selection, because SelectedIndex reads the current
// one.
void TGeneDomainDlg::SelectIndex(int index) {
  GenesDomainsDrawGrid->selectRow(index);
  GenesDomainsDrawGrid->setCurrentIndex(FTable->index(index, 0));
}

// Where the selection has no record, d is null and both actions are disabled. Adding a domain to a
// gene needs a gene row, not one of its domains.
void TGeneDomainDlg::UpdateActionStates() {
  const int i = SelectedIndex();
  const TDomainInfo* d = Model.Row(i);
  AddDomainToGeneAction->setEnabled(d && d->IsGene);
  DeleteAction->setEnabled(d != nullptr && Model.Count() > 0);
}

// Serves the four add and insert commands. If the model refuses, its message is shown; the grid is
// refreshed either way.
void TGeneDomainDlg::AddRecord(bool gene, bool insert) {
  std::string message;
  ClearSearch();
  if (!Model.AddNewRecord(gene, insert, SelectedIndex(), message)) UI().ShowMessage(message);
  RefreshGrid();
}

void TGeneDomainDlg::AddGeneAtEnd() {
  AddRecord(true, false);
}

void TGeneDomainDlg::InsertGene() {
  AddRecord(true, true);
}

void TGeneDomainDlg::AddDomain() {
  AddRecord(false, false);
}

void TGeneDomainDlg::InsertDomain() {
  AddRecord(false, true);
}

void TGeneDomainDlg::AddDomainToGene() {
  std::string message;
  // The new domain belongs to this method until the editor is accepted, so cancelling simply
  // destroys it and the model never sees it.
  std::unique_ptr<TDomainInfo> domain = Model.NewDomainForGene(Model.Row(SelectedIndex()), message);
  if (!domain) {
    UI().ShowMessage(message);
    return;
  }
  ClearSearch();
  TGenesDomainsPropertiesEditor* editor = PropertiesEditor();
  editor->LoadDomainInfo(domain.get());
  if (editor->exec() == QDialog::Accepted) {
    ClearSearch();
    // Ownership passes to the model, and the callback copies the editor's values into the record
    // that the model hands back.
    Model.AddDomainToGene(std::move(domain), [editor](TDomainInfo* r) { editor->SaveDomainInfo(r); });
  }
  RefreshGrid();
}

// Returns false on cancel, without the editor's values having been applied. It does not refresh
// the table; GridCellClick does that afterwards.
bool TGeneDomainDlg::EditRecord(TDomainInfo* record) {
  TGenesDomainsPropertiesEditor* editor = PropertiesEditor();
  editor->LoadDomainInfo(record);
  if (editor->exec() != QDialog::Accepted) return false;
  ClearSearch();
  Model.ApplyEdit(record, [editor](TDomainInfo* r) { editor->SaveDomainInfo(r); });
  // Domains take over the IsUsed state of their edited gene, so parent and children agree. Null
  // children are skipped.
  for (TDomainInfo* c : record->Children)
    if (c) c->IsUsed = record->IsUsed;
  return true;
}

void TGeneDomainDlg::DeleteSelected() {
  TDomainInfo* d = Model.Row(SelectedIndex());
  if (!d) return;
  ClearSearch();
  const std::string text = d->IsGene
                               ? "Are you sure you want to delete the selected gene (" + d->GeneName + ")?"
                               : "Are you sure you want to delete the selected domain (" + d->Name + ")?";
  // Any answer but Yes leaves the record in place.
  if (UI().MessageDlg("Confirm Deletion", text, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes) return;
  Model.DeleteRecord(d);
  RefreshGrid();
}

// Here row counts the header as row 0, so the first record is row 1 and index 0; x is measured
// from the cell's left edge. Which column reacts depends on the kind of record and on whether the
// data are nucleotide.
void TGeneDomainDlg::GridCellClick(int row, int col, int x) {
  const int index = row - 1;
  const int imageWidth = 16;
  const bool onImage = x >= 0 && x <= imageWidth;
  const bool nuc = ColumnCount() == 9;
  // The row after the last record stands for the independent sites: column 0 toggles their use,
  // and column 5 their coding state with nucleotide data.
  if (index == Model.Count()) {
    if (col == 0 && onImage) Model.ToggleIndependentsUsed();
    if (col == 5 && nuc && onImage) Model.ToggleIndependentCoding();
  } else if (TDomainInfo* d = Model.Row(index)) {
    const bool child = !d->IsGene && d->ParentGene;
    // Genes and domains without a gene have their box in column 0, while domains inside a gene
    // have it in column 1. Only a click within the first 16 pixels counts.
    if ((col == 0 && !child && onImage) || (col == 1 && child && onImage)) {
      // Tested before the editing columns, which react across their whole width and not just on
      // the button.
      Model.ToggleUse(d);
    } else if ((nuc && col == 7) || (!nuc && col == 5 && !d->IsGene)) {
      if (d->IsGene) {
        // The dialog edits a copy, so cancelling leaves the gene's name as it was.
        std::string name = d->GeneName;
        if (UI().InputQuery("Edit Gene Name", "Gene Name", name)) d->GeneName = name;
      } else {
        EditRecord(d);
      }
    }
  }
  GenesDomainsDrawGrid->viewport()->update();
  RefreshGrid();
}

// Clicks are acted on at mouse release and still passed on to the view. Delete is consumed even
// while the action is disabled, so the table does not handle it as well.
bool TGeneDomainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GenesDomainsDrawGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::LeftButton) {
      const QModelIndex i = GenesDomainsDrawGrid->indexAt(e->position().toPoint());
      if (i.isValid()) {
        const QRect r = GenesDomainsDrawGrid->visualRect(i);
        // Adds the header row that GridCellClick counts, and makes x relative to the cell so that
        // scrolling and column widths play no part.
        GridCellClick(i.row() + 1, i.column(), e->position().toPoint().x() - r.left());
      }
    }
  } else if (watched == GenesDomainsDrawGrid && event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      UpdateActionStates();
      if (DeleteAction->isEnabled()) DeleteSelected();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TGeneDomainDlg::IsMatch(int index) const {
  return FSearch && FSearch->IsMatch(index);
}

const TDomainInfo* TGeneDomainDlg::SearchRecord() const {
  return FSearch ? FSearch->Get(FSearch->CurrentIndex) : nullptr;
}

void TGeneDomainDlg::ClearSearch() {
  const bool had = FSearch != nullptr;
  FSearch.reset();
  // Matching names are painted magenta, so dropping a search needs a repaint. The label is cleared
  // in any case, as it may hold a message left without a search.
  if (had) GenesDomainsDrawGrid->viewport()->update();
  SearchResultLabel->clear();
}

// FSearch is read only when there is a record, because EndNewSearch calls this with null after
// discarding the search.
void TGeneDomainDlg::ShowFound(const TDomainInfo* record) {
  if (record) {
    SelectIndex(FSearch->CurrentIndex);
    SearchResultLabel->setText(
        QString("match %1 of %2").arg(FSearch->MatchPosition).arg(FSearch->MatchCount));
  } else {
    SearchResultLabel->setText("No matches found");
  }
  GenesDomainsDrawGrid->viewport()->update();
}

bool TGeneDomainDlg::StartSearch() {
  const std::string query = SearchEdit->text().toStdString();
  // Must come before the messages below, since it clears the label they are written to.
  ClearSearch();
  // Trimming serves only to reject a blank query; the search receives the text as typed, spaces
  // included.
  if (Trim(query).empty()) {
    SearchResultLabel->setText("No search query provided");
    return false;
  }
  FSearch = std::make_unique<TDomainInfoSearch>(Model.Rows, query);
  return true;
}

void TGeneDomainDlg::EndNewSearch(const TDomainInfo* found) {
  // A new search without a match is not kept, so the next Find Next or Find Previous starts over.
  if (!found) FSearch.reset();
  ShowFound(found);
}

void TGeneDomainDlg::FindFirst() {
  if (StartSearch()) EndNewSearch(FSearch->First());
}

void TGeneDomainDlg::FindNext() {
  if (!FSearch)
    FindFirst();
  else
    ShowFound(FSearch->Next());
}

// Without a running search it starts one from the last match, where FindNext starts from the
// first.
void TGeneDomainDlg::FindPrevious() {
  if (FSearch)
    ShowFound(FSearch->Previous());
  else if (StartSearch())
    EndNewSearch(FSearch->Last());
}

// The single place that moves the current site, for clicks, arrow keys, the slider and page
// changes. The flag turns away nested calls, and the blocker keeps the slider from reporting a
// value set here.
void TGeneDomainDlg::UpdateSiteView(int32_t site) {
  if (FUpdatingSiteView) return;
  FUpdatingSiteView = true;
  {
    QSignalBlocker b(GenomeTrackBar);
    GenomeTrackBar->setValue(site);
  }
  FLabelGrid->ShowSite(site);
  FSeqGrid->ShowSite(site);
  // Sites count from zero inside and from one on screen, so site 41 is shown as 42.
  SiteNumEdit->setText(Q(Format("Site %.0n", static_cast<double>(site) + 1)));
  GeneDomainNameSText->setText(Q(Model.SiteGeneDomainText(site)));
  FLastSite = site;
  FUpdatingSiteView = false;
}

void TGeneDomainDlg::SiteLabelKey(char key) {
  // The label goes to the focused site of the label grid, and a repaint follows only if the model
  // reports that it took the key.
  if (Model.TypeLabel(FLabelGrid->Focused, key)) FLabelGrid->update();
}

void TGeneDomainDlg::ShowSiteLabelsHint() {
  SiteLabelsHint->show();
  SiteLabelsHint->raise();
}

void TGeneDomainDlg::HideSiteLabelsHint() {
  SiteLabelsHint->hide();
}

void TGeneDomainDlg::ShowSiteLabelsPage() {
  // With the signal blocked PageChanged does not run, so a hint already shown stays visible and
  // the current site is not moved.
  QSignalBlocker b(Pages);
  Pages->setCurrentIndex(1);
}

void TGeneDomainDlg::PageChanged(int index) {
  HideSiteLabelsHint();
  if (index != 1) return;
  const TDomainInfo* d = Model.Row(SelectedIndex());
  // Opens the page at the start of the selected record. Without a record, or with a negative
  // FromSite, the site last in focus is kept.
  UpdateSiteView(d && d->FromSite >= 0 ? d->FromSite : std::max(FSeqGrid->Focused, 0));
}

void TGeneDomainDlg::showEvent(QShowEvent* event) {
  // The rows must be there before the dialog appears. On a later show the load is skipped and just
  // the refresh runs.
  LoadGenesDomains();
  RefreshGrid();
  QDialog::showEvent(event);
}

// QDialog sends accept, reject and the window's close button through here, so one check covers
// each way out. Returning early keeps the dialog open.
void TGeneDomainDlg::done(int result) {
  if (!Model.CanClose()) {
    UI().ShowMessage(kCannotUnselectAllMessage);
    return;
  }
  ClearSearch();
  QDialog::done(result);
}

void RegisterGeneDomainDlg() {
  RegisterDataWindowFactory(adoGeneDomainDlg, [] {
    auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData);
    // Without sequence data there is nothing to edit, and the factory returns an empty object.
    if (!data) return TActiveDataObject();
    auto dlg = std::make_unique<TGeneDomainDlg>(data);
    // A restored session's records become the dialog's rows at once (the explorer shows their genes).
    const auto* view = ActiveData().ObjectAs<TVS_SeqDataExplorer>(adoSeqDataExplorerViewState);
    // The showEvent that follows finds the model initialized and does not load again. If loading
    // throws, the unique_ptr destroys the dialog, which also clears FDialog.
    if (view && view->FromSession) dlg->LoadGenesDomains();
    return MakeActiveDataObject(std::move(dlg));
  });
}

}  // namespace kest
