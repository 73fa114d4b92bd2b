#include "core/large_buffer.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace znt {
namespace {

#ifdef __linux__
// From this size on a buffer is a mapping of its own.
constexpr std::size_t kOwnMappingFrom = std::size_t{1} << 20;
#endif

}  // namespace

void* AllocateLargeBuffer(std::size_t size) {
#ifdef __linux__
  if (size >= kOwnMappingFrom) {
    // A mapping of its own, which goes back to the system when freed: taken from the
    // heap, such buffers left it fragmented, and a window that calculates again and
    // again grew by a table's size each time. Small pages: the threads that fill a
    // buffer fault its pages in side by side, where one large page is cleared by one
    // thread while the others wait (and in a virtual machine whose host takes freed
    // memory back, clearing a large page takes milliseconds).
    void* const mapped =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    return mapped;
  }
#endif
  return ::operator new(size);
}

void FreeLargeBuffer(void* buffer, [[maybe_unused]] std::size_t size) noexcept {
#ifdef __linux__
  if (size >= kOwnMappingFrom) {
    munmap(buffer, size);
    return;
  }
#endif
  ::operator delete(buffer);
}

}  // namespace znt
