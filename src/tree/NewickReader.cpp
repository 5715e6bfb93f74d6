// Reading Newick text into a tree list: repairs, support detection, the grammar and the post-processing
// of values that may be supports rather than lengths.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_set>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/TextRoutines.h"
#include "tree/NexusTrees.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr char kTab = '\t';
// Past this many, removed characters are counted in one warning: a file of a million redundant pairs would
// otherwise hold two million lines of warnings, a hundred times the file's size.
constexpr int kMaxRemovedCharacterWarnings = 100;
// Internal marks standing for "[GeneDuplication]" and "[Speciation]" once comments are gone.
constexpr char kGeneDupMark = '\x01';
constexpr char kSpeciationMark = '\x02';
const std::string kGeneDupText = "[GeneDuplication]";
const std::string kSpeciationText = "[Speciation]";

enum TCharKind : char { ckPlain = 0, ckQuoted = 1, ckComment = 2 };

// Which characters lie inside single-quoted names (quotes included, doubled quotes inside) and which inside
// square-bracket comments; a quote inside a comment and a bracket inside a name are plain text of them.
// Two bits a character, so that a large file's text is not shadowed by a byte per character.
class TKinds {
 public:
  explicit TKinds(const std::string& s) : FBits((s.size() + 3) / 4, 0) {
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\'') {
        Set(i++, ckQuoted);
        while (i < s.size()) {
          Set(i, ckQuoted);
          if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
              Set(i + 1, ckQuoted);
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          ++i;
        }
      } else if (s[i] == '[') {
        while (i < s.size() && s[i] != ']') Set(i++, ckComment);
        if (i < s.size()) Set(i++, ckComment);
      } else {
        ++i;
      }
    }
  }
  char operator[](size_t i) const { return static_cast<char>((FBits[i >> 2] >> ((i & 3) * 2)) & 3); }

 private:
  void Set(size_t i, char k) { FBits[i >> 2] |= static_cast<uint8_t>(k << ((i & 3) * 2)); }
  std::vector<uint8_t> FBits;
};

TKinds ScanKinds(const std::string& s) {
  return TKinds(s);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a single-quoted text starting at the opening quote; doubled quotes stand for one.
std::string ReadQuoted(const std::string& t, size_t& p) {
  std::string out;
  ++p;
  while (p < t.size()) {
    if (t[p] == '\'') {
      if (p + 1 < t.size() && t[p + 1] == '\'') {
        out += '\'';
        p += 2;
        continue;
      }
      ++p;
      return out;
    }
    out += t[p++];
  }
  throw EKestError("a quoted name is not closed");
}

class EParseFailure : public EKestError {
 public:
  using EKestError::EKestError;
};

// Names to the index of their first occurrence, so that a leaf is found without scanning every name.
using TNameIndex = std::unordered_map<std::string, int32_t>;

TNameIndex IndexNames(const TStringList& names) {
  TNameIndex index;
  for (int i = 0; i < names.Count(); ++i) index.emplace(names[i], i);
  // Leaves are read cleaned (underscores as blanks), so each name is found under its cleaned form too.
  for (int i = 0; i < names.Count(); ++i) {
    std::string cleaned = names[i];
    CleanTaxonName(cleaned);
    index.emplace(cleaned, i);
  }
  return index;
}

int32_t Lookup(const TNameIndex& index, const std::string& name) {
  auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

}  // namespace

// The grammar of one tree's text after preprocessing.
class TNewickParser {
 public:
  // names: the index of the given names, or of the first tree's names for later trees (null while the
  // first tree numbers its taxa in order of appearance).
  TNewickParser(TTreeList& list, TTreeData& tree, const std::string& text, const TStringList* otuNames,
                const TNameIndex* names)
      : FList(list), FTree(tree), FText(text), FOtuNames(otuNames), FNames(names), FN(tree.NoOfOTUs()) {}

  // Parses the root group; returns the position after it.
  size_t ParseRoot(size_t p) {
    FPos = p;
    const int32_t root = ParseGroup();
    FRoot = root;
    return FPos;
  }
  int32_t Root() const { return FRoot; }

  void ParseBranchInfo(int32_t node) {
    while (FPos < FText.size() && FText[FPos] != ')' && FText[FPos] != ',') {
      const char c = FText[FPos];
      if (c == '\'') {
        const std::string label = ReadQuoted(FText, FPos);
        if (node < FN) throw EParseFailure("a label cannot stand on a taxon");
        FTree.SetInternalNodeLbl(node - FN, label);
      } else if (c == ':') {
        const size_t start = ++FPos;
        while (FPos < FText.size() && !IsBranchEnd(FText[FPos]) && FText[FPos] != kTab) ++FPos;
        const std::string value = FText.substr(start, FPos - start);
        double v;
        if (!TryStrToFloat(Trim(value), v)) throw EParseFailure("not a branch length: " + value);
        if (FTree.isBLen()) FTree.SetBLen(node, v);
      } else if (c == kTab) {
        const size_t start = ++FPos;
        while (FPos < FText.size() && !IsBranchEnd(FText[FPos]) && FText[FPos] != ':') ++FPos;
        StoreSupport(node, FText.substr(start, FPos - start));
      } else if (ReadMark(node)) {
      } else {
        ++FPos;
      }
    }
  }

  // Gene-duplication and speciation marks at the current position, as internal marks or bracketed texts.
  bool ReadMark(int32_t node) {
    const char c = FText[FPos];
    if (c == kGeneDupMark || FText.compare(FPos, kGeneDupText.size(), kGeneDupText) == 0) {
      FTree.SetIsGeneDupEvent(node, true);
      FPos += c == kGeneDupMark ? 1 : kGeneDupText.size();
      return true;
    }
    if (c == kSpeciationMark || FText.compare(FPos, kSpeciationText.size(), kSpeciationText) == 0) {
      FTree.SetIsSpeciationEvent(node, true);
      FPos += c == kSpeciationMark ? 1 : kSpeciationText.size();
      return true;
    }
    return false;
  }

  size_t Pos() const { return FPos; }
  void SetPos(size_t p) { FPos = p; }

 private:
  TTreeList& FList;
  TTreeData& FTree;
  const std::string& FText;
  const TStringList* FOtuNames;
  const TNameIndex* FNames;
  int32_t FN;
  size_t FPos = 0;
  int32_t FNextTaxon = 0;
  int32_t FNextNode = 0;
  int32_t FRoot = -1;

  static bool IsBranchEnd(char c) { return c == ')' || c == ','; }

  int32_t MakeNode(int32_t des1, int32_t des2) {
    if (FNextNode > FN - 2) throw EParseFailure("the tree has more internal nodes than its taxa allow");
    FTree.SetNode(FNextNode, des1, des2);
    return FN + FNextNode++;
  }

  // The group at "(" with all groups inside it; returns its node. The open groups are kept on a stack of
  // their own, so that any nesting that fits in memory is read (a caterpillar of 50,000 taxa nests 50,000
  // deep).
  int32_t ParseGroup() {
    struct TOpenGroup {
      int32_t Node = -1;  // the first child, then the node made of the children so far
      int32_t Children = 0;
    };
    std::vector<TOpenGroup> open(1);
    ++FPos;  // "("
    for (;;) {
      if (FPos >= FText.size() || FText[FPos] == ';') throw EParseFailure("the text ends inside a group");
      if (FText[FPos] == '(') {
        ++FPos;
        open.emplace_back();
        continue;
      }
      int32_t child = ParseLeaf();
      // The child is whole: it joins its group, and each group that ends here is a whole child in turn.
      for (;;) {
        ParseBranchInfo(child);
        TOpenGroup& group = open.back();
        if (group.Children == 0) {
          group.Node = child;
        } else {
          group.Node = MakeNode(group.Node, child);
          FList.isRooted = group.Children == 1;
        }
        ++group.Children;
        if (FPos < FText.size() && FText[FPos] == ',') {
          ++FPos;
          break;
        }
        if (group.Children < 2) throw EParseFailure("a group needs two members");
        if (FPos >= FText.size() || FText[FPos] != ')') throw EParseFailure("a group is not closed");
        ++FPos;
        child = group.Node;
        open.pop_back();
        if (open.empty()) return child;
      }
    }
  }

  int32_t ParseLeaf() {
    std::string name;
    if (FText[FPos] == '\'') {
      name = ReadQuoted(FText, FPos);
    } else {
      const size_t start = FPos;
      while (FPos < FText.size() && FText[FPos] != kTab && FText[FPos] != ')' && FText[FPos] != ',' &&
             FText[FPos] != ':' && FText[FPos] != ';')
        ++FPos;
      name = FText.substr(start, FPos - start);
      CleanTaxonName(name);
    }
    int32_t index = -1;
    if (FOtuNames) {
      index = Lookup(*FNames, name);
      if (index < 0) {
        std::string cleaned = name;
        CleanTaxonName(cleaned);
        index = Lookup(*FNames, cleaned);
      }
      if (index < 0) throw EParseFailure("taxon " + name + " is not among the given names");
      if (index < FN) FList.SetOTUName(index, (*FOtuNames)[index]);
    } else if (!FNames) {
      index = FNextTaxon++;
      if (index < FN) FList.SetOTUName(index, name);
    } else {
      index = Lookup(*FNames, name);
      if (index < 0) throw EParseFailure("taxon " + name + " is not in the first tree");
    }
    if (index > FN - 1) throw EParseFailure("the tree has more taxa than the first tree");
    return index;
  }

  void StoreSupport(int32_t node, const std::string& text) {
    double support = 0;
    if (text.find("[stddev=") != std::string::npos) {
      double sd;
      if (!TTreeList::ParseStdDevSupport(text, support, sd))
        throw EParseFailure(Format("failed to parse bootstrap std dev from %s", text));
      if (!FTree.HasStdDev()) FTree.SetHasStdDev(true);
      // Beside a proportion the deviation is a proportion; it is kept in percent.
      const bool proportion = text.substr(0, text.find('[')).find('.') != std::string::npos && support <= 1;
      FTree.SetStdDev(node, proportion ? sd * 100 : sd);
    } else if (text.find('/') != std::string::npos) {
      // Several supports of one branch, as "SH-aLRT/UFBoot": the first is the support, the whole the label.
      const std::string first = SupportParts(text);
      if (first.empty()) throw EParseFailure("not a support value: " + text);
      TryStrToFloat(first, support);
      if (node >= FN) FTree.SetInternalNodeLbl(node - FN, Trim(text));
      StoreSupportValue(node, support, first);
      return;
    } else if (!TryStrToFloat(Trim(text), support)) {
      throw EParseFailure("not a support value: " + text);
    }
    StoreSupportValue(node, support, text);
  }

 public:
  // The first of numbers joined by "/" (a slot may be empty), or empty when a part is no number.
  static std::string SupportParts(const std::string& text) {
    std::string first;
    size_t from = 0;
    for (;;) {
      const size_t slash = text.find('/', from);
      const std::string part = Trim(text.substr(from, slash == std::string::npos ? slash : slash - from));
      double v;
      if (!part.empty() && !TryStrToFloat(part, v)) return {};
      if (first.empty()) first = part;
      if (slash == std::string::npos) return first;
      from = slash + 1;
    }
  }

 private:
  void StoreSupportValue(int32_t node, double support, const std::string& text) {
    FTree.SetStats(node, support);
    if (text.find('.') != std::string::npos && support > FList.MaxStats) {
      if (support < 1)
        FList.MaxStats = 1;
      else
        FList.MaxStats = std::pow(10.0, std::ceil(std::log10(support)));
    }
  }
};

// A digit, or the empty first slot of supports joined by "/" ("/0.998": IQ-TREE's aBayes alone).
bool StartsSupport(const std::string& s, size_t i) {
  return i < s.size() && (IsDigit(s[i]) || (s[i] == '/' && i + 1 < s.size() && IsDigit(s[i + 1])));
}

bool IsJoinedSupportLabel(const std::string& label) {
  return label.find('/') != std::string::npos && !TNewickParser::SupportParts(label).empty();
}

bool HasGeneDupMarks(const std::string& text) {
  return text.find(kGeneDupText) != std::string::npos || text.find(kSpeciationText) != std::string::npos;
}

bool TTreeList::ParseStdDevSupport(const std::string& text, double& support, double& stdDev) {
  const size_t at = text.find("[stddev=");
  if (at == std::string::npos) return false;
  const size_t eq = text.find('=');
  const size_t close = text.find(']');
  if (close == std::string::npos || close < eq) return false;
  return TryStrToFloat(Trim(text.substr(0, at)), support) &&
         TryStrToFloat(Trim(text.substr(eq + 1, close - eq - 1)), stdDev);
}

std::string TTreeList::RepairParentheses(const std::string& text) {
  std::string repaired = text;
  RepairParenthesesInPlace(repaired);
  return repaired;
}

void TTreeList::RepairParenthesesInPlace(std::string& text) {
  try {
    // One byte of marks a character, and the text changes only once the repair is known: a large file
    // is not copied, and one that cannot be repaired stays as it came.
    enum : uint8_t { kProtected = 1, kDropped = 2, kRemoved = 4 };
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    const size_t m = e - b;
    auto at = [&](size_t i) { return text[b + i]; };
    std::vector<uint8_t> mark(m, 0);
    // Single-quoted names first: a double quote inside one is a character of the name.
    for (char q : {'\'', '"'}) {
      size_t i = 0;
      while (i < m) {
        if (!(mark[i] & kProtected) && at(i) == q) {
          size_t j = i;
          mark[j++] |= kProtected;
          while (j < m && at(j) != q) mark[j++] |= kProtected;
          i = j + 1;
        } else {
          ++i;
        }
      }
    }
    auto plain = [&](size_t i, char c) { return !(mark[i] & kProtected) && at(i) == c; };
    int opens = 0, closes = 0;
    for (size_t i = 0; i < m; ++i) {
      opens += plain(i, '(');
      closes += plain(i, ')');
    }
    // The surplus goes in one pass: the last ")" or the first "(" outside quotes.
    const auto dropSurplus = [&](char c, int surplus, bool fromEnd) {
      for (size_t k = 0; k < m && surplus > 0; ++k) {
        const size_t i = fromEnd ? m - 1 - k : k;
        if (fromEnd && i == 0) break;
        if (plain(i, c)) {
          mark[i] |= kDropped;
          --surplus;
        }
      }
    };
    if (closes > opens) {
      dropSurplus(')', closes - opens, true);
      Warnings.Add(
          "Extra closing parenthesis characters - \")\" - were found in the Newick string and were removed");
    } else if (opens > closes) {
      dropSurplus('(', opens - closes, false);
      Warnings.Add(
          "Extra open parenthesis characters - \"(\" - were found in the Newick string and were removed");
    }

    // Each ")" closes the nearest open "("; a comma belongs to the innermost pair open around it. A pair
    // without a comma of its own is redundant and goes, with the support or length that follows it.
    std::vector<std::pair<size_t, bool>> open;  // position, has a comma of its own
    for (size_t c = 0; c < m; ++c) {
      if (mark[c] & (kProtected | kDropped)) continue;
      if (at(c) == '(') {
        open.emplace_back(c, false);
      } else if (at(c) == ',') {
        if (!open.empty()) open.back().second = true;
      } else if (at(c) == ')') {
        if (open.empty()) return;
        const auto [o, kept] = open.back();
        open.pop_back();
        if (kept) continue;
        mark[o] |= kRemoved;
        mark[c] |= kRemoved;
        for (size_t i = c + 1; i < m; ++i) {
          if (mark[i] & kDropped) continue;
          if ((mark[i] & kProtected) || !(at(i) == '.' || at(i) == ':' || IsDigit(at(i)))) break;
          mark[i] |= kRemoved;
        }
      }
    }
    size_t w = 0, column = 0, removed = 0;
    for (size_t i = 0; i < m; ++i) {
      if (mark[i] & kDropped) continue;
      ++column;
      if (!(mark[i] & kRemoved))
        text[w++] = at(i);
      else if (++removed <= kMaxRemovedCharacterWarnings)
        Warnings.Add(
            Format("When removing extra parentheses, Kest removed the character \"%s\" at column %.0n",
                   std::string(1, at(i)), static_cast<double>(column)));
    }
    if (removed > kMaxRemovedCharacterWarnings)
      Warnings.Add(Format("When removing extra parentheses, Kest removed %.0n more characters",
                          static_cast<double>(removed - kMaxRemovedCharacterWarnings)));
    text.resize(w);
  } catch (const std::exception&) {
  }
}

void TTreeList::CheckDuplicateOtuNames() {
  std::unordered_set<std::string> seen;
  std::set<std::string> duplicates;
  for (const std::string& name : OTUNames) {
    const std::string key = name.substr(0, 255);
    if (!seen.insert(key).second) duplicates.insert(name);
  }
  for (const std::string& d : duplicates) Warnings.Add("duplicate name found: " + d);
}

namespace {

// Lengths that every tip shares and internal values within the range of supports, not all equal to the
// tip length: the shape of a file that wrote its supports as branch lengths.
bool InternalValuesLookLikeSupports(const TTreeData& t, double tipLength) {
  const int32_t n = t.NoOfOTUs();
  bool anyPositive = false, allUnit = true, allWhole = true, allTip = true;
  for (int32_t j = n; j <= 2 * n - 3; ++j) {
    const double v = t.GetBLen(j);
    if (v < 0 || v > 100) return false;
    if (v > 0) anyPositive = true;
    if (v > 1) allUnit = false;
    if (std::fabs(v - std::round(v)) > 1e-12) allWhole = false;
    if (std::fabs(v - tipLength) > 1e-14) allTip = false;
  }
  return anyPositive && (allUnit || allWhole) && !allTip;
}

// A question of the reading: its answer when the caller gave one, else the reading stops at it.
std::optional<bool> Answered(const TReadAnswers& answers, const TReadQuestion& question,
                             std::optional<TReadQuestion>& stop) {
  const auto known = answers.find(question.Text);
  if (known != answers.end()) return known->second;
  stop = question;
  return std::nullopt;
}

}  // namespace

bool TTreeList::ImportFromNewick(const std::string& text, const TStringList* otuNames,
                                 const TReadAnswers& answers) {
  return ImportNewickText(std::string(text), otuNames, answers);
}

bool TTreeList::ImportNewickText(std::string&& text, const TStringList* otuNames,
                                 const TReadAnswers& answers) {
  NewickQuestion.reset();
  if (text.empty())
    throw EKestError(
        "The newick tree file you specified was empty.  Please check that your tree file is valid.");
  const bool hasStdDev = text.find("[stddev=") != std::string::npos;
  std::string s = std::move(text);
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }), s.end());
  RepairParenthesesInPlace(s);

  if (s.find(';') == std::string::npos) {
    // A file cut short reads as a smaller tree: only the user's own Yes goes on.
    const std::optional<bool> goOn = Answered(
        answers,
        {"Semicolon Missing",
         "While reading in your newick tree file we noticed it did not terminate with a semicolon as the "
         "newick standard requires.\r\nThis could indicate a corrupted file, would you like to continue?",
         mtWarning, mbNo},
        NewickQuestion);
    if (!goOn || !*goOn) return false;
    s += ';';
  }

  Clear();
  LastNewickError.clear();
  auto fail = [&](const std::string& why) {
    Clear();
    LastNewickError = why;
    return false;
  };

  try {
    // Tabs and blanks outside quoted names go.
    {
      const TKinds k = ScanKinds(s);
      size_t w = 0;
      for (size_t i = 0; i < s.size(); ++i)
        if (k[i] == ckQuoted || (s[i] != ' ' && s[i] != kTab)) s[w++] = s[i];
      s.resize(w);
    }

    // Syntax check.
    {
      const TKinds k = ScanKinds(s);
      int opens = 0, closes = 0;
      bool commaSinceOpen = false;
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (k[i] != ckPlain) continue;
        const char c = s[i];
        if (c == ';') {
          if (opens == 0) return fail("no left parentheses were found in the input Newick file.");
          if (opens != closes)
            return fail(
                Format("the tree has %.0n left parentheses and %.0n right parentheses but their number "
                       "must be equal.",
                       static_cast<double>(opens), static_cast<double>(closes)));
          opens = closes = 0;
        } else if (c == '(') {
          ++opens;
          commaSinceOpen = false;
        } else if (c == ',') {
          commaSinceOpen = true;
        } else if (c == ')') {
          if (!commaSinceOpen)
            return fail(
                Format("missing required comma inside of parenthesis near column %.0n in the Newick file.",
                       static_cast<double>(i + 1)));
          ++closes;
        }
      }
      if (opens != closes)
        return fail(
            Format("the tree has %.0n left parentheses and %.0n right parentheses but their number must be "
                   "equal.",
                   static_cast<double>(opens), static_cast<double>(closes)));
    }

    // Where support values stand.
    MaxStats = 0;
    // A quoted label may stand between ")" and its support, as the writer puts a kept label.
    auto afterLabel = [&](const TKinds& k, size_t i) {
      while (i < s.size() && k[i] == ckQuoted) ++i;
      return i;
    };
    auto numberFormHolds = [&](const TKinds& k) {
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (k[i] != ckPlain || s[i] != ')') continue;
        const size_t j = afterLabel(k, i + 1);
        if (StartsSupport(s, j)) return true;
        if (j == i + 1 && s[i + 1] != ':') return false;
      }
      return false;
    };
    auto insertNumberForm = [&](const TKinds& k) {
      std::string r;
      r.reserve(s.size() + s.size() / 8);
      for (size_t i = 0; i < s.size(); ++i) {
        r += s[i];
        if (k[i] != ckPlain || s[i] != ')') continue;
        const size_t j = afterLabel(k, i + 1);
        if (StartsSupport(s, j) || (j < s.size() && s[j] == '-' && j + 1 < s.size() && IsDigit(s[j + 1]))) {
          r.append(s, i + 1, j - i - 1);
          r += kTab;
          i = j - 1;
        }
      }
      s.swap(r);
      StatsName = "Unknown";
    };
    {
      const TKinds k = ScanKinds(s);
      if (!HasGeneDupMarks(s) && !hasStdDev) {
        bool closeColon = false, otherColon = false;
        for (size_t i = 1; i < s.size(); ++i)
          if (k[i] == ckPlain && s[i] == ':')
            (s[i - 1] == ')' && k[i - 1] == ckPlain ? closeColon : otherColon) = true;
        bool bracketForm = false;
        for (size_t i = 0; i < s.size() && !bracketForm; ++i) {
          if (k[i] != ckPlain || s[i] != ')') continue;
          for (size_t j = i + 1; j < s.size(); ++j) {
            if (k[j] == ckPlain && (s[j] == ',' || s[j] == ')')) break;
            if (k[j] == ckComment && s[j] == '[') {
              bracketForm = true;
              break;
            }
          }
        }
        if (closeColon && !otherColon) {
          for (size_t i = 0; i < s.size(); ++i)
            if (k[i] == ckPlain && s[i] == ':') s[i] = kTab;
          StatsName = "Unknown";
        } else if (bracketForm) {
          std::string r;
          r.reserve(s.size());
          for (size_t i = 0; i < s.size(); ++i) {
            r += s[i];
            if (k[i] != ckPlain || s[i] != ')') continue;
            size_t j = i + 1;
            bool open = false, closed = false;
            for (; j < s.size(); ++j) {
              if (k[j] == ckPlain && (s[j] == ',' || s[j] == ')')) break;
              if (!open && s[j] == '[' && k[j] == ckComment) {
                r += kTab;
                open = true;
              } else if (open && !closed && s[j] == ']') {
                closed = true;
              } else {
                r += s[j];
              }
            }
            i = j - 1;
          }
          s.swap(r);
          StatsName = "Unknown";
        } else if (numberFormHolds(k)) {
          insertNumberForm(k);
        }
      } else if (hasStdDev && numberFormHolds(k)) {
        insertNumberForm(k);
      }
    }

    // Comments go, except the duplication and speciation marks, which become internal marks.
    if (!hasStdDev) {
      // In place: a comment of at least two characters leaves at most one mark behind.
      const TKinds k = ScanKinds(s);
      size_t w = 0;
      for (size_t i = 0; i < s.size();) {
        if (k[i] == ckComment) {
          const bool dup = s.compare(i, kGeneDupText.size(), kGeneDupText) == 0;
          const bool speciation = s.compare(i, kSpeciationText.size(), kSpeciationText) == 0;
          size_t j = i;
          while (j < s.size() && s[j] != ']') ++j;
          if (j == s.size()) return fail("a comment is not closed");
          if (dup) s[w++] = kGeneDupMark;
          if (speciation) s[w++] = kSpeciationMark;
          i = j + 1;
          continue;
        }
        if (k[i] == ckPlain && s[i] == ']') return fail("a closing bracket without its opening bracket");
        s[w++] = s[i++];
      }
      s.resize(w);
    }

    const TKinds kinds = ScanKinds(s);
    auto plainCount = [&](char c) {
      size_t m = 0;
      for (size_t i = 0; i < s.size(); ++i)
        if (kinds[i] == ckPlain && s[i] == c) ++m;
      return m;
    };
    if (plainCount(';') == 0) return fail("no tree ends with a semicolon");
    const bool hasBLen = plainCount(':') > 0;
    if (MaxStats < 1e-11) MaxStats = plainCount(kTab) > 0 || hasStdDev ? 0 : -1;

    auto treeEnd = [&](size_t from) {
      for (size_t i = from; i < s.size(); ++i)
        if (kinds[i] == ckPlain && s[i] == ';') return i;
      return std::string::npos;
    };
    int32_t n = 0;
    {
      const size_t end = treeEnd(0);
      for (size_t i = 0; i < end; ++i)
        if (kinds[i] == ckPlain && (s[i] == '(' || s[i] == ',') && !(i + 1 < s.size() && s[i + 1] == '('))
          ++n;
    }
    if (n < 2) return fail("the tree has fewer than two taxa");

    size_t from = 0;
    TNameIndex names;
    if (otuNames) names = IndexNames(*otuNames);
    for (int t = 0;; ++t) {
      const size_t end = treeEnd(from);
      if (end == std::string::npos) break;
      size_t open = from;
      while (open < end && !(kinds[open] == ckPlain && s[open] == '(')) ++open;
      if (open >= end) return fail("a tree without parentheses");
      const std::string treeText = s.substr(open, end + 1 - open);
      auto tree = std::make_unique<TTreeData>(n, hasBLen, false, true);
      tree->SetFreq(1.0);
      TTreeData& tr = *tree;
      FTrees.push_back(std::move(tree));
      if (t == 1 && !otuNames) names = IndexNames(OTUNames);
      TNewickParser parser(*this, tr, treeText, otuNames, otuNames || t > 0 ? &names : nullptr);
      size_t after = parser.ParseRoot(0);
      std::vector<int> seen(static_cast<size_t>(n), 0);
      for (int32_t k = 0; k < n - 1; ++k)
        for (int32_t d : {tr.GetNode(k).des1, tr.GetNode(k).des2})
          if (d >= 0 && d < n) ++seen[static_cast<size_t>(d)];
      for (int32_t i = 0; i < n; ++i)
        if (seen[static_cast<size_t>(i)] != 1) return fail("a taxon is missing or repeated in a tree");
      CheckDuplicateOtuNames();
      if (after < treeText.size() && treeText[after] == '\'') {
        const std::string label = ReadQuoted(treeText, after);
        tr.SetInternalNodeLbl(n - 2, label);
      }
      parser.SetPos(after);
      while (parser.Pos() < treeText.size() && parser.ReadMark(parser.Root())) {
      }
      after = parser.Pos();
      for (size_t i = after; i < treeText.size(); ++i) {
        const char c = treeText[i];
        if (!(c == kTab || c == '.' || IsDigit(c) || c == ':' || c == ';')) {
          if (treeEnd(end + 1) == std::string::npos)
            return fail(
                Format("Bad Newick string. Processing terminated early at character %.0n of %.0n in the "
                       "Newick string",
                       static_cast<double>(i + 1), static_cast<double>(treeText.size())));
          break;
        }
      }
      from = end + 1;
    }

    if (hasBLen && !FTrees.empty()) {
      TTreeData& first = *FTrees.front();
      const int32_t m = first.NoOfOTUs();
      auto dropLengths = [&]() {
        for (auto& tr : FTrees) tr->SetIsBLen(false);
      };
      if (first.SBL() < 1e-13) {
        dropLengths();
      } else {
        bool supportsEqualLengths = true, anySupport = false;
        for (int32_t j = m; j <= 2 * m - 3; ++j) {
          if (std::fabs(first.GetStats(j) - first.GetBLen(j)) > 1e-13) supportsEqualLengths = false;
          if (std::fabs(first.GetStats(j)) > 1e-13) anySupport = true;
        }
        bool equalTips = true;
        for (int32_t j = 1; j < m; ++j)
          if (std::fabs(first.GetBLen(j) - first.GetBLen(0)) > 1e-14) equalTips = false;
        if (supportsEqualLengths && anySupport && MaxStats > -1e-9) {
          if (first.GetBLen(0) > 1e-11) MaxStats = first.GetBLen(0);
          dropLengths();
        } else if (equalTips && InternalValuesLookLikeSupports(first, first.GetBLen(0))) {
          const std::optional<bool> asSupports =
              Answered(answers,
                       {"Support Values or Branch Lengths",
                        "Every tip branch of the tree has the same length, and the internal branch values "
                        "look like support values.\r\nRead the internal values as support values "
                        "instead of branch lengths?",
                        mtConfirmation, mbNo},
                       NewickQuestion);
          if (!asSupports) {
            Clear();
            return false;
          }
          if (*asSupports) {
            double largest = 0;
            for (auto& tr : FTrees)
              for (int32_t j = 0; j <= 2 * m - 3; ++j)
                if (tr->GetStats(j) > -1e-13) {
                  tr->SetStats(j, tr->GetBLen(j));
                  largest = std::max(largest, tr->GetBLen(j));
                }
            if (first.GetBLen(0) > 1e-11)
              MaxStats = first.GetBLen(0);
            else if (largest < 1.00000000001)
              MaxStats = 1;
            else if (largest < 100.00000000001)
              MaxStats = 100;
            else
              MaxStats = 0;
            StatsName.clear();
            dropLengths();
          }
        }
      }
    }
    if (MaxStats > 1e-12) StatsName = "Branch Support";
    return !FTrees.empty();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

bool TTreeList::ImportFromNewickFile(const std::filesystem::path& fileName, const TStringList* otuNames,
                                     const TReadAnswers& answers) {
  NewickQuestion.reset();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  // Read once into a text of the file's size: a string grown by doubling would ask for twice that.
  std::string text;
  const auto size = std::filesystem::file_size(fileName, ec);
  if (!ec) text.reserve(static_cast<size_t>(size));
  char buffer[1 << 16];
  bool head = true;
  bool nexus = false;
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    std::string_view chunk(buffer, static_cast<size_t>(in.gcount()));
    // A byte-order mark before the text is no part of it; a NEXUS file keeps its lines for its reader.
    if (head && chunk.starts_with("\xEF\xBB\xBF")) chunk.remove_prefix(3);
    if (head) nexus = IsNexusText(chunk);
    head = false;
    for (char c : chunk)
      if (nexus || (c != '\n' && c != '\r')) text += c;
  }
  // The lines are gone by now: the message names the file alone.
  const std::string file = fileName.string();
  LastNewickError.clear();
  bool read = false;
  std::optional<bool> rooted;
  if (nexus) {
    TNexusTreesRead trees;
    try {
      trees = ReadNexusTrees(text, file);
    } catch (const EKestError& e) {
      LastNewickError = e.what();
      return false;
    }
    if (trees.Trees.empty()) {
      LastNewickError = ReadErrorText(file, 0, "the NEXUS file holds no TREES block with a tree");
      return false;
    }
    text.clear();
    for (const TNexusTreeText& t : trees.Trees)
      for (char c : t.Newick)
        if (c != '\n' && c != '\r') text += c;
    rooted = trees.Trees.front().Rooted;
  }
  try {
    read = ImportNewickText(std::move(text), otuNames, answers);
    // The file's rooting comment says what the shape of the root cannot.
    if (read && rooted) isRooted = *rooted;
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw EKestError(ReadErrorText(file, 0, e.what()));
  }
  if (!read && !LastNewickError.empty()) LastNewickError = ReadErrorText(file, 0, LastNewickError);
  return read;
}

}  // namespace kest
