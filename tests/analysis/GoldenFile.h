#pragma once
// Golden fixtures under tests/data: compared exactly, or written anew when KEST_WRITE_GOLDEN is set (the
// written files are then checked by hand before they are committed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace kest::test {

inline void ExpectMatchesGolden(const std::string& text, const std::string& relative) {
  if (std::getenv("KEST_WRITE_GOLDEN")) {
    WriteFileBytes(DataPath(relative), text);
    return;
  }
  const std::filesystem::path path = DataPath(relative);
  ASSERT_TRUE(std::filesystem::exists(path)) << relative;
  EXPECT_EQ(text, ReadFileBytes(path)) << relative;
}

}  // namespace kest::test
