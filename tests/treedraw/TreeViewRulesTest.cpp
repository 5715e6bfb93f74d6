// The scroll box's clamps and scaled bars, printer page layout, the rebuild progress and the outgroup
// dialog's list rules.
#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "treedraw/OutgroupSelection.h"
#include "treedraw/RebuildTreeProgress.h"
#include "treedraw/VirtualScrollBox.h"

namespace kest {
namespace {

TEST(VirtualScrollBox, PlacementScaleAndMessages) {
  TVirtualScrollBox box;
  int scrolls = 0;
  box.OnScroll = [&] { ++scrolls; };
  box.SetClientSize(1000, 500);
  box.BoxPlacement = bpCenter;
  // Both sides are smaller than the client area, so centring gives negative positions: (400 -
  // 1000) / 2 = -300 and (300 - 500) / 2 = -100.
  box.SetScrollValues(0, 0, 400, 300);
  EXPECT_EQ(box.X(), -300);
  EXPECT_EQ(box.Y(), -100);
  box.BoxPlacement = bpLeftTop;
  box.UpdateScrollBars();
  EXPECT_EQ(box.X(), 0);
  EXPECT_EQ(box.Y(), 0);

  // A bar's range tops out at 30000, so 60000 units get scale 0.5 and the 1000-unit page becomes
  // 500. Bar values are divided by the scale on the way back: 10000 becomes 20000.
  box.SetScrollValues(0, 0, 60000, 2000);
  EXPECT_FLOAT_EQ(box.Scale(), 0.5f);
  EXPECT_EQ(box.HorzBar(), (TScrollBarValues{30000, 500, 0}));
  box.ScrollMessage(true, scTrack, 10000);
  EXPECT_EQ(box.X(), 20000);
  EXPECT_EQ(box.HorzBar().Position, 10000);
  // With Tracking off, positions sent during a thumb drag are ignored; the final scPosition still
  // applies, 2000 / 0.5 = 4000.
  box.Tracking = false;
  box.ScrollMessage(true, scTrack, 2000);
  EXPECT_EQ(box.X(), 20000);
  box.ScrollMessage(true, scPosition, 2000);
  EXPECT_EQ(box.X(), 4000);
  // The last position is content less client, 60000 - 1000 = 59000, and a further page down stays
  // clamped there.
  box.ScrollMessage(true, scBottom);
  EXPECT_EQ(box.X(), 59000);
  box.ScrollMessage(true, scPageDown);
  EXPECT_EQ(box.X(), 59000);
  box.ScrollMessage(true, scTop);
  EXPECT_EQ(box.X(), 0);
  EXPECT_FLOAT_EQ(ScrollScaleFor(30000, 10), 1.0f);
  EXPECT_FLOAT_EQ(ScrollScaleFor(10, 30001), 30000.0f / 30001);

  // Line up at 5 with step 9 reaches 0; once more moves nothing and tells nobody.
  box.ScrollMessage(false, scPosition, 5);
  // Both bars share one scale, so 5 on the vertical bar means 10 although a height of 2000 needs
  // no scaling.
  ASSERT_EQ(box.Y(), 10);
  box.ScrollMessage(false, scLineUp);
  EXPECT_EQ(box.Y(), 1);
  // A page is the client height: 1 + 500 = 501.
  box.ScrollMessage(false, scPageDown);
  EXPECT_EQ(box.Y(), 501);
  box.ScrollBy(0, -496);
  ASSERT_EQ(box.Y(), 5);
  box.ScrollMessage(false, scLineUp);
  EXPECT_EQ(box.Y(), 0);
  const int before = scrolls;
  box.ScrollMessage(false, scLineUp);
  EXPECT_EQ(scrolls, before);
  // ScrollTo the same point still tells, and moves nothing.
  box.ScrollTo(box.X(), box.Y());
  EXPECT_EQ(scrolls, before + 1);
  EXPECT_EQ(box.Y(), 0);

  int x = 10, y = 10;
  box.ScrollTo(100, 0);
  // The point is converted even when the result is false: 10 - 100 = -90 lies outside the client
  // area, while 150 - 100 = 50 lies inside.
  EXPECT_FALSE(box.VirtualToClient(x, y));
  EXPECT_EQ(x, -90);
  x = 150;
  y = 10;
  EXPECT_TRUE(box.VirtualToClient(x, y));
  TVirtualScrollBox empty;
  x = y = 5;
  EXPECT_FALSE(empty.ClientToVirtual(x, y));
  EXPECT_EQ(x, 0);
}

TEST(VirtualScrollBox, ClampOneCoordinate) {
  // Fields are the wanted position, the content size and the client size. Content smaller than the
  // client ignores the wanted position; larger content is held between 0 and v - c, so 5000
  // becomes 3000 - 1000 = 2000. Zero content gives 0 even when centred.
  struct TCase {
    int p, v, c;
    TBoxPlacement placement;
    int want;
  } const cases[] = {{-50, 400, 1000, bpCenter, -300}, {-400, 400, 1000, bpCenter, -300},
                     {0, 400, 1000, bpLeftTop, 0},     {5000, 3000, 1000, bpLeftTop, 2000},
                     {-5, 3000, 1000, bpCenter, 0},    {7, 0, 1000, bpCenter, 0}};
  for (const TCase& k : cases)
    EXPECT_EQ(ClampScrollCoord(k.p, k.v, k.c, k.placement), k.want) << k.p << " " << k.v << " " << k.c;
}

TEST(PrintLayout, MulDivAndPages) {
  // Halves round away from zero, and a zero divisor yields -1. The product 2000000000 * 3 exceeds
  // 32 bits, so it needs a wider intermediate.
  EXPECT_EQ(MulDiv(5, 3, 2), 8);    // 7.5
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);  // -7.5
  EXPECT_EQ(MulDiv(7, 1, 3), 2);
  EXPECT_EQ(MulDiv(8, 1, 3), 3);
  EXPECT_EQ(MulDiv(1234, 96, 96), 1234);
  EXPECT_EQ(MulDiv(1, 2, 0), -1);
  EXPECT_EQ(MulDiv(2000000000, 3, 4), 1500000000);

  const int pw = 2480, ph = 3508;
  // A picture that fits within the page less 300 keeps its size and is centred: (2480 - 1000) / 2
  // = 740 and (3508 - 800) / 2 = 1354.
  EXPECT_EQ(OnePagePlacement(1000, 800, pw, ph), (TPrintRect{740, 1354, 1000, 800}));
  const TPrintRect half = OnePagePlacement(2 * (pw - 300), 1000, pw, ph);
  EXPECT_EQ(half, (TPrintRect{150, (ph - 500) / 2, pw - 300, 500}));

  EXPECT_EQ(PrintPages(1000, 1000, pw, ph).size(), 1u);
  // Each page advances by its size less 125. The count is the whole quotient plus one per
  // direction, so a height of exactly four steps still gets a fifth row.
  const std::vector<TPrintRect> pages = PrintPages(5 * (pw - 125) / 2, 4 * (ph - 125), pw, ph);
  ASSERT_EQ(pages.size(), 3u * 5u);  // cx = 2, cy = 4
  EXPECT_EQ(pages[0], (TPrintRect{125, 125, 5 * (pw - 125) / 2, 4 * (ph - 125)}));
  // Pages run down a column first: index 1 is the next row, index 5 the next column. Each
  // rectangle is the whole picture shifted so that its part falls on the page.
  EXPECT_EQ(pages[1].Top, 125 - (ph - 125));
  EXPECT_EQ(pages[5].Left, 125 - (pw - 125));
}

TEST(RebuildTreeProgress, StagesAndRounding) {
  TRebuildTreeProgress p;
  EXPECT_EQ(p.Progress, 0);
  p.SetStage(4);
  p.SetStageProgress(50);
  EXPECT_EQ(p.Progress, 27);
  p.SetStageProgress(50);
  EXPECT_EQ(p.Progress, 27);
  // Setting the current stage again must not reset its progress.
  p.SetStage(4);
  EXPECT_EQ(p.StageProgress, 50);
  p.SetStage(5);
  EXPECT_EQ(p.Progress, 47);
  // Half way through stage 5 the total still reads 47; the half is not rounded up.
  p.SetStageProgress(50);
  EXPECT_EQ(p.Progress, 47);
  p.SetStageProgress(100);
  EXPECT_EQ(p.Progress, 48);
  p.SetStage(13);
  p.SetStageProgress(100);
  EXPECT_EQ(p.Progress, 99);
  EXPECT_EQ(TRebuildTreeProgress::StageText(2), "Calculating size...");
  EXPECT_EQ(TRebuildTreeProgress::StageText(13), "Repainting the canvas...");
}

TEST(OutgroupSelection, MovesAndGroupsFiles) {
  std::vector<std::string> in{"a", "b", "c", "d", "e"}, out{"x", "y"};
  // Flags match the source list by position. Chosen names are appended in source order, and those
  // left behind keep theirs.
  MoveSelectedTaxa(in, {true, false, true, false, true}, out);
  EXPECT_EQ(out, (std::vector<std::string>{"x", "y", "a", "c", "e"}));
  EXPECT_EQ(in, (std::vector<std::string>{"b", "d"}));

  // Lines are applied one by one until a name is not in the ingroup. Moves made before the error
  // stay: in "unknown name", a is moved, zz throws and c is never reached.
  struct TCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> out;
    const char* error;
  } const cases[] = {
      {"outgroup in any case, empty group",
       {"a=OutGroup", "b=ingroup", "c=", "d=outgroup"},
       {"a", "c", "d"},
       ""},
      {"unknown name", {"a=outgroup", "zz=outgroup", "c=outgroup"}, {"a"}, "Unknown taxon name found: zz"},
      {"blank line", {"a=outgroup", ""}, {"a"}, "Unknown taxon name found: "},
      {"moved twice", {"a=outgroup", "a=outgroup"}, {"a"}, "Unknown taxon name found: a"},
      {"name cleaned", {"b_x=outgroup"}, {}, "Unknown taxon name found: b x"},
      {"case kept in names", {"A=outgroup"}, {}, "Unknown taxon name found: A"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> ingroup{"a", "b", "c", "d"}, outgroup;
    // Stays empty when nothing is thrown, which is what the first case expects.
    std::string error;
    try {
      ImportOutgroupLines(k.lines, ingroup, outgroup);
    } catch (const EKestError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, k.error);
    EXPECT_EQ(outgroup, k.out);
    // Even after an error each of the four taxa must be in one list or the other.
    EXPECT_EQ(ingroup.size() + outgroup.size(), 4u);
  }
}

}  // namespace
}  // namespace kest
