#include "app/single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

#include "app/message_box.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>
#endif

namespace znt {
namespace {

// The part of a program path after its last folder separator.
std::string FileNameOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("\\/");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

#ifndef _WIN32
// The abstract socket address of the marker: per user (like a log-on session's namespace)
// and per instance name. A name too long for the address is replaced by its SHA-256, so a
// long program file name still gets a marker of its own instead of a failure.
std::string MarkerAddress(const std::string& instance_name) {
  const std::string prefix = "zNT-marker-" + std::to_string(::getuid()) + "-";
  std::string address = prefix + "name:" + instance_name;
  constexpr std::size_t kMaxAbstractName = sizeof(sockaddr_un::sun_path) - 1;
  if (address.size() > kMaxAbstractName) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(instance_name),
                                                       QCryptographicHash::Sha256);
    address = prefix + "sha256:" + digest.toHex().toStdString();
  }
  return address;
}
#endif

}  // namespace

#ifdef _WIN32

std::string RunningProgramFileName() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return FileNameOf(path);
    }
    path.resize(path.size() * 2);
  }
}

InstanceMarker::InstanceMarker(const std::string& instance_name) {
  if (instance_name.empty()) return;  // an unnamed mapping would guard nothing
  // A 32-byte read-only mapping backed by the paging file: only its existence counts.
  handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32,
                               instance_name.c_str());
  if (handle_ == nullptr) return;
  state_ = GetLastError() == ERROR_ALREADY_EXISTS ? State::kHeldByOther : State::kCreated;
}

InstanceMarker::~InstanceMarker() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

#else

std::string RunningProgramFileName() {
  // The kernel's own record of the executable of this process (symbolic links resolved).
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return FileNameOf(exe.string());
}

InstanceMarker::InstanceMarker(const std::string& instance_name) {
  if (instance_name.empty()) return;  // no name, nothing to guard with
  // An abstract-namespace socket: bind() reserves the name atomically, refuses a second
  // holder with EADDRINUSE, and the name vanishes with the last descriptor, even when the
  // holder is killed. Close-on-exec keeps child processes from inheriting the marker.
  socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  const std::string name = MarkerAddress(instance_name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    state_ = State::kCreated;
  } else {
    state_ = errno == EADDRINUSE ? State::kHeldByOther : State::kFailed;
  }
}

InstanceMarker::~InstanceMarker() {
  if (socket_ >= 0) ::close(socket_);
}

#endif

bool CheckSingleInstance(bool show_messages, const std::function<bool()>& hand_over) {
  const std::string instance_name = RunningProgramFileName();
  // Never freed: whatever the system handed out stays open for the life of the process,
  // which is what keeps the marker in existence while this copy runs.
  static auto* const kept_markers = new std::vector<std::unique_ptr<InstanceMarker>>();
  const InstanceMarker& marker =
      *kept_markers->emplace_back(std::make_unique<InstanceMarker>(instance_name));

  switch (marker.state()) {
    case InstanceMarker::State::kCreated:
      return true;
    case InstanceMarker::State::kHeldByOther:
      if (hand_over && hand_over()) return false;
      if (show_messages) {
        ShowMessage(QString::fromUtf8("Одна копия приложения : ") + '"' +
                    QFile::decodeName(QByteArray::fromStdString(instance_name)) + '"' +
                    QString::fromUtf8(" - уже работает"));
      }
      return false;
    case InstanceMarker::State::kFailed:
      break;
  }
  if (show_messages) ShowMessage(QString::fromUtf8("Ошибка выделения памяти"));
  return false;
}

}  // namespace znt
