#pragma once

#include <cstdint>
#include <vector>

namespace znt::detail {

class RecordImage;

// Physical numbers of the live records in ascending NUM, stable by physical position,
// records with an empty NUM first (the index "NUM"). Throws the first bad record's error.
std::vector<std::uint32_t> NumOrder(const RecordImage& image);

}  // namespace znt::detail
