#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace znt {

class FileReplacement;

// A log file's new content, written into its temporary and flushed to the disk on a thread
// of its own while the caller goes on (the calculation stores the table's changes
// meanwhile), and put in place by Commit only. Until then the old log file is untouched; a
// replacement never committed is dropped with its temporary, as a failed write is.
class PreparedLogFile {
 public:
  // Starts the thread; std::system_error when no thread can be started.
  PreparedLogFile(std::filesystem::path file, std::string bytes);
  PreparedLogFile(const PreparedLogFile&) = delete;
  PreparedLogFile& operator=(const PreparedLogFile&) = delete;
  // Waits for the thread and drops an uncommitted replacement.
  ~PreparedLogFile();

  // Waits for the thread, passes on its error (the errors of WriteBytesReplacing) and
  // renames the flushed temporary over the file.
  void Commit();

 private:
  std::filesystem::path file_;
  std::string bytes_;
  std::unique_ptr<FileReplacement> replacement_;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace znt
