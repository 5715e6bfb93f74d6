#include <gtest/gtest.h>

#include "core/Md5.h"

namespace kest {
namespace {

TEST(Md5, DigestsAsLowerCaseHex) {
  // RFC 1321's test suite, and blanks kept as given (md5sum of printf ' x ').
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {" x ", "6722c218a6f30869ef6886dc4b050a37"},
      {"x", "9dd4e461268c8034f5c8564e155c67a6"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(Md5Hex(text), digest) << '"' << text << '"';
}

}  // namespace
}  // namespace kest
