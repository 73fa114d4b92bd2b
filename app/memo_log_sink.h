#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "calc/flow_calculation.h"

class QPlainTextEdit;

namespace znt {

// The lines of a memo as Windows-1251 texts. Throws OperatorError naming the line
// when one holds a character that Windows-1251 cannot represent. An empty memo has no
// lines.
std::vector<Cp1251Text> MemoLines(const QPlainTextEdit& memo);

// Replaces the memo's text with these Windows-1251 lines.
void SetMemoLines(QPlainTextEdit& memo, const std::vector<Cp1251Text>& lines);

// The calculation log written into the window's log box.
class MemoLogSink : public CalcLogSink {
 public:
  explicit MemoLogSink(QPlainTextEdit& memo) : memo_(memo) {}
  void Clear() override;
  void AddLine(const Cp1251Text& line) override;
  std::vector<Cp1251Text> Lines() const override { return MemoLines(memo_); }

 private:
  QPlainTextEdit& memo_;
  int lines_added_ = 0;  // since the last Clear
};

}  // namespace znt
