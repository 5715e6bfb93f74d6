#include "data/UniqueSequenceCounter.h"

#include <cstring>
#include <utility>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

uint64_t Fnv1aHash64(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  uint64_t h = 14695981039346656037ULL;
  for (std::size_t i = 0; i < length; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ULL;
  }
  return h;
}

bool TSequenceData::Equals(const char* other) const {
  return other == Data || std::memcmp(other, Data, static_cast<std::size_t>(SiteCount)) == 0;
}

TUniqueSequenceCounter::TUniqueSequenceCounter(std::vector<const char*> sequences, int32_t siteCount)
    : FSequenceList(std::move(sequences)),
      FSiteCount(siteCount),
      FSequenceCount(static_cast<int32_t>(FSequenceList.size())) {
  if (siteCount < 0)
    throw EKestError(Format("Invalid site count %d for counting distinct sequences", siteCount));
}

namespace {

std::vector<const char*> PointersInto(const std::vector<std::string>& sequences, int32_t siteCount) {
  std::vector<const char*> result;
  result.reserve(sequences.size());
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    if (siteCount > 0 && sequences[i].size() < static_cast<std::size_t>(siteCount))
      throw EKestError(Format("Sequence %d has %d sites where %d are compared", static_cast<int64_t>(i + 1),
                              static_cast<int64_t>(sequences[i].size()), siteCount));
    result.push_back(sequences[i].data());
  }
  return result;
}

}  // namespace

TUniqueSequenceCounter::TUniqueSequenceCounter(const std::vector<std::string>& sequences, int32_t siteCount)
    : TUniqueSequenceCounter(PointersInto(sequences, siteCount), siteCount) {}

void TUniqueSequenceCounter::Initialize(const std::vector<int32_t>& groupIds) {
  if (groupIds.size() != FSequenceList.size())
    throw EKestError(Format("%d group ids given for %d sequences", static_cast<int64_t>(groupIds.size()),
                            static_cast<int64_t>(FSequenceList.size())));
  FGroupIds = groupIds;
  FGroups.clear();
  const auto length = static_cast<std::size_t>(FSiteCount);
  for (std::size_t i = 0; i < FSequenceList.size(); ++i) {
    const char* seq = FSequenceList[i];
    std::vector<TSequenceData>& bucket = FGroups[FGroupIds[i]][Fnv1aHash64(seq, length)];
    bool found = false;
    for (const TSequenceData& d : bucket) {
      if (d.Equals(seq)) {
        found = true;
        break;
      }
    }
    if (!found) bucket.emplace_back(seq, FSiteCount);
  }
  FInitialized = true;
}

int32_t TUniqueSequenceCounter::DistinctCount(int32_t groupId) const {
  if (!FInitialized) throw EKestError("Developer error: TUniqueSequenceCounter was not properly initialized");
  const auto it = FGroups.find(groupId);
  if (it == FGroups.end()) throw EKestError(Format("No sequence has the group id %d", groupId));
  std::size_t total = 0;
  for (const auto& [hash, bucket] : it->second) total += bucket.size();
  return static_cast<int32_t>(total);
}

}  // namespace kest
