// libFuzzer target for the settings reader: any byte string, taken as zNT.ini, must read
// without a crash or a sanitizer report, and an integer it yields must be one that its own
// decimal text reads back as.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/ini_reader.h"

namespace {

// The settings file of this fuzzing process; removed when the process ends normally.
struct ScratchIni {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("znt-ini-fuzz-" + std::to_string(::getpid()) + ".ini");
  ~ScratchIni() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::filesystem::path& ScratchFile() {
  static const ScratchIni file;
  return file.path;
}

void CheckReadsBack(std::int32_t value) {
  const auto again = znt::ParseIniInteger(std::to_string(value));
  if (!again || *again != value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto value = znt::ParseIniInteger(bytes)) CheckReadsBack(*value);
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (const char* key : {"Width", "Height", "width"}) {
    znt::ReadIniInteger(ScratchFile(), "GRAPH", key, -7);
    if (const auto text = znt::ReadIniString(ScratchFile(), "graph", key)) {
      if (const auto value = znt::ParseIniInteger(*text)) CheckReadsBack(*value);
    }
  }
  return 0;
}
