/*
 * Lets the first start of a user own a local socket and later starts pass their arguments to it.
 * Enable makes the listening side, HandOverToRunningInstance is the sending side, and
 * AcceptConnection gathers a sender's bytes until it disconnects and then emits OtherInstance.
 * Both sides rely on the same message form, UTF-8 lines closed by an empty line.
 */
#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>
#include <memory>

#include "shell/CommandLine.h"

namespace kest {

namespace {

constexpr int kConnectTimeoutMs = 1000;
// The two limits act differently: a message above 65536 bytes is dropped whole, while one with
// more than 64 lines keeps its first 64.
constexpr qint64 kMaxMessageBytes = 64 * 1024;
constexpr int kMaxArguments = 64;

QString DefaultSocketPath() {
  return QString::fromStdString(SingleInstanceSocketPath());
}

// Only the same user may hand over arguments.
bool PeerIsThisUser(const QLocalSocket& socket) {
  // The kernel names the user of the connecting process; when it cannot be asked, the answer is
  // no.
  ucred cred{};
  socklen_t len = sizeof cred;
  const int fd = static_cast<int>(socket.socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

// Arguments travel as UTF-8 lines; an empty line ends the message.
QStringList ParseMessage(const QByteArray& bytes) {
  QStringList parameters;
  for (const QByteArray& line : bytes.split('\n')) {
    if (line.isEmpty()) break;
    if (parameters.size() == kMaxArguments) break;
    parameters << QString::fromUtf8(line);
  }
  return parameters;
}

}  // namespace

TKestSingleInstance::TKestSingleInstance(QObject* parent, QString socketPath)
    : QObject(parent), FSocketPath(socketPath.isEmpty() ? DefaultSocketPath() : std::move(socketPath)) {
  FServer.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&FServer, &QLocalServer::newConnection, this, &TKestSingleInstance::AcceptConnection);
}

TKestSingleInstance::~TKestSingleInstance() {
  FServer.close();
}

bool TKestSingleInstance::Enable() {
  if (FServer.isListening()) return true;
  if (FSocketPath.isEmpty()) return false;
  // Listening would take the name over from a running program: ask first whether one answers.
  QLocalSocket probe;
  probe.connectToServer(FSocketPath);
  if (probe.waitForConnected(kConnectTimeoutMs)) {
    probe.abort();
    return false;
  }
  // A socket nobody answers on is left from a program that ended without cleaning up.
  QLocalServer::removeServer(FSocketPath);
  return FServer.listen(FSocketPath);
}

bool TKestSingleInstance::HandOverToRunningInstance(const QStringList& arguments, const QString& socketPath) {
  const QString path = socketPath.isEmpty() ? DefaultSocketPath() : socketPath;
  if (path.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  // The list {a, b} becomes "a\nb\n\n" and an empty list becomes "\n", the two endings that
  // AcceptConnection takes as a whole message.
  QByteArray message;
  for (const QString& a : arguments) {
    QByteArray line = a.toUtf8();
    // A line break inside an argument would split it in two on the other side.
    line.replace('\n', ' ');
    message += line + '\n';
  }
  message += '\n';
  socket.write(message);
  if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
  return true;
}

void TKestSingleInstance::AcceptConnection() {
  struct TPending {
    QByteArray Bytes;
    bool TooLong = false;
  };
  while (QLocalSocket* socket = FServer.nextPendingConnection()) {
    if (!PeerIsThisUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Shared by the two handlers below and freed when the socket and its connections go.
    auto pending = std::make_shared<TPending>();
    auto read = [socket, pending] {
      pending->Bytes += socket->readAll();
      if (pending->Bytes.size() > kMaxMessageBytes) {
        pending->TooLong = true;
        socket->abort();
      }
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    connect(
        socket, &QLocalSocket::disconnected, this,
        [this, socket, pending, read] {
          // Bytes that came in together with the disconnect may still be unread.
          if (!pending->TooLong) read();
          socket->deleteLater();
          // Only a whole message counts: it ends with an empty line.
          if (pending->TooLong || !(pending->Bytes == "\n" || pending->Bytes.endsWith("\n\n"))) return;
          emit OtherInstance(ParseMessage(pending->Bytes));
        },
        Qt::QueuedConnection);
  }
}

}  // namespace kest
