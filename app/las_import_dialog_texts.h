#pragma once

#include <QString>
#include <optional>
#include <string>

#include "las/las_error.h"
#include "las/las_file.h"

class QLineEdit;

namespace znt {

// The file's text bytes for showing, as the file's encoding tells.
QString FromFile(const std::string& bytes, LasEncoding encoding);

// A number as the user's locale writes it: `format` and `precision` as for QString::number,
// with the locale's decimal separator.
QString LocalNumber(double value, char format, int precision);

// A number typed by the operator, with a full stop or a comma; nullopt for an empty field.
// Throws OperatorError naming the field (`english`, `russian`) for a text that is not one.
std::optional<double> TypedNumber(const QLineEdit& edit, const char* english, const char* russian);

// The error's Russian text without the file's name in front: the preview names the file.
QString ErrorInFile(const LasError& error);

}  // namespace znt
