#include "las/las_reader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "las/las_parser.h"
#include "las/las_source_file.h"

namespace znt {
namespace {

// Splits bytes into lines at LF, CR LF or a lone CR (old Macintosh files) and feeds them to
// the parser; keeps an unfinished last line for the next piece.
class LineFeeder {
 public:
  explicit LineFeeder(LasParser& parser) : parser_(parser) {}

  // Feeds the complete lines of `bytes` (which start at file offset `offset`); returns how
  // many bytes were used. A CR that ends the bytes is left: an LF may follow it.
  std::size_t Feed(const char* bytes, std::size_t size, std::uint64_t offset) {
    std::size_t start = 0;
    while (start < size) {
      const void* found = std::memchr(bytes + start, '\n', size - start);
      const std::size_t end =
          found == nullptr ? size
                           : static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
      // Lone CRs before the LF (or before the end of the bytes) end lines too.
      for (;;) {
        const void* cr = std::memchr(bytes + start, '\r', end - start);
        if (cr == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes);
        if (at + 1 == end) break;  // CR LF, or a CR the next piece may follow with LF
        parser_.Line(std::string_view(bytes + start, at - start), offset + at + 1);
        start = at + 1;
      }
      if (found == nullptr) break;
      parser_.Line(std::string_view(bytes + start, end - start), offset + end + 1);
      start = end + 1;
    }
    return start;
  }
  void Last(const char* bytes, std::size_t size, std::uint64_t offset) {
    if (size > 0) parser_.Line(std::string_view(bytes, size), offset + size);
  }

 private:
  LasParser& parser_;
};

}  // namespace

LasFile ParseLasText(std::string_view text, const std::string& name) {
  LasParser parser(name, text.size());
  LineFeeder feeder(parser);
  const std::size_t used = feeder.Feed(text.data(), text.size(), 0);
  feeder.Last(text.data() + used, text.size() - used, used);
  return parser.Finish();
}

LasFile ReadLasFile(const std::filesystem::path& path) {
  LasSourceFile source(path);
  LasParser parser(path.u8string(), source.Size());
  LineFeeder feeder(parser);
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<char> buffer(kPiece);
  std::size_t held = 0;
  std::uint64_t offset = 0;  // of buffer[0] in the file
  for (;;) {
    if (held == buffer.size()) {  // a line longer than a piece
      if (held > LasParser::kLongestLine) parser.FailLongLine();
      buffer.resize(buffer.size() * 2);
    }
    const std::size_t got = source.Read(buffer.data() + held, buffer.size() - held);
    if (got == 0) break;
    const std::size_t used = feeder.Feed(buffer.data(), held + got, offset);
    held = held + got - used;
    std::memmove(buffer.data(), buffer.data() + used, held);
    offset += used;
  }
  feeder.Last(buffer.data(), held, offset);
  return parser.Finish();
}

}  // namespace znt
