#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace znt {

// An error the operator is told about. Both texts are UTF-8 and say the same facts:
// what() is English, for zntcli and scripts; Russian() is what the window shows.
class OperatorError : public std::runtime_error {
 public:
  OperatorError(const std::string& english, std::string russian)
      : std::runtime_error(english), russian_(std::move(russian)) {}
  // An error known only in English; Russian() then gives the English text.
  explicit OperatorError(const std::string& english) : std::runtime_error(english) {}

  // The operator's text: the Russian one, or the English one when none was given.
  std::string Russian() const { return russian_.empty() ? std::string(what()) : russian_; }

 private:
  std::string russian_;
};

}  // namespace znt
