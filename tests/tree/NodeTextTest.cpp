// The records' out-of-line texts: a made string stays where it is (the character-state procedures hold
// its address), copies are deep, and they compare and join as strings do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tree/Node.h"

namespace kest {
namespace {

TEST(NodeText, AMadeStringKeepsItsPlaceThroughEveryWrite) {
  TNodeText t;
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.str(), "");
  const std::string* at = &t.Edit();
  TNodeText other;
  other = "moved in";
  TNodeText none;
  // Each write keeps the string at its place, and the text is what was written last.
  const std::vector<std::pair<std::string, std::function<void()>>> writes = {
      {"A", [&] { t = "A"; }},
      {"", [&] { t = std::string(); }},
      {"a text longer than the string's own room", [&] { t = "a text longer than the string's own room"; }},
      {"", [&] { t.clear(); }},
      {"moved in", [&] { t = std::move(other); }},
      {"", [&] { t = std::move(none); }},
      {"copied",
       [&] {
         const TNodeText c = [] {
           TNodeText s;
           s = "copied";
           return s;
         }();
         t = c;
       }},
  };
  for (const auto& [text, write] : writes) {
    write();
    EXPECT_EQ(&t.str(), at) << text;
    EXPECT_EQ(t, text);
    EXPECT_EQ(t.empty(), text.empty());
  }
}

TEST(NodeText, CopiesAreDeepAndEmptyTextsMakeNoString) {
  TNodeText a;
  a = "Homo sapiens";
  TNodeText b = a;
  b = "Pan troglodytes";
  EXPECT_EQ(a, "Homo sapiens");
  EXPECT_EQ(b.str(), "Pan troglodytes");
  TNodeText empty;
  empty = "";
  const TNodeText copy = empty;
  // An empty text reads as the one shared empty string.
  EXPECT_EQ(&copy.str(), &TNodeText().str());
  EXPECT_EQ(&empty.str(), &TNodeText().str());
}

TEST(NodeText, ComparesAndJoinsAsItsString) {
  std::vector<TNodeText> texts(4);
  const std::vector<std::string> words = {"pan", "", "homo", "gorilla"};
  for (size_t i = 0; i < words.size(); ++i) texts[i] = words[i];
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> sorted = words;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(texts[i], sorted[i]);
  EXPECT_LT(texts[1], texts[2]);
  EXPECT_EQ(texts[3] + " " + texts[2], "pan homo");
  EXPECT_EQ(std::string("<") + texts[1] + ">", "<gorilla>");
  const std::string& bound = texts[0];
  EXPECT_EQ(bound, "");
}

}  // namespace
}  // namespace kest
