#pragma once

#include <functional>
#include <string>

namespace znt {

// The running program file's name without its folder, exactly as the operating system
// reports it for this process (no case folding), in the system's 8-bit file-name bytes.
// Empty when the system does not tell.
std::string RunningProgramFileName();

// The operating-system object whose existence says that a copy of the program named
// `instance_name` runs for this user. Creating it is atomic: of two processes that try at
// the same moment exactly one gets kCreated. The system removes it when the process that
// holds it ends, however it ends. The destructor gives it up; CheckSingleInstance never
// lets its marker be destroyed.
class InstanceMarker {
 public:
  enum class State {
    kCreated,      // this object now holds the marker
    kHeldByOther,  // another holder has it (another copy runs)
    kFailed,       // the marker could not be created for another reason
  };

  explicit InstanceMarker(const std::string& instance_name);
  ~InstanceMarker();
  InstanceMarker(const InstanceMarker&) = delete;
  InstanceMarker& operator=(const InstanceMarker&) = delete;

  State state() const { return state_; }

 private:
  State state_ = State::kFailed;
#ifdef _WIN32
  void* handle_ = nullptr;  // HANDLE of the named file mapping
#else
  int socket_ = -1;  // the bound abstract-namespace socket
#endif
};

// True when no other copy of this program file runs; this process then holds the marker
// until it ends. False when another copy runs or the marker could not be created; with
// show_messages the user has been told which, in a plain message box. When another copy
// runs and `hand_over` (when given) hands it this copy's work, nothing is shown.
bool CheckSingleInstance(bool show_messages, const std::function<bool()>& hand_over = {});

}  // namespace znt
