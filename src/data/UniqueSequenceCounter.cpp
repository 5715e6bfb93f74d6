/*
 * Counts distinct sequences per group by hash and comparison. Initialize hashes the first
 * FSiteCount bytes of each sequence, then files it under its group id and hash unless an equal one
 * is already there. DistinctCount, which needs that step first, adds up the bucket sizes of one
 * group. Equal hashes only lead to a byte comparison, so a collision costs time but does not
 * change the count.
 */
#include "data/UniqueSequenceCounter.h"

#include <cstring>
#include <utility>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;

}  // namespace

uint64_t Fnv1aHash64(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  uint64_t h = kFnvOffset;
  for (std::size_t i = 0; i < length; ++i) {
    h ^= bytes[i];
    h *= kFnvPrime;
  }
  return h;
}

namespace {

// FNV-1a of four sequences at once: each hash is a serial chain of multiplies, and four independent chains
// keep the multiplier busy.
void Fnv1aHash64x4(const char* const* seqs, std::size_t length, uint64_t* out) {
  uint64_t h0 = kFnvOffset, h1 = kFnvOffset, h2 = kFnvOffset, h3 = kFnvOffset;
  const auto* p0 = reinterpret_cast<const unsigned char*>(seqs[0]);
  const auto* p1 = reinterpret_cast<const unsigned char*>(seqs[1]);
  const auto* p2 = reinterpret_cast<const unsigned char*>(seqs[2]);
  const auto* p3 = reinterpret_cast<const unsigned char*>(seqs[3]);
  for (std::size_t i = 0; i < length; ++i) {
    // The order, XOR before multiply, must match Fnv1aHash64: one list is hashed partly here and
    // partly there, and equal sequences would otherwise land in different buckets.
    h0 = (h0 ^ p0[i]) * kFnvPrime;
    h1 = (h1 ^ p1[i]) * kFnvPrime;
    h2 = (h2 ^ p2[i]) * kFnvPrime;
    h3 = (h3 ^ p3[i]) * kFnvPrime;
  }
  out[0] = h0;
  out[1] = h1;
  out[2] = h2;
  out[3] = h3;
}

}  // namespace

bool TSequenceData::Equals(const char* other) const {
  // The pointer test spares the comparison when a list names the same text twice. With SiteCount 0
  // all sequences are equal.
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
    // A negative count passes here and is refused by the constructor that receives the pointers.
    // The message numbers sequences from 1.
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
  // Allows a second call with another grouping; old groups would otherwise add to the counts.
  FGroups.clear();
  const auto length = static_cast<std::size_t>(FSiteCount);
  const std::size_t count = FSequenceList.size();
  std::vector<uint64_t> hashes(count);
  std::size_t i = 0;
  // Ten sequences make two batches of four, and the loop below hashes the remaining two.
  for (; i + 4 <= count; i += 4) Fnv1aHash64x4(FSequenceList.data() + i, length, hashes.data() + i);
  for (; i < count; ++i) hashes[i] = Fnv1aHash64(FSequenceList[i], length);
  for (i = 0; i < count; ++i) {
    const char* seq = FSequenceList[i];
    // Indexing creates the group and bucket on first use, so a group exists only if some sequence
    // carries its id.
    std::vector<TSequenceData>& bucket = FGroups[FGroupIds[i]][hashes[i]];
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
  // An unknown id raises an error rather than giving 0, since each stored group holds at least one
  // sequence.
  if (it == FGroups.end()) throw EKestError(Format("No sequence has the group id %d", groupId));
  std::size_t total = 0;
  for (const auto& [hash, bucket] : it->second) total += bucket.size();
  return static_cast<int32_t>(total);
}

}  // namespace kest
