// The memory of a table's large buffers: usable as asked, and given back to the system when
// freed, so that a window that calculates again and again does not grow.
#include "core/large_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace znt {
namespace {

TEST(LargeBuffer, HoldsWhatIsWrittenAtEverySize) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, (std::size_t{1} << 20) - 1,
                                 std::size_t{1} << 20, (std::size_t{5} << 20) + 3}) {
    SCOPED_TRACE(size);
    auto* const buffer = static_cast<unsigned char*>(AllocateLargeBuffer(size));
    std::memset(buffer, 0xA5, size);
    EXPECT_EQ(buffer[0], 0xA5);
    EXPECT_EQ(buffer[size - 1], 0xA5);
    FreeLargeBuffer(buffer, size);
  }
}

#ifdef __linux__
// mincore fails with ENOMEM on a range that is no longer mapped.
bool IsMapped(const void* start, std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  return mincore(const_cast<void*>(start), size, resident.data()) == 0 || errno != ENOMEM;
}

TEST(LargeBuffer, AFreedLargeBufferGoesBackToTheSystem) {
  // A table's records, then its decoded values, as the window allocates them again and
  // again: once a larger block was freed, the C library would keep smaller ones in its heap.
  for (const std::size_t size : {std::size_t{20} << 20, (std::size_t{12} << 20) + 100}) {
    SCOPED_TRACE(size);
    void* const buffer = AllocateLargeBuffer(size);
    std::memset(buffer, 1, size);
    ASSERT_TRUE(IsMapped(buffer, size));
    FreeLargeBuffer(buffer, size);
    EXPECT_FALSE(IsMapped(buffer, size));
  }
}
#endif

}  // namespace
}  // namespace znt
