#pragma once
// Sizes the columns of a grid to the width of given texts and lets the last column take the rest of the
// grid's width, or give width back when the grid shrinks, never narrower than its own text.
#include <cstdint>
#include <string>
#include <vector>

class QTableView;

namespace kest {

class TGridColumnResizer {
 public:
  TGridColumnResizer() = default;
  virtual ~TGridColumnResizer() = default;

  int32_t MinColumnWidth = 24;
  int32_t TextMargin = 8;  // on each side of a text
  std::vector<int32_t> ColumnWidths;

  virtual int ColumnCount() const;
  // Pixels of the text in the grid's font.
  virtual int TextWidth(const std::string& text) const;
  virtual void ComputeWidths();
  virtual void ApplyWidths();
  virtual int TotalWidth() const;
  // One text per column; the grid and the texts are held for the call only.
  virtual void AutoSizeColumns(QTableView* grid, const std::vector<std::string>& texts);
  virtual void StretchLastColumn(QTableView* grid);
  // Grows the last column to fill the target width, or narrows it (to no less than the text's width).
  virtual void FitLastColumn(QTableView* grid, const std::string& lastColumnText, int targetWidth);

 protected:
  QTableView* Grid = nullptr;
  const std::vector<std::string>* Texts = nullptr;

 private:
  // Holds the grid for one call, and gives back the one held before.
  class THold {
   public:
    THold(TGridColumnResizer& r, QTableView* grid, const std::vector<std::string>* texts);
    ~THold();

   private:
    TGridColumnResizer& FR;
    QTableView* FGrid;
    const std::vector<std::string>* FTexts;
  };
};

}  // namespace kest
