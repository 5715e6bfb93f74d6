/*
 * Keeps grid columns in a list that owns them and reports changes through one callback,
 * FColumnsChanged. A column reaches the callback through Owner, which AddCol and the list's Assign
 * set, so a column outside a list changes silently.
 */
#include "data/SeqGridColumns.h"

#include "core/KestErrors.h"

namespace kest {

// Owner is not copied, and setting FVisible directly sends no notice.
void TCol::Assign(const TCol& source) {
  Caption = source.Caption;
  SortState = source.SortState;
  Pressed = source.Pressed;
  FVisible = source.FVisible;
  DefaultWidth = source.DefaultWidth;
}

void TCol::SetVisible(bool value) {
  FVisible = value;
  if (Owner) Owner->Notify();
}

void TCol::CycleSortState() {
  // From 0 the states run 1, 2, 1, 2; none leads back to 0.
  SortState = SortState == 1 ? 2 : 1;
}

TCol* TColList::Add(const std::string& caption, bool visible) {
  auto col = std::make_unique<TCol>();
  col->Caption = caption;
  // Before it joins the list: one notice for the new column, not two.
  col->SetVisible(visible);
  TCol* raw = col.get();
  AddCol(std::move(col));
  return raw;
}

void TColList::AddCol(std::unique_ptr<TCol> col) {
  col->Owner = this;
  FItems.push_back(std::move(col));
  Notify();
}

void TColList::Clear() {
  FItems.clear();
  Notify();
}

void TColList::Assign(const TColList& source) {
  // An empty source changes nothing and sends no notice.
  if (source.FItems.empty()) return;
  FItems.clear();
  FColumnsChanged = source.FColumnsChanged;
  for (const auto& c : source.FItems) {
    auto copy = std::make_unique<TCol>();
    copy->Assign(*c);
    copy->Owner = this;
    FItems.push_back(std::move(copy));
  }
  Notify();
}

int32_t TColList::VisibleCount() const {
  int32_t n = 0;
  for (const auto& c : FItems) n += c->Visible() ? 1 : 0;
  return n;
}

TCol* TColList::GetItems(int32_t index) const {
  if (index < 0 || index >= Count()) throw EKestError("Accessing a col that does not exist!");
  return FItems[static_cast<std::size_t>(index)].get();
}

// Counts n down over visible columns: for hidden, shown, shown, n = 1 gives the third. Null when
// there are too few.
TCol* TColList::GetVisibleItem(int32_t n) const {
  for (const auto& c : FItems)
    if (c->Visible() && n-- == 0) return c.get();
  return nullptr;
}

int32_t TColList::VisibleIndexOf(const TCol* col) const {
  int32_t n = 0;
  for (const auto& c : FItems) {
    if (!c->Visible()) continue;
    if (c.get() == col) return n;
    ++n;
  }
  return -1;
}

void TColList::Notify() const {
  if (FColumnsChanged) FColumnsChanged();
}

}  // namespace kest
