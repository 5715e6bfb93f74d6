#pragma once
// Large arrays that are filled soon after they are made. On virtual machines, taking fresh memory a page
// fault at a time costs more than filling it: these map it whole, ask for huge pages, and fault it in with
// one call per piece.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace kest {

// count zeroed doubles, faulted in on up to threads threads; freed with their last owner. Raises
// std::bad_alloc when the memory cannot be had.
std::shared_ptr<double[]> NewFaultedInDoubles(std::size_t count, int threads);

// Faults in the pages of [begin, end) for writing, their contents left as they are. A kernel without the
// call, or a range it refuses, only loses the speed.
void PrefaultForWriting(const char* begin, const char* end);

// A block of its own mapping for a large array, so that freeing it gives the memory back and leaves the
// heap's thresholds as they were; small blocks come from the heap. The last large block freed is kept for
// the next of its size (to 2 MB), until ReleaseSpareBlock. Raises std::bad_alloc.
void* NewMappedBlock(std::size_t bytes, std::size_t alignment);
void DeleteMappedBlock(void* p, std::size_t bytes, std::size_t alignment) noexcept;
void ReleaseSpareBlock() noexcept;

// Small objects made by the million: while a TBlockObjectScope lives on a thread, the objects made there lie
// side by side in mapped blocks of up to 16 MB (huge-page advised) in place of a thread heap, which grows a
// page and a system call at a time; elsewhere they come from the heap. A block goes back to the system with
// the last of its objects, on whichever thread frees it. Raises std::bad_alloc.
void* NewBlockObject(std::size_t bytes);
void DeleteBlockObject(void* p) noexcept;

// Scopes nest: the block being filled is let go as the outermost ends.
class TBlockObjectScope {
 public:
  TBlockObjectScope();
  ~TBlockObjectScope();
  TBlockObjectScope(const TBlockObjectScope&) = delete;
  TBlockObjectScope& operator=(const TBlockObjectScope&) = delete;
};

template <class T>
struct TMappedAllocator {
  using value_type = T;
  static constexpr std::size_t kSize = sizeof(T);  // NOLINT(bugprone-sizeof-expression): T may be a pointer
  TMappedAllocator() = default;
  template <class U>
  TMappedAllocator(const TMappedAllocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / kSize) throw std::bad_alloc();
    return static_cast<T*>(NewMappedBlock(n * kSize, alignof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { DeleteMappedBlock(p, n * kSize, alignof(T)); }
  template <class U>
  bool operator==(const TMappedAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

// Storage whose elements are left as they are when it grows, for arrays whose every element is written
// before it is read: zeroing first would touch every new page once more, on one thread.
template <class T>
struct TUninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUninitAllocator<U>;
  };
  TUninitAllocator() = default;
  template <class U>
  TUninitAllocator(const TUninitAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

}  // namespace kest
