#pragma once
// One running program per user: the first start listens on a private local socket, later starts hand their
// arguments to it and end.
#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace kest {

class TKestSingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit TKestSingleInstance(QObject* parent = nullptr, QString socketPath = {});
  ~TKestSingleInstance() override;

  // Registers this process as the running one; false when the socket cannot be had.
  bool Enable();
  bool IsEnabled() const { return FServer.isListening(); }
  const QString& SocketPath() const { return FSocketPath; }

  // A second start: hands the arguments (without the program's name) to the running program. False when
  // none is running or it does not take them.
  static bool HandOverToRunningInstance(const QStringList& arguments, const QString& socketPath = {});

 signals:
  // In the running program: the arguments of a second start of the same user.
  void OtherInstance(const QStringList& parameters);

 private:
  void AcceptConnection();
  QString FSocketPath;
  QLocalServer FServer;
};

}  // namespace kest
