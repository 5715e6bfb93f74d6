// Every input that once broke a reader (tests/data/fuzz/<reader>/) goes through that reader's fuzz body
// again and must end as its folder's outcomes.txt says: refused with that message, or read with that content.
// Each folder's name must be a reader's. KEST_FUZZ_RECORD=1 rewrites the tables from what the readers do now
// (look at the differences before keeping them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "FuzzReaders.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOutcomes = "outcomes.txt";

std::map<std::string, std::string> ReadOutcomes(const fs::path& file) {
  std::map<std::string, std::string> table;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (line.empty() || tab == std::string::npos) continue;
    table[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return table;
}

TEST(FuzzRegressions, EveryKeptInputEndsAsItsTableSays) {
  const fs::path root = test::DataPath("fuzz");
  const bool record = std::getenv("KEST_FUZZ_RECORD") != nullptr;
  int inputs = 0;
  for (const auto& folder : fs::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const std::string reader = folder.path().filename().string();
    SCOPED_TRACE(reader);
    const fuzz::TFuzzBody body = fuzz::FindFuzzReader(reader);
    ASSERT_NE(body, nullptr) << "no reader named " << reader;
    const std::map<std::string, std::string> expected = ReadOutcomes(folder.path() / kOutcomes);
    std::map<std::string, std::string> found;
    for (const auto& file : fs::directory_iterator(folder)) {
      const std::string name = file.path().filename().string();
      if (name == kOutcomes) continue;
      const std::string bytes = test::ReadFileBytes(file.path());
      std::string outcome;
      EXPECT_NO_THROW(outcome = body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << name;
      found[name] = outcome;
      ++inputs;
    }
    if (record) {
      std::ofstream out(folder.path() / kOutcomes, std::ios::binary | std::ios::trunc);
      for (const auto& [name, outcome] : found) out << name << '\t' << outcome << '\n';
      continue;
    }
    // Every input has its line, and every line its input.
    EXPECT_EQ(found, expected);
  }
  EXPECT_GT(inputs, 0) << "the kept inputs are in " << root;
}

}  // namespace
}  // namespace kest
