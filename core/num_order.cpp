#include <algorithm>
#include <optional>
#include <utility>

#include "core/record_image.h"

namespace znt::detail {

std::vector<std::uint32_t> NumOrder(const RecordImage& image) {
  struct Key {
    bool has_num;
    double num;
  };
  // The keys were mostly decoded with the records; the others, written since or not
  // readable, are read here record by record, so that the first bad record's error goes on.
  const auto key_of = [&](std::uint32_t physical) {
    const std::optional<double> num = image.Number(physical, Field::NUM);
    return Key{num.has_value(), num.value_or(0.0)};
  };
  const auto before = [](const Key& a, const Key& b) {
    if (a.has_num != b.has_num) return !a.has_num;
    return a.num < b.num;
  };
  // Records are mostly stored in NUM order already: they are taken as they stand while
  // each key follows the one before, and sorted (stably) only when one does not.
  std::vector<std::uint32_t> order;
  order.reserve(image.Count());
  bool sorted = true;
  Key last{false, 0.0};
  for (std::uint32_t p = 0; p < image.Count(); ++p) {
    if (image.IsDeleted(p)) continue;
    const Key key = key_of(p);
    if (!order.empty() && before(key, last)) sorted = false;
    order.push_back(p);
    last = key;
  }
  if (!sorted) {
    std::vector<std::pair<Key, std::uint32_t>> keys;
    keys.reserve(order.size());
    for (const std::uint32_t p : order) keys.emplace_back(key_of(p), p);
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    std::transform(keys.begin(), keys.end(), order.begin(),
                   [](const auto& key) { return key.second; });
  }
  return order;
}

}  // namespace znt::detail
