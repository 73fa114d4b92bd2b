#include "graph/banded_drawing.h"

#include <algorithm>
#include <exception>

namespace znt {

BandedDrawing::BandedDrawing(const OperationStream& stream, const RasterTarget& target,
                             const TextCells& text_cells, int bands)
    : stream_(stream),
      target_(target),
      text_cells_(text_cells),
      bands_(std::clamp<std::int64_t>(
          bands, 1, std::max<std::int64_t>(target.end_row - target.first_row, 1))) {
  // Reserved first, so that starting a thread is the only step that can fail below.
  workers_.reserve(static_cast<std::size_t>(bands_));
  bands_left_.reserve(static_cast<std::size_t>(bands_));
  for (std::int64_t band = 0; band < bands_; ++band) {
    try {
      workers_.emplace_back([this, band] { DrawBand(band); });
    } catch (const std::exception&) {  // no thread: Finish draws the band
      bands_left_.push_back(band);
    }
  }
}

void BandedDrawing::Finish() noexcept {
  try {
    for (std::thread& worker : workers_) {
      if (worker.joinable()) worker.join();
    }
  } catch (...) {
    // A thread that cannot be joined may still be writing the picture, which may be freed
    // next: nothing safe is left to do.
    std::terminate();
  }
  for (const std::int64_t band : bands_left_) DrawBand(band);
  bands_left_.clear();
}

void BandedDrawing::DrawBand(std::int64_t band) const noexcept {
  const std::int64_t rows = target_.end_row - target_.first_row;
  RasterTarget rows_of_band = target_;
  rows_of_band.first_row = target_.first_row + rows * band / bands_;
  rows_of_band.end_row = target_.first_row + rows * (band + 1) / bands_;
  try {
    RasterDrawer drawer(rows_of_band, text_cells_);
    stream_.ForEach([&drawer](const RasterOperation& operation) { drawer.Draw(operation); });
  } catch (...) {
    // Drawing collected operations only writes pixels; only the stream's lock and wait can
    // fail, and then the band's rows are unknown. An exception leaving a thread ends the
    // program anyway; this says so where it happens.
    std::terminate();
  }
}

}  // namespace znt
