#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "graph/operation_stream.h"
#include "graph/raster_operation.h"
#include "graph/text_cells.h"

namespace znt {

// Draws a stream's operations into the target's rows split into bands of consecutive
// rows, one thread per band, from construction on, while the operations are still being
// appended. Every band draws every operation in order, clipped to its rows, so the
// picture is the one drawing the stream on one thread gives; the threads only read what
// they share and each writes its own rows. The picture must not be touched otherwise
// until Finish.
class BandedDrawing {
 public:
  BandedDrawing(const OperationStream& stream, const RasterTarget& target,
                const TextCells& text_cells, int bands);
  ~BandedDrawing() { Finish(); }
  BandedDrawing(const BandedDrawing&) = delete;
  BandedDrawing& operator=(const BandedDrawing&) = delete;

  // Returns when every band has drawn every operation; the stream must be closed first.
  // A band whose thread could not be started is drawn here, on the calling thread.
  void Finish() noexcept;

 private:
  void DrawBand(std::int64_t band) const noexcept;

  const OperationStream& stream_;
  RasterTarget target_;
  const TextCells& text_cells_;
  std::int64_t bands_;
  std::vector<std::thread> workers_;
  std::vector<std::int64_t> bands_left_;  // bands without a thread
};

}  // namespace znt
