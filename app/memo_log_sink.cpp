/*
 * Carries log lines between Windows-1251 and the Unicode text of a text box. MemoLines splits the
 * box's text at its line breaks and converts line by line, giving up as a whole at the first line
 * it cannot convert; SetMemoLines and AddLine convert the other way. The box itself holds the
 * lines, and the sink keeps only a count of those it added.
 */
#include "app/memo_log_sink.h"

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include "core/cp1251.h"
#include "errors/operator_error.h"

namespace znt {
namespace {

[[noreturn]] void ThrowNotWindows1251(qsizetype line, const std::string& character) {
  const std::string number = std::to_string(line);
  throw OperatorError(
      "Line " + number + " of the calculation log holds the character «" + character +
          "», which Windows-1251 cannot hold; the log was not saved. Remove the character from "
          "the log.",
      "Строка " + number + " журнала расчета содержит символ «" + character +
          "», которого нет в кодировке Windows-1251; журнал не сохранен. "
          "Удалите этот символ из журнала.");
}

}  // namespace

std::vector<Cp1251Text> MemoLines(const QPlainTextEdit& memo) {
  const QString text = memo.toPlainText();
  std::vector<Cp1251Text> lines;
  // Splitting an empty text would yield one empty line instead of none.
  if (text.isEmpty()) return lines;
  const QStringList memo_lines = text.split(QLatin1Char('\n'));
  lines.reserve(static_cast<std::size_t>(memo_lines.size()));
  for (qsizetype i = 0; i < memo_lines.size(); ++i) {
    std::string bad_character;
    std::optional<Cp1251Text> line = TryCp1251FromUtf8(memo_lines[i].toStdString(), &bad_character);
    // The index starts at 0, the line number in the message at 1.
    if (!line) ThrowNotWindows1251(i + 1, bad_character);
    lines.push_back(std::move(*line));
  }
  return lines;
}

void SetMemoLines(QPlainTextEdit& memo, const std::vector<Cp1251Text>& lines) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(lines.size()));
  for (const Cp1251Text& line : lines)
    texts.push_back(QString::fromStdString(Utf8FromCp1251(line)));
  memo.setPlainText(texts.join(QLatin1Char('\n')));
}

void MemoLogSink::Clear() {
  memo_.clear();
  // Must go back to 0 with the text, or the next first line would leave an empty block above it.
  lines_added_ = 0;
}

void MemoLogSink::AddLine(const Cp1251Text& line) {
  // An empty document has one empty block: the first line goes into it, every later one
  // into a block of its own, so that empty lines at the start are kept too.
  QTextCursor cursor(memo_.document());
  cursor.movePosition(QTextCursor::End);
  // After one empty line the document still counts as empty; only lines_added_ tells it from a
  // cleared one.
  if (lines_added_ > 0 || !memo_.document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(QString::fromStdString(Utf8FromCp1251(line)));
  ++lines_added_;
}

}  // namespace znt
