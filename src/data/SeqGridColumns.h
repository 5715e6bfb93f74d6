#pragma once
// The leading, non-site columns of a sequence grid: captions, visibility, sort state, pressed look and
// initial width. Grid column n is the n-th visible model column; site columns follow them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TColList;

class TCol {
 public:
  TCol() = default;
  void Assign(const TCol& source);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  // 0 becomes 1, 1 becomes 2, 2 becomes 1: a click never returns a column to unsorted.
  void CycleSortState();

  std::string Caption;
  int32_t SortState = 0;  // 0 unsorted, 1 ascending, 2 descending
  bool Pressed = false;
  int32_t DefaultWidth = 80;
  TColList* Owner = nullptr;

 private:
  bool FVisible = true;
};

class TColList {
 public:
  // The owner's notice of every change of membership or of a member's visibility; may be empty.
  explicit TColList(std::function<void()> columnsChanged = {}) : FColumnsChanged(std::move(columnsChanged)) {}
  TColList(const TColList&) = delete;
  TColList& operator=(const TColList&) = delete;

  // visible: whether the new column shows (the alignment editor adds its label columns shown).
  TCol* Add(const std::string& caption, bool visible = true);
  void AddCol(std::unique_ptr<TCol> col);
  void Clear();
  // Nothing happens when the source has no columns; otherwise a deep copy, with the source's owner notice.
  void Assign(const TColList& source);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t VisibleCount() const;
  // Raises "Accessing a col that does not exist!" outside 0 to Count - 1.
  TCol* GetItems(int32_t index) const;
  TCol* GetVisibleItem(int32_t n) const;
  int32_t VisibleIndexOf(const TCol* col) const;
  void Notify() const;

 private:
  std::vector<std::unique_ptr<TCol>> FItems;
  std::function<void()> FColumnsChanged;
};

}  // namespace kest
