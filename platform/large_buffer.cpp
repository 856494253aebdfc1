#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace orna {

void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // a refusal is harmless
#else
  (void)data;
  (void)bytes;
#endif
}

void* AllocateLarge(std::size_t size, bool zeroed, LargeRelease& release) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (size >= kLargeBufferBytes) {
    const std::size_t whole = (size + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped with a huge page to spare, and the spare cut off both ends, so
    // that what stays starts on a 2 MiB boundary.
    void* const mapped = mmap(nullptr, whole + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
      const std::uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
      if (aligned > begin) munmap(mapped, aligned - begin);
      const std::uintptr_t tail = begin + whole + kHugePage - (aligned + whole);
      if (tail > 0) munmap(reinterpret_cast<void*>(aligned + whole), tail);
      void* const p = reinterpret_cast<void*>(aligned);
      AdviseHugePages(p, whole);
      release = LargeRelease(whole);
      return p;  // fresh pages are zero
    }
  }
  void* const p = zeroed ? std::calloc(size, 1) : std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  release = LargeRelease(0);
  return p;
}

void LargeRelease::operator()(void* p) const {
  if (mapped_ != 0) munmap(p, mapped_);
  else std::free(p);
}

}  // namespace orna
