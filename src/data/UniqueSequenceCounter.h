#pragma once
// Counts the distinct sequences of each group by FNV-1a hashing, comparing bytes only within a hash bucket.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kest {

// 64-bit FNV-1a over the bytes.
uint64_t Fnv1aHash64(const void* data, std::size_t length);

// One distinct sequence of a bucket; the text belongs to the caller.
class TSequenceData {
 public:
  TSequenceData(const char* data, int32_t siteCount) : Data(data), SiteCount(siteCount) {}
  bool Equals(const char* other) const;
  const char* Data;
  int32_t SiteCount;
};

class TUniqueSequenceCounter {
 public:
  // Two sequences are the same when their first siteCount bytes are; the pointers stay the caller's and
  // must outlive the counter.
  TUniqueSequenceCounter(std::vector<const char*> sequences, int32_t siteCount);
  // Keeps pointers into the strings, each of which must hold at least siteCount characters.
  TUniqueSequenceCounter(const std::vector<std::string>& sequences, int32_t siteCount);

  // One group id per sequence, in list order.
  void Initialize(const std::vector<int32_t>& groupIds);
  int32_t DistinctCount(int32_t groupId) const;
  bool Initialized() const { return FInitialized; }
  int32_t SequenceCount() const { return FSequenceCount; }
  int32_t SiteCount() const { return FSiteCount; }

 private:
  using TBucketMap = std::unordered_map<uint64_t, std::vector<TSequenceData>>;
  bool FInitialized = false;
  std::vector<const char*> FSequenceList;
  int32_t FSiteCount;
  int32_t FSequenceCount;
  std::vector<int32_t> FGroupIds;
  std::unordered_map<int32_t, TBucketMap> FGroups;
};

}  // namespace kest
