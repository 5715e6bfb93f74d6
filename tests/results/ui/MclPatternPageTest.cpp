// The composite-likelihood pattern page as a browser shows it: a 4 x 4 table with a dashed diagonal.
#include <gtest/gtest.h>

#include <QTextBrowser>
#include <QTextTable>

#include "results/MclSubstitutionPattern.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// With equal frequencies and equal rates the twelve off-diagonal cells share 100 evenly, and 100 /
// 12 is shown as 8.33.
TEST(MclPatternPage, ShowsTheRateTableWithADashedDiagonal) {
  QTextBrowser view;
  view.resize(640, 420);
  view.setHtml(QString::fromStdString(
      MclSubstitutionPatternHtml(dtdoMCLComputePattern, {1, 1, 0.25, 0.25, 0.25, 0.25}, nullptr, nullptr)));
  view.show();
  QTextTable* table = nullptr;
  // currentTable() is null for a block outside a table, so the walk stops at the first block that
  // lies in one.
  for (QTextBlock b = view.document()->begin(); b.isValid() && !table; b = b.next())
    table = QTextCursor(b).currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 5);
  EXPECT_EQ(table->columns(), 5);
  const auto cell = [&](int r, int c) {
    QTextTableCell x = table->cellAt(r, c);
    QTextCursor cur = x.firstCursorPosition();
    cur.setPosition(x.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cur.selectedText().toStdString();
  };
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(cell(i, i), "-");
    // Samples the cell right of the diagonal in each row. Row 4 has none, so it wraps to column 1.
    // Row 0 and column 0 hold the headings, hence 5 x 5.
    EXPECT_EQ(cell(i, i == 4 ? 1 : i + 1), "8.33");
  }
  EXPECT_EQ(cell(0, 1), "A");
  test::Screenshot(view, "mcl_pattern_page.png");
}

}  // namespace
}  // namespace kest
