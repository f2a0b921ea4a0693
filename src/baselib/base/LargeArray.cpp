// Storage of the large arrays: a mapping of its own, 2 MiB-aligned and advised to use large
// pages, above mapped_bytes; the heap below it.
#include "base/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
constexpr size_t large_page = size_t{2} << 20;
}  // namespace

void* large_array::acquire(size_t bytes, bool& mapped) {
  mapped = false;
  if (bytes < mapped_bytes) return std::malloc(bytes == 0 ? 1 : bytes);
  // Whole large pages: the mapping is rounded up to them, so that every page of it can be one.
  const size_t length = (bytes + large_page - 1) / large_page * large_page;
  // Mapped with one spare large page, then trimmed to an aligned start.
  void* raw = mmap(nullptr, length + large_page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return std::malloc(bytes);
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (base + large_page - 1) / large_page * large_page;
  if (start > base) munmap(raw, start - base);
  const uintptr_t end = start + length;
  const uintptr_t raw_end = base + length + large_page;
  if (raw_end > end) munmap(reinterpret_cast<void*>(end), raw_end - end);
  void* p = reinterpret_cast<void*>(start);
  // A hint: where the system keeps large pages only for advised ranges this asks for them;
  // elsewhere it changes nothing.
  madvise(p, length, MADV_HUGEPAGE);
  mapped = true;
  return p;
}

void large_array::release(void* p, size_t bytes, bool mapped) noexcept {
  if (!p) return;
  if (!mapped) {
    std::free(p);
    return;
  }
  const size_t length = (bytes + large_page - 1) / large_page * large_page;
  munmap(p, length);
}
