#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "calc/flow_calculation.h"

class QPlainTextEdit;

namespace znt {

// The lines of a memo as Windows-1251 texts. Throws std::runtime_error naming the line
// when one holds a character that Windows-1251 cannot represent. An empty memo has no
// lines.
std::vector<std::string> MemoLines(const QPlainTextEdit& memo);

// Replaces the memo's text with these Windows-1251 lines.
void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& cp1251_lines);

// The calculation log written into the window's log box.
class MemoLogSink : public CalcLogSink {
 public:
  explicit MemoLogSink(QPlainTextEdit& memo) : memo_(memo) {}
  void Clear() override;
  void AddLine(const std::string& cp1251_line) override;
  std::vector<std::string> Lines() const override { return MemoLines(memo_); }

 private:
  QPlainTextEdit& memo_;
  int lines_added_ = 0;  // since the last Clear
};

}  // namespace znt
