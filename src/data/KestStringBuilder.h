#pragma once
// An append-only text buffer of fixed 4,096-character chunks: appending never moves what is already there.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

class TKestStringBuilder {
 public:
  static constexpr int32_t kChunkSize = 4096;

  TKestStringBuilder() = default;
  TKestStringBuilder(const TKestStringBuilder&) = delete;
  TKestStringBuilder& operator=(const TKestStringBuilder&) = delete;

  void Add(std::string_view text);
  void AddArray(const std::vector<std::string>& texts);
  std::string GenerateString() const;
  // Frees every chunk; the builder is reusable.
  void Clean();
  int64_t TotalLength() const { return FTotalLength; }
  int32_t ChunkCount() const { return static_cast<int32_t>(FChunks.size()); }
  int32_t ChunkUsed(int32_t index) const { return FChunks.at(index)->Used; }

 private:
  struct TChunk {
    char Data[kChunkSize];
    int32_t Used = 0;
  };
  // Chunks in order of filling; the last one is the one being filled.
  std::vector<std::unique_ptr<TChunk>> FChunks;
  int64_t FTotalLength = 0;
};

}  // namespace kest
