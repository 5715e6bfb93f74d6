/*
 * Checks how the huge page setting is merged into the text of GLIBC_TUNABLES, and how a restarted
 * process gives the user's own value back. The first test is a plain table of texts; the second
 * works on the process environment, so it sets both variables afresh before each call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/HeapPolicy.h"

namespace kest {

TEST(HeapPolicy, AddsTheSettingOnceAndKeepsTheUsersTunables) {
  struct Case {
    const char* Current;
    std::string Expected;
  };
  // An empty expected text stands for no change: a list that already names glibc.malloc.hugetlb,
  // with 0 or with 2, is not added to.
  const Case cases[] = {
      {nullptr, "glibc.malloc.hugetlb=1"},
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.top_pad=67108864", "glibc.malloc.top_pad=67108864:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", ""},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HugePageTunables(c.Current), c.Expected) << (c.Current ? c.Current : "(none)");
}

// The restarted process hands the user's own tunables, or their absence, on to the programs it runs.
TEST(HeapPolicy, RestartedProcessPutsTheUsersTunablesBack) {
  // The marker's first character tells whether the user had tunables: after 1 comes their text,
  // and 0 means there were none, so the variable is removed instead of being left empty.
  setenv("KEST_HEAP_RESTARTED", "1glibc.malloc.arena_max=2", 1);
  setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", 1);
  RequestHugePageHeap(nullptr);
  ASSERT_NE(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.arena_max=2");
  EXPECT_EQ(std::getenv("KEST_HEAP_RESTARTED"), nullptr);

  setenv("KEST_HEAP_RESTARTED", "0", 1);
  setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
  RequestHugePageHeap(nullptr);
  EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_EQ(std::getenv("KEST_HEAP_RESTARTED"), nullptr);
}

}  // namespace kest
