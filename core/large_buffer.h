#pragma once

#include <cstddef>

namespace znt {

// Memory for a table's large buffers (its record bytes, its decoded values), left
// uninitialised. A buffer of a few megabytes is filled at once after it is allocated;
// where the system can back it with large pages it asks for them, so that filling it
// takes a few page faults instead of one per 4 KiB. Throws std::bad_alloc.
void* AllocateLargeBuffer(std::size_t size);
// Frees what AllocateLargeBuffer gave for the same size.
void FreeLargeBuffer(void* buffer, std::size_t size) noexcept;

}  // namespace znt
