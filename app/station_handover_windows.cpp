// The handover of a later copy's folder on Windows: a shared memory of the log-on session
// that the running copy makes, a request and a reply event, and a mutex that lets one later
// copy at a time use them.
#ifdef _WIN32

#include <windows.h>

#include <QDeadlineTimer>
#include <QTimer>
#include <QWinEventNotifier>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/station_handover.h"

namespace znt {
namespace {

// The memory: the message's length (4 bytes) and bytes, then the reply's length and bytes.
constexpr std::size_t kReplyOffset = 4 + kMaxHandoverBytes;
constexpr std::size_t kMaxReplyBytes = 16;
constexpr std::size_t kMappingSize = kReplyOffset + 4 + kMaxReplyBytes;

std::wstring ObjectName(const std::string& instance_name, const char* part) {
  const std::string name = "Local\\" + HandoverChannelName(instance_name) + "-" + part;
  return std::wstring(name.begin(), name.end());  // the channel's name is ASCII
}

std::uint32_t ReadLength(const unsigned char* at) {
  std::uint32_t length = 0;
  std::memcpy(&length, at, sizeof(length));
  return length;
}

void WriteLength(unsigned char* at, std::uint32_t length) {
  std::memcpy(at, &length, sizeof(length));
}

// Closes the handles it holds when it goes.
struct Handles {
  HANDLE mutex = nullptr;
  bool owns_mutex = false;
  HANDLE mapping = nullptr;
  unsigned char* view = nullptr;
  HANDLE request = nullptr;
  HANDLE reply = nullptr;
  ~Handles() {
    if (view != nullptr) UnmapViewOfFile(view);
    for (HANDLE handle : {mapping, request, reply}) {
      if (handle != nullptr) CloseHandle(handle);
    }
    if (owns_mutex) ReleaseMutex(mutex);
    if (mutex != nullptr) CloseHandle(mutex);
  }
};

DWORD Remaining(const QDeadlineTimer& deadline) {
  return static_cast<DWORD>(std::max<qint64>(0, deadline.remainingTime()));
}

}  // namespace

StationHandover::StationHandover(const std::string& instance_name, std::function<bool()> can_take,
                                 QObject* parent)
    : QObject(parent), can_take_(std::move(can_take)) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(kMappingSize),
                                      ObjectName(instance_name, "memory").c_str());
  // Only one copy runs (the instance marker says so); one that exists is not ours.
  if (mapping == nullptr) return;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mapping);
    return;
  }
  mapping_ = mapping;
  view_ = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kMappingSize));
  request_ = CreateEventW(nullptr, FALSE, FALSE, ObjectName(instance_name, "request").c_str());
  reply_ = CreateEventW(nullptr, FALSE, FALSE, ObjectName(instance_name, "reply").c_str());
  // The mutex that later copies take turns on; made here so that it exists while we run.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, ObjectName(instance_name, "turn").c_str());
  if (view_ == nullptr || request_ == nullptr || reply_ == nullptr || mutex == nullptr) {
    if (mutex != nullptr) CloseHandle(mutex);
    return;
  }
  turn_ = mutex;
  auto* notifier = new QWinEventNotifier(request_, this);
  connect(notifier, &QWinEventNotifier::activated, this, &StationHandover::Answer);
  requested_ = notifier;
}

StationHandover::~StationHandover() {
  delete requested_;
  if (view_ != nullptr) UnmapViewOfFile(view_);
  for (void* handle : {mapping_, request_, reply_, turn_}) {
    if (handle != nullptr) CloseHandle(handle);
  }
}

bool StationHandover::IsListening() const { return requested_ != nullptr; }

void StationHandover::Answer() {
  // The message is copied out first: the memory is the later copy's too.
  const std::uint32_t length = ReadLength(view_);
  QString folder;
  const bool valid = length <= kMaxHandoverBytes &&
                     ReadHandoverMessage(QByteArray(reinterpret_cast<const char*>(view_ + 4),
                                                    static_cast<qsizetype>(length)),
                                         folder) == HandoverReading::kFolder;
  const bool take = valid && (!can_take_ || can_take_());
  const QByteArray reply = valid ? HandoverReply(take) : QByteArray();
  WriteLength(view_ + kReplyOffset, static_cast<std::uint32_t>(reply.size()));
  std::memcpy(view_ + kReplyOffset + 4, reply.constData(), static_cast<std::size_t>(reply.size()));
  SetEvent(reply_);
  // The switch may open boxes of its own: not inside the notifier's signal.
  if (take) QTimer::singleShot(0, this, [this, folder] { emit FolderHandedOver(folder); });
}

bool HandOverFolder(const std::string& instance_name, const QString& folder, int timeout_ms) {
  const QByteArray message = HandoverMessage(folder);
  if (message.size() > kMaxHandoverBytes) return false;
  const QDeadlineTimer deadline(timeout_ms);
  Handles handles;
  handles.mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE,
                             ObjectName(instance_name, "turn").c_str());
  if (handles.mutex == nullptr) return false;  // no copy listens
  const DWORD turn = WaitForSingleObject(handles.mutex, Remaining(deadline));
  if (turn != WAIT_OBJECT_0 && turn != WAIT_ABANDONED) return false;
  handles.owns_mutex = true;
  handles.mapping =
      OpenFileMappingW(FILE_MAP_WRITE, FALSE, ObjectName(instance_name, "memory").c_str());
  handles.request =
      OpenEventW(EVENT_MODIFY_STATE, FALSE, ObjectName(instance_name, "request").c_str());
  handles.reply = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE,
                             ObjectName(instance_name, "reply").c_str());
  if (handles.mapping == nullptr || handles.request == nullptr || handles.reply == nullptr) {
    return false;
  }
  handles.view = static_cast<unsigned char*>(
      MapViewOfFile(handles.mapping, FILE_MAP_WRITE, 0, 0, kMappingSize));
  if (handles.view == nullptr) return false;
  WriteLength(handles.view, static_cast<std::uint32_t>(message.size()));
  std::memcpy(handles.view + 4, message.constData(), static_cast<std::size_t>(message.size()));
  WriteLength(handles.view + kReplyOffset, 0);
  ResetEvent(handles.reply);
  SetEvent(handles.request);
  if (WaitForSingleObject(handles.reply, Remaining(deadline)) != WAIT_OBJECT_0) return false;
  const std::uint32_t length = ReadLength(handles.view + kReplyOffset);
  if (length > kMaxReplyBytes) return false;
  const QByteArray reply(reinterpret_cast<const char*>(handles.view + kReplyOffset + 4),
                         static_cast<qsizetype>(length));
  return reply == HandoverReply(true);
}

}  // namespace znt

#endif  // _WIN32
