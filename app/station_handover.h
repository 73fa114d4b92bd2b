#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace znt {

// A later copy of the program started with a folder hands that folder to the copy that
// runs, over a local channel of this user only, named after the user and the program file.
// Linux: an abstract-namespace socket whose peer's user id is checked on both ends.
// Windows: a shared memory of the log-on session ("Local\\", the creator's default access)
// with a request and a reply event, one later copy at a time under a named mutex.
// The message is one short line: "zNT-station 1", then the folder (an absolute path, UTF-8,
// no control characters), each ending with LF, at most kMaxHandoverBytes in all; the
// running copy answers "taken" or "busy" on a line of its own.
inline constexpr int kMaxHandoverBytes = 64 * 1024;

// The channel's name for the copies of program file `instance_name` of this user.
std::string HandoverChannelName(const std::string& instance_name);

QByteArray HandoverMessage(const QString& folder);
// The running copy's answer: "taken" or "busy", on a line.
QByteArray HandoverReply(bool taken);

// How much of a message has arrived.
enum class HandoverReading { kIncomplete, kInvalid, kFolder };
// Reads `bytes` received so far; with kFolder `folder` holds the folder.
HandoverReading ReadHandoverMessage(const QByteArray& bytes, QString& folder);

// The running copy's end: listens while it lives.
class StationHandover : public QObject {
  Q_OBJECT

 public:
  // `can_take` tells whether the window can switch now (no modal box open, say).
  StationHandover(const std::string& instance_name, std::function<bool()> can_take,
                  QObject* parent = nullptr);
  ~StationHandover() override;
  StationHandover(const StationHandover&) = delete;
  StationHandover& operator=(const StationHandover&) = delete;
  bool IsListening() const;

 signals:
  // A later copy handed over this folder and was told it was taken.
  void FolderHandedOver(const QString& folder);

 private:
#ifdef _WIN32
  // Answers the request a later copy left in the shared memory.
  void Answer();

  void* mapping_ = nullptr;  // HANDLEs of the shared memory and its two events
  void* request_ = nullptr;
  void* reply_ = nullptr;
  void* turn_ = nullptr;  // the mutex later copies take turns on
  unsigned char* view_ = nullptr;
  QObject* requested_ = nullptr;  // the notifier of the request event
#else
  struct Peer;
  void Accept();
  void Read(Peer* peer);
  void Drop(Peer* peer);

  int listener_ = -1;
  std::vector<Peer*> peers_;
  QSocketNotifier* accepting_ = nullptr;
#endif
  std::function<bool()> can_take_;
};

// The later copy's end: true when the running copy took the folder (an absolute path)
// within `timeout_ms`; false when there is none listening, it is busy, or it does not
// answer in time.
bool HandOverFolder(const std::string& instance_name, const QString& folder, int timeout_ms = 3000);

}  // namespace znt
