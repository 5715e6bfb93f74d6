#include <gtest/gtest.h>

#include "support/TestSupport.h"

int main(int argc, char** argv) {
  kest::test::IsolateUserFolders();
  kest::SetUIServices(&kest::test::RecordingUI());
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  kest::SetUIServices(nullptr);
  return rc;
}
