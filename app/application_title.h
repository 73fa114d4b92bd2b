#pragma once

#include <QLatin1String>
#include <QString>

namespace znt {

// The title the running program gives itself once the single-instance guard has let it
// start; it does not follow the program file's name.
inline constexpr QLatin1String kApplicationTitle("zNT.exe");

// The title an application has before it names itself: the program file's name without its
// folder, cut at its first full stop, the first letter in upper case and every later one in
// lower case ("ABC.EXE" -> "Abc", "zNT" -> "Znt").
QString DefaultApplicationTitle(const QString& program_file_name);

}  // namespace znt
