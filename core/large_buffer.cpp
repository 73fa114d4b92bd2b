#include "core/large_buffer.h"

#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace znt {
namespace {

#ifdef __linux__
constexpr std::size_t kLargePage = std::size_t{2} << 20;
// From this size on a buffer is rounded up to whole large pages: one large page is
// cleared faster than the 256 small pages it replaces fault in.
constexpr std::size_t kLargePageFrom = std::size_t{1} << 20;

bool UsesLargePages(std::size_t size) {
  return size >= kLargePageFrom && size <= static_cast<std::size_t>(-1) - 2 * kLargePage;
}
std::size_t RoundedToLargePages(std::size_t size) {
  return (size + kLargePage - 1) / kLargePage * kLargePage;
}
#endif

}  // namespace

void* AllocateLargeBuffer(std::size_t size) {
#ifdef __linux__
  if (UsesLargePages(size)) {
    // A mapping of its own, which goes back to the system when freed: taken from the
    // heap, such buffers left it fragmented, and a window that calculates again and
    // again grew by a table's size each time. One large page more is mapped, so that an
    // aligned start lies inside; the rest is given back at once.
    const std::size_t rounded = RoundedToLargePages(size);
    void* const mapped = mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* const start = static_cast<char*>(mapped);
    const std::size_t lead =
        (kLargePage - reinterpret_cast<std::uintptr_t>(mapped) % kLargePage) % kLargePage;
    char* const buffer = start + lead;
    if (lead != 0) munmap(start, lead);
    munmap(buffer + rounded, kLargePage - lead);  // never empty: lead < kLargePage
    // Only advice: where large pages are off or none are free, small ones are used.
    (void)madvise(buffer, rounded, MADV_HUGEPAGE);
    return buffer;
  }
#endif
  return ::operator new(size);
}

void FreeLargeBuffer(void* buffer, [[maybe_unused]] std::size_t size) noexcept {
#ifdef __linux__
  if (UsesLargePages(size)) {
    munmap(buffer, RoundedToLargePages(size));
    return;
  }
#endif
  ::operator delete(buffer);
}

}  // namespace znt
