/*
 * Shows a four-channel sequencing trace with its base letters and lets the user select, edit,
 * mask, search and export it. TTraceData holds the content, while FPoints caches the curves in
 * pixels and CalcPoints must rebuild it when samples, scale, height or font change. Recorded edits
 * push a TUndoItem and then call helpers such as RemoveBase and PutInsertedBase, which Undo reuses
 * without recording. Horizontal positions such as FCaretX, FMouseX and FBandStart are in
 * unscrolled picture pixels; painting shifts them by -FScrollX. A selection start or caret of -1
 * means there is none.
 */
#include "alignment/ui/TraceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// The order is A, C, G, T. BaseColor picks by letter while DrawPicture picks by channel index, so
// letters match their curves only as long as FData->Traces uses this order.
const QColor kChannelColors[4] = {QColor(0x00, 0x80, 0x00), QColor(0x00, 0x00, 0xFF), QColor(0, 0, 0),
                                  QColor(0xFF, 0x00, 0x00)};
const QColor kOtherBase(0x80, 0x00, 0x00);
const QColor kSelectedBack(0x00, 0x00, 0x80);

QColor BaseColor(char b) {
  // The cast matters: toupper is undefined for negative values, which a plain char can hold.
  switch (std::toupper(static_cast<unsigned char>(b))) {
    case 'A':
      return kChannelColors[0];
    case 'C':
      return kChannelColors[1];
    case 'G':
      return kChannelColors[2];
    case 'T':
    case 'U':
      return kChannelColors[3];
    default:
      return kOtherBase;
  }
}

bool SameBase(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

}  // namespace

TTraceEdit::TTraceEdit(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  // Tracking is needed because the cursor shape and the grey guide line follow the mouse with no
  // button held.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  horizontalScrollBar()->setSingleStep(1);
}

TTraceEdit::~TTraceEdit() = default;

int TTraceEdit::ClientWidth() const {
  return viewport()->width();
}
int TTraceEdit::ClientHeight() const {
  return viewport()->height();
}

// Takes ownership of the trace and drops everything tied to the previous one: undo list, selection
// and caret. Null data is allowed and leaves an empty view.
void TTraceEdit::SetData(std::unique_ptr<TTraceData> data) {
  FData = std::move(data);
  FUndoList.clear();
  FSelStart = -1;
  FSelLength = 1;
  FCaretX = -1;
  for (auto& pts : FPoints) pts.assign(FData ? static_cast<size_t>(FData->NoOfPoints) : 0, QPoint());
  CalcPoints();
  viewport()->update();
  FModified = false;
}

int TTraceEdit::FontHeight() const {
  return std::abs(QFontMetrics(font()).height());
}

int TTraceEdit::VerticalDivisor(int maxValue, int clientHeight, int textBand) {
  // A client no taller than the text band still divides by something.
  return maxValue / std::max(1, clientHeight - textBand) + 1;
}

int TTraceEdit::SampleY(int v) const {
  const int H = ClientHeight(), TB = TextBand();
  const int D = VerticalDivisor(FData ? FData->MaxValue : 0, H, TB);
  // With height 250, band 50 and divisor 6, a sample of 900 is 150 high and lands at y = 99. At
  // vertical scale 2 it would be 300 high, so it is cut off flat at y = 51, just under the text.
  const int h = static_cast<int>(v * FVertScale / D);
  return h >= H - TB ? TB + 1 : H - 1 - h;
}

void TTraceEdit::CalcPoints() {
  if (!FData) return;
  // Remembers the font height these points were made for; paintEvent rebuilds them when the font
  // has changed since.
  FPointsFontHeight = FontHeight();
  for (int c = 0; c < 4; ++c) {
    auto& pts = FPoints[c];
    pts.resize(static_cast<size_t>(FData->NoOfPoints));
    for (int i = 0; i < FData->NoOfPoints; ++i) pts[i] = QPoint(SampleX(i), SampleY(FData->Traces[c][i]));
  }
}

std::vector<std::pair<int, int>> TTraceEdit::PositionNumbers() const {
  std::vector<std::pair<int, int>> out;
  if (!FData) return out;
  // LeftClip is the number of masked bases at the left, and RightClip is the 1-based position of
  // the first masked base at the right, so the unmasked indices run from LeftClip to RightClip -
  // 2. Numbering starts after the left mask: with LeftClip 5, index 14 is the first to get a
  // number, 10.
  for (int i = std::max(0, FData->LeftClip); i < FData->RightClip - 1 && i < FData->NoOfBases; ++i)
    if ((i - FData->LeftClip) % 10 == 9) out.emplace_back(i, i - FData->LeftClip + 1);
  return out;
}

// Draws the part of the picture between left and right, moved by dx to the painter's coordinates.
// The order matters: masks go first so that curves and letters stay visible on them. Selection,
// caret, guide line and rubber band appear only when onScreen is true.
void TTraceEdit::DrawPicture(QPainter& p, int left, int right, int dx, int top, bool onScreen) {
  TTraceData& d = *FData;
  const int FH = FontHeight(), H = ClientHeight(), n = d.NoOfBases;
  const int endX = d.NoOfPoints > 0 ? SampleX(d.NoOfPoints - 1) : 0;
  p.setFont(font());
  // A mask ends halfway between the last masked and the first unmasked base, so neither letter is
  // cut.
  auto mid = [&](int a, int b) { return (BaseX(a) + BaseX(b)) / 2; };
  // Masks, clipped to the drawn range.
  auto fill = [&](int x1, int x2) {
    x1 = std::max(x1, left);
    x2 = std::min(x2, right);
    if (x2 > x1) p.fillRect(x1 + dx, top, x2 - x1, H, MaskColor);
  };
  if (d.LeftClip > 0) fill(0, d.LeftClip < n ? mid(d.LeftClip - 1, d.LeftClip) : endX + 1);
  if (d.RightClip <= n)
    fill(d.RightClip >= 2 ? mid(d.RightClip - 2, d.RightClip - 1) : 0, std::max(endX, right));
  // Curves: one polyline per channel from the precomputed points.
  QPen pen;
  pen.setWidth(FLineWidth);
  std::vector<QPoint> scratch;
  int first = 0;
  while (first < d.NoOfPoints && SampleX(first) < left) ++first;
  // Steps one point back, and the end below goes one point further, so the segments that cross the
  // edges are drawn too.
  first = std::max(0, first - 1);
  int last = first;
  while (last < d.NoOfPoints && SampleX(last) <= right) ++last;
  last = std::min(d.NoOfPoints, last + 1);
  for (int c = 0; c < 4; ++c) {
    scratch.clear();
    for (int i = first; i < last; ++i) scratch.push_back(FPoints[c][i] + QPoint(dx, top));
    pen.setColor(kChannelColors[c]);
    p.setPen(pen);
    if (scratch.size() > 1) p.drawPolyline(scratch.data(), static_cast<int>(scratch.size()));
  }
  // Letters and numbers.
  const QFontMetrics fm(font());
  auto letter = [&](int i, const QColor& back, const QColor& fore) {
    // A zero byte is drawn as a blank.
    const QString s = QString(QChar(d.Bases[i] ? d.Bases[i] : ' '));
    const int w = fm.horizontalAdvance(s);
    const QRect r(BaseX(i) + dx - w / 2, top + FH, w, FH);
    p.fillRect(r, back);
    p.setPen(fore);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, s);
  };
  const QColor back = palette().color(QPalette::Base);
  for (int i = 0; i < n; ++i) {
    const int x = BaseX(i);
    // Letters are centred on their base, so those slightly outside the range are kept because they
    // may reach into it.
    if (x < left - FH || x > right + FH) continue;
    const bool sel = onScreen && FSelStart >= 0 && i >= FSelStart && i < FSelStart + FSelLength;
    if (sel)
      letter(i, kSelectedBack, Qt::white);
    else
      letter(i, d.IsMasked(i) ? MaskColor : back, BaseColor(d.Bases[i]));
  }
  p.setPen(Qt::black);
  for (auto [i, num] : PositionNumbers()) {
    const QString s = QString::number(num);
    const int w = fm.horizontalAdvance(s);
    p.drawText(QRect(BaseX(i) + dx - w / 2, top, w, FH), Qt::AlignLeft | Qt::AlignTop, s);
  }
  pen.setColor(Qt::black);
  p.setPen(pen);
  p.drawLine(left + dx, top + H - 1, right + dx, top + H - 1);
  if (!onScreen) return;
  // The caret sits between letters and shows only when no base is selected.
  if (FSelStart < 0 && FCaretX >= 0) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(FCaretX + dx, FH, FCaretX + dx, 2 * FH);
  }
  if (InLetterBand(FMouseY) && FMouseX >= 0) {
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.drawLine(FMouseX + dx, 5 * FH / 2, FMouseX + dx, H - 1);
  }
  if (FRubberBand) {
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = QRect(QPoint(FBandStart.x() + dx, FBandStart.y()), QPoint(FMouseX + dx, FMouseY)).normalized();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
  }
}

void TTraceEdit::paintEvent(QPaintEvent*) {
  if (!FData || FData->NoOfBases == 0) return;
  if (FontHeight() != FPointsFontHeight) CalcPoints();
  QPainter p(viewport());
  // The visible part starts at FScrollX, and the negative shift brings it to the left edge of the
  // viewport.
  DrawPicture(p, FScrollX, FScrollX + ClientWidth(), -FScrollX, 0, true);
}

void TTraceEdit::DrawTo(QPainter& p, int left, int top, int destX, int right) {
  if (!FData || FData->NoOfPoints == 0 || left >= SampleX(FData->NoOfPoints - 1) || right < 0) return;
  // Moves the picture so that left lands on destX: left 500 and destX 40 give a shift of -460.
  // Heights still come from the widget's own client area.
  DrawPicture(p, left, right, destX - left, top, false);
}

void TTraceEdit::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  CalcPoints();
  UpdateScrollRange();
  viewport()->update();
}

int TTraceEdit::ScrollStep() const {
  if (!FData || FData->NoOfBases == 0) return 1;
  // One scroll step is the average number of points per base: 12000 points and 1000 bases give 12.
  // The scroll bar counts these steps, not pixels.
  return std::max(1, FData->NoOfPoints / FData->NoOfBases);
}

void TTraceEdit::UpdateScrollRange() {
  if (!FData || FData->NoOfBases < 1) return;
  const int S = ScrollStep();
  FMaxScrollX = static_cast<int>(std::ceil(FData->NoOfPoints * FHorzScale - ClientWidth()));
  if (FMaxScrollX < 0)
    FMaxScrollX = 0;
  else if (FMaxScrollX % S != 0)
    FMaxScrollX += S - FMaxScrollX % S;
  // Changing the range can move the bar and call scrollContentsBy; the flag keeps FScrollX from
  // being overwritten meanwhile.
  FSettingScroll = true;
  horizontalScrollBar()->setRange(0, FMaxScrollX / S);
  horizontalScrollBar()->setPageStep(std::max(1, ClientWidth() / S));
  FSettingScroll = false;
  if (FScrollX > FMaxScrollX) SetScrollX(FMaxScrollX);
}

void TTraceEdit::scrollContentsBy(int, int) {
  if (FSettingScroll) return;
  FScrollX = horizontalScrollBar()->value() * ScrollStep();
  viewport()->update();
}

void TTraceEdit::SetScrollX(int x) {
  if (x == FScrollX) return;
  x = std::clamp(x, 0, FMaxScrollX);
  const int S = ScrollStep();
  // Rounds down to a whole step: x = 100 with step 12 gives position 8, so FScrollX becomes 96.
  const int p = std::clamp(x / S, 0, FMaxScrollX / S);
  FSettingScroll = true;
  horizontalScrollBar()->setValue(p);
  FSettingScroll = false;
  FScrollX = p * S;
  viewport()->update();
}

void TTraceEdit::SetHorzScale(double v) {
  if (v == FHorzScale || v < 1e-12 || v > 1e11) return;
  // The caret is stored in scaled pixels, so it must move with the scale to stay at the same
  // sample: 300 at scale 1 becomes 450 at scale 1.5. This needs the old FHorzScale, hence before
  // the assignment.
  if (FCaretX > 0) FCaretX = static_cast<int>(FCaretX / FHorzScale * v);
  FHorzScale = v;
  CalcPoints();
  UpdateScrollRange();
  viewport()->update();
}

void TTraceEdit::SetVertScale(double v) {
  if (v < 1e-12 || v > 1e11) return;
  FVertScale = v;
  if (FData && FData->NoOfPoints > 0) {
    CalcPoints();
    viewport()->update();
  }
}

void TTraceEdit::SetLineWidth(int w) {
  if (w == FLineWidth) return;
  FLineWidth = w;
  viewport()->update();
}

int TTraceEdit::BaseAtPixel(int x) const {
  if (!FData || FData->NoOfBases == 0) return 0;
  int i = 0;
  while (i < FData->NoOfBases - 1 && BaseX(i) < x) ++i;
  return i;
}

int TTraceEdit::AverageBaseSpacing() const {
  if (!FData) return 0;
  const int gaps = FData->RightClip - FData->LeftClip - 2;
  if (gaps < 2) return 0;  // fewer than three unmasked bases
  const int span = FData->PeakPos[FData->RightClip - 2] - FData->PeakPos[FData->LeftClip];
  // Averages the distance between the first and last unmasked peak. A span of 120 samples over 10
  // gaps at scale 1.5 gives 18 pixels.
  return static_cast<int>(std::ceil(static_cast<double>(span) / gaps * FHorzScale));
}

// Selection and caret.

void TTraceEdit::SetSelStart(int i) {
  // -1 is accepted and clears the selection; other values outside the bases are ignored, so
  // callers may pass a position past the end.
  if (i == FSelStart || !FData || i >= FData->NoOfBases || i < -1) return;
  FSelStart = i;
  viewport()->update();
  if (OnMoved) OnMoved();
}

void TTraceEdit::SetSelLength(int n) {
  if (n == FSelLength || n < 1 || !FData || n > FData->NoOfBases) return;
  FSelLength = n;
  viewport()->update();
  // Without a selection the length has no visible effect, so OnMoved is not called.
  if (FSelStart >= 0 && OnMoved) OnMoved();
}

void TTraceEdit::SetCaretX(int x) {
  viewport()->update();
  if (x != FCaretX) {
    FCaretX = x;
    if (OnMoved) OnMoved();
  }
}

std::string TTraceEdit::GetSelectedText() const {
  if (!FData || FSelStart < 0) return {};
  // Start plus length may reach past the last base, so the end is cut to the base count.
  const int end = std::min(FData->NoOfBases, FSelStart + FSelLength);
  return std::string(FData->Bases.begin() + FSelStart, FData->Bases.begin() + end);
}

// Edits that are recorded.

void TTraceEdit::DeleteSelection() {
  if (!FData || FSelStart < 0) return;
  // Start and length are copied first, because RemoveBase changes the selection fields when the
  // selection touches the end.
  const int start = FSelStart;
  const int len = std::min(FSelLength, FData->NoOfBases - start);
  // Deletes from the right so that the remaining indices stay valid. Only the first item pushed is
  // unlinked: deleting 5 to 7 records 7 (unlinked), 6 and 5 (linked), and it alone holds the clips
  // from before the whole deletion.
  for (int j = len - 1; j >= 0; --j) {
    const int i = start + j;
    FUndoList.push_back(
        {ukDelete, i, FData->Bases[i], FData->PeakPos[i], FData->LeftClip, FData->RightClip, j != len - 1});
    RemoveBase(i);
  }
  FSelLength = 1;
  FSelStart = -1;
  viewport()->update();
  if (OnChange) OnChange();
  FModified = true;
}

void TTraceEdit::ReplaceBase(char c) {
  // The comparison is exact, so changing 'A' to 'a' counts as an edit.
  if (!FData || FSelStart < 0 || FData->Bases[FSelStart] == c) return;
  FUndoList.push_back(
      {ukReplace, FSelStart, FData->Bases[FSelStart], FData->PeakPos[FSelStart], 0, 0, false});
  PutBase(c);
  if (OnChange) OnChange();
  FModified = true;
}

void TTraceEdit::InsertBase(char c) {
  if (!FData || FSelStart >= 0 || FCaretX < 0) return;
  int i = 0;
  while (i < FData->NoOfBases && BaseX(i) <= FCaretX) ++i;
  // Recorded before the insertion, which clears FCaretX. Location holds the caret pixel here so
  // that Undo can put the caret back, whereas for a deletion it holds the peak position.
  FUndoList.push_back({ukInsert, i, c, FCaretX, FData->LeftClip, FData->RightClip, false});
  // PeakPos is in samples, so the caret pixel is divided by the scale.
  PutInsertedBase(i, c, static_cast<int>(Round(FCaretX / FHorzScale)));
  if (OnChange) OnChange();
  FModified = true;
}

void TTraceEdit::ReverseComplement() {
  if (!FData) return;
  FUndoList.push_back({ukReverse, FSelStart, 0, 0, FData->LeftClip, FData->RightClip, false});
  DoReverseComplement();
  FModified = true;
}

void TTraceEdit::ApplyLeftMask() {
  if (!FData || FSelStart < 0) return;
  const int s = FSelStart;
  // Applying the mask again at the base where it already ends removes it.
  if (s + 1 == FData->LeftClip) return ClearLeftMask();
  // The left mask may meet the right one but not overlap it. With RightClip 9 and base 9 selected,
  // LeftClip becomes 8, which leaves no unmasked base but keeps LeftClip below RightClip.
  const int v = s + 1 < FData->RightClip ? s + 1 : FData->RightClip - 1;
  if (v == FData->LeftClip) return;
  FUndoList.push_back({ukLeftClip, s, 0, 0, FData->LeftClip, FData->RightClip, false});
  SetLeftClip(v);
}

void TTraceEdit::ApplyRightMask() {
  if (!FData || FSelStart < 0) return;
  const int s = FSelStart;
  if (s + 1 == FData->RightClip) return ClearRightMask();
  // Masks from the selected base to the end. A base inside the left mask gives LeftClip + 1, so
  // the two masks only meet.
  const int v = FData->LeftClip < s + 1 ? s + 1 : FData->LeftClip + 1;
  if (v == FData->RightClip) return;
  FUndoList.push_back({ukRightClip, s, 0, 0, FData->LeftClip, FData->RightClip, false});
  SetRightClip(v);
}

void TTraceEdit::ClearLeftMask() {
  if (!FData || FData->LeftClip == 0) return;
  FUndoList.push_back({ukClips, FSelStart, 0, 0, FData->LeftClip, FData->RightClip, false});
  SetLeftClip(0);
}

void TTraceEdit::ClearRightMask() {
  if (!FData || FData->RightClip == FData->NoOfBases + 1) return;
  FUndoList.push_back({ukClips, FSelStart, 0, 0, FData->LeftClip, FData->RightClip, false});
  SetRightClip(FData->NoOfBases + 1);
}

void TTraceEdit::ClearMask() {
  if (!FData || (FData->LeftClip == 0 && FData->RightClip == FData->NoOfBases + 1)) return;
  // One item holds both clips, so a single Undo brings both masks back.
  FUndoList.push_back({ukClips, FSelStart, 0, 0, FData->LeftClip, FData->RightClip, false});
  SetLeftClip(0);
  SetRightClip(FData->NoOfBases + 1);
}

void TTraceEdit::Undo() {
  if (!FData) return;
  int count = 0;
  // Takes back one user action: the loop goes on while items are linked, so a deletion of several
  // bases returns in one call.
  while (!FUndoList.empty()) {
    const TUndoItem u = FUndoList.back();
    FUndoList.pop_back();
    switch (u.Kind) {
      case ukDelete:
        FSelStart = -1;
        PutInsertedBase(u.Position, u.Base, u.Location);
        ++count;
        if (!u.Linked) {
          // Reinserting cannot always rebuild the masks. With LeftClip 5, deleting base 4 makes it
          // 4, and inserting at 4 again does not raise it, so the saved clips are restored.
          FData->LeftClip = u.LeftClip;
          FData->RightClip = u.RightClip;
          // PutInsertedBase leaves the last restored base selected. After restoring 5, 6 and 7
          // this gives 7 - 3 + 1 = 5 with length 3, the original selection.
          FSelStart = FSelStart - count + 1;
          FSelLength = count;
        }
        break;
      case ukReplace:
        // PutBase writes at the selection, so the selection has to go there first.
        FSelStart = u.Position;
        PutBase(u.Base);
        break;
      case ukInsert:
        FSelStart = u.Position;
        FSelLength = 1;
        RemoveBase(FSelStart);
        FSelStart = -1;
        FCaretX = u.Location;
        break;
      case ukReverse:
        // Reversing twice gives the starting state, so the same operation undoes it.
        DoReverseComplement();
        break;
      case ukLeftClip:
        FData->LeftClip = u.LeftClip;
        break;
      case ukRightClip:
        FData->RightClip = u.RightClip;
        break;
      case ukClips:
        FData->LeftClip = u.LeftClip;
        FData->RightClip = u.RightClip;
        break;
    }
    if (!u.Linked) break;
  }
  viewport()->update();
  if (FUndoList.empty()) FModified = false;
}

// Edits that are performed only.

void TTraceEdit::RemoveBase(int i) {
  TTraceData& d = *FData;
  if (i < 0 || i >= d.NoOfBases) return;
  // A selection that reaches the last base would point past the end after the removal, so it steps
  // back or shrinks. Removing the only base leaves -1, no selection.
  if (FSelStart >= 0 && FSelStart + FSelLength >= d.NoOfBases) {
    if (FSelStart == d.NoOfBases - 1) {
      FSelStart = FSelStart - 1;
      FSelLength = 1;
    } else if (FSelLength == 1) {
      FSelStart = FSelStart - 1;
    } else {
      FSelLength = FSelLength - 1;
    }
  }
  d.Bases.erase(d.Bases.begin() + i);
  d.PeakPos.erase(d.PeakPos.begin() + i);
  d.NoOfBases -= 1;
  // Both masks keep covering the same bases. With LeftClip 5 and RightClip 9, removing base 2
  // gives 4 and 8, while removing base 8, the first one masked at the right, changes neither.
  if (i < d.LeftClip) d.LeftClip -= 1;
  if (i < d.RightClip - 1) d.RightClip -= 1;
  viewport()->update();
}

void TTraceEdit::PutBase(char c) {
  if (!FData || FSelStart < 0) return;
  FData->Bases[FSelStart] = c;
  viewport()->update();
}

// Inserts the base before index i with its peak in samples, selects it and clears the caret. The
// curves do not depend on the bases, so FPoints stays as it is.
void TTraceEdit::PutInsertedBase(int i, char c, int peak) {
  TTraceData& d = *FData;
  d.Bases.insert(d.Bases.begin() + i, c);
  d.PeakPos.insert(d.PeakPos.begin() + i, peak);
  d.NoOfBases += 1;
  if (i < d.LeftClip) d.LeftClip += 1;
  if (i < d.RightClip) d.RightClip += 1;
  FCaretX = -1;
  FSelStart = i;
  viewport()->update();
}

void TTraceEdit::DoReverseComplement() {
  FData->ReverseComplement();
  FCaretX = -1;
  // Mirrors the selection so that it covers the same bases: among 10 bases, start 2 with length 3
  // becomes 10 - 2 - 3 = 5.
  if (FSelStart >= 0) FSelStart = FData->NoOfBases - FSelStart - FSelLength;
  CalcPoints();
  viewport()->update();
}

void TTraceEdit::SetLeftClip(int v) {
  if (!FData || v == FData->LeftClip) return;
  FData->LeftClip = v;
  viewport()->update();
}

void TTraceEdit::SetRightClip(int v) {
  if (!FData || v == FData->RightClip) return;
  FData->RightClip = v;
  viewport()->update();
}

// Search.

bool TTraceEdit::MatchAt(int i, const std::string& s) const {
  for (size_t k = 0; k < s.size(); ++k)
    if (!SameBase(FData->Bases[i + k], s[k])) return false;
  return true;
}

void TTraceEdit::Found(int i, int len) {
  // The length drops to 1 first, so that an OnMoved handler called by SetSelStart does not see the
  // old length at the new place.
  SetSelLength(1);
  SetSelStart(i);
  SetSelLength(len);
  SetCaretX(-1);
}

bool TTraceEdit::Find(const std::string& s) {
  const int len = static_cast<int>(s.size());
  if (s.empty() || !FData || len > FData->NoOfBases) return false;
  for (int i = 0; i <= FData->NoOfBases - len; ++i)
    if (MatchAt(i, s)) return Found(i, len), true;
  return false;
}

bool TTraceEdit::FindNext(const std::string& s) {
  if (s.empty() || !FData) return false;
  if (FSelStart < 0) return Find(s);
  const int len = static_cast<int>(s.size()), n = FData->NoOfBases;
  if (n - FSelStart < len || n - len < FSelStart + 1) return false;
  // Starts one base after the selection start, so overlapping matches are found as well: "AA" in
  // "AAA" matches at 0 and then at 1.
  for (int i = FSelStart + 1; i <= n - len; ++i)
    if (MatchAt(i, s)) return Found(i, len), true;
  return false;
}

bool TTraceEdit::FindPrev(const std::string& s) {
  const int len = static_cast<int>(s.size());
  // A match may end right before the selection: one that starts at base 0 is found from SelStart = len too.
  if (s.empty() || !FData || len > FSelStart) return false;
  // The search runs down from the base before the selection start, and the upper limit NoOfBases -
  // len keeps MatchAt within the bases.
  for (int i = std::min(FSelStart - 1, FData->NoOfBases - len); i >= 0; --i)
    if (MatchAt(i, s)) return Found(i, len), true;
  return false;
}

// Clipboard and files.

std::string TTraceEdit::CopyFASTA() {
  if (!FData) return {};
  const std::string text = ">" + FData->SampleName + "\n" + FData->GetSequence();
  QApplication::clipboard()->setText(QString::fromStdString(text));
  return text;
}

std::string TTraceEdit::CopyText() {
  if (!FData) return {};
  const std::string text = FData->GetSequence();
  QApplication::clipboard()->setText(QString::fromStdString(text));
  return text;
}

std::string TTraceEdit::CopySelection() {
  // A single selected base is not copied, and the clipboard keeps its content.
  if (!FData || FSelStart < 0 || FSelLength < 2) return {};
  const std::string text = GetSelectedText();
  QApplication::clipboard()->setText(QString::fromStdString(text));
  return text;
}

bool TTraceEdit::LoadFromFile(const std::string& fileName) {
  // Loads into a separate object, so a failed load leaves the current trace and its undo list
  // untouched.
  auto d = std::make_unique<TTraceData>();
  if (!d->LoadFromFile(fileName)) return false;
  SetData(std::move(d));
  UpdateScrollRange();
  return true;
}

void TTraceEdit::SaveToSCF(const std::string& fileName) {
  if (!FData) return;
  FData->SaveToSCF(fileName);
  // The trace takes its name from the file, without folder and last extension: "run7.scf" gives
  // "run7".
  FData->SampleName = std::filesystem::path(fileName).stem().string();
  FModified = false;
}

void TTraceEdit::ExportFASTA(const std::string& fileName) {
  if (!FData) return;
  // FModified is left alone here: the file holds just the name and the letters, not the curves.
  WriteFileAtomically(fileName, ">" + FData->SampleName + "\n" + FData->GetSequence() + "\n");
  FData->SampleName = std::filesystem::path(fileName).stem().string();
}

// Input.

bool TTraceEdit::InLetterBand(int y) const {
  const int FH = FontHeight();
  return y >= FH && y < 2 * FH;
}

bool TTraceEdit::Hits(int i, int m) const {
  // The clickable zone is as wide as a "G" around the base position, whatever the letter. With a
  // half width of 4, a base at 100 is hit from 96 to 104.
  const int half = QFontMetrics(font()).horizontalAdvance(QStringLiteral("G")) / 2;
  const int P = BaseX(i);
  return P - half <= m && m <= P + half;
}

void TTraceEdit::mousePressEvent(QMouseEvent* e) {
  QAbstractScrollArea::mousePressEvent(e);
  if (!FData) return;
  const int X = static_cast<int>(e->position().x()), Y = static_cast<int>(e->position().y());
  // Adds the scroll offset so that the position can be compared with BaseX.
  const int m = X + FScrollX;
  if (InLetterBand(Y)) {
    if (FSelStart >= 0 && (e->modifiers() & Qt::ShiftModifier) && e->button() == Qt::LeftButton) {
      for (int i = 0; i < FData->NoOfBases; ++i) {
        if (!Hits(i, m)) continue;
        // A click to the right makes the clicked base the last one: start 10 and click 14 give
        // length 5. A click to the left keeps the old right end: start 10, length 3 and click 6
        // give start 6 and length 10 - 6 + 3 = 7.
        if (i > FSelStart) {
          SetSelLength(i - FSelStart + 1);
        } else {
          const int oldStart = FSelStart, oldLen = FSelLength;
          SetSelStart(i);
          SetSelLength(oldStart - i + oldLen);
        }
        break;
      }
    } else if (e->button() == Qt::LeftButton) {
      SetSelLength(1);
      for (int i = 0; i < FData->NoOfBases; ++i) {
        if (Hits(i, m)) {
          SetSelStart(i);
          SetCaretX(-1);
          FBaseDrag = true;
          FDragBase = i;
          break;
        }
        // No earlier letter was hit and this base lies right of the click, so the click fell in
        // the gap before it. The caret goes there, ready for InsertBase.
        if (m < BaseX(i)) {
          SetSelStart(-1);
          SetCaretX(m);
          break;
        }
      }
    }
  } else {
    SetSelLength(1);
    SetSelStart(-1);
    SetCaretX(-1);
    FRubberBand = true;
    FBandStart = QPoint(m, Y);
    FMouseX = m;
    FMouseY = Y;
  }
  if (!hasFocus()) setFocus();
  viewport()->update();
}

void TTraceEdit::mouseMoveEvent(QMouseEvent* e) {
  if (!FData) return QAbstractScrollArea::mouseMoveEvent(e);
  const int X = static_cast<int>(e->position().x()), Y = static_cast<int>(e->position().y());
  const int m = X + FScrollX;
  viewport()->setCursor(InLetterBand(Y) ? Qt::IBeamCursor : Qt::ArrowCursor);
  if (FBaseDrag) {
    // The base pressed first stays in the selection, which grows to either side of it. With base
    // 10 pressed, a pointer between 6 and 7 selects 7 to 10, and one between 13 and 14 selects 10
    // to 13.
    const int d = FDragBase;
    int start, len;
    if (m < BaseX(d)) {
      int i = d;
      while (i >= 0 && m < BaseX(i)) --i;
      start = i + 1;
      len = d - start + 1;
    } else {
      int i = d;
      while (i <= FData->NoOfBases - 1 && m > BaseX(i)) ++i;
      start = d;
      len = i == d ? 1 : i - d;
    }
    FSelStart = start;
    FSelLength = std::max(1, len);
  }
  // Clamped to the viewport so that the guide line and rubber band stay in view when the mouse is
  // dragged outside.
  FMouseX = FScrollX + std::clamp(X, 0, ClientWidth());
  FMouseY = std::clamp(Y, 0, ClientHeight());
  viewport()->update();
  QAbstractScrollArea::mouseMoveEvent(e);
}

void TTraceEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (FRubberBand && FData) {
    const int Y = static_cast<int>(e->position().y());
    const int FH = FontHeight();
    const int top = std::min(FBandStart.y(), Y), bottom = std::max(FBandStart.y(), Y);
    // The band selects only if it touches the row of letters; otherwise the selection stays
    // cleared, as the press left it.
    if (top < 2 * FH && bottom >= FH) {
      const int m = static_cast<int>(e->position().x()) + FScrollX;
      const int a = std::min(FBandStart.x(), m), b = std::max(FBandStart.x(), m);
      SetSelStart(BaseAtPixel(a));
      // The start must be set first because the length is measured from it. Edges at bases 4 and 9
      // give length 5, so 4 to 8 are selected. If both edges give the same base, the length 0 is
      // refused and the 1 set by the press stays.
      SetSelLength(BaseAtPixel(b) - FSelStart);
    }
  }
  FRubberBand = false;
  FBaseDrag = false;
  viewport()->update();
  QAbstractScrollArea::mouseReleaseEvent(e);
}

void TTraceEdit::keyPressEvent(QKeyEvent* e) {
  if (!FData || !EditEnabled) return QAbstractScrollArea::keyPressEvent(e);
  const bool shift = e->modifiers() == Qt::ShiftModifier;
  const int key = e->key();
  if (key == Qt::Key_Left) {
    if (FSelStart > 0) {
      // Shift+Left first shrinks the selection from the right; once one base is left, it moves
      // that base to the left.
      if (shift && FSelLength > 1) {
        SetSelLength(FSelLength - 1);
      } else {
        if (!shift) SetSelLength(1);
        SetSelStart(FSelStart - 1);
      }
    }
  } else if (key == Qt::Key_Right) {
    if (FSelStart >= 0 && FSelStart < FData->NoOfBases - 1) {
      if (shift) {
        SetSelLength(FSelLength + 1);
      } else {
        // Right without Shift goes to the base after the whole selection, so the position is
        // computed before the length is reset.
        const int next = FSelStart + FSelLength;
        SetSelLength(1);
        SetSelStart(next);
      }
    }
  } else if (key == Qt::Key_Delete) {
    const int s = FSelStart;
    DeleteSelection();
    // DeleteSelection clears the selection. Selecting the same index again picks the base that
    // moved into the gap, so repeated Delete presses remove bases one after another.
    if (s >= 0 && s < FData->NoOfBases) SetSelStart(s);
  } else if (!(e->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z &&
             std::string("ATCGURYMKSWBVDHN").find(static_cast<char>(key)) != std::string::npos) {
    // With several bases selected, a letter key only reduces the selection to its first base; the
    // next key press replaces that one.
    if (FSelLength > 1) {
      SetSelLength(1);
    } else {
      // key() gives the same code for both cases, so Shift alone decides: upper case with it,
      // lower case without it.
      const char c = (e->modifiers() & Qt::ShiftModifier) ? static_cast<char>(key)
                                                          : static_cast<char>(std::tolower(key));
      if (FSelStart >= 0)
        ReplaceBase(c);
      else
        InsertBase(c);
    }
  } else {
    return QAbstractScrollArea::keyPressEvent(e);
  }
  e->accept();
}

}  // namespace kest
