#pragma once

namespace znt {

// Makes the numeric keypad's decimal key type `decimal_separator` in every control of the
// program, as the keypad does on Windows: under X11 it types '.' whatever the locale, which
// a number field of a comma locale then refuses. Installed once per application; later
// calls change nothing.
void InstallNumpadDecimalKey(char decimal_separator);

}  // namespace znt
