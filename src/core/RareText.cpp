/*
 * Counts the owners of a shared text block: a new text starts at 1, a copy adds one and the last
 * release deletes the block. An empty text has no block, so a null pointer stands for it.
 */
#include "core/RareText.h"

#include <ostream>
#include <utility>

namespace kest {

TRareText::TRareText(std::string text) {
  if (!text.empty()) FShared = new TShared{{1}, std::move(text)};
}

TRareText::TRareText(const TRareText& other) noexcept : FShared(other.FShared) {
  if (FShared) FShared->Owners.fetch_add(1, std::memory_order_relaxed);
}

TRareText& TRareText::operator=(const TRareText& other) noexcept {
  TShared* const shared = other.FShared;
  // Counted before the old share is released, so that self-assignment cannot bring the count to 0
  // and delete the text.
  if (shared) shared->Owners.fetch_add(1, std::memory_order_relaxed);
  Release();
  FShared = shared;
  return *this;
}

TRareText& TRareText::operator=(TRareText&& other) noexcept {
  if (this != &other) {
    Release();
    FShared = std::exchange(other.FShared, nullptr);
  }
  return *this;
}

void TRareText::ReleaseShared() noexcept {
  if (FShared->Owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FShared;
  FShared = nullptr;
}

std::ostream& operator<<(std::ostream& out, const TRareText& t) {
  return out << t.str();
}

const std::string& TRareText::Empty() {
  static const std::string kEmpty;
  return kEmpty;
}

}  // namespace kest
