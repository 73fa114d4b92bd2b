#pragma once

#include <stdexcept>

namespace znt {

// A failure of the table engine: a table or alias configuration that cannot be opened,
// read or written, or a value that a field cannot hold. The text (UTF-8) names the file
// or the field and what is wrong.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace znt
