#pragma once

#include "graph/raster_operation.h"
#include "graph/text_cells.h"

namespace znt {

// Draws the list into the target's rows split into `bands` bands of consecutive rows, one
// thread per band (the calling thread draws the first), and returns when all are drawn.
// Every band draws every operation in order, clipped to its rows, so the picture is the
// one that drawing the list on one thread gives; threads share only what they read. A
// band whose thread cannot be started is drawn by the calling thread.
void DrawInBands(const RasterOperations& list, const RasterTarget& target,
                 const TextCells& text_cells, int bands) noexcept;

}  // namespace znt
