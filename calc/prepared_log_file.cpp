#include "calc/prepared_log_file.h"

#include <string>
#include <system_error>
#include <utility>

#include "core/atomic_file.h"
#include "errors/operator_error.h"

namespace znt {

PreparedLogFile::PreparedLogFile(std::filesystem::path file, std::string bytes)
    : file_(std::move(file)), bytes_(std::move(bytes)) {
  const auto prepare = [this] {
    try {
      replacement_ = std::make_unique<FileReplacement>(file_);
      replacement_->Write(bytes_);
      replacement_->Flush();
    } catch (...) {
      error_ = std::current_exception();
    }
  };
  // Started last: every member it touches is in place.
  try {
    thread_ = std::thread(prepare);
  } catch (const std::system_error&) {
    prepare();
  }
}

PreparedLogFile::~PreparedLogFile() {
  if (thread_.joinable()) thread_.join();
}

FileReplacement& PreparedLogFile::Flushed() {
  if (thread_.joinable()) thread_.join();
  if (error_) {
    try {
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
