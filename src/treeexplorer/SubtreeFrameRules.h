#pragma once
// How the subtree formatting frames' list items stand for attribute values: fill patterns, line styles,
// image positions, and the rule that keeps dashed and dotted lines one point wide. -1 means no item.
#include "core/DrawingStyles.h"

namespace kest {

int FillItemOfBrushStyle(TFPBrushStyle style);
TFPBrushStyle BrushStyleOfFillItem(int item);
int LineStyleItemOfPenStyle(TFPPenStyle style);
TFPPenStyle PenStyleOfLineStyleItem(int item);
// Items "After Text", "Before Text", "Above Text", "Below Text".
int ImagePositionItemOfAlign(TGraphicAlign align);
TGraphicAlign AlignOfImagePositionItem(int item);

constexpr int kLineStyleItems = 3;
constexpr int kLineWidthItems = 9;
constexpr int kMarkerShapeItems = 10;  // msNone to msOpenDiamond
constexpr int kOnePointWidthItem = 1;
// The width item after the style item changed, and the style item after the width item changed.
int WidthItemAfterStyleChange(int styleItem, int widthItem);
int StyleItemAfterWidthChange(int widthItem, int styleItem);

}  // namespace kest
