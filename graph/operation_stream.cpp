#include "graph/operation_stream.h"

#include <algorithm>
#include <utility>

namespace znt {
namespace {

// Readers are woken after this many operations (and at the close), not after each one.
constexpr std::size_t kWakeEvery = 8192;

}  // namespace

OperationStream::OperationStream() : first_(std::make_unique<Chunk>()), last_(first_.get()) {}

OperationStream::~OperationStream() {
  // Chunks are freed one after another, not by a chain of destructors.
  std::unique_ptr<Chunk> chunk = std::move(first_);
  while (chunk) chunk = std::move(chunk->next);
}

void OperationStream::Append(const RasterOperation& operation) {
  std::size_t index = last_->count.load(std::memory_order_relaxed);
  if (index == kChunkSize) {
    last_ = last_->next.get();
    index = 0;
    ++used_chunks_;
  }
  // A reader that sees the chunk full goes on to the next one, so it exists by then.
  if (index + 1 == kChunkSize && !last_->next) last_->next = std::make_unique<Chunk>();
  last_->operations[index] = operation;
  last_->count.store(index + 1, std::memory_order_release);
  if (++size_ % kWakeEvery == 0) Wake();
}

const char* OperationStream::KeepText(const std::string& bytes) {
  if (bytes.size() > text_free_) {
    // A new block; a text longer than a block has one of its own.
    const std::size_t size = std::max(bytes.size(), kTextBlock);
    text_blocks_.push_back({std::vector<char>(size)});
    text_next_ = text_blocks_.back().bytes.data();
    text_free_ = size;
  }
  char* const kept = text_next_;
  std::copy(bytes.begin(), bytes.end(), kept);
  text_next_ += bytes.size();
  text_free_ -= bytes.size();
  return kept;
}

const QImage* OperationStream::KeepCell(const QImage& cell) {
  cells_.push_back(cell);  // a deque's elements stay in place as it grows
  return &cells_.back();
}

void OperationStream::Close() {
  closed_.store(true, std::memory_order_release);
  Wake();
}

void OperationStream::Clear() {
  Chunk* chunk = first_.get();
  for (std::size_t used = 0; used < used_chunks_; ++used, chunk = chunk->next.get()) {
    chunk->count.store(0, std::memory_order_relaxed);
  }
  // The first text block is kept for the next batch.
  if (text_blocks_.size() > 1) text_blocks_.resize(1);
  text_next_ = text_blocks_.empty() ? nullptr : text_blocks_.front().bytes.data();
  text_free_ = text_blocks_.empty() ? 0 : text_blocks_.front().bytes.size();
  cells_.clear();
  last_ = first_.get();
  size_ = 0;
  used_chunks_ = 1;
  closed_.store(false, std::memory_order_relaxed);
}

void OperationStream::WaitBeyond(const Chunk& chunk, std::size_t index) const {
  std::unique_lock<std::mutex> lock(mutex_);
  appended_.wait(lock, [&] {
    return chunk.count.load(std::memory_order_acquire) > index ||
           closed_.load(std::memory_order_acquire);
  });
}

void OperationStream::Wake() {
  // Taking the lock orders the wake after a reader's last look at the counts.
  { const std::lock_guard<std::mutex> lock(mutex_); }
  appended_.notify_all();
}

}  // namespace znt
