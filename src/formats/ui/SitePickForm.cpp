/*
 * Lets the user choose one site from a grid of sequences, by moving the current cell or typing a
 * number, and checks the choice before the dialog closes. The current cell holds the choice:
 * SetSite moves it, CurrentCellChanged copies it to the spin box and the status panels, and
 * GetSite reads its column. A delegate colours the cells from the per-site marks, relative to the
 * record given to SetDomainInfo, which OkBtnClick also needs to judge the site. Sites are 0-based
 * in code and 1-based in the spin box.
 */
#include "formats/ui/SitePickForm.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "data/OtuInfo.h"
#include "formats/GenesDomainsRules.h"
#include "formats/ui/SitePickModel.h"

namespace kest {

namespace {
const QColor kParentGeneColour(0xFF, 0xA5, 0x00);
const QColor kBracketColour(Qt::gray);

class TSiteCellDelegate : public QStyledItemDelegate {
 public:
  explicit TSiteCellDelegate(TSitePickForm* form) : QStyledItemDelegate(form), FForm(form) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int32_t site = index.column();
    const TDomainInfo* owner = FForm->MarkOf(site);
    const TDomainInfo* record = FForm->Record();
    // Null for a record without a parent gene. The test on parent below keeps two records that
    // both lack one from being painted as siblings.
    const TDomainInfo* parent = record ? record->ParentGene : nullptr;
    QColor back = Qt::white, text = Qt::black;
    if (owner && owner == record) {
      back = Qt::yellow;
    } else if (owner && parent && owner->ParentGene == parent) {
      back = Qt::lightGray;
      text = Qt::red;
    } else if (owner && owner == parent) {
      back = kParentGeneColour;
    } else if (owner) {
      text = Qt::red;
    }
    const QRect r = option.rect;
    const bool focused = FForm->SeqGrid->currentIndex() == index;
    p->fillRect(r, back);
    // Set after the ownership colours so that the focused cell's text overrides red or black while
    // its background still shows the owner.
    if (focused) text = QColor(0x00, 0x00, 0x80);
    p->setPen(text);
    p->drawText(r, Qt::AlignCenter, index.data().toString());
    if (focused) {
      p->setPen(QPen(text, 1, Qt::DotLine));
      // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
      // shrunk to stay inside the cell.
      p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!owner) return;
    // The record's extent reads as one bracket across its sites.
    p->setPen(kBracketColour);
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    // For a record on sites 4 to 6, cell 4 closes the left side, cell 6 the right, and cell 5 gets
    // just the top and bottom lines.
    if (site == owner->FromSite) p->drawLine(r.topLeft(), r.bottomLeft());
    if (site == owner->ToSite) p->drawLine(r.topRight(), r.bottomRight());
  }

 private:
  TSitePickForm* FForm;
};
}  // namespace

TSitePickForm::TSitePickForm(TD_InputSeqData* data, QWidget* parent) : QDialog(parent), FData(data) {
  setObjectName(QStringLiteral("SitePickForm"));
  setWindowTitle(QStringLiteral("Pick Start or End Site for a Domain"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel(QStringLiteral("Site #"), this));
  SiteNumSE = new QSpinBox(this);
  SiteNumSE->setObjectName(QStringLiteral("SiteNumSE"));
  // At least 1, so that the spin box range stays valid with no data or no sites.
  const int sites = data ? std::max(data->NoOfSites, 1) : 1;
  SiteNumSE->setRange(1, sites);
  top->addWidget(SiteNumSE);
  UndefinedChkBx = new QCheckBox(QStringLiteral("Leave Domain Undefined"), this);
  UndefinedChkBx->setObjectName(QStringLiteral("UndefinedChkBx"));
  top->addWidget(UndefinedChkBx);
  top->addStretch();
  main->addLayout(top);

  SeqGrid = new QTableView(this);
  SeqGrid->setObjectName(QStringLiteral("SeqGrid"));
  FModel = new TSitePickModel(data, this);
  SeqGrid->setModel(FModel);
  SeqGrid->setItemDelegate(new TSiteCellDelegate(this));
  // Nothing is ever selected; the pick is the current cell, which still follows the mouse and the
  // arrow keys.
  SeqGrid->setSelectionMode(QAbstractItemView::NoSelection);
  SeqGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SeqGrid->setShowGrid(false);
  SeqGrid->horizontalHeader()->hide();
  const QFontMetrics fm(SeqGrid->font());
  SeqGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Lowered first, since the style's own minimum could otherwise keep the sections wider than one
  // letter needs.
  SeqGrid->horizontalHeader()->setMinimumSectionSize(1);
  SeqGrid->horizontalHeader()->setDefaultSectionSize(fm.horizontalAdvance(QLatin1Char('W')) + 4);
  SeqGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SeqGrid->verticalHeader()->setMinimumSectionSize(1);
  SeqGrid->verticalHeader()->setDefaultSectionSize(fm.height() + 2);
  main->addWidget(SeqGrid, 1);

  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
  SeqNamePanel = new QLabel(QStringLiteral("Seq Name"), status);
  SeqNamePanel->setObjectName(QStringLiteral("SeqNamePanel"));
  GeneDomainPanel = new QLabel(QStringLiteral("Gene/Domain"), status);
  GeneDomainPanel->setObjectName(QStringLiteral("GeneDomainPanel"));
  status->addWidget(SeqNamePanel, 1);
  status->addWidget(GeneDomainPanel, 1);

  const TDlgActions bar = AddHelpCancelOkToolbar(this, main);
  bar.Help->setVisible(false);
  ToolBar1 = bar.ToolBar;
  OkAction = bar.Ok;
  CancelAction = bar.Cancel;
  main->addWidget(status);
  resize(640, 360);

  connect(OkAction, &QAction::triggered, this, [this] { OkBtnClick(); });
  connect(CancelAction, &QAction::triggered, this, [this] { CancelBtnClick(); });
  connect(SiteNumSE, &QSpinBox::valueChanged, this, [this] { SiteNumSEChange(); });
  // Must follow setModel, which gives the view a new selection model; a connection to an earlier
  // one would never fire.
  connect(SeqGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { CurrentCellChanged(); });
}

const TDomainInfo* TSitePickForm::MarkOf(int32_t site) const {
  return FData && FData->DomainMarks ? FData->DomainMarks->GetDomainMark(site) : nullptr;
}

void TSitePickForm::SetDomainInfo(const TDomainInfo* record, int32_t fromSite, int32_t toSite,
                                  bool pickingStart) {
  FRecord = record;
  FFromSite = fromSite;
  FToSite = toSite;
  FPickingStart = pickingStart;
  SeqGrid->viewport()->update();
}

void TSitePickForm::SetSite(int32_t site) {
  UndefinedChkBx->setChecked(false);
  // An empty grid has no cell to go to, and the clamp below would get an upper bound of -1.
  if (FModel->rowCount() == 0 || FModel->columnCount() == 0) return;
  site = std::clamp(site, 0, FModel->columnCount() - 1);
  // Keeps the taxon row the user is on; with no current cell yet the row is -1 and becomes 0.
  const int row = std::max(SeqGrid->currentIndex().row(), 0);
  SeqGrid->setCurrentIndex(FModel->index(row, site));
  SeqGrid->scrollTo(SeqGrid->currentIndex());
}

int32_t TSitePickForm::GetSite() const {
  if (UndefinedChkBx->isChecked()) return -1;
  return SeqGrid->currentIndex().isValid() ? SeqGrid->currentIndex().column() : -1;
}

void TSitePickForm::SiteNumSEChange() {
  // While CurrentCellChanged writes the box, the grid is already in place; going on to SetSite
  // would also untick the undefined box. A box emptied during typing has no site to go to.
  if (FMovingGrid || SiteNumSE->text().trimmed().isEmpty()) return;
  // Typing 12 goes to column 11.
  SetSite(SiteNumSE->value() - 1);
}

void TSitePickForm::CurrentCellChanged() {
  const QModelIndex at = SeqGrid->currentIndex();
  if (!at.isValid()) return;
  const TOtuInfo* o = FModel->Taxon(at.row());
  QString name = o ? QString::fromStdString(o->Name) : QString();
  if (o && !o->GetGpName().empty())
    name += QStringLiteral(" {") + QString::fromStdString(o->GetGpName()) + "}";
  SeqNamePanel->setText(name);
  const TDomainInfo* owner = MarkOf(at.column());
  QString record = QStringLiteral("Independent");
  if (owner) {
    record = QString::fromStdString(owner->Name);
    if (!owner->GeneName.empty())
      record += QStringLiteral(" (") + QString::fromStdString(owner->GeneName) + ")";
  }
  GeneDomainPanel->setText(record);
  // Raised around setValue, whose valueChanged signal calls SiteNumSEChange at once.
  FMovingGrid = true;
  SiteNumSE->setValue(at.column() + 1);
  FMovingGrid = false;
  SeqGrid->viewport()->update();
}

void TSitePickForm::OkBtnClick() {
  // With "Leave Domain Undefined" ticked there is no site to check: the caller empties its box.
  const int32_t site = GetSite();
  if (site >= 0 && FData && FData->DomainMarks) {
    // The present bounds and the end being picked go along with the site. A non-empty answer is
    // the text shown to the user, and the dialog stays open for another pick.
    const std::string refusal =
        PickedSiteRefusal(*FData->DomainMarks, FRecord, FFromSite, FToSite, site, FPickingStart);
    if (!refusal.empty()) {
      UI().ShowMessage(refusal);
      return;
    }
  }
  accept();
}

void TSitePickForm::CancelBtnClick() {
  reject();
}

void TSitePickForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SeqGrid->setFocus();
}

}  // namespace kest
