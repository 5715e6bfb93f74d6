#include <gtest/gtest.h>

#include "core/KESTThread.h"
#include "support/TestSupport.h"

int main(int argc, char** argv) {
  kest::test::IsolateUserFolders();
  kest::SetUIServices(&kest::test::RecordingUI());
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  // As the program does at exit: the threads nobody keeps end and are joined before the UI services go.
  kest::TKESTThread::StopRunning();
  kest::SetUIServices(nullptr);
  return rc;
}
