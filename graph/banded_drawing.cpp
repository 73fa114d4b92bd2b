#include "graph/banded_drawing.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace znt {

void DrawInBands(const RasterOperations& list, const RasterTarget& target,
                 const TextCells& text_cells, int bands) noexcept {
  const std::int64_t rows = target.end_row - target.first_row;
  const std::int64_t count = std::clamp<std::int64_t>(bands, 1, std::max<std::int64_t>(rows, 1));
  auto draw_band = [&list, &target, &text_cells, rows, count](std::int64_t band) {
    RasterTarget rows_of_band = target;
    rows_of_band.first_row = target.first_row + rows * band / count;
    rows_of_band.end_row = target.first_row + rows * (band + 1) / count;
    RasterDrawer(rows_of_band, text_cells, list).DrawAll();
  };
  std::vector<std::thread> workers;
  for (std::int64_t band = 1; band < count; ++band) {
    try {
      workers.emplace_back(draw_band, band);
    } catch (...) {  // no thread (or no memory for one): this thread draws the band
      draw_band(band);
    }
  }
  draw_band(0);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace znt
