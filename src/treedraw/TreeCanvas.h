#pragma once
// What the tree display needs of a drawing surface to lay a tree out: fonts, pens and brushes as plain
// records, and text measured in the font the canvas holds. The window's canvas implements it; layout
// without a window uses the fixed-metric canvas.
#include <cstdint>
#include <string>

#include "core/DrawingStyles.h"
#include "core/KestConsts.h"

namespace kest {

struct TTreeFont {
  std::string Name = "Arial";
  int Size = 12;
  TColor Color = 0;
  TFontStyles Style = 0;
  bool operator==(const TTreeFont&) const = default;
};

struct TTreePen {
  TColor Color = 0;
  int Width = 1;
  TFPPenStyle Style = psSolid;
  bool operator==(const TTreePen&) const = default;
};

struct TTreeBrush {
  TColor Color = 0xFFFFFF;
  TFPBrushStyle Style = bsSolid;
  bool operator==(const TTreeBrush&) const = default;
};

class ITreeCanvas {
 public:
  virtual ~ITreeCanvas() = default;
  virtual void SetFont(const TTreeFont& font) = 0;
  virtual const TTreeFont& Font() const = 0;
  virtual int TextWidth(const std::string& text) = 0;
  // The absolute height of the font.
  virtual int FontHeight(const TTreeFont& font) = 0;
  virtual int PixelsPerInch() const { return 96; }
};

// Every character CharWidth wide, every font Height high (bold a unit wider per character when asked), so
// that positions are exact.
class TFixedMetricCanvas : public ITreeCanvas {
 public:
  TFixedMetricCanvas(int charWidth = 6, int height = 12, int boldExtra = 0)
      : FCharWidth(charWidth), FHeight(height), FBoldExtra(boldExtra) {}
  void SetFont(const TTreeFont& font) override { FFont = font; }
  const TTreeFont& Font() const override { return FFont; }
  int TextWidth(const std::string& text) override {
    const int w = FCharWidth + ((FFont.Style & fsBold) ? FBoldExtra : 0);
    return w * static_cast<int>(text.size());
  }
  int FontHeight(const TTreeFont&) override { return FHeight; }

 private:
  int FCharWidth, FHeight, FBoldExtra;
  TTreeFont FFont;
};

}  // namespace kest
