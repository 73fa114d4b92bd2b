#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace znt {

class FileReplacement;

// A log file's new content, written into its temporary and flushed to the disk on a thread
// of its own while the caller goes on (the calculation compares and journals the table's
// changes meanwhile), and put in place by Commit only (the table's store commits it with
// the table). Until then the old log file is untouched; a replacement never committed is
// dropped with its temporary, as a failed write is.
class PreparedLogFile {
 public:
  // Starts the thread; without one the file is written and flushed here.
  PreparedLogFile(std::filesystem::path file, std::string bytes);
  PreparedLogFile(const PreparedLogFile&) = delete;
  PreparedLogFile& operator=(const PreparedLogFile&) = delete;
  // Waits for the thread and drops an uncommitted replacement.
  ~PreparedLogFile();

  // Waits for the thread and gives the replacement, flushed, for the table's store to
  // commit; passes on the thread's error (the errors of WriteBytesReplacing), saying that
  // the results were not stored.
  FileReplacement& Flushed();

 private:
  std::filesystem::path file_;
  std::string bytes_;
  std::unique_ptr<FileReplacement> replacement_;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace znt
