/*
 * Runs the window tests: environment steps come before QApplication exists, because setenv must
 * not race with threads that read the environment.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

#include "support/TestSupport.h"

int main(int argc, char** argv) {
  kest::test::IsolateUserFolders();
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kest::test::RunBeforeThreadsSteps();
  QApplication app(argc, argv);
  kest::SetUIServices(&kest::test::RecordingUI());
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  kest::SetUIServices(nullptr);
  return rc;
}
