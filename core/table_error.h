#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace znt {

// A failure of the table engine: a table or alias configuration that cannot be opened,
// read or written, or a value that a field cannot hold. Both texts are UTF-8 and say the
// same facts (they name the file or the field and what is wrong): what() is English, for
// zntcli and scripts; Russian() is what the window shows the operator.
class TableError : public std::runtime_error {
 public:
  TableError(const std::string& english, std::string russian)
      : std::runtime_error(english), russian_(std::move(russian)) {}
  // An error known only in English; Russian() then gives the English text.
  explicit TableError(const std::string& english) : std::runtime_error(english) {}

  // The operator's text: the Russian one, or the English one when none was given.
  std::string Russian() const { return russian_.empty() ? std::string(what()) : russian_; }

 private:
  std::string russian_;
};

}  // namespace znt
