#pragma once

#include <QString>

#include "core/measurement_record.h"
#include "errors/operator_error.h"

namespace znt {

// What the operator typed into a grid cell cannot be stored in its field. The texts say
// what is wrong and what the field takes.
class CellInputError : public OperatorError {
 public:
  using OperatorError::OperatorError;
};

// The text a grid cell shows for a field's value: a real with up to 15 significant digits
// and the user's decimal separator, a small integer in decimal digits, the note as it is;
// an empty value gives the empty text.
QString CellText(const FieldValue& value, char decimal_separator);

// The value of the text typed into the cell of `field`: blanks around a number do not
// count and an empty text empties the field. Throws CellInputError for a text that is not
// a number (with the user's decimal separator), a whole number outside -32768..32767 for
// a small-integer field, or a note over the note length or with a character that
// Windows-1251 cannot hold.
FieldValue ParseCellText(Field field, const QString& text, char decimal_separator);

}  // namespace znt
