#pragma once
#include <QAbstractTableModel>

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

}  // namespace kest
