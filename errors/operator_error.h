#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace znt {

// The one error the operator is told about: a file, a table, an input or a calculation that
// cannot be dealt with. Both texts are UTF-8 and say the same facts: what() is English, for
// zntcli and scripts; Russian() is what the window shows. Every other exception that ends a
// command is a programming error. Families of it (a table's, a LAS file's) derive from it.
class OperatorError : public std::runtime_error {
 public:
  OperatorError(const std::string& english, std::string russian)
      : std::runtime_error(english), russian_(std::move(russian)) {}
  // An error told in English only (zntcli's own, a caller's misuse of an interface);
  // Russian() then gives the English text.
  explicit OperatorError(const std::string& english) : std::runtime_error(english) {}

  // The operator's text: the Russian one, or the English one when none was given.
  std::string Russian() const { return russian_.empty() ? std::string(what()) : russian_; }

 private:
  std::string russian_;
};

}  // namespace znt
