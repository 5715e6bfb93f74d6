// The tumour grids' model: its size, the renderer's texts, and nothing while disabled, under Qt's model
// tester.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "tumour/ui/OstrivaneGridRenderers.h"
#include "tumour/ui/RendererGridModel.h"

namespace kest {
namespace {

// Each text spells out its own coordinates, so a model that swapped column and row would show it.
class TCoordinateRenderer : public TAbstractGridRenderer {
 public:
  std::string GetCellText(int col, int row) const override {
    return std::to_string(col) + "," + std::to_string(row);
  }

 protected:
  void DrawMagnitude() override {}
};

// Takes row before column as Qt's index() does, the reverse of GetCellText. An invalid QVariant
// also converts to "", so a result of "" covers both no data and empty text.
std::string Cell(const TRendererGridModel& model, int row, int col, int role = Qt::DisplayRole) {
  return model.index(row, col).data(role).toString().toStdString();
}

TEST(RendererGridModel, SizeTextsAndDisabledStateUnderTester) {
  TCoordinateRenderer renderer;
  TRendererGridModel model(&renderer);
  // Stays attached to the model, so the later resizes are checked too; in Fatal mode an
  // inconsistency aborts the program.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);

  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  model.SetSize(3, 5);
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.rowCount(), 5);
  // The last cell of 3 columns by 5 rows; swapped arguments would give "4,2".
  EXPECT_EQ(Cell(model, 4, 2), "2,4");  // the renderer takes (column, row)
  EXPECT_EQ(Cell(model, 0, 0), "0,0");
  EXPECT_EQ(Cell(model, 1, 1, Qt::EditRole), "");
  EXPECT_EQ(model.rowCount(model.index(1, 1)), 0);  // a table: no children

  model.Enabled = false;
  EXPECT_EQ(Cell(model, 4, 2), "");
  model.Enabled = true;

  model.SetSize(1, 2);
  EXPECT_EQ(model.columnCount(), 1);
  EXPECT_EQ(model.rowCount(), 2);
  // Two rows leave 0 and 1 valid, so row 2 is the first past the end.
  EXPECT_FALSE(model.index(2, 0).isValid());

  TRendererGridModel empty(nullptr);
  empty.SetSize(2, 2);
  EXPECT_EQ(Cell(empty, 1, 1), "");
}

}  // namespace
}  // namespace kest
