// Every input that once broke a reader (tests/data/fuzz/<reader>/) goes through that reader's fuzz body
// again; each folder's name must be a reader's.
#include <gtest/gtest.h>

#include <filesystem>

#include "FuzzReaders.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputReadsOrIsRefusedCleanly) {
  const fs::path root = test::DataPath("fuzz");
  int inputs = 0;
  for (const auto& folder : fs::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string reader = folder.path().filename().string();
    const fuzz::TFuzzBody body = fuzz::FindFuzzReader(reader);
    ASSERT_NE(body, nullptr) << "no reader named " << reader;
    for (const auto& file : fs::directory_iterator(folder)) {
      const std::string bytes = test::ReadFileBytes(file.path());
      EXPECT_NO_THROW(body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << file.path();
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0) << "the kept inputs are in " << root;
}

}  // namespace
}  // namespace kest
