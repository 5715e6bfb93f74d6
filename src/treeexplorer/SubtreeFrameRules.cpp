/*
 * Turns list positions into drawing attributes and back. Fill patterns and image positions go
 * through two tables whose order is the order of the list items, while line styles use fixed
 * numbers. An attribute that is in no list gives -1, and an item out of range falls back to a
 * default attribute. The last two functions each correct one item after the other has changed.
 */
#include "treeexplorer/SubtreeFrameRules.h"

namespace kest {

namespace {
const TFPBrushStyle kFillStyles[] = {bsSolid, bsClear,     bsBDiagonal,  bsFDiagonal,
                                     bsCross, bsDiagCross, bsHorizontal, bsVertical};
const TGraphicAlign kImagePositions[] = {gaRight, gaLeft, gaTop, gaBottom};
}  // namespace

int FillItemOfBrushStyle(TFPBrushStyle style) {
  for (int i = 0; i < 8; ++i)
    if (kFillStyles[i] == style) return i;
  return -1;
}

TFPBrushStyle BrushStyleOfFillItem(int item) {
  return item >= 0 && item < 8 ? kFillStyles[item] : bsSolid;
}

int LineStyleItemOfPenStyle(TFPPenStyle style) {
  switch (style) {
    case psSolid:
      return 0;
    case psDash:
      return 1;
    case psDot:
      return 2;
    default:
      return -1;
  }
}

TFPPenStyle PenStyleOfLineStyleItem(int item) {
  return item == 1 ? psDash : item == 2 ? psDot : psSolid;
}

int ImagePositionItemOfAlign(TGraphicAlign align) {
  for (int i = 0; i < 4; ++i)
    if (kImagePositions[i] == align) return i;
  return -1;
}

TGraphicAlign AlignOfImagePositionItem(int item) {
  return item >= 0 && item < 4 ? kImagePositions[item] : gaRight;
}

// Every style item but 0 forces width item 1, so style 1 with width 4 gives 1; -1 counts as not
// solid too.
int WidthItemAfterStyleChange(int styleItem, int widthItem) {
  return styleItem != 0 ? kOnePointWidthItem : widthItem;
}

// The reverse correction: a width item other than 1 resets the style to 0, the solid line.
int StyleItemAfterWidthChange(int widthItem, int styleItem) {
  return widthItem != kOnePointWidthItem ? 0 : styleItem;
}

}  // namespace kest
