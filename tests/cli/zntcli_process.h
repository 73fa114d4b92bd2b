#pragma once
// Runs the built zntcli as a process with its standard output and error in files: through
// the shell elsewhere, through CreateProcessW on Windows (no shell there; the arguments go
// as UTF-8 paths through the wide command line).
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace znt::testing {

inline const std::filesystem::path kZntcli =
    std::filesystem::path(ZNT_BIN_DIR) / ("zntcli" ZNT_EXE_SUFFIX);

#ifdef _WIN32

// One argument of a Windows command line, quoted as the C runtime splits it again.
inline std::wstring CommandLineArgument(const std::wstring& text) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  return quoted.append(2 * backslashes, L'\\') + L'"';
}

inline HANDLE InheritableOutputFile(const std::filesystem::path& file) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Shared for writing and deleting too: the handle of the previous run may still be
  // closing when the next one replaces the file.
  return CreateFileW(file.c_str(), GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs zntcli with its standard output and error in these files. A Windows program takes
// no locale from the environment, so `locale` has nothing to set here.
inline int RunWithOutputIn(const std::string& /*locale*/, const std::vector<std::string>& args,
                           const std::filesystem::path& out_file,
                           const std::filesystem::path& err_file) {
  std::wstring command = CommandLineArgument(kZntcli.wstring());
  for (const std::string& arg : args) {
    command += L" " + CommandLineArgument(std::filesystem::u8path(arg).wstring());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = InheritableOutputFile(out_file);
  startup.hStdError = InheritableOutputFile(err_file);
  PROCESS_INFORMATION process{};
  int status = -1;
  if (startup.hStdOutput != INVALID_HANDLE_VALUE && startup.hStdError != INVALID_HANDLE_VALUE &&
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE file : {startup.hStdOutput, startup.hStdError}) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return status;
}

#else

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs zntcli with LC_ALL = `locale` and its standard output and error in these files.
inline int RunWithOutputIn(const std::string& locale, const std::vector<std::string>& args,
                           const std::filesystem::path& out_file,
                           const std::filesystem::path& err_file) {
  std::string command = "LC_ALL=" + ShellQuoted(locale) + " " + ShellQuoted(kZntcli.string());
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  command += " >" + ShellQuoted(out_file.string()) + " 2>" + ShellQuoted(err_file.string());
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

#endif

// What a run of zntcli gave: its exit status, its standard output and its standard error.
struct ZntcliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs zntcli in `locale`; its standard output and error are caught in files of `scratch`.
inline ZntcliRun RunZntcli(const std::filesystem::path& scratch, const std::string& locale,
                           const std::vector<std::string>& args) {
  const auto out_file = scratch / "stdout.txt";
  const auto err_file = scratch / "stderr.txt";
  const int status = RunWithOutputIn(locale, args, out_file, err_file);
  return {status, ReadFileBytes(out_file), ReadFileBytes(err_file)};
}

// The same in the C locale.
inline ZntcliRun RunZntcli(const std::filesystem::path& scratch,
                           const std::vector<std::string>& args) {
  return RunZntcli(scratch, "C", args);
}

// The decimal separator that zntcli's texts use in a run with LC_ALL=C: the full stop; on
// Windows, which takes the locale from the system and not from the environment, the
// user's own separator.
inline char RunDecimalSeparator() {
#ifdef _WIN32
  wchar_t separator[4] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4) > 0 &&
      separator[0] < 0x80) {
    return static_cast<char>(separator[0]);
  }
#endif
  return '.';
}

}  // namespace znt::testing
