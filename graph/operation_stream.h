#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "graph/raster_operation.h"

namespace znt {

// Drawing operations appended by one thread (the writer) and read in order, while they
// are being appended, by any number of readers: the threads that draw a batch in bands
// start on the first operations while the graph is still reading the table. An operation
// never moves or changes once appended until Clear, which needs every reader finished.
class OperationStream {
 public:
  OperationStream();
  ~OperationStream();
  OperationStream(const OperationStream&) = delete;
  OperationStream& operator=(const OperationStream&) = delete;

  // Writer: appends an operation (readers see it from now on).
  void Append(const RasterOperation& operation);
  // Writer: copies of a text's bytes and of a rendered cell that stay in place until
  // Clear, for text operations to point at.
  const char* KeepText(const std::string& bytes);
  const QImage* KeepCell(const QImage& cell);
  // Writer: no more operations until Clear; readers then end after the last.
  void Close();
  // Writer, with no reader left: empties the stream (keeping its memory) and opens it.
  void Clear();
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // Calls draw(operation) for every operation in order, waiting for new ones until the
  // stream is closed and all are done. Safe in several threads at once.
  template <typename Draw>
  void ForEach(Draw&& draw) const;

 private:
  static constexpr std::size_t kChunkSize = 2048;
  struct Chunk {
    std::array<RasterOperation, kChunkSize> operations;
    std::atomic<std::size_t> count{0};  // operations appended (release by the writer)
    std::unique_ptr<Chunk> next;        // set before the chunk's count reaches kChunkSize
  };

  // Readers wait for this many operations or the close; the writer wakes them.
  void WaitBeyond(const Chunk& chunk, std::size_t index) const;
  void Wake();

  // The operations are trivially copied and need no clearing; what texts point at is
  // kept here, in blocks that never move.
  static_assert(std::is_trivially_copyable_v<RasterOperation>);
  static constexpr std::size_t kTextBlock = 1 << 16;
  // A block's bytes stay where they are when the list of blocks grows: a vector moved
  // keeps its buffer.
  struct TextBlock {
    std::vector<char> bytes;
  };
  std::vector<TextBlock> text_blocks_;
  char* text_next_ = nullptr;  // in the last block
  std::size_t text_free_ = 0;
  std::deque<QImage> cells_;

  std::unique_ptr<Chunk> first_;
  Chunk* last_ = nullptr;  // the writer's chunk
  std::size_t size_ = 0;
  std::size_t used_chunks_ = 1;
  std::atomic<bool> closed_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable appended_;
};

template <typename Draw>
void OperationStream::ForEach(Draw&& draw) const {
  const Chunk* chunk = first_.get();
  std::size_t index = 0;
  for (;;) {
    if (index == kChunkSize) {
      // A full chunk's count was released after its successor was set.
      chunk = chunk->next.get();
      index = 0;
    }
    const std::size_t count = chunk->count.load(std::memory_order_acquire);
    while (index < count) draw(chunk->operations[index++]);
    if (index == kChunkSize) continue;
    // Closed is released after the last count: nothing more can come once seen.
    if (closed_.load(std::memory_order_acquire) &&
        chunk->count.load(std::memory_order_acquire) == index) {
      return;
    }
    WaitBeyond(*chunk, index);
  }
}

}  // namespace znt
