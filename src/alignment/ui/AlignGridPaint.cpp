// The alignment grid's cells: the header of site marks, the name and group cells and the residues.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "alignment/ui/AlignGrid.h"
#include "core/ResidueColors.h"
#include "core/ui/DrawingStylesQt.h"

namespace kest {
namespace {

const QColor kCream(255, 251, 240);
const QColor kSelectedResidue(243, 244, 181);
const QColor kMediumGrey(160, 160, 164);
const QColor kDisabledInk(128, 128, 128);
const QColor kSilver(192, 192, 192);

// Offsets are rounded to the nearest integer, halves to even.
int32_t Half(double v) {
  return static_cast<int32_t>(std::nearbyint(v));
}

void CellBorder(QPainter& p, const QRect& r, const QColor& c) {
  p.setPen(QPen(c, 1));
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void FocusFrame(QPainter& p, const QRect& r) {
  p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void TextAt(QPainter& p, int32_t x, int32_t y, const QString& text) {
  const QFontMetrics fm = p.fontMetrics();
  p.drawText(QPoint(x, y + fm.ascent()), text);
}

}  // namespace

QColor TAlignGrid::SearchHitColor() const {
  return ToQColor(static_cast<TColor>(PaintLimitA));
}

void TAlignGrid::SetSearchHitColor(const QColor& c) {
  PaintLimitA = static_cast<int32_t>(ToColor(c));
}

QColor TAlignGrid::SearchHitFontColor() const {
  return ToQColor(static_cast<TColor>(PaintLimitB));
}

void TAlignGrid::SetSearchHitFontColor(const QColor& c) {
  PaintLimitB = static_cast<int32_t>(ToColor(c));
}

void TAlignGrid::BeforePaint() {
  FRefitNameColumn = false;
  RebuildSiteCountsIfChanged();
  if (ColCount() > FixedCols()) SetColWidths(FixedCols(), DefaultColWidth);
  // Marks missing for shown sites are asked for here: painting itself changes nothing.
  if (IsEmpty() || HeaderThreadRunning() || HeaderRequestPending) return;
  const int32_t lastShown =
      std::min(MaxSeqLength(), LeftCol() + std::max(1, VisibleColCount()) - FixedCols());
  if (static_cast<int64_t>(HeaderString.size()) < lastShown)
    UpdateHeader(static_cast<int64_t>(HeaderString.size()) + 1);
}

void TAlignGrid::DrawCell(QPainter& p, int32_t col, int32_t row, const QRect& r) {
  if (!isVisible()) return;
  p.save();
  p.setFont(font());
  if (row == 0)
    DrawHeaderCell(p, col, r);
  else if (col < FixedCols())
    DrawLabelCell(p, col, row, r);
  else
    DrawResidueCell(p, col, row, r);
  p.restore();
}

void TAlignGrid::DrawHeaderCell(QPainter& p, int32_t col, const QRect& r) {
  const QPalette& pal = palette();
  const bool selected = col >= FixedCols() && IsCellSelectedAt(col, 0);
  p.fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
  p.setPen(Qt::black);
  const QFontMetrics fm = p.fontMetrics();
  if (col < FixedCols()) {
    const TCol* c = col < Columns.VisibleCount() ? Columns.GetVisibleItem(col) : nullptr;
    if (c) TextAt(p, r.left() + 2, r.top() + 2, QString::fromStdString(c->Caption));
    if (c) DrawSortMark(p, *c, r);
    return;
  }
  const std::size_t site0 = static_cast<std::size_t>(col - FixedCols());
  const char m = site0 < HeaderString.size() ? HeaderString[site0] : ' ';
  const QString mark = QChar(static_cast<unsigned char>(m) > ' ' ? m : ' ');
  const int32_t x = r.left() + Half(r.width() * 0.5) - Half(fm.horizontalAdvance(mark) * 0.5);
  TextAt(p, x, r.top() + 2, mark);
  CellBorder(p, r, pal.color(QPalette::Mid));
}

void TAlignGrid::DrawSortMark(QPainter& p, const TCol& c, const QRect& rect) {
  const int32_t L = rect.left(), T = rect.top(), R = rect.left() + rect.width(),
                B = rect.top() + rect.height();
  if (c.SortState == 1 || c.SortState == 2) {
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    const QPoint up[3] = {{R - 14, B - 6}, {R - 6, B - 6}, {R - 10, T + 6}};
    const QPoint down[3] = {{R - 14, T + 6}, {R - 6, T + 6}, {R - 10, B - 6}};
    p.drawPolygon(c.SortState == 1 ? up : down, 3);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c.Pressed ? kSilver : QColor(Qt::white), 2));
  p.drawLine(L + 1, T, R - 1, T);
  p.setPen(QPen(c.Pressed ? kSilver : QColor(Qt::white), 1));
  p.drawLine(L, T, L, B);
  if (!c.Pressed) {
    p.setPen(QPen(kSilver, 2));
    p.drawLine(L, B - 1, R - 1, B - 1);
    p.drawLine(R - 1, T, R - 1, B - 1);
  }
  p.setPen(QPen(Qt::black, 1));
}

void TAlignGrid::DrawLabelCell(QPainter& p, int32_t col, int32_t row, const QRect& r) {
  const QPalette& pal = palette();
  const TSequence* s = SequenceAt(row - FixedRows());
  if (!s) {
    p.fillRect(r, pal.color(QPalette::Button));
    return;
  }
  const bool selected = IsRowSelected(row);
  p.fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
  QFont f = p.font();
  f.setBold(selected);
  p.setFont(f);
  p.setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
  if (IsGroupColumn(col))
    TextAt(p, r.left() + 2, r.top() + 4, QString::fromStdString(s->GroupName));
  else {
    QString text = QString::number(row) + QStringLiteral(". ") + QString::fromStdString(s->SeqName);
    if (ShowLabels && !s->SeqId.empty()) text += QLatin1Char(' ') + QString::fromStdString(s->SeqId);
    TextAt(p, r.left() + 2, r.top() + 2, text);
  }
  f.setBold(false);
  p.setFont(f);
  CellBorder(p, r, pal.color(QPalette::Mid));
}

void TAlignGrid::DrawResidueCell(QPainter& p, int32_t col, int32_t row, const QRect& r) {
  const int32_t site = col - FixedCols() + 1;
  const TSequence* s = SequenceAt(row - FixedRows());
  const bool selected = IsCellSelectedAt(col, row);
  if (!s) {
    p.fillRect(r, selected ? QColor(Qt::red) : kCream);
    FocusFrame(p, r);
    return;
  }
  const bool editing = NameEditing();
  const bool enabled = isEnabled();
  if (editing && selected) p.fillRect(r, Qt::white);
  auto centred = [&](const QString& t) {
    const QFontMetrics fm = p.fontMetrics();
    const int32_t x = r.left() + Half((r.width() - fm.horizontalAdvance(t)) * 0.5);
    const int32_t y = r.top() + Half((r.height() - fm.height()) * 0.5);
    TextAt(p, x, y, t);
  };
  if (site <= s->GetSeqLength()) {
    const char c = s->GetSeqData()[static_cast<std::size_t>(site - 1)];
    const bool h = HighlightConserved && IsConservedResidue(c, site - 1);
    const QColor residue = ToQColor(IsDNA() ? NucleotideColor(c) : AminoAcidColor(c));
    QColor bg = SearchHitColor();
    if ((enabled && !selected) || editing) {
      if (ShowColor)
        bg = ShowBGColor == h ? QColor(Qt::white) : residue;
      else
        bg = ShowBGColor != h ? QColor(Qt::black) : QColor(Qt::white);
    }
    p.fillRect(r, bg);
    bool emphasised = false;
    bool hit = false;
    const bool found = s->MarkedSite == site;
    if (enabled && found && !selected) {
      bg = ShowBGColor ? QColor(Qt::white) : !ShowColor ? QColor(Qt::black) : residue;
      p.fillRect(r, bg);
      emphasised = true;
    } else if (enabled && selected && HighlightSearchBox && IsInMotifMatch(row - FixedRows(), site)) {
      bg = SearchHitColor();
      p.fillRect(r, bg);
      hit = emphasised = true;
    }
    QColor ink;
    if (!enabled) {
      ink = kDisabledInk;
    } else if (selected && !editing) {
      if (found) {
        ink = Qt::blue;
      } else if (hit) {
        ink = SearchHitFontColor();
        QFont f = p.font();
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
      } else {
        p.fillRect(r, kSelectedResidue);
        ink = Qt::blue;
      }
    } else if (ShowColor) {
      ink = bg == QColor(Qt::white) ? ToQColor(IsDNA() ? NucleotideTextColor(c) : AminoAcidTextColor(c))
                                    : QColor(Qt::black);
    } else {
      ink = bg == QColor(Qt::black) ? QColor(Qt::white) : emphasised ? QColor(Qt::blue) : QColor(Qt::black);
    }
    p.setPen(ink);
    centred(QChar(c));
  } else if (ForceAlignment && site <= MaxSeqLength()) {
    p.fillRect(r, selected ? kMediumGrey : QColor(Qt::white));
    p.setPen(selected ? QColor(Qt::white) : kMediumGrey);
    centred(QStringLiteral("-"));
  } else {
    p.fillRect(r, Qt::white);
  }
  if (col == Col()) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    if (row == Row()) FocusFrame(p, r);
  }
}

}  // namespace kest
