#include "core/FreshMemory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/ThreadRanges.h"

namespace kest {

void PrefaultForWriting(const char* begin, const char* end) {
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  static std::atomic<bool> unsupported{false};
  constexpr uintptr_t kPage = 4096;
  const uintptr_t from = reinterpret_cast<uintptr_t>(begin) & ~(kPage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(end) + kPage - 1) & ~(kPage - 1);
  if (to <= from || unsupported.load(std::memory_order_relaxed)) return;
  if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0 && errno == EINVAL)
    unsupported.store(true, std::memory_order_relaxed);
#else
  (void)begin;
  (void)end;
#endif
}

namespace {

// Below this a block comes from the heap.
constexpr std::size_t kMappedBlockMin = std::size_t{1} << 20;
// Mappings are made in whole huge pages, so that blocks of about one size (the records of trees of
// about one size) fit one mapping.
constexpr std::size_t kMapUnit = std::size_t{2} << 20;

std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kMapUnit - 1) / kMapUnit * kMapUnit;
}

bool IsMapped(std::size_t bytes, std::size_t alignment) {
#if defined(__linux__)
  return bytes >= kMappedBlockMin && alignment <= 4096;
#else
  (void)bytes;
  (void)alignment;
  return false;
#endif
}

// The last mapped block given back, kept for the next block of its size: that one then needs no fresh
// pages, which the system would clear first.
std::mutex gSpareMutex;
void* gSpare = nullptr;
std::size_t gSpareSize = 0;

}  // namespace

void* NewMappedBlock(std::size_t bytes, std::size_t alignment) {
#if defined(__linux__)
  if (IsMapped(bytes, alignment)) {
    const std::size_t size = MappedSize(bytes);
    {
      const std::lock_guard<std::mutex> lock(gSpareMutex);
      if (gSpare && gSpareSize == size) return std::exchange(gSpare, nullptr);
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, size, MADV_HUGEPAGE);
    PrefaultForWriting(static_cast<const char*>(p), static_cast<const char*>(p) + bytes);
    return p;
  }
#endif
  return ::operator new(std::max<std::size_t>(bytes, 1), std::align_val_t(alignment));
}

void DeleteMappedBlock(void* p, std::size_t bytes, std::size_t alignment) noexcept {
  if (!p) return;
#if defined(__linux__)
  if (IsMapped(bytes, alignment)) {
    void* old = nullptr;
    std::size_t oldSize = 0;
    {
      const std::lock_guard<std::mutex> lock(gSpareMutex);
      old = std::exchange(gSpare, p);
      oldSize = std::exchange(gSpareSize, MappedSize(bytes));
    }
    if (old) ::munmap(old, oldSize);
    return;
  }
#endif
  ::operator delete(p, std::align_val_t(alignment));
}

void ReleaseSpareBlock() noexcept {
#if defined(__linux__)
  void* old = nullptr;
  std::size_t oldSize = 0;
  {
    const std::lock_guard<std::mutex> lock(gSpareMutex);
    old = std::exchange(gSpare, nullptr);
    oldSize = std::exchange(gSpareSize, 0);
  }
  if (old) ::munmap(old, oldSize);
#endif
}

namespace {

struct TObjectBlock {
  // The objects in the block, plus kOpenBlock while a scope fills it.
  std::atomic<uint64_t> Live;
  std::size_t Bytes;
};

// Each object is preceded by its block, or null for one from the heap, and keeps the heap's alignment.
constexpr std::size_t kObjectHeader = 16;
static_assert(sizeof(TObjectBlock) <= kObjectHeader && __STDCPP_DEFAULT_NEW_ALIGNMENT__ <= kObjectHeader);
constexpr uint64_t kOpenBlock = uint64_t{1} << 62;
// A thread's blocks grow from the first size to the last: a small file holds no huge page.
constexpr std::size_t kFirstObjectBlock = std::size_t{64} << 10;
constexpr std::size_t kObjectBlockMax = std::size_t{16} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The block a thread fills; the objects taken from it are counted here, not in the block, and handed over
// when it is let go.
struct TObjectFill {
  int Scopes = 0;
  TObjectBlock* Block = nullptr;
  char* Next = nullptr;
  char* End = nullptr;
  uint64_t Made = 0;
  std::size_t NextBytes = kFirstObjectBlock;
};

thread_local TObjectFill tObjectFill;

void FreeObjectBlock(TObjectBlock* block) noexcept {
#if defined(__linux__)
  ::munmap(block, block->Bytes);
#else
  ::operator delete(block);
#endif
}

void LetGoObjectBlock(TObjectFill& fill) noexcept {
  if (!fill.Block) return;
#if defined(__linux__)
  // The rest is given back at once: a huge page of it begun would stay resident with the objects.
  const auto base = reinterpret_cast<uintptr_t>(fill.Block);
  const uintptr_t used = (reinterpret_cast<uintptr_t>(fill.Next) - base + 4095) / 4096 * 4096;
  if (used < fill.Block->Bytes &&
      ::munmap(reinterpret_cast<void*>(base + used), fill.Block->Bytes - used) == 0)
    fill.Block->Bytes = used;
#endif
  const uint64_t open = kOpenBlock - fill.Made;
  if (fill.Block->Live.fetch_sub(open, std::memory_order_acq_rel) == open) FreeObjectBlock(fill.Block);
  fill.Block = nullptr;
  fill.Next = fill.End = nullptr;
  fill.Made = 0;
}

// False when no block can be had: the object then comes from the heap.
bool OpenObjectBlock(TObjectFill& fill, std::size_t need) {
  LetGoObjectBlock(fill);
  const std::size_t bytes = std::max(fill.NextBytes, (need + kObjectHeader + 4095) / 4096 * 4096);
#if defined(__linux__)
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  // Faulted in as it is filled, a huge page at a fault: a call faulting in the whole block would hold the
  // address space's lock, which the other reading threads' mappings then wait for.
  if (bytes >= kHugePage) ::madvise(p, bytes, MADV_HUGEPAGE);
#else
  void* p = ::operator new(bytes, std::nothrow);
  if (!p) return false;
#endif
  fill.Block = ::new (p) TObjectBlock{{kOpenBlock}, bytes};
  fill.Next = static_cast<char*>(p) + kObjectHeader;
  fill.End = static_cast<char*>(p) + bytes;
  fill.NextBytes = std::min(2 * bytes, kObjectBlockMax);
  return true;
}

}  // namespace

void* NewBlockObject(std::size_t bytes) {
  const std::size_t need = kObjectHeader + (bytes + kObjectHeader - 1) / kObjectHeader * kObjectHeader;
  TObjectFill& fill = tObjectFill;
  char* p;
  TObjectBlock* block = nullptr;
  if (fill.Scopes > 0 &&
      (static_cast<std::size_t>(fill.End - fill.Next) >= need || OpenObjectBlock(fill, need))) {
    p = fill.Next;
    fill.Next += need;
    ++fill.Made;
    block = fill.Block;
  } else {
    p = static_cast<char*>(::operator new(need));
  }
  *reinterpret_cast<TObjectBlock**>(p) = block;
  return p + kObjectHeader;
}

void DeleteBlockObject(void* p) noexcept {
  if (!p) return;
  char* const start = static_cast<char*>(p) - kObjectHeader;
  TObjectBlock* const block = *reinterpret_cast<TObjectBlock**>(start);
  if (!block) {
    ::operator delete(start);
    return;
  }
  if (block->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeObjectBlock(block);
}

TBlockObjectScope::TBlockObjectScope() {
  ++tObjectFill.Scopes;
}

TBlockObjectScope::~TBlockObjectScope() {
  TObjectFill& fill = tObjectFill;
  if (--fill.Scopes > 0) return;
  LetGoObjectBlock(fill);
  fill.NextBytes = kFirstObjectBlock;
}

std::shared_ptr<double[]> NewFaultedInDoubles(std::size_t count, int threads) {
  if (count == 0) return std::shared_ptr<double[]>(new double[1]());
#if defined(__linux__)
  if (count > SIZE_MAX / sizeof(double)) throw std::bad_alloc();
  const std::size_t bytes = count * sizeof(double);
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  std::shared_ptr<double[]> block(static_cast<double*>(p), [bytes](double* q) { ::munmap(q, bytes); });
  ::madvise(p, bytes, MADV_HUGEPAGE);
  // Pieces of whole huge pages, taken on demand.
  constexpr std::size_t kPiece = std::size_t{32} << 20;
  const std::size_t pieces = (bytes + kPiece - 1) / kPiece;
  const char* const base = static_cast<const char*>(p);
  RunPiecesOnDemand(threads, static_cast<int64_t>(pieces), [&](int64_t piece) {
    const auto i = static_cast<std::size_t>(piece);
    PrefaultForWriting(base + i * kPiece, base + std::min(bytes, (i + 1) * kPiece));
  });
  return block;
#else
  (void)threads;
  return std::shared_ptr<double[]>(new double[count]());
#endif
}

}  // namespace kest
