#pragma once

#include "errors/operator_error.h"

namespace znt {

// A failure of the table engine: a table or alias configuration that cannot be opened,
// read or written, or a value that a field cannot hold. The texts name the file or the
// field and what is wrong.
class TableError : public OperatorError {
 public:
  using OperatorError::OperatorError;
};

}  // namespace znt
