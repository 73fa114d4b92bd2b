#pragma once

#include <cstddef>

namespace znt {

// Memory for a table's large buffers (its record bytes, its decoded values), left
// uninitialised; a buffer of a megabyte or more is given back to the system when freed.
// Throws std::bad_alloc.
void* AllocateLargeBuffer(std::size_t size);
// Frees what AllocateLargeBuffer gave for the same size.
void FreeLargeBuffer(void* buffer, std::size_t size) noexcept;

}  // namespace znt
