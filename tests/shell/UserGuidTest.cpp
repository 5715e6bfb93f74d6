/*
 * Follows the user's identifier through its file in the private folder and checks the system
 * report that carries it. The identifier is made on first request, read back afterwards and made
 * anew once the file is gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "core/PrivateFolder.h"
#include "shell/UsageReporter.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(UserGuid, MadeOnceKeptAndRemadeAfterDeletion) {
  const std::string path = GetPrivateDir() + "guid.txt";
  std::filesystem::remove(path);
  const std::string guid = GetUserGuid();
  // The pattern is a version 4 UUID in braces and capitals: the third group starts with 4, the
  // fourth with 8, 9, A or B.
  EXPECT_TRUE(std::regex_match(
      guid, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
      << guid;
  EXPECT_EQ(GetUserGuid(), guid);
  EXPECT_EQ(test::ReadFileBytes(path), guid + "\n");
  std::filesystem::remove(path);
  const std::string again = GetUserGuid();
  EXPECT_NE(again, guid);
  EXPECT_EQ(GetUserGuid(), again);

  // An existing file with an empty first line yields an empty identifier and is left as it is;
  // only a missing file leads to a new one.
  test::WriteFileBytes(path, "\nsecond line\n");
  EXPECT_EQ(GetUserGuid(), "");
  EXPECT_EQ(test::ReadFileBytes(path), "\nsecond line\n");
  std::filesystem::remove(path);
}

TEST(UserGuid, SystemInfoKeysInOrder) {
  // The ordered type keeps the keys as written; the plain json type would sort them and hide a
  // changed order.
  const auto info = nlohmann::ordered_json::parse(SystemInfoToJson());
  std::vector<std::string> keys;
  for (const auto& [k, v] : info.items()) keys.push_back(k);
  const std::vector<std::string> expected = {"GUID",         "User Type",          "Version",
                                             "Build",        "User Interface",     "Platform",
                                             "No. of Cores", "Available RAM  (MB)"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(info["GUID"], GetUserGuid());
  EXPECT_EQ(info["Platform"], "Linux");
  EXPECT_EQ(info["User Interface"], "Graphical");
  EXPECT_TRUE(info["No. of Cores"].is_number_integer());
  EXPECT_TRUE(info["Available RAM  (MB)"].is_number_integer());
}

}  // namespace
}  // namespace kest
