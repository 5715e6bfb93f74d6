#include "core/RareText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kest::test {
namespace {

// Copies share the text, yet each behaves as a value of its own: changing one never shows in another.
TEST(RareText, CopiesShareTheTextButChangeAlone) {
  TRareText a = std::string("Homo sapiens");
  TRareText b = a;
  TRareText c;
  c = b;
  EXPECT_EQ(&a.str(), &c.str());
  b += " neanderthalensis";
  c = "Pan";
  EXPECT_EQ(a, "Homo sapiens");
  EXPECT_EQ(b, "Homo sapiens neanderthalensis");
  EXPECT_EQ(c, "Pan");
  TRareText& same = c;
  c = same;
  EXPECT_EQ(c, "Pan");
  TRareText moved = std::move(b);
  EXPECT_EQ(moved, "Homo sapiens neanderthalensis");
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.str(), "");
  // Set to an empty text it is empty, as a std::string would be.
  c = std::string();
  EXPECT_TRUE(c.empty());
  EXPECT_EQ("x" + moved.str().substr(0, 4), "xHomo");
  EXPECT_EQ(moved + "!", "Homo sapiens neanderthalensis!");
}

}  // namespace
}  // namespace kest::test
