/*
 * Passes a folder from a later copy of the program to the running one over a local stream socket.
 * The running copy's end is driven by the event loop: Accept makes a Peer for each admitted
 * connection, Read collects its bytes until ReadHandoverMessage reaches a verdict, and Drop
 * releases it. The later copy's end, HandOverFolder, blocks its caller, with one deadline over all
 * its waits. Both ends derive the socket address from the same instance name, so they must be
 * given the same one.
 */
#include "app/station_handover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <utility>

#ifdef __linux__
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#endif

namespace znt {
namespace {

const QByteArray kFirstLine = QByteArrayLiteral("zNT-station 1\n");
const QByteArray kTaken = QByteArrayLiteral("taken\n");
const QByteArray kBusy = QByteArrayLiteral("busy\n");
// How long a peer may take to send its message.
constexpr int kPeerTimeoutMs = 2000;

// Tab, LF, NUL and DEL are caught here. It looks at decoded characters, so the bytes of a
// multi-byte UTF-8 letter are not mistaken for controls.
bool HasControlCharacters(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

#ifdef __linux__
// The abstract address of the channel; false when the name does not fit.
bool ChannelAddress(const std::string& name, sockaddr_un& address, socklen_t& length) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The extra byte is the leading zero. Linux has 108 bytes here, so 107 remain for the name;
  // HandoverChannelName needs at most 13 + 10 + 1 + 32 = 56.
  if (name.size() + 1 > sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: abstract
  // In an abstract address the length is part of the name, and trailing zero bytes would count. It
  // therefore covers the used bytes only, and bind and connect must both get it from here.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

// Whether the other end of a connection runs as this user: an abstract socket has no
// permissions of its own, so the peer's credentials are the check.
bool PeerIsThisUser(int descriptor) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  // A failed query counts as another user, so the connection is refused.
  return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
         credentials.uid == ::getuid();
}

// Waits until the descriptor can be read (POLLIN) or written (POLLOUT), up to the deadline.
bool WaitFor(int descriptor, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Worked out anew on each pass, so that interrupted polls do not stretch the total wait. Less
    // than a whole millisecond left rounds down to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{descriptor, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // An error or hang-up without the awaited event gives false, just like a timeout.
    return ready > 0 && (watched.revents & events) != 0;
  }
}
#endif

}  // namespace

std::string HandoverChannelName(const std::string& instance_name) {
  // The digest gives 32 plain hexadecimal characters however long the program's file name is,
  // which keeps the channel name within the address.
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(instance_name), QCryptographicHash::Sha256)
          .toHex()
          .left(32);
#ifdef __linux__
  const std::string user = std::to_string(::getuid());
#else
  const std::string user = qEnvironmentVariable("USERNAME").toStdString();
#endif
  return "zNT-handover-" + user + "-" + digest.toStdString();
}

QByteArray HandoverMessage(const QString& folder) { return kFirstLine + folder.toUtf8() + '\n'; }

HandoverReading ReadHandoverMessage(const QByteArray& bytes, QString& folder) {
  if (bytes.size() > kMaxHandoverBytes) return HandoverReading::kInvalid;
  // Compares only as many bytes as have come: "zNT-s" may still grow into a message, while "abc"
  // is refused at once without waiting for a line end.
  const qsizetype compared = std::min(bytes.size(), kFirstLine.size());
  if (bytes.left(compared) != kFirstLine.left(compared)) return HandoverReading::kInvalid;
  // The first line is 14 bytes with its LF, so the search starts at byte 14 and finds the LF that
  // ends the folder. While bytes are still short of that, the result is -1 and the reading stays
  // incomplete.
  const qsizetype end = bytes.indexOf('\n', kFirstLine.size());
  if (end < 0) return HandoverReading::kIncomplete;
  if (end + 1 != bytes.size()) return HandoverReading::kInvalid;  // nothing after the folder
  // Stateless makes a UTF-8 sequence cut off at the end an error, rather than something kept for a
  // next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(bytes.mid(kFirstLine.size(), end - kFirstLine.size()));
  if (decoder.hasError() || text.isEmpty() || HasControlCharacters(text) ||
      !QDir::isAbsolutePath(text)) {
    return HandoverReading::kInvalid;
  }
  // Written only here, so `folder` keeps its old value for the other two results.
  folder = text;
  return HandoverReading::kFolder;
}

// One connection of a later copy: what it sent so far, and the notifier that reads it.
struct StationHandover::Peer {
  int descriptor = -1;
  QByteArray received;
  QSocketNotifier* readable = nullptr;
  QTimer* timeout = nullptr;
};

StationHandover::StationHandover(const std::string& instance_name, std::function<bool()> can_take,
                                 QObject* parent)
    : QObject(parent), can_take_(std::move(can_take)) {
#ifdef __linux__
  sockaddr_un address{};
  socklen_t length = 0;
  // Each failure from here on leaves listener_ at -1, and IsListening() tells the owner. That
  // includes a name that is already bound, since bind then fails.
  if (!ChannelAddress(HandoverChannelName(instance_name), address, length)) return;
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) return;
  if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      ::listen(descriptor, 4) != 0) {
    ::close(descriptor);
    return;
  }
  listener_ = descriptor;
  accepting_ = new QSocketNotifier(static_cast<qintptr>(listener_), QSocketNotifier::Read, this);
  connect(accepting_, &QSocketNotifier::activated, this, &StationHandover::Accept);
#else
  static_cast<void>(instance_name);
#endif
}

StationHandover::~StationHandover() {
  while (!peers_.empty()) Drop(peers_.back());
#ifdef __linux__
  if (listener_ >= 0) ::close(listener_);
#endif
}

void StationHandover::Accept() {
#ifdef __linux__
  // One activation may stand for several waiting connections, so they are taken until accept4
  // reports an error. The listener is non-blocking, and the last call returns instead of waiting.
  for (;;) {
    const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) return;  // none waiting
    if (!PeerIsThisUser(descriptor)) {
      ::close(descriptor);
      continue;
    }
    auto* peer = new Peer;
    peer->descriptor = descriptor;
    peer->readable =
        new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read, this);
    peer->timeout = new QTimer(this);
    peer->timeout->setSingleShot(true);
    peers_.push_back(peer);
    // Both handlers hold the bare pointer, which is why Drop silences the notifier and the timer
    // before it deletes the peer.
    connect(peer->readable, &QSocketNotifier::activated, this, [this, peer] { Read(peer); });
    connect(peer->timeout, &QTimer::timeout, this, [this, peer] { Drop(peer); });
    // Started once and not renewed by Read: the limit covers the whole message, so a peer that
    // sends byte by byte gains no time.
    peer->timeout->start(kPeerTimeoutMs);
  }
#endif
}

void StationHandover::Read(Peer* peer) {
#ifdef __linux__
  bool closed = false;
  char buffer[4096];
  // The last block may overshoot the limit by up to 4096 bytes. ReadHandoverMessage then finds the
  // message too long and the peer is dropped.
  while (peer->received.size() <= kMaxHandoverBytes) {
    const ssize_t got = ::recv(peer->descriptor, buffer, sizeof(buffer), 0);
    if (got > 0) {
      peer->received.append(buffer, got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN means that more may come later; end of stream or another error means that nothing
      // will. This matters only to an incomplete message, as a complete one is handled even if the
      // sender has closed.
      closed = got == 0 || errno != EAGAIN;
      break;
    }
  }
  QString folder;
  switch (ReadHandoverMessage(peer->received, folder)) {
    case HandoverReading::kIncomplete:
      if (closed) Drop(peer);
      return;
    case HandoverReading::kInvalid:
      Drop(peer);
      return;
    case HandoverReading::kFolder:
      break;
  }
  // Without a can_take_ function each valid folder is accepted.
  const bool take = !can_take_ || can_take_();
  const QByteArray& reply = take ? kTaken : kBusy;
  // A few bytes on a connection that has sent everything: the socket's buffer takes them.
  [[maybe_unused]] const ssize_t sent = ::send(
      peer->descriptor, reply.constData(), static_cast<std::size_t>(reply.size()), MSG_NOSIGNAL);
  // The peer is gone after this line. `folder` is a local copy, so the delayed signal can still
  // carry it.
  Drop(peer);
  // The switch may open boxes of its own: not inside the notifier's signal.
  if (take) QTimer::singleShot(0, this, [this, folder] { emit FolderHandedOver(folder); });
#else
  static_cast<void>(peer);
#endif
}

// Often runs inside a signal of the peer's own notifier or timer, so these two are deleted later,
// from the event loop. The notifier is switched off before the descriptor closes, as its number
// may be reused. Callers must not touch `peer` afterwards.
void StationHandover::Drop(Peer* peer) {
  peers_.erase(std::remove(peers_.begin(), peers_.end(), peer), peers_.end());
  peer->readable->setEnabled(false);
  peer->readable->deleteLater();
  peer->timeout->stop();
  peer->timeout->deleteLater();
#ifdef __linux__
  ::close(peer->descriptor);
#endif
  delete peer;
}

bool HandOverFolder(const std::string& instance_name, const QString& folder, int timeout_ms) {
#ifdef __linux__
  const QByteArray message = HandoverMessage(folder);
  if (message.size() > kMaxHandoverBytes) return false;
  sockaddr_un address{};
  socklen_t length = 0;
  if (!ChannelAddress(HandoverChannelName(instance_name), address, length)) return false;
  // A single point in time shared by connecting, sending and reading the answer, so the waits
  // together stay within timeout_ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) return false;
  const auto fail = [descriptor] {
    ::close(descriptor);
    return false;
  };
  if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    // A full backlog makes a non-blocking connect wait; anything else: nobody listens.
    if (errno != EAGAIN && errno != EINPROGRESS) return fail();
    if (!WaitFor(descriptor, POLLOUT, deadline)) return fail();
    int error = 0;
    socklen_t error_length = sizeof(error);
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &error_length) != 0 || error != 0) {
      return fail();
    }
  }
  // Checked before the first byte is sent, so that the folder's path is not given to another
  // user's process.
  if (!PeerIsThisUser(descriptor)) return fail();
  qsizetype sent = 0;
  while (sent < message.size()) {
    // A call may take only part of the message; `sent` marks where the next one goes on. With
    // MSG_NOSIGNAL a closed connection is reported as an error instead of ending the process by
    // SIGPIPE.
    const ssize_t written = ::send(descriptor, message.constData() + sent,
                                   static_cast<std::size_t>(message.size() - sent), MSG_NOSIGNAL);
    if (written > 0) {
      sent += written;
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      if (!WaitFor(descriptor, POLLOUT, deadline)) return fail();
    } else {
      return fail();
    }
  }
  QByteArray reply;
  char buffer[16];
  // "taken" with its LF is 6 bytes, so a seventh byte already rules it out and ends the loop, even
  // if no LF ever comes.
  while (!reply.contains('\n') && reply.size() <= kTaken.size()) {
    const ssize_t got = ::recv(descriptor, buffer, sizeof(buffer), 0);
    if (got > 0) {
      reply.append(buffer, got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      if (!WaitFor(descriptor, POLLIN, deadline)) return fail();
    } else {
      break;
    }
  }
  ::close(descriptor);
  // Only the exact answer counts: "busy", a cut-off "tak" or a connection closed without a word
  // all give false.
  return reply == kTaken;
#else
  static_cast<void>(instance_name);
  static_cast<void>(folder);
  static_cast<void>(timeout_ms);
  return false;
#endif
}

}  // namespace znt
