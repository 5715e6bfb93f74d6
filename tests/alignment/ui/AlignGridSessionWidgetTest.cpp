// A session saved from the grid control brings back its rows and its font.
#include <gtest/gtest.h>

#include <QFont>

#include "alignment/AlignGridSession.h"
#include "alignment/clustalw/ClustalW.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/AlignGridFont.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

TEST(AlignGridSessionWidget, TheFontAndTheRowsComeBack) {
  TAlignGrid grid;
  grid.Columns.Add("Species/Abbrv");
  grid.Columns.Add("Group Name");
  grid.SetFixedCols(grid.Columns.VisibleCount());
  TSequenceList list;
  list.IsDNA = true;
  for (const char* n : {"alpha", "beta"}) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = n;
    s->SetSeqData("ACGTTGCA");
    list.Add(std::move(s));
  }
  grid.AssignSequences(list);
  // The style bits 1 and 2 together give 3, which the end of the test reads back as bold and
  // italic.
  ApplyGridFont(grid, {"DejaVu Sans Mono", 0x0000FF, 12, 1 | 2});
  const TGridFont written = GridFontOf(grid);
  EXPECT_EQ(written, (TGridFont{"DejaVu Sans Mono", 0x0000FF, 12, 3}));

  const std::string file = (MakeTempDir("widget-session") / "grid.kas").string();
  TClustalW clustal;
  ASSERT_TRUE(SaveAlignmentSession(grid, written, clustal, file));

  // The second grid gets the same columns but no sequences, so the rows checked below can only
  // come from the file.
  TAlignGrid back;
  back.Columns.Add("Species/Abbrv");
  back.Columns.Add("Group Name");
  back.SetFixedCols(back.Columns.VisibleCount());
  // The font starts as the new grid's own and is overwritten by the restore through this argument.
  // It reaches the widget only with the ApplyGridFont call that follows, which is why both steps
  // are needed before the comparison.
  TGridFont font = GridFontOf(back);
  ASSERT_TRUE(RestoreAlignmentSession(back, font, clustal, file));
  ApplyGridFont(back, font);
  EXPECT_EQ(GridFontOf(back), written);
  EXPECT_TRUE(back.font().bold());
  EXPECT_TRUE(back.font().italic());
  ASSERT_EQ(back.NoOfSeqs(), 2);
  EXPECT_EQ(back.SequenceAt(1)->SeqName, "beta");
}

}  // namespace
}  // namespace kest::test
