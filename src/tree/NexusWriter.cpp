/*
 * Writes trees as NEXUS text in two ways. BuildNexusTreeFile takes an ordinary tree and walks it
 * with an explicit stack. TNexusWriter takes a time tree: one of its Initialize methods must run
 * first, then BuildNexusStrings descends recursively and puts an annotation after each node. Both
 * take the file's head from AddTaxaAndTranslate and quote names through NexusTaxonWord. The tree
 * text cites taxa by number, so the numbers in the translate table must agree with those written
 * at the tips.
 */
#include "tree/NexusWriter.h"

#include <charconv>
#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// Scientific with 17 significant digits and three exponent digits, whatever the user's locale.
std::string Sci(long double v) {
  // The decimal sign has to be a point, since a comma in the tree text separates branches and
  // attributes.
  static const TFormatSettings kC{'.', ','};
  return FormatArgs("%.17e", {TFormatArg(static_cast<double>(v))}, kC);
}

// "#NEXUS", the TAXA block and the head of the TREES block up to its translate table.
void AddTaxaAndTranslate(TStringList& lines, const std::vector<std::string>& words,
                         const std::vector<int32_t>& numbers) {
  lines.Add("#NEXUS");
  lines.Add("");
  lines.Add("Begin Taxa;");
  lines.Add("\tDimensions ntax=" + std::to_string(words.size()) + ";");
  lines.Add("\tTaxLabels");
  for (const auto& word : words) lines.Add("\t\t" + word);
  lines.Add("\t\t;");
  lines.Add("End;");
  lines.Add("");
  lines.Add("Begin Trees;");
  lines.Add("\tTranslate");
  // words and numbers run in parallel. The numbers may have gaps, so they are passed in rather
  // than counted here; the last entry takes no comma.
  for (size_t i = 0; i < words.size(); ++i)
    lines.Add("\t\t" + std::to_string(numbers[i]) + " " + words[i] + (i + 1 < words.size() ? "," : ""));
  lines.Add("\t\t;");
}

std::string ShortestText(double v) {
  char buf[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same double, so
  // 0.1 is written "0.1", and it ignores the locale.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

std::unique_ptr<TStringList> BuildNexusTreeFile(const std::vector<std::string>& names,
                                                const std::vector<TNexusTreeNode>& nodes, int32_t root,
                                                bool withLengths, bool rooted) {
  const auto n = static_cast<int32_t>(names.size());
  const auto count = static_cast<int32_t>(nodes.size());
  // The root must be an internal node, so its index is at least n, the number of tips.
  if (n < 2 || root < n || root >= count) throw EKestError("the NEXUS tree has no root");
  std::vector<std::string> words;
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < n; ++i) {
    words.push_back(NexusTaxonWord(names[static_cast<size_t>(i)]));
    numbers.push_back(i + 1);
  }
  // Iterative: a tree read from a file may be a long caterpillar.
  std::string tree;
  // For tips 0 and 1 under root 2, the root is met three times: step 0 writes "(" and pushes tip
  // 0, step 1 writes "," and pushes tip 1, step 2 writes ")". With lengths the result is like
  // "(1:0.1,2:0.2)".
  std::vector<std::pair<int32_t, int>> stack;  // node, descendants written
  std::vector<char> seen(static_cast<size_t>(count), 0);
  const auto push = [&](int32_t v) {
    // Refuses a missing descendant as well as a node reached twice. As no node can be pushed
    // again, a cycle in the links cannot keep the loop running.
    if (v < 0 || v >= count || seen[static_cast<size_t>(v)]) throw EKestError("the NEXUS tree is not a tree");
    seen[static_cast<size_t>(v)] = 1;
    stack.emplace_back(v, 0);
  };
  push(root);
  while (!stack.empty()) {
    const auto [v, step] = stack.back();
    const TNexusTreeNode& node = nodes[static_cast<size_t>(v)];
    if (v >= n && step < 2) {
      tree += step == 0 ? "(" : ",";
      // Must precede push, which puts another entry at the back and may move the stack's storage;
      // v and step are copies for the same reason.
      stack.back().second = step + 1;
      push(step == 0 ? node.Des1 : node.Des2);
      continue;
    }
    if (v < n) {
      tree += std::to_string(v + 1);
    } else {
      tree += ")";
      // A label such as 95 stays plain, while 95/100 is quoted because of the slash.
      if (!node.Label.empty()) tree += NexusTaxonWord(node.Label);
    }
    stack.pop_back();
    // The root has no branch above it, so it gets no length.
    if (v != root && withLengths) tree += ":" + ShortestText(node.BLen);
  }
  auto lines = std::make_unique<TStringList>();
  AddTaxaAndTranslate(*lines, words, numbers);
  lines->Add(std::string("tree TREE1 = ") + (rooted ? "[&R] " : "[&U] ") + tree + ";");
  lines->Add("End;");
  return lines;
}

std::string NexusTaxonWord(const std::string& name) {
  // Unquoted, a NEXUS reader takes "_" for a blank while others keep it: a name holding either is quoted,
  // so that every reader gives it back as it stands.
  static const std::string kPunctuation = "()[]{}/\\,;:=*'\"`+<>_ ";
  // An empty name is not plain and comes out as two quotes, which keeps its place in the lists. A
  // name with bytes from 0x7F up, as in UTF-8 letters beyond ASCII, is quoted too.
  bool plain = !name.empty();
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || kPunctuation.find(c) != std::string::npos) plain = false;
  }
  if (plain) return name;
  std::string quoted = "'";
  for (char c : name) {
    // Control characters become spaces so that a line break in a name cannot split the line; it's
    // becomes 'it''s'.
    quoted += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

void TNexusWriter::Initialize(int32_t root, std::vector<TNexusTimeNode> nodes,
                              const std::vector<std::string>& names, int32_t noOfTaxa) {
  FRoot = root;
  FNodes = std::move(nodes);
  FNames = names;
  FNoOfTaxa = noOfTaxa;
  FTimeFactor = 1.0L;
  FHasTimes = false;
  FInitialized = true;
}

void TNexusWriter::InitializeWithTimes(int32_t root, std::vector<TNexusTimeNode> nodes,
                                       long double timeFactor, const std::vector<std::string>& names,
                                       int32_t noOfTaxa) {
  // Has to come first: Initialize sets the factor back to 1 and clears FHasTimes.
  Initialize(root, std::move(nodes), names, noOfTaxa);
  FTimeFactor = timeFactor;
  FHasTimes = true;
}

// Length of the branch above child, in units of the time factor when it comes from heights:
// heights 0.5 and 0 with factor 100 give 50. For tips of a tip-dated tree it comes from
// DivTimeFunc instead, unscaled. A node without an ancestor gets 0.
std::string TNexusWriter::BranchLength(int32_t child) const {
  const TNexusTimeNode& c = FNodes[static_cast<size_t>(child)];
  if (c.Anc < 0) return Sci(0);
  if (c.IsTip()) {
    if (IsTipDated) return Sci(static_cast<double>(DivTimeFunc(child) - DivTimeFunc(c.Anc)));
    const double diff = static_cast<double>(FNodes[static_cast<size_t>(c.Anc)].height - c.height);
    return Sci(diff * std::fabs(static_cast<double>(FTimeFactor)));
  }
  long double diff = FNodes[static_cast<size_t>(c.Anc)].height - c.height;
  // Rounding noise of either sign becomes an exact zero. The cut is made before scaling, so it
  // does not depend on the time factor.
  if (std::fabs(diff) <= 1e-12L) diff = 0;
  return Sci(diff * std::fabs(FTimeFactor));
}

std::string TNexusWriter::Annotation(int32_t node) const {
  const TNexusTimeNode& n = FNodes[static_cast<size_t>(node)];
  std::string s = ExportRates ? "[&rate=" + Sci(n.rate) : std::string("[&rate=NA");
  s += ",branch_length=" + Sci(n.blen);
  if (!n.IsTip()) {
    s += ",rizivoz=" + Sci(n.height);
    if (ExportRizIvozStdErr) s += ",rizivoz_stderr=" + Sci(std::sqrt(n.Vh));
    // An interval is written only when both bound functions are set; it is labelled divtime when
    // the writer has times and CIName otherwise.
    const bool interval = CILowerFunc && CIUpperFunc;
    if (FHasTimes) {
      s += ",divtime=" + Sci(DivTimeFunc(node));
      if (interval) s += ",divtime_95%_CI={" + Sci(CILowerFunc(node)) + "," + Sci(CIUpperFunc(node)) + "}";
    } else if (interval) {
      s += "," + CIName + "_95%_CI={" + Sci(CILowerFunc(node)) + "," + Sci(CIUpperFunc(node)) + "}";
    }
    if (ExportDataCoverage) {
      // Halves go to the even neighbour (the default rounding mode).
      const long long pct = std::llrint(n.DataCoverage * 100.0);
      // A coverage of 0.125 gives 12.5 and is written as 12%, while 0.375 gives 37.5 and is
      // written as 38%.
      s += ",data_coverage=" + std::to_string(pct) + "%";
    }
  }
  return s + "]";
}

// Writes the subtree without the node's own annotation and length; the caller adds those. The
// recursion goes as deep as the tree. A tip's number is its index plus 1, as in the translate
// table.
std::string TNexusWriter::NodeNewick(int32_t node) const {
  const TNexusTimeNode& n = FNodes[static_cast<size_t>(node)];
  if (n.IsTip()) return std::to_string(node + 1);
  return "(" + NodeNewick(n.Des1) + Annotation(n.Des1) + ":" + BranchLength(n.Des1) + "," +
         NodeNewick(n.Des2) + Annotation(n.Des2) + ":" + BranchLength(n.Des2) + ")";
}

std::unique_ptr<TStringList> TNexusWriter::BuildNexusStrings() {
  if (!FInitialized) throw EKestError("the NEXUS writer was not initialised");
  // Annotation calls DivTimeFunc when there are times, and BranchLength does for dated tips; an
  // empty std::function would throw there, halfway through the text.
  if ((FHasTimes || IsTipDated) && !DivTimeFunc) throw EKestError("the NEXUS writer has no divergence times");
  // The line and name lists are members, so they are emptied to let a second call start afresh.
  FLines.Clear();
  FIngroupNames.clear();
  FIngroupNumbers.clear();
  for (size_t i = 0; i < FNames.size(); ++i) {
    // Outgroup taxa are left out but the others keep their original numbers: with taxon 2 of 0 to
    // 3 in the outgroup, the table holds 1, 2 and 4.
    if (i < FNodes.size() && !FNodes[i].IsOutgroup) {
      FIngroupNames.push_back(NexusTaxonWord(FNames[i]));
      FIngroupNumbers.push_back(static_cast<int32_t>(i + 1));
    }
  }
  AddTaxaAndTranslate(FLines, FIngroupNames, FIngroupNumbers);
  const int32_t clade = FNodes[static_cast<size_t>(FRoot)].Des1;
  FLines.Add("tree TREE1 = [&R] " + NodeNewick(clade) + Annotation(clade) + ";");
  FLines.Add("End;");
  // The caller gets a copy; FLines stays with the writer.
  return std::make_unique<TStringList>(FLines);
}

}  // namespace kest
