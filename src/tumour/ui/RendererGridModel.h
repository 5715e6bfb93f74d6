#pragma once
// Owner-drawn tumour data grids: a table model that only knows its size, a delegate that hands every cell to
// its renderer (tumour/ui/OstrivaneGridRenderers.h), and the view set up for them.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class QTableView;

namespace kest {

class TAbstractGridRenderer;

// A grid's size; every cell's text comes from the renderer (display role), its picture from the delegate.
class TRendererGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TRendererGridModel(TAbstractGridRenderer* renderer, QObject* parent = nullptr)
      : QAbstractTableModel(parent), FRenderer(renderer) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FCols; }
  QVariant data(const QModelIndex& index, int role) const override;
  void SetSize(int cols, int rows);
  // Set while the window closes or its data are missing: nothing is drawn.
  bool Enabled = true;
  TAbstractGridRenderer* Renderer() const { return FRenderer; }

 private:
  TAbstractGridRenderer* FRenderer;
  int FRows = 0;
  int FCols = 0;
};

class TRendererGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A table view set up as the module's draw grids: no header sections (row 0 is drawn as the header, its
// column borders are dragged to size the columns), grid lines, range selection, the platform's monospace
// font.
QTableView* NewRendererGrid(TRendererGridModel* model, QWidget* parent);

}  // namespace kest
