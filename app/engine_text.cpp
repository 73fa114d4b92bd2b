/*
 * Translates an English error text into Russian by matching it against a fixed list of whole-text
 * patterns. RussianEngineText tries the forms in order, fills the captured parts into the Russian
 * text of the first that matches, and adds the restore advice when the result lacks the words it
 * looks for. A captured phrase is inserted as it came, so a detail such as what is damaged in a
 * header stays in English.
 */
#include "app/engine_text.h"

#include <QRegularExpression>
#include <array>

namespace znt {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct Form {
  const char* english;  // a whole-text pattern with captures %1, %2, ...
  const char* russian;
};

// What a damaged or foreign table's file says, and what the operator can do about it.
constexpr const char* kRestore = " Восстановите таблицу из копии или откройте другую папку.";

// Each %n in a Russian text refers to the nth capture of its pattern, so the two must be changed
// together, and the patterns must follow the wording of the messages exactly.
const std::array<Form, 11>& Forms() {
  static const std::array<Form, 11> forms = {{
      {R"re(Table (.+), record (\d+), field (\w+): "(.*)" is not a number)re",
       "Таблица %1, запись %2, поле %3: «%4» — не число. Исправьте значение в этой записи "
       "(например, в электронной таблице) или восстановите таблицу из копии."},
      {R"re(Table (.+), record (\d+), field (\w+): "(.*)" is not a whole number)re",
       "Таблица %1, запись %2, поле %3: «%4» — не целое число. Исправьте значение в этой "
       "записи или восстановите таблицу из копии."},
      {R"re((.+) is not a dBASE III table \(first byte (\d+)\))re",
       "Файл %1 — не таблица dBASE III (первый байт %2)."},
      {R"re((.+) is empty: it holds no dBASE header)re",
       "Файл %1 пуст: в нём нет заголовка таблицы."},
      {R"re((.+) is truncated: (\d+) bytes, shorter than a dBASE header)re",
       "Файл %1 обрезан: %2 байт, короче заголовка таблицы."},
      {R"re((.+) has a damaged header: (.+))re", "У таблицы %1 повреждён заголовок (%2)."},
      {R"re((.+) is not a measurement table: it lacks the field\(s\) (.+))re",
       "Файл %1 — не таблица измерений: в нём нет полей %2."},
      {R"re((.+): field (\w+) must be (.+))re", "Таблица %1: поле %2 не того типа (%3)."},
      {R"re((.+) does not match its header: (.+))re",
       "Таблица %1 не совпадает со своим заголовком (%2)."},
      {R"re(Table (.+) is full)re", "Таблица %1 заполнена: в неё больше нельзя добавить записи."},
      {R"re(Table (.+) was changed by another program since it was read: read it again and repeat the change)re",
       "Таблицу %1 изменила другая программа после того, как она была прочитана: откройте её "
       "заново и повторите изменение."},
  }};
  return forms;
}

}  // namespace

std::optional<QString> RussianEngineText(const std::string& english) {
  const QString text = QString::fromStdString(english);
  for (const Form& form : Forms()) {
    // An anchored pattern must cover the whole text, so a form that fits just part of a message
    // does not count.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(U(form.english)));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) continue;
    QString russian = U(form.russian);
    // From the highest number down, so that %1 could not take the start of a %10. The text "x.dbf
    // is truncated: 12 bytes, shorter than a dBASE header" gives %2 = 12, then %1 = x.dbf.
    for (int i = pattern.captureCount(); i >= 1; --i) {
      russian.replace(QLatin1Char('%') + QString::number(i), match.captured(i));
    }
    // A damaged file's texts say what to do when they do not already.
    if (!russian.contains(U("Исправьте")) && !russian.contains(U("откройте"))) {
      russian += U(kRestore);
    }
    return russian;
  }
  return std::nullopt;
}

}  // namespace znt
