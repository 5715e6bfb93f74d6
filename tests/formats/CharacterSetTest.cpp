#include "formats/CharacterSet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kest {
namespace {

// Runs and whole texts answered 32 bytes a step are those of one character at a time: members at every
// place of a step, non-members at every offset, bytes of 128 and above, with and without members there.
TEST(CharacterSet, RunsAndTextsAsOneCharacterAtATime) {
  const auto setOf = [](const std::string& members) {
    bool flags[256] = {};
    for (char c : members) flags[static_cast<unsigned char>(c)] = true;
    TCharacterSet set;
    set.Assign(flags);
    return set;
  };
  std::string printable;
  for (int c = 33; c < 127; ++c) printable += static_cast<char>(c);
  const std::vector<std::string> sets = {"ABCDGHKMNRSTUVWYabcdghkmnrstuvwy-?.", printable, "A", "",
                                         "ACGT\x90"};
  std::mt19937 rng(132);
  for (const std::string& members : sets) {
    SCOPED_TRACE(members);
    const TCharacterSet set = setOf(members);
    // The vector test knows no members of 128 and above: such a set is tested a character at a time.
    if (members.find('\x90') != std::string::npos) EXPECT_FALSE(set.Vectorised());
#if defined(__x86_64__)
    else
      EXPECT_EQ(set.Vectorised(), __builtin_cpu_supports("avx2") != 0);
#endif
    std::string pool = members + "\x01 \t\n#[]xZ\x80\x90\xff";
    for (int trial = 0; trial < 400; ++trial) {
      const size_t length = rng() % 200;
      std::string text(length + 40, '\0');  // a NUL and room after, as the reader's buffer has
      for (size_t k = 0; k < length; ++k)
        text[k] =
            members.empty() || rng() % 40 == 0 ? pool[rng() % pool.size()] : members[rng() % members.size()];
      size_t expected = 0;
      while (set.Contains(text[expected])) ++expected;
      EXPECT_EQ(set.RunEnd(text.data()) - text.data(), static_cast<std::ptrdiff_t>(expected));
      const std::string_view whole(text.data(), length);
      bool all = true;
      for (char c : whole) all = all && set.Contains(c);
      EXPECT_EQ(set.All(whole), all);
    }
  }
  EXPECT_FALSE(setOf(std::string(1, '\0') + "A").Contains('\0'));
}

}  // namespace
}  // namespace kest
