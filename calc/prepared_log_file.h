#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "core/parts_side_by_side.h"

namespace znt {

class FileReplacement;

// A log file's new content, written into its temporary and flushed to the disk on a worker
// while the caller goes on (the calculation compares and journals the table's changes
// meanwhile), and put in place by Commit only (the table's store commits it with the
// table). Until then the old log file is untouched; a replacement never committed is
// dropped with its temporary, as a failed write is.
class PreparedLogFile {
 public:
  // Begins the writing.
  PreparedLogFile(std::filesystem::path file, std::string bytes);
  PreparedLogFile(const PreparedLogFile&) = delete;
  PreparedLogFile& operator=(const PreparedLogFile&) = delete;
  // Waits for the writing and drops an uncommitted replacement.
  ~PreparedLogFile();

  // Waits for the writing and gives the replacement, flushed, for the table's store to
  // commit; passes on the writing's error (the errors of WriteBytesReplacing), saying that
  // the results were not stored.
  FileReplacement& Flushed();

 private:
  std::filesystem::path file_;
  std::string bytes_;
  std::unique_ptr<FileReplacement> replacement_;
  std::exception_ptr error_;
  WorkerTask write_;  // last: begun once the rest is in place
};

}  // namespace znt
