#include "calc/prepared_log_file.h"

#include <utility>

#include "core/atomic_file.h"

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

void PreparedLogFile::Commit() {
  write_.Wait();
  if (error_) std::rethrow_exception(error_);
  replacement_->Commit();
}

}  // namespace znt
