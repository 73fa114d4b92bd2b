// Readers of an operation stream see every operation once, in order, while it is being
// appended, across its chunks and its reuse after Clear.
#include "graph/operation_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace znt {
namespace {

RasterOperation Numbered(std::int32_t n) { return FillOperation{n, 0, n + 1, 1, 0}; }

// The numbers of the operations a reader saw, in the order it saw them.
std::vector<std::int32_t> ReadAll(const OperationStream& stream) {
  std::vector<std::int32_t> seen;
  stream.ForEach([&seen](const RasterOperation& operation) {
    seen.push_back(std::get<FillOperation>(operation).left);
  });
  return seen;
}

TEST(OperationStream, ReadersWhileAppendingSeeEveryOperationOnceInOrder) {
  OperationStream stream;
  // Counts below, at and beyond a chunk and the wake interval; the stream is reused.
  for (const std::int32_t count : {0, 1, 2047, 2048, 2049, 20000, 5}) {
    std::vector<std::vector<std::int32_t>> seen(4);
    std::vector<std::thread> readers;
    for (auto& numbers : seen) {
      readers.emplace_back([&stream, &numbers] { numbers = ReadAll(stream); });
    }
    for (std::int32_t n = 0; n < count; ++n) stream.Append(Numbered(n));
    stream.Close();
    for (std::thread& reader : readers) reader.join();
    std::vector<std::int32_t> expected(static_cast<std::size_t>(count));
    for (std::int32_t n = 0; n < count; ++n) expected[static_cast<std::size_t>(n)] = n;
    for (const auto& numbers : seen) EXPECT_EQ(numbers, expected) << count << " operations";
    // A reader after the close reads them all at once.
    EXPECT_EQ(ReadAll(stream), expected);
    stream.Clear();
    EXPECT_TRUE(stream.Empty());
  }
}

TEST(OperationStream, KeptTextsStayInPlaceWhateverTheirLength) {
  OperationStream stream;
  for (int round = 0; round < 2; ++round) {  // the second after Clear, in kept memory
    std::vector<std::pair<const char*, std::string>> kept;
    for (const std::size_t length : {1, 5000, 70000, 65536, 3}) {
      for (int i = 0; i < 20; ++i) {
        const std::string text(length, static_cast<char>('a' + i + round));
        kept.emplace_back(stream.KeepText(text), text);
      }
    }
    for (const auto& [where, text] : kept) EXPECT_EQ(std::string(where, text.size()), text);
    stream.Clear();
  }
}

}  // namespace
}  // namespace znt
