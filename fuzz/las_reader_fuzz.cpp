// libFuzzer target for the LAS reader: any byte string, taken as a LAS file, must read or
// fail with a LasError; a file that reads must hold one value per row in every curve, no
// infinite value, curves of distinct names, warnings on lines of the file, and must build
// a pass point (finite) or fail with a LasError.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "las/las_error.h"
#include "las/las_file.h"
#include "las/las_reader.h"
#include "las/las_text.h"
#include "las/pass_point.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  znt::LasFile las;
  try {
    las = znt::ParseLasText(text, "fuzz.las");
  } catch (const znt::LasError& error) {
    Require(std::string_view(error.what()).find("fuzz.las") == 0);
    return 0;
  }
  Require(!las.curves.empty());
  Require(las.major_version >= 1 && las.major_version <= 3);
  std::set<std::string> names;
  for (const znt::LasCurve& curve : las.curves) {
    Require(curve.values.size() == las.rows);
    for (const double value : curve.values) Require(!std::isinf(value));
    Require(names.insert(znt::UpperAscii(curve.mnemonic)).second);
  }
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                              std::count(text.begin(), text.end(), '\r') + 1);
  for (const znt::LasWarning& warning : las.warnings) {
    Require(warning.line >= 1 && warning.line <= lines && !warning.english.empty());
  }
  if (las.curves.size() >= 2) {
    znt::PassOptions options;
    options.speed_mnemonic = las.curves[1].mnemonic;
    options.value_mnemonic = las.curves.back().mnemonic;
    options.speed_factor = 1.0;
    if (las.rows > 0 && !znt::IsAbsentValue(las.Index().values.front()) &&
        !znt::IsAbsentValue(las.Index().values.back())) {
      options.top = las.Index().values.front();
      options.base = las.Index().values.back();
    }
    try {
      const znt::PassPoint point = znt::BuildPassPoint(las, "fuzz.las", options, las.Index().unit);
      Require(point.count > 0 && point.count <= las.rows);
      Require(std::isfinite(point.speed) && std::isfinite(point.value));
    } catch (const znt::LasError&) {
    }
  }
  return 0;
}
