#pragma once

#ifdef _WIN32

namespace znt::testing {

// Windows has no per-process limit on the size of a file, so this way of making a write
// fail as a full disk does is not available there; such a test is skipped with this reason.
inline constexpr const char* kNoFileSizeLimit =
    "Windows has no per-process file size limit to make a write fail like a full disk";

class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long long /*bytes*/) {}
  bool ok() const { return false; }
};

}  // namespace znt::testing

#else

#include <sys/resource.h>

#include <csignal>

namespace znt::testing {

inline constexpr const char* kNoFileSizeLimit = nullptr;

// While it lives, every write that would make a file longer than `bytes` fails (EFBIG):
// a disk that fills up in the middle of a write, also for a test run as root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
  bool ok_ = false;
};

}  // namespace znt::testing

#endif
