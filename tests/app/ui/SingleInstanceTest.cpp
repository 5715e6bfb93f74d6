/*
 * Checks that a second start of the program passes its files to the one already running, over a
 * local socket. The fixture points XDG_RUNTIME_DIR at a temporary folder and replaces the data
 * file opener with one that only notes names in Opened. The tests then reach the socket in three
 * ways: through a real second process, through raw bytes, and through TKestSingleInstance
 * directly. The receiving side lives in the test program, so events must be processed before a
 * result can be seen.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <filesystem>

#include "app/KestMainForm.h"
#include "app/SingleInstance.h"
#include "shell/ActiveData.h"
#include "shell/OpenDataFile.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// A round ends after about 10 ms or as soon as no events are pending, so the count is a number of
// passes and not a fixed delay.
void ProcessFor(int rounds) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What a program of the same user might send over the socket by hand.
void SendRaw(const QString& socketPath, const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  ASSERT_TRUE(socket.waitForConnected(2000));
  socket.write(bytes);
  // Writing only fills the socket's buffer; this wait pushes the bytes out without needing an
  // event loop.
  ASSERT_TRUE(socket.waitForBytesWritten(2000));
  socket.disconnectFromServer();
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running program's socket lives in a runtime folder of this test alone.
    const auto run = test::MakeTempDir("run");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    FOldRuntimeDir = old ? old : "";
    // An unset variable and an empty one both give "" above, so this flag tells TearDown whether
    // to set the variable again or remove it.
    FHadRuntimeDir = old != nullptr;
    // This has to come before a test builds its TKestForm, and a child process started later
    // inherits the same folder.
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    FPrevious = SetDataFileOpener([this](const std::string& name, bool, const TDataFileInfoEvent&) {
      Opened.push_back(name);
      return false;
    });
  }
  void TearDown() override {
    SetDataFileOpener(FPrevious);
    if (FHadRuntimeDir)
      setenv("XDG_RUNTIME_DIR", FOldRuntimeDir.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  std::vector<std::string> Opened;

 private:
  TDataFileOpener FPrevious;
  std::string FOldRuntimeDir;
  bool FHadRuntimeDir = false;
};

TEST_F(SingleInstanceTest, SecondProgramHandsItsFileToTheFirstAndEnds) {
  TKestForm form(QStringList{"kest"});
  ASSERT_TRUE(form.SingleInstance()->IsEnabled());
  Opened.clear();  // the prototyper's placeholder data
  const auto dir = test::MakeTempDir("second");
  const auto file = dir / "handed.kst";
  test::WriteFileBytes(file, "#kest\n");

  const QString kest = QCoreApplication::applicationDirPath() + "/kest";
  ASSERT_TRUE(fs::exists(kest.toStdString())) << "the kest program is built beside the tests";
  QProcess second;
  // The copy includes the XDG_RUNTIME_DIR from SetUp, which is how the second program comes to the
  // first one's socket.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  second.setProcessEnvironment(env);
  second.start(kest, {QString::fromStdString(file.string())});
  ASSERT_TRUE(second.waitForStarted(10000));
  // The first program must keep handling events while the second one talks to it, so a blocking
  // wait for the process would not do. With 5 ms of sleep a round, 3000 rounds allow at least 15
  // seconds.
  for (int i = 0; i < 3000 && second.state() != QProcess::NotRunning; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second program did not end";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  // The second program may end before the first has acted on the message, so a few more passes are
  // allowed.
  for (int i = 0; i < 200 && Opened.empty(); ++i) ProcessFor(1);
  EXPECT_EQ(Opened, std::vector<std::string>{file.string()});
}

TEST_F(SingleInstanceTest, OnlyExistingRegularFilesAreOpened) {
  TKestForm form(QStringList{"kest"});
  ASSERT_TRUE(form.SingleInstance()->IsEnabled());
  Opened.clear();
  const QString socket = form.SingleInstance()->SocketPath();
  // The socket is the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(socket.toLocal8Bit().constData(), &st), 0);
  // The mask 077 keeps the group and other bits: mode 0600 gives 0 and passes, 0660 gives 060 and
  // fails.
  EXPECT_EQ(st.st_mode & 077, 0u);

  const auto dir = test::MakeTempDir("raw");
  test::WriteFileBytes(dir / "good.kst", "#kest\n");
  ASSERT_EQ(::mkfifo((dir / "pipe.kst").c_str(), 0600), 0);
  // A folder, a pipe, a missing file and a device are each sent as a complete message, closed by
  // an empty line, so the kind of path alone decides.
  for (const fs::path& bad : {dir, dir / "pipe.kst", dir / "missing.kst", fs::path("/dev/null")})
    SendRaw(socket, QByteArray::fromStdString(bad.string()) + "\n\n");
  // An unfinished message counts for nothing either.
  SendRaw(socket, QByteArray::fromStdString((dir / "good.kst").string()) + "\n");
  ProcessFor(50);
  EXPECT_TRUE(Opened.empty());
  SendRaw(socket, QByteArray::fromStdString((dir / "good.kst").string()) + "\n\n");
  for (int i = 0; i < 200 && Opened.empty(); ++i) ProcessFor(1);
  // This shows that the socket was working while nothing was opened above. The single entry also
  // shows that the unfinished message was not opened late.
  EXPECT_EQ(Opened, std::vector<std::string>{(dir / "good.kst").string()});
}

TEST_F(SingleInstanceTest, NoRunningProgramMeansNoHandOver) {
  const QString path = QString::fromStdString((test::MakeTempDir("none") / "sock").string());
  EXPECT_FALSE(TKestSingleInstance::HandOverToRunningInstance({"x.kst"}, path));
  TKestSingleInstance first(nullptr, path);
  ASSERT_TRUE(first.Enable());
  // A second registration on the same socket finds the first running.
  TKestSingleInstance second(nullptr, path);
  EXPECT_FALSE(second.Enable());
  QStringList got;
  QObject::connect(&first, &TKestSingleInstance::OtherInstance, [&got](const QStringList& p) { got = p; });
  // The name with a blank must arrive as one argument. The call can return before the signal is
  // delivered, hence the loop that follows.
  EXPECT_TRUE(TKestSingleInstance::HandOverToRunningInstance({"a b.kst", "session_test"}, path));
  for (int i = 0; i < 200 && got.isEmpty(); ++i) ProcessFor(1);
  EXPECT_EQ(got, (QStringList{"a b.kst", "session_test"}));
}

}  // namespace
}  // namespace kest
