#pragma once

// The entry points of the modules that zntcli loads only for the commands that need them,
// so that the other commands start without Qt: zntcli-drawing (the commands that draw, Qt
// Gui) and zntcli-locale (the locale's texts, Qt Core). Plain C types only: a module and
// zntcli share no C++ objects, and each has its own copy of the libraries it links.

#include <cstddef>

#if defined(_WIN32)
#define ZNT_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define ZNT_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Bumped whenever an entry point below changes; zntcli refuses a module of another version.
inline constexpr int kZntModuleAbiVersion = 2;

// Where a module's text goes: `channel` 0 is the command's output, 1 its error message.
using ZntTextSink = void (*)(void* context, int channel, const char* text, std::size_t size);

// What znt_module_run returns besides a command's own exit status (0 or more).
inline constexpr int kZntModuleUsageError = -1;  // the message is a wrong command line
inline constexpr int kZntModuleFailure = -2;     // the message is why the command failed

// The names of the exported functions and their types.
inline constexpr const char* kZntModuleAbiVersionSymbol = "znt_module_abi_version";
using ZntModuleAbiVersionFn = int (*)();

// zntcli-drawing: the commands, by index (name, usage and summary; nullptr past the last).
inline constexpr const char* kZntModuleCommandSymbol = "znt_module_command";
using ZntModuleCommandFn = const char* const* (*)(std::size_t index);
// Runs the command `name` on the arguments after its name (UTF-8).
inline constexpr const char* kZntModuleRunSymbol = "znt_module_run";
using ZntModuleRunFn = int (*)(const char* name, int argc, const char* const* argv,
                               ZntTextSink sink, void* context);

// zntcli-locale: "now" in the user's locale, Windows-1251, through channel 0 of the sink.
inline constexpr const char* kZntLocaleDateTimeSymbol = "znt_locale_date_time_text";
using ZntLocaleDateTimeFn = void (*)(ZntTextSink sink, void* context);
// zntcli-locale: the decimal separator of the user's locale, one Windows-1251 character.
inline constexpr const char* kZntLocaleDecimalSeparatorSymbol = "znt_locale_decimal_separator";
using ZntLocaleDecimalSeparatorFn = char (*)();
