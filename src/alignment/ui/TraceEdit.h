/*
 * Declares a scroll-area widget that owns one loaded trace and keeps beside it the zoom factors,
 * scroll offset, selection, caret and a list of undo records. Samples are placed by index times
 * FHorzScale, and a base stands at the x of its peak sample, so both share one conversion. These
 * are trace coordinates: the scroll offset is kept apart in FScrollX. The host window learns of
 * activity through two callbacks and reads the state back through plain getters.
 */
#pragma once
// The trace view and editor: four curves under the base letters and position numbers, shaded masked ends,
// free zoom and horizontal scrolling; bases selected, typed, inserted, deleted and masked, every edit undone.
#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alignment/trace/TraceData.h"

class QPainter;

namespace kest {

enum TTraceUndoKind : uint8_t { ukDelete, ukReplace, ukInsert, ukReverse, ukLeftClip, ukRightClip, ukClips };

// One record shape for all kinds in TTraceUndoKind. A default-built item reads as a ukDelete at
// position 0 with a zero Base, so Kind has to be set for anything else.
struct TUndoItem {
  TTraceUndoKind Kind = ukDelete;
  int32_t Position = 0;
  char Base = 0;
  int32_t Location = 0;
  int32_t LeftClip = 0;
  int32_t RightClip = 0;
  bool Linked = false;
};
using TUndoList = std::vector<TUndoItem>;

class TTraceEdit : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(bool EditEnabled MEMBER EditEnabled)
  Q_PROPERTY(double HorzScale READ HorzScale WRITE SetHorzScale)
  Q_PROPERTY(double VertScale READ VertScale WRITE SetVertScale)
  Q_PROPERTY(QColor MaskColor MEMBER MaskColor)
  Q_PROPERTY(int LineWidth READ LineWidth WRITE SetLineWidth)
  Q_PROPERTY(QFont Font READ font WRITE setFont)
 public:
  explicit TTraceEdit(QWidget* parent = nullptr);
  ~TTraceEdit() override;

  bool EditEnabled = false;
  QColor MaskColor{0xC0, 0xC0, 0xC0};
  // Both callbacks start empty, and calling an empty std::function throws std::bad_function_call,
  // so a call needs a test first.
  std::function<void()> OnChange;
  std::function<void()> OnMoved;

  void SetData(std::unique_ptr<TTraceData> data);
  bool IsEmpty() const { return !FData; }
  // Borrowed pointer, null while IsEmpty is true. The widget's unique_ptr keeps ownership, so
  // callers must not delete it.
  TTraceData* Data() const { return FData.get(); }
  bool Modified() const { return FModified; }
  // A reference to the live list, not a snapshot: copy it if it has to outlast further edits.
  const TUndoList& UndoList() const { return FUndoList; }

  double HorzScale() const { return FHorzScale; }
  double VertScale() const { return FVertScale; }
  void SetHorzScale(double v);
  void SetVertScale(double v);
  int LineWidth() const { return FLineWidth; }
  void SetLineWidth(int w);

  // Geometry: font height, text band, vertical divisor, a sample's y, a sample's and a base's trace x.
  int FontHeight() const;
  // Two and a half font heights, cut to a whole pixel: a height of 15 gives 37.
  int TextBand() const { return static_cast<int>(2.5 * FontHeight()); }
  static int VerticalDivisor(int maxValue, int clientHeight, int textBand);
  int SampleY(int value) const;
  // The product is cut, not rounded: at scale 1.25, sample 101 lands on 126. Neighbouring samples
  // can share one x when the scale is below 1.
  int SampleX(int i) const { return static_cast<int>(i * FHorzScale); }
  // Reads FData and PeakPos unchecked, so a trace has to be loaded and i has to be a valid base
  // index.
  int BaseX(int i) const { return SampleX(FData->PeakPos[i]); }
  // The bases that carry position numbers, with their numbers (counted from the first unmasked base).
  std::vector<std::pair<int, int>> PositionNumbers() const;

  void CalcPoints();
  const std::array<std::vector<QPoint>, 4>& Points() const { return FPoints; }
  void DrawTo(QPainter& p, int left, int top, int destX, int right);
  int GetScrollX() const { return FScrollX; }
  void SetScrollX(int x);
  int MaxScrollX() const { return FMaxScrollX; }
  int ScrollStep() const;
  void UpdateScrollRange();
  int BaseAtPixel(int x) const;
  int AverageBaseSpacing() const;

  int SelStart() const { return FSelStart; }
  int SelLength() const { return FSelLength; }
  int CaretX() const { return FCaretX; }
  void SetSelStart(int i);
  void SetSelLength(int n);
  void SetCaretX(int x);
  std::string GetSelectedText() const;

  void DeleteSelection();
  void ReplaceBase(char c);
  void InsertBase(char c);
  void ReverseComplement();
  void ApplyLeftMask();
  void ApplyRightMask();
  void ClearLeftMask();
  void ClearRightMask();
  void ClearMask();
  void Undo();

  void RemoveBase(int i);
  void PutBase(char c);
  void PutInsertedBase(int i, char c, int peak);
  void DoReverseComplement();
  void SetLeftClip(int v);
  void SetRightClip(int v);

  bool Find(const std::string& s);
  bool FindNext(const std::string& s);
  bool FindPrev(const std::string& s);

  // Put on the clipboard and returned.
  std::string CopyFASTA();
  std::string CopyText();
  std::string CopySelection();

  bool LoadFromFile(const std::string& fileName);
  void SaveToSCF(const std::string& fileName);
  void ExportFASTA(const std::string& fileName);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  bool Hits(int i, int m) const;
  bool InLetterBand(int y) const;
  void Select(int start, int length);
  void DrawPicture(QPainter& p, int left, int right, int dx, int top, bool onScreen);
  bool MatchAt(int i, const std::string& s) const;
  void Found(int i, int len);
  int ClientWidth() const;
  int ClientHeight() const;

  std::unique_ptr<TTraceData> FData;
  std::array<std::vector<QPoint>, 4> FPoints;
  double FHorzScale = 1.25;
  double FVertScale = 1.0;
  int FLineWidth = 1;
  int FScrollX = 0;
  int FMaxScrollX = 0;
  // A negative start means that no base is selected. The length starts at 1 even so, which is why
  // the start has to be tested before the length is used.
  int FSelStart = -1;
  int FSelLength = 1;
  int FCaretX = -1;
  int FMouseX = -1;
  int FMouseY = -1;
  int FPointsFontHeight = -1;
  bool FModified = false;
  TUndoList FUndoList;
  bool FBaseDrag = false;
  int FDragBase = 0;
  bool FRubberBand = false;
  QPoint FBandStart;
  bool FSettingScroll = false;
};

}  // namespace kest
