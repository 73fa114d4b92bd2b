// Modules of zntcli: shared libraries beside the program (a portable folder, the build
// tree, Windows) or in ../lib/znt relative to it (a system install: /usr/bin/zntcli and
// /usr/lib/znt/). A module, once loaded, stays until the process ends: the Qt libraries it
// brings are not made to be unloaded.
#include "cli/cli_module.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "cli/module_abi.h"
#include "errors/operator_error.h"
#include "known_locales/known_date_time.h"
#include "known_locales/known_decimal_separator.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace znt::cli {
namespace {

#if defined(_WIN32)
// Appended to the bare module name, so zntcli-drawing is looked up as zntcli-drawing.dll here and
// as zntcli-drawing.so in the other branch.
constexpr const char* kModuleSuffix = ".dll";
#else
constexpr const char* kModuleSuffix = ".so";
#endif

// Takes the folder from the running executable and not from the working directory, so the result
// does not depend on where the command is started. An empty path means the system call failed;
// nothing is thrown for that.
std::filesystem::path ProgramFolder() {
#if defined(_WIN32)
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A buffer that is too small makes the call return the buffer's full size, so only a smaller
    // length proves that the whole path arrived. The resize then drops the unused zeros, which
    // would otherwise stay in the path. The buffer doubles until the path fits: 260, 520, 1040
    // characters.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).parent_path();
#else
  std::error_code error;
  // The kernel's link names the real executable, so a program started through a symbolic link
  // still finds the modules beside its target.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
#endif
}

// One loaded module: its handle and how to find its functions.
class Module {
 public:
  // Tries the places in order and keeps the first file that loads. Each miss adds one line to the
  // reasons, so the error can tell why every place failed.
  explicit Module(const std::string& name) {
    const std::filesystem::path folder = ProgramFolder();
    const std::string file = name + kModuleSuffix;
    std::string reasons;
    for (const std::filesystem::path& candidate :
         {folder / file, folder.parent_path() / "lib" / "znt" / file}) {
      std::error_code error;
      if (!std::filesystem::exists(candidate, error)) {
        reasons += "\n  " + candidate.u8string() + ": not found";
        continue;
      }
      // A file that exists but does not load also adds its reason, and the loop goes on to the
      // next place.
      handle_ = Open(candidate, reasons);
      if (handle_ != nullptr) break;
    }
    if (handle_ == nullptr) {
      throw OperatorError("cannot load the module " + file + ":" + reasons,
                          "не удается загрузить модуль " + file + ":" + reasons);
    }
    // Checked before any other entry point is used: the casts of the addresses to function types
    // are only right when both sides were built for the same interface.
    const auto version = reinterpret_cast<ZntModuleAbiVersionFn>(Find(kZntModuleAbiVersionSymbol));
    if (version() != kZntModuleAbiVersion) {
      throw OperatorError("the module " + file + " belongs to another version of zntcli",
                          "модуль " + file + " относится к другой версии zntcli");
    }
    name_ = file;
  }

  // Returns a raw address that the caller casts to the matching type of module_abi.h; the result
  // is never null, because a missing symbol throws.
  void* Find(const char* symbol) const {
#if defined(_WIN32)
    void* found = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), symbol));
#else
    void* found = dlsym(handle_, symbol);
#endif
    if (found == nullptr) {
      throw OperatorError("the module " + name_ + " has no entry point " + symbol,
                          "в модуле " + name_ + " нет точки входа " + symbol);
    }
    return found;
  }

 private:
  // Reports failure by a null result and a line in the reasons instead of throwing, so that the
  // constructor can try another place.
  static void* Open(const std::filesystem::path& path, std::string& reasons) {
#if defined(_WIN32)
    // The module's own folder is searched for the libraries it needs (Qt's DLLs).
    HMODULE handle = LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle == nullptr) {
      reasons += "\n  " + path.u8string() + ": " +
                 std::system_category().message(static_cast<int>(GetLastError()));
    }
    return handle;
#else
    // RTLD_NOW resolves the symbols during loading, so a missing one is reported here with a
    // reason and not in the middle of a command.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) reasons += "\n  " + std::string(dlerror());
    return handle;
#endif
  }

  // Not null once the constructor has finished. No destructor closes it, so the temporary Module
  // copied into the map leaves the handle open.
  void* handle_ = nullptr;
  std::string name_;
};

// Loads each module once. References into a std::map stay valid when others are added, so callers
// may keep the result. A constructor that throws stores nothing, and the next call tries again.
const Module& LoadedModule(const std::string& name) {
  static std::map<std::string, Module> modules;
  auto found = modules.find(name);
  if (found == modules.end()) found = modules.emplace(name, Module(name)).first;
  return found->second;
}

// What a module's sink collects: the command's output and its error message.
struct ModuleTexts {
  // When set, output goes straight to this stream and the output string stays empty; when null,
  // output is collected in the string.
  std::ostream* out = nullptr;
  std::string output;
  std::string error;
};

// Gets back the ModuleTexts that was passed as context. The length is explicit, so no closing zero
// is needed, and text that comes in several pieces is appended.
void CollectText(void* context, int channel, const char* text, std::size_t size) {
  auto& texts = *static_cast<ModuleTexts*>(context);
  if (channel == 0 && texts.out != nullptr) {
    texts.out->write(text, static_cast<std::streamsize>(size));
  } else {
    (channel == 0 ? texts.output : texts.error).append(text, size);
  }
}

}  // namespace

const std::vector<CliCommand>& DrawingCommands() {
  // If loading throws, the static stays uninitialised and the next call starts over.
  static const std::vector<CliCommand> commands = [] {
    const Module& module = LoadedModule("zntcli-drawing");
    const auto command = reinterpret_cast<ZntModuleCommandFn>(module.Find(kZntModuleCommandSymbol));
    const auto run = reinterpret_cast<ZntModuleRunFn>(module.Find(kZntModuleRunSymbol));
    std::vector<CliCommand> found;
    // The module ends its list with null: with three commands, indexes 0 to 2 give texts and 3
    // stops the loop.
    for (std::size_t i = 0; const char* const* texts = command(i); ++i) {
      const std::string name = texts[0];
      found.push_back({name, texts[1], texts[2],
                       [run, name](const std::vector<std::string>& args, std::ostream& out) {
                         std::vector<const char*> argv;
                         argv.reserve(args.size());
                         for (const std::string& arg : args) argv.push_back(arg.c_str());
                         ModuleTexts collected;
                         collected.out = &out;
                         const int status = run(name.c_str(), static_cast<int>(argv.size()),
                                                argv.data(), CollectText, &collected);
                         // The module turns its exceptions into a status and an error text, and
                         // they become exceptions again here. The usage status is tested before
                         // the general negative one, so that it keeps its own type.
                         if (status == kZntModuleUsageError) throw UsageError(collected.error);
                         if (status < 0) throw OperatorError(collected.error);
                         return status;
                       }});
    }
    return found;
  }();
  return commands;
}

Cp1251Text LocaleDateTimeText() {
  if (std::optional<Cp1251Text> known = KnownSystemDateTimeText()) return *known;
  const auto date_time = reinterpret_cast<ZntLocaleDateTimeFn>(
      LoadedModule("zntcli-locale").Find(kZntLocaleDateTimeSymbol));
  ModuleTexts texts;
  date_time(CollectText, &texts);
  // The call's only result is the text it sends, so an empty text is the sign of failure.
  if (texts.output.empty()) {
    throw OperatorError("cannot read the date and time of the locale",
                        "не удается прочитать дату и время локали");
  }
  // This text is taken as Windows-1251 bytes, unlike the output of the commands.
  return Cp1251Text::FromBytes(texts.output);
}

char LocaleDecimalSeparator() {
  if (const std::optional<char> known = KnownSystemDecimalSeparator()) return *known;
  const auto separator = reinterpret_cast<ZntLocaleDecimalSeparatorFn>(
      LoadedModule("zntcli-locale").Find(kZntLocaleDecimalSeparatorSymbol));
  return separator();
}

}  // namespace znt::cli
