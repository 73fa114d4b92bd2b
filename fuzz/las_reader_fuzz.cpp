// libFuzzer target for the LAS reader: any byte string, taken as a LAS file, must read or
// fail with a LasError; a file that reads must hold one value per row in every curve, an
// index without absent values, and must build a pass point or fail with a LasError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "las/las_error.h"
#include "las/las_file.h"
#include "las/las_reader.h"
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
  for (const znt::LasCurve& curve : las.curves) Require(curve.values.size() == las.rows);
  for (const double index : las.Index().values) Require(std::isfinite(index));
  if (las.curves.size() >= 2) {
    znt::PassOptions options;
    options.speed_mnemonic = las.curves[1].mnemonic;
    options.value_mnemonic = las.curves.back().mnemonic;
    options.speed_factor = 1.0;
    if (las.rows > 0) {
      options.top = las.Index().values.front();
      options.base = las.Index().values.back();
    }
    try {
      const znt::PassPoint point = znt::BuildPassPoint(las, "fuzz.las", options, las.Index().unit);
      Require(point.count > 0 && point.count <= las.rows);
    } catch (const znt::LasError&) {
    }
  }
  return 0;
}
