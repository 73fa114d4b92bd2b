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
// runs, over a local channel of this user only: an abstract-namespace socket (named after
// the user id and the program file) whose peer's user id is checked on both ends. Where
// there is no such socket (Windows) nothing is handed over, and the later copy behaves as
// when the running copy cannot take it.
// The message is one short line: "zNT-station 1", then the folder (an absolute path, UTF-8,
// no control characters), each ending with LF, at most kMaxHandoverBytes in all; the
// running copy answers "taken" or "busy" on a line of its own.
inline constexpr int kMaxHandoverBytes = 64 * 1024;

// The channel's name for the copies of program file `instance_name` of this user.
std::string HandoverChannelName(const std::string& instance_name);

QByteArray HandoverMessage(const QString& folder);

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
  bool IsListening() const { return listener_ >= 0; }

 signals:
  // A later copy handed over this folder and was told it was taken.
  void FolderHandedOver(const QString& folder);

 private:
  struct Peer;
  void Accept();
  void Read(Peer* peer);
  void Drop(Peer* peer);

  int listener_ = -1;
  std::vector<Peer*> peers_;
  QSocketNotifier* accepting_ = nullptr;
  std::function<bool()> can_take_;
};

// The later copy's end: true when the running copy took the folder (an absolute path)
// within `timeout_ms`; false when there is none listening, it is busy, or it does not
// answer in time.
bool HandOverFolder(const std::string& instance_name, const QString& folder, int timeout_ms = 3000);

}  // namespace znt
