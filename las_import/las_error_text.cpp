/*
 * Makes the reader's messages displayable as UTF-8: Shown walks the text, copies well-formed
 * sequences and converts each other byte from Windows-1251 by itself.
 */
#include "las_import/las_error_text.h"

#include <algorithm>
#include <string_view>

#include "core/cp1251.h"
#include "las/las_text.h"

namespace znt {
namespace {

// How many bytes the UTF-8 sequence that this lead byte starts takes.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string Shown(std::string_view text) {
  std::string shown;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // At the end of the text a cut-off sequence is shortened, fails the check and is converted.
    const std::size_t length = std::min(SequenceLength(lead), text.size() - at);
    if (lead < 0x80 || IsValidUtf8(text.substr(at, length))) {
      shown += text.substr(at, length);
      at += length;
    } else {
      shown += Utf8FromCp1251(Cp1251Text::FromBytes(std::string(1, text[at])));
      // Advancing one byte lets the next be judged afresh: in D0 41, D0 is converted and 41 stays
      // "A".
      ++at;
    }
  }
  return shown;
}

}  // namespace

std::string ShownLasError(const LasError& error) { return Shown(error.what()); }

std::string ShownLasText(const std::string& text) { return Shown(text); }

std::string ShownLasErrorRussian(const LasError& error) { return Shown(error.Russian()); }

}  // namespace znt
