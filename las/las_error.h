#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace znt {

// A LAS file that cannot be read: what() is "FILE, line N: what was expected" in English,
// Russian() the same facts for the window. Line 0 means the file as a whole.
class LasError : public std::runtime_error {
 public:
  LasError(const std::string& file, std::size_t line, const std::string& english,
           const std::string& russian);

  const std::string& File() const { return file_; }
  std::size_t Line() const { return line_; }
  const std::string& Russian() const { return russian_; }

 private:
  std::string file_;
  std::size_t line_;
  std::string russian_;
};

}  // namespace znt
