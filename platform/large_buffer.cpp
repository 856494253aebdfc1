#include "platform/large_buffer.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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

namespace {

// Mapped blocks given back during a run, kept on their thread for the next
// pass of the same run (each group list needs the same arrays again, and
// fresh pages cost the kernel a clearing each), until ReleaseLargeScratch.
struct Block {
  void* p;
  std::size_t bytes;
};
constexpr std::size_t kSpareBlocks = 4;
struct SpareBlocks {
  std::vector<Block> blocks;
  void ReleaseAll() {
    for (const Block& b : blocks) munmap(b.p, b.bytes);
    blocks.clear();
  }
  ~SpareBlocks() { ReleaseAll(); }
};
SpareBlocks& Spare() {
  thread_local SpareBlocks spare;
  return spare;
}

}  // namespace

void ReleaseLargeScratch() { Spare().ReleaseAll(); }

void ReturnFreeHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

std::size_t LargeScratchBytes() {
  std::size_t bytes = 0;
  for (const Block& b : Spare().blocks) bytes += b.bytes;
  return bytes;
}

void* AllocateLarge(std::size_t size, bool zeroed, LargeRelease& release) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // WebAssembly has no pages to map: emscripten's mmap hands out memory of
  // its heap that an munmap of part of it (the trimmed ends) or from inside
  // it never gives back, so every block mapped here would stay taken and
  // the heap would grow by a few texts a run. There the heap's own
  // allocator serves.
#ifndef __EMSCRIPTEN__
  if (size >= kLargeBufferBytes) {
    const std::size_t whole = (size + kHugePage - 1) / kHugePage * kHugePage;
    // The smallest spare block that holds it, if it is not twice too large.
    std::vector<Block>& spare = Spare().blocks;
    auto best = spare.end();
    for (auto it = spare.begin(); it != spare.end(); ++it)
      if (it->bytes >= whole && it->bytes <= 2 * whole && (best == spare.end() || it->bytes < best->bytes)) best = it;
    if (best != spare.end()) {
      const Block b = *best;
      spare.erase(best);
      if (zeroed) std::memset(b.p, 0, size);
      release = LargeRelease(b.bytes);
      return b.p;
    }
    // None fits: the ones kept would only add to the peak.
    Spare().ReleaseAll();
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
      // Huge pages only where the block fills them: the tail of its last
      // 2 MiB stays in small pages, resident only as far as it is used.
      AdviseHugePages(p, size);
      release = LargeRelease(whole);
      return p;  // fresh pages are zero
    }
  }
#else
  (void)kHugePage;
#endif
  void* const p = zeroed ? std::calloc(size, 1) : std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  release = LargeRelease(0);
  return p;
}

void LargeRelease::operator()(void* p) const {
  if (mapped_ == 0) {
    std::free(p);
    return;
  }
  std::vector<Block>& spare = Spare().blocks;
  if (spare.size() < kSpareBlocks)
    spare.push_back({p, mapped_});
  else
    munmap(p, mapped_);
}

}  // namespace orna
