/*
 * Copies appended text into a list of fixed-size chunks, opening a new chunk once the last one is
 * full, and keeps a running length so that the joined string is reserved in one step.
 */
#include "data/KestStringBuilder.h"

#include <algorithm>
#include <cstring>

namespace kest {

void TKestStringBuilder::Add(std::string_view text) {
  if (text.empty()) return;
  if (FChunks.empty()) FChunks.push_back(std::make_unique<TChunk>());
  FTotalLength += static_cast<int64_t>(text.size());
  while (!text.empty()) {
    if (FChunks.back()->Used == kChunkSize) FChunks.push_back(std::make_unique<TChunk>());
    TChunk& chunk = *FChunks.back();
    // Adding 5,000 characters to an empty builder copies 4,096 here, then 904 into a second chunk.
    const std::size_t n = std::min<std::size_t>(text.size(), kChunkSize - chunk.Used);
    std::memcpy(chunk.Data + chunk.Used, text.data(), n);
    chunk.Used += static_cast<int32_t>(n);
    text.remove_prefix(n);
  }
}

void TKestStringBuilder::AddArray(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) Add(t);
}

std::string TKestStringBuilder::GenerateString() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(FTotalLength));
  for (const auto& chunk : FChunks) out.append(chunk->Data, chunk->Used);
  return out;
}

void TKestStringBuilder::Clean() {
  FChunks.clear();
  FTotalLength = 0;
}

}  // namespace kest
