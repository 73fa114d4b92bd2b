#pragma once

// The journal's file format and the helpers its writer and its reader share (see
// table_journal.h for what a journal is); for the engine's journal files only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/table_journal.h"

// The digests and the checksum: XXH3, from the header alone.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace znt::journal_format {

// The seal: these bytes, then (little-endian 64-bit numbers) the checksum, the table's
// original length, its new length, the number of extents, the number of digest runs, the
// number of companion files and the length of the body that follows the seal. The body:
// each extent (its offset, its length and its bytes), then each digest run (its offset,
// its length and the digest of each of its pieces), then each companion (the length and
// UTF-8 bytes of its path, whether it had an old file, the length and bytes of the old
// file's second name). The checksum is the XXH3 digest of the seal's numbers after it,
// seeded with the body's digest.
constexpr std::array<char, 16> kSeal = {'z', 'N', 'T', ' ', 'j', 'o',  'u',  'r',
                                        'n', 'a', 'l', ' ', '2', '\r', '\n', '\0'};
// The seal of the format before: no checksum and nothing that names its table.
constexpr std::array<char, 13> kOldSeal = {'z', 'N', 'T', ' ', 'j', 'o', 'u',
                                           'r', 'n', 'a', 'l', ' ', '1'};
constexpr std::size_t kSealNumbers = 7;
constexpr std::size_t kSealSize = kSeal.size() + 8 * kSealNumbers;

inline void Put64(char* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void Put64(std::string& out, std::uint64_t value) {
  std::array<char, 8> bytes{};
  Put64(bytes.data(), value);
  out.append(bytes.data(), bytes.size());
}
inline std::uint64_t Get64(const char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(p[i]);
  return value;
}
inline void PutString(std::string& out, const std::string& text) {
  Put64(out, text.size());
  out += text;
}

// Calls `piece(from, to)` for each piece of [offset, offset + size): the parts within one
// sector each.
template <typename Piece>
void ForEachPiece(std::uint64_t offset, std::uint64_t size, Piece&& piece) {
  const std::uint64_t end = offset + size;
  for (std::uint64_t at = offset; at < end;) {
    const std::uint64_t next = std::min(end, (at / kJournalPieceSize + 1) * kJournalPieceSize);
    piece(at, next);
    at = next;
  }
}
inline std::uint64_t PieceCount(std::uint64_t offset, std::uint64_t size) {
  if (size == 0) return 0;
  return (offset + size - 1) / kJournalPieceSize - offset / kJournalPieceSize + 1;
}

// Removes the journal and puts that on the disk. `stored`: the group is in the table, so a
// failure to put the removal on the disk says so.
void RemoveJournalFile(const std::filesystem::path& journal, bool stored = false);
// Removes a file when it is there; a failure leaves it.
void RemoveQuietly(const std::filesystem::path& file);

}  // namespace znt::journal_format
