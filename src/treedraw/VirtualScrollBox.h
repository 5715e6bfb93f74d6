#pragma once
// The scroll rules of the tree views: a virtual canvas of any size behind a window, a position clamped to
// it, and scroll bars scaled so that 16-bit scroll values reach a canvas wider than 30,000 pixels. The
// window class only feeds its bars and events through this.
#include <cstdint>
#include <functional>
#include <vector>

namespace kest {

enum TBoxPlacement : uint8_t { bpCenter, bpLeftTop };

enum TScrollCode : uint8_t {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};

// One bar as the window shows it: 0..Range with a page of Page, thumb at Position.
struct TScrollBarValues {
  int32_t Range = 0;
  int32_t Page = 0;
  int32_t Position = 0;
  bool operator==(const TScrollBarValues&) const = default;
};

// P within V - C and, when the canvas is smaller than the window, at its edge or centred.
int32_t ClampScrollCoord(int32_t p, int32_t virtualSize, int32_t clientSize, TBoxPlacement placement);
// 1 while the larger side is at most 30,000, else 30,000 divided by it.
float ScrollScaleFor(int32_t virtualWidth, int32_t virtualHeight);

class TVirtualScrollBox {
 public:
  TBoxPlacement BoxPlacement = bpLeftTop;
  bool AutoScroll = true;
  bool Tracking = true;
  int32_t LineStep = 9;
  // Fired whenever the position may have changed, also by a ScrollTo to the same point.
  std::function<void()> OnScroll;

  int32_t X() const { return FX; }
  int32_t Y() const { return FY; }
  int32_t VirtualWidth() const { return FWidth; }
  int32_t VirtualHeight() const { return FHeight; }
  float Scale() const { return FScale; }
  void SetClientSize(int32_t w, int32_t h);
  int32_t ClientWidth() const { return FClientW; }
  int32_t ClientHeight() const { return FClientH; }

  void SetScrollValues(int32_t x, int32_t y, int32_t width, int32_t height);
  void ScrollTo(int32_t x, int32_t y);
  void ScrollToY(int32_t y) { ScrollTo(FX, y); }
  void ScrollBy(int32_t dx, int32_t dy);
  // A scroll-bar message; thumb is the bar's value for scPosition and scTrack.
  void ScrollMessage(bool horizontal, TScrollCode code, int32_t thumb = 0);
  // Clamps the position to the current sizes and recomputes the scale.
  void UpdateScrollBars();
  TScrollBarValues HorzBar() const { return Bar(FWidth, FClientW, FX); }
  TScrollBarValues VertBar() const { return Bar(FHeight, FClientH, FY); }

  bool VirtualToClient(int32_t& x, int32_t& y) const;
  bool ClientToVirtual(int32_t& x, int32_t& y) const;
  bool IsXInView(int32_t x) const { return FX <= x && x <= FX + FClientW; }
  bool IsYInView(int32_t y) const { return FY <= y && y <= FY + FClientH; }

 private:
  TScrollBarValues Bar(int32_t v, int32_t c, int32_t p) const;
  void Fire() {
    if (OnScroll) OnScroll();
  }
  int32_t FX = 0, FY = 0, FWidth = 0, FHeight = 0, FClientW = 0, FClientH = 0;
  float FScale = 1;
};

// a * b / c in 64 bits, halves away from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Where a picture W x H (printer pixels) goes on a page: one page, shrunk to leave 300 pixels free.
struct TPrintRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TPrintRect&) const = default;
};
TPrintRect OnePagePlacement(int32_t w, int32_t h, int32_t pageWidth, int32_t pageHeight);
// The pages of a picture cut at printer resolution, column by column, each overlapping its neighbours by
// 125 pixels: the picture's top-left corner on each page.
std::vector<TPrintRect> PrintPages(int32_t w, int32_t h, int32_t pageWidth, int32_t pageHeight);

}  // namespace kest
