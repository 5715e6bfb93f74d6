/*
 * Connects a cell renderer to a Qt table view. The model supplies the size and the display text,
 * the delegate passes painting to the same renderer, and NewRendererGrid joins the two in a
 * configured view. Clearing Enabled stops both text and drawing.
 */
#include "tumour/ui/RendererGridModel.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QTableView>

#include "tumour/ui/GridColumnSizing.h"
#include "tumour/ui/OstrivaneGridRenderers.h"

namespace kest {

QVariant TRendererGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || !FRenderer || !Enabled) return {};
  return QString::fromStdString(FRenderer->GetCellText(index.column(), index.row()));
}

// The reset makes attached views drop their old indexes and selection along with the old size.
void TRendererGridModel::SetSize(int cols, int rows) {
  beginResetModel();
  FCols = cols;
  FRows = rows;
  endResetModel();
}

void TRendererGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  // The cast fails for another model, such as a proxy placed in between, and the cell then stays
  // unpainted.
  const auto* model = qobject_cast<const TRendererGridModel*>(index.model());
  if (!model || !model->Enabled || !model->Renderer()) return;
  const auto* grid = qobject_cast<const QTableView*>(parent());
  const QRect r = option.rect;
  // Right and bottom lie one past the last pixel, unlike QRect::right(): left 10 and width 50 give
  // 60, not 59.
  const TCellRect cell{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  model->Renderer()->Draw(*painter, grid, index.column(), index.row(), cell,
                          option.state.testFlag(QStyle::State_Selected));
}

QTableView* NewRendererGrid(TRendererGridModel* model, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  // A view does not own the model set on it, so the parent link is what deletes the model with the
  // grid.
  model->setParent(grid);
  grid->setItemDelegate(new TRendererGridDelegate(grid));
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->setShowGrid(true);
  grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  new TGridColumnSizer(grid, false);
  return grid;
}

}  // namespace kest
