#pragma once
// The alignment grid's undo records and their list; a record marked Grouped belongs to the step of the
// record before it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kest {

class TSequence;

enum TUndoKind : uint8_t {
  ukResiduesDeleted,
  ukResiduesInserted,
  ukRowMoved,
  ukSiteMarked,
  ukSequenceInserted,
  ukSequenceDeleted,
  ukGroupNameChanged,
  ukNameChanged,
  ukCaseChanged
};

// A cell rectangle in grid coordinates.
struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

class TUndoInfo {
 public:
  TUndoKind Kind = ukResiduesDeleted;
  int32_t FromSite = 0;
  int32_t FromSeq = 0;
  int32_t ToSite = 0;
  int32_t ToSeq = 0;
  int32_t SavedCol = 0;
  int32_t SavedRow = 0;
  int32_t SavedLeftCol = 0;
  int32_t SavedTopRow = 0;
  TGridRect SavedSelection;
  // The selection anchor before a row move, so that undo gives back both the cursor and the anchor.
  int32_t SavedAnchorCol = 0;
  int32_t SavedAnchorRow = 0;
  std::vector<std::string> Texts;
  // Marks (row, site) that the recorded deletion cleared; undo puts them back.
  std::vector<std::pair<int32_t, int32_t>> ClearedMarks;
  // A deleted row with all its fields, so that undo loses none of them.
  std::shared_ptr<TSequence> SavedSequence;
  // The deleted row's DNA when it was deleted from a translated grid.
  std::optional<std::string> SavedDNA;
  // Its position when the grid was translated (-1 for none).
  int32_t SavedTranslatedFrom = -1;
  bool Grouped = false;
};

class TUndoInfoList {
 public:
  using TChange = std::function<void(int64_t firstSite)>;
  explicit TUndoInfoList(TChange onChange = {}) : OnChange(std::move(onChange)) {}

  // Appends and tells OnChange the first site whose header may have changed.
  int32_t Add(std::unique_ptr<TUndoInfo> record);
  void Delete(int32_t index);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TUndoInfo* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  TUndoInfo* Items(int32_t i) const { return FItems[static_cast<std::size_t>(i)].get(); }

  TChange OnChange;

 private:
  std::vector<std::unique_ptr<TUndoInfo>> FItems;
};

}  // namespace kest
