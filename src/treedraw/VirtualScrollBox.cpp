/*
 * Keeps the scroll position of a large canvas seen through a window, and places pictures on
 * printed pages. Positions and sizes are in canvas pixels; only the scroll bars use scaled units,
 * and ScrollMessage divides by the same scale to come back. A change of window or canvas size goes
 * through UpdateScrollBars, which clamps the position and reports a move through OnScroll.
 */
#include "treedraw/VirtualScrollBox.h"

#include <algorithm>
#include <cmath>

namespace kest {

// The lower bound is applied last, so it wins when the canvas is smaller than the window. For a
// centred canvas of 300 in a window of 500, position 0 becomes -200 and then -100, a margin of 100
// on each side.
int32_t ClampScrollCoord(int32_t p, int32_t virtualSize, int32_t clientSize, TBoxPlacement placement) {
  int32_t d = 0;
  if (placement == bpCenter && virtualSize != 0) d = std::max(0, clientSize - virtualSize);
  if (p > virtualSize - clientSize) p = virtualSize - clientSize;
  if (p < -(d / 2)) p = -(d / 2);
  return p;
}

float ScrollScaleFor(int32_t virtualWidth, int32_t virtualHeight) {
  const int32_t m = std::max(virtualWidth, virtualHeight);
  return m < 30001 ? 1.0f : 30000.0f / static_cast<float>(m);
}

void TVirtualScrollBox::SetClientSize(int32_t w, int32_t h) {
  FClientW = w;
  FClientH = h;
  UpdateScrollBars();
}

void TVirtualScrollBox::SetScrollValues(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (x == FX && y == FY && width == FWidth && height == FHeight) return;
  if (x != FX || y != FY) {
    FX = x;
    FY = y;
    // This event runs before the new sizes are stored, and UpdateScrollBars may fire a second one
    // if it has to clamp.
    Fire();
  }
  FWidth = width;
  FHeight = height;
  UpdateScrollBars();
}

void TVirtualScrollBox::ScrollTo(int32_t x, int32_t y) {
  Fire();
  if (x == FX && y == FY) return;
  FX = std::min(x, FWidth);
  FY = std::min(y, FHeight);
}

void TVirtualScrollBox::ScrollBy(int32_t dx, int32_t dy) {
  const int32_t x = ClampScrollCoord(FX + dx, FWidth, FClientW, BoxPlacement);
  const int32_t y = ClampScrollCoord(FY + dy, FHeight, FClientH, BoxPlacement);
  if (x == FX && y == FY) return;
  FX = x;
  FY = y;
  Fire();
}

void TVirtualScrollBox::ScrollMessage(bool horizontal, TScrollCode code, int32_t thumb) {
  if (!AutoScroll) return;
  const int32_t p = horizontal ? FX : FY, c = horizontal ? FClientW : FClientH,
                v = horizontal ? FWidth : FHeight;
  double to = p;
  switch (code) {
    case scLineUp:
      to = p - LineStep;
      break;
    case scLineDown:
      to = p + LineStep;
      break;
    case scPageUp:
      to = p - c;
      break;
    case scPageDown:
      to = p + c;
      break;
    case scPosition:
      to = thumb / FScale;
      break;
    case scTrack:
      if (Tracking) to = thumb / FScale;
      break;
    case scTop:
      to = 0;
      break;
    case scBottom:
      to = v - c;
      break;
    case scEndScroll:
      return;
  }
  // The upper limit is held at 0 or more because std::clamp needs its bounds in order, and v - c
  // is negative for a small canvas.
  const int32_t n =
      static_cast<int32_t>(std::lround(std::clamp(to, 0.0, static_cast<double>(std::max(0, v - c)))));
  if (n == p) return;
  (horizontal ? FX : FY) = n;
  Fire();
}

void TVirtualScrollBox::UpdateScrollBars() {
  FScale = ScrollScaleFor(FWidth, FHeight);
  const int32_t x = ClampScrollCoord(FX, FWidth, FClientW, BoxPlacement);
  const int32_t y = ClampScrollCoord(FY, FHeight, FClientH, BoxPlacement);
  if (x != FX || y != FY) {
    FX = x;
    FY = y;
    Fire();
  }
}

// Both bars share one scale, set by the larger side: at a width of 60000 it is 0.5, and position
// 30000 shows as 15000.
TScrollBarValues TVirtualScrollBox::Bar(int32_t v, int32_t c, int32_t p) const {
  if (!AutoScroll) return {};
  return {static_cast<int32_t>(std::lround(v * FScale)), static_cast<int32_t>(std::lround(c * FScale)),
          static_cast<int32_t>(std::lround(p * FScale))};
}

bool TVirtualScrollBox::VirtualToClient(int32_t& x, int32_t& y) const {
  if (FWidth == 0 || FHeight == 0) return false;
  x -= FX;
  y -= FY;
  return x >= 0 && x < FWidth && y >= 0 && y < FHeight;
}

bool TVirtualScrollBox::ClientToVirtual(int32_t& x, int32_t& y) const {
  if (FWidth == 0 || FHeight == 0) {
    x = y = 0;
    return false;
  }
  x += FX;
  y += FY;
  return x >= 0 && x < FWidth && y >= 0 && y < FHeight;
}

// Division truncates, so a remainder of at least half the divisor adds one step away from zero: 7
// * 1 / 2 goes from 3 to 4. A true result of -1 looks the same as the answer for c = 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t num = static_cast<int64_t>(a) * b;
  const int64_t q = num / c, r = num % c;
  // Round half away from zero on the magnitude of the remainder.
  if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c)))
    return static_cast<int32_t>(q + ((num < 0) != (c < 0) ? -1 : 1));
  return static_cast<int32_t>(q);
}

// The smaller factor scales both sides, which keeps the proportions, and it never enlarges. On a
// page of 2300 by 3000, a picture of 4000 by 2000 becomes 2000 by 1000 at (150, 1000).
TPrintRect OnePagePlacement(int32_t w, int32_t h, int32_t pageWidth, int32_t pageHeight) {
  const double sx = w > pageWidth - 300 ? static_cast<double>(pageWidth - 300) / w : 1.0;
  const double sy = h > pageHeight - 300 ? static_cast<double>(pageHeight - 300) / h : 1.0;
  const double s = std::min(sx, sy);
  const auto rw = static_cast<int32_t>(std::lround(w * s)), rh = static_cast<int32_t>(std::lround(h * s));
  return {(pageWidth - rw) / 2, (pageHeight - rh) / 2, rw, rh};
}

// With a page width of 1125 the step is 1000, so for a picture 2500 wide Left runs 125, -875,
// -1875; the first page thus starts with a margin of 125. A page of 125 pixels or less on either
// side gives an empty list.
std::vector<TPrintRect> PrintPages(int32_t w, int32_t h, int32_t pageWidth, int32_t pageHeight) {
  const int32_t stepX = pageWidth - 125, stepY = pageHeight - 125;
  std::vector<TPrintRect> pages;
  if (stepX <= 0 || stepY <= 0) return pages;
  const int32_t cx = w / stepX, cy = h / stepY;
  for (int32_t i = 0; i <= cx; ++i)
    for (int32_t j = 0; j <= cy; ++j) pages.push_back({125 - stepX * i, 125 - stepY * j, w, h});
  return pages;
}

}  // namespace kest
