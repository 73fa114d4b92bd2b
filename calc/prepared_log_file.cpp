/*
 * Writes a replacement file on a worker and keeps the outcome, either the flushed replacement or
 * the captured exception, until Flushed has waited for the worker and handed one of them to the
 * caller.
 */
#include "calc/prepared_log_file.h"

#include <string>
#include <utility>

#include "core/atomic_file.h"
#include "errors/operator_error.h"

namespace znt {

PreparedLogFile::PreparedLogFile(std::filesystem::path file, std::string bytes)
    : file_(std::move(file)), bytes_(std::move(bytes)), write_([this] {
        try {
          replacement_ = std::make_unique<FileReplacement>(file_);
          replacement_->Write(bytes_);
          replacement_->Flush();
        } catch (...) {
          error_ = std::current_exception();
        }
      }) {}

PreparedLogFile::~PreparedLogFile() { write_.Wait(); }

FileReplacement& PreparedLogFile::Flushed() {
  write_.Wait();
  if (error_) {
    try {
      // Only an OperatorError gains the sentence about the table; any other exception leaves here
      // unchanged.
      std::rethrow_exception(error_);
    } catch (const OperatorError& error) {
      throw OperatorError(
          std::string(error.what()) + ". The results were not stored: the table is as it was.",
          error.Russian() + ". Результаты не сохранены: таблица осталась прежней.");
    }
  }
  return *replacement_;
}

}  // namespace znt
