#include "core/large_buffer.h"

#include <cstdlib>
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
  return size >= kLargePageFrom && size <= static_cast<std::size_t>(-1) - kLargePage;
}
std::size_t RoundedToLargePages(std::size_t size) {
  return (size + kLargePage - 1) / kLargePage * kLargePage;
}
#endif

}  // namespace

void* AllocateLargeBuffer(std::size_t size) {
#ifdef __linux__
  if (UsesLargePages(size)) {
    const std::size_t rounded = RoundedToLargePages(size);
    void* const buffer = std::aligned_alloc(kLargePage, rounded);
    if (!buffer) throw std::bad_alloc();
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
    std::free(buffer);
    return;
  }
#endif
  ::operator delete(buffer);
}

}  // namespace znt
