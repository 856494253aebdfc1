// Large text buffers and scratch arrays. A run over a long text fills tens of
// megabytes of fresh memory; with 4 KiB pages the kernel takes one page
// fault per page, and on a virtual machine those faults cost more than the
// work done in the memory. Asking for transparent huge pages makes it one
// fault per 2 MiB.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace orna {

// Below this a buffer is left to the allocator as it comes.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{1} << 20;

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes)
// with huge pages. Only a hint: nothing changes where the kernel says no.
void AdviseHugePages(void* data, std::size_t bytes);

// Makes room for at least n elements in a string or vector, with the hint
// for a large buffer, before the first write touches it.
template <class Container>
void ReserveLarge(Container& c, std::size_t n) {
  if (c.capacity() >= n) return;
  c.reserve(n);
  const std::size_t bytes = c.capacity() * sizeof(*c.data());
  if (bytes >= kLargeBufferBytes) AdviseHugePages(c.data(), bytes);
}

// Scratch arrays of plain numbers, freed when they go out of scope. A large
// one is mapped from the kernel on whole 2 MiB pages of its own: all of it can
// be backed by huge pages (a buffer from malloc is not aligned, and the pages
// at its two ends stay small), it comes zeroed without a write, and it goes
// back to the kernel when freed, where malloc might keep it in its heap.
// NewLargeArray leaves the numbers as they come; NewZeroedLargeArray gives
// zeros.
class LargeRelease {
 public:
  LargeRelease(std::size_t mappedBytes = 0) : mapped_(mappedBytes) {}
  void operator()(void* p) const;

 private:
  std::size_t mapped_;  // 0: from malloc
};
template <class T>
using LargeArray = std::unique_ptr<T[], LargeRelease>;

// size bytes, zeroed or not, and how to give them back.
void* AllocateLarge(std::size_t size, bool zeroed, LargeRelease& release);

template <class T>
LargeArray<T> NewLargeArray(std::size_t n, bool zeroed = false) {
  static_assert(std::is_trivial_v<T>);
  LargeRelease release;
  void* p = AllocateLarge((n == 0 ? 1 : n) * sizeof(T), zeroed, release);
  return LargeArray<T>(static_cast<T*>(p), release);
}

template <class T>
LargeArray<T> NewZeroedLargeArray(std::size_t n) {
  return NewLargeArray<T>(n, true);
}

// Gives the blocks that this thread keeps between the passes of a run back
// to the kernel; the end of every analysis run calls it, so a run leaves no
// scratch behind (at most a few blocks are kept even within a run).
void ReleaseLargeScratch();
// The bytes this thread keeps so.
std::size_t LargeScratchBytes();

// Gives the free pages of the allocator's heap back to the kernel. Once a
// block of megabytes that had a mapping of its own is freed, glibc raises
// its threshold for such mappings to that size, so that what a pass frees
// afterwards (arrays of a megabyte or two) stays in its heap, resident, for
// the rest of the run. Where the allocator cannot, nothing happens.
void ReturnFreeHeap();

}  // namespace orna
