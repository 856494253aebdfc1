// Large text buffers and scratch arrays. A run over a long text fills tens of
// megabytes of fresh memory; with 4 KiB pages the kernel takes one page
// fault per page, and on a virtual machine those faults cost more than the
// work done in the memory. Asking for transparent huge pages makes it one
// fault per 2 MiB.
#pragma once

#include <cstddef>

namespace orna {

// Below this a buffer is left to the allocator as it comes.
inline constexpr std::size_t kLargeBufferBytes = std::size_t{4} << 20;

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

}  // namespace orna
