// The information frame's table model, checked by Qt's model tester through resets and in-place changes.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "treeexplorer/ui/InfoGridModel.h"

namespace kest {
namespace {

std::string GridCell(const TInfoGridModel& model, int row, int col) {
  return model.index(row, col).data().toString().toStdString();
}

TEST(InfoGridModelTest, HeaderRowAndLinesUnderTester) {
  std::unique_ptr<std::vector<std::string>> lines;
  TInfoGridModel model([&lines] { return lines.get(); }, nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // No lines yet: one row, and it is empty.
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(GridCell(model, 0, 0), "");

  lines = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"Taxa=12", "Sites=300"});
  model.SetRows(3);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(GridCell(model, 0, 0), "Name");
  EXPECT_EQ(GridCell(model, 0, 1), "Value");
  EXPECT_EQ(GridCell(model, 2, 0), "Sites");
  EXPECT_EQ(GridCell(model, 2, 1), "300");
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
  EXPECT_TRUE(model.flags(model.index(1, 1)) & Qt::ItemIsSelectable);

  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  (*lines)[0] = "Taxa=13";
  model.Changed();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][1].toModelIndex(), model.index(2, 1));
  EXPECT_EQ(GridCell(model, 1, 1), "13");

  // The header row stays however few rows are asked for.
  model.SetRows(0);
  EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace kest
