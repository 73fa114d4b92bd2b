#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace znt {

// Text in Windows-1251, one byte a character: what the note field, the calculation log, the
// report and the graph's captions hold. It has a type of its own so that UTF-8 text (paths,
// terminal messages, the toolkit's strings) cannot stand where Windows-1251 belongs, or the
// other way round, without passing through Cp1251FromUtf8 or Utf8FromCp1251.
class Cp1251Text {
 public:
  Cp1251Text() = default;

  // Bytes that already are Windows-1251: read from a file or a field.
  static Cp1251Text FromBytes(std::string bytes) { return Cp1251Text(std::move(bytes)); }
  // ASCII text (digits, signs, Latin letters), which is the same in both encodings; throws
  // std::invalid_argument for a byte of 0x80 or above.
  static Cp1251Text FromAscii(std::string_view ascii);

  const std::string& Bytes() const { return bytes_; }
  // The bytes, for the text routines that edit a text in place.
  std::string& MutableBytes() { return bytes_; }

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  char operator[](std::size_t index) const { return bytes_[index]; }

  Cp1251Text& operator+=(const Cp1251Text& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend Cp1251Text operator+(Cp1251Text left, const Cp1251Text& right) {
    left += right;
    return left;
  }
  friend bool operator==(const Cp1251Text& a, const Cp1251Text& b) { return a.bytes_ == b.bytes_; }
  friend bool operator!=(const Cp1251Text& a, const Cp1251Text& b) { return a.bytes_ != b.bytes_; }

 private:
  explicit Cp1251Text(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;
};

}  // namespace znt
