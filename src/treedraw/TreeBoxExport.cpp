// Newick texts and files and the native text format of the tree box.
#include <algorithm>
#include <fstream>
#include <variant>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "treedraw/TreeBox.h"

namespace kest {

namespace {

// "(1,(2,3));" style text of a node-pair tree: taxa as numbers from 1, no lengths or supports.
std::string TopologyText(const TTreeData& t, bool rooted) {
  const int n = t.NoOfOTUs();
  // Nodes 0 to n - 1 are the taxa and record k describes node n + k. For three taxa that makes
  // five nodes, with records 0 and 1 for nodes 3 and 4. The checked access raises on a child
  // number outside this range.
  std::vector<char> isChild(static_cast<size_t>(2 * n - 1), 0);
  for (int k = 0; k < n - 1; ++k) {
    const TNodeInfo p = t.GetNode(k);
    isChild.at(static_cast<size_t>(p.des1)) = isChild.at(static_cast<size_t>(p.des2)) = 1;
  }
  int root = -1;
  // The root is the inner node that is nobody's child.
  for (int v = 2 * n - 2; v >= n && root < 0; --v)
    if (!isChild[static_cast<size_t>(v)]) root = v;
  if (root < 0) throw EKestError("Invalid internal tree structure. The tree has no root");
  // Tokens: a text, or a node whose inner text ("a,b") is still to be written.
  using TToken = std::variant<std::string, int>;
  std::string out;
  auto inner = [&](int v) {
    // Tokens are pushed in reverse of the order they are written, because the last one pushed
    // comes out first. The stack also keeps very deep trees from exhausting the call stack.
    std::vector<TToken> stack{v};
    while (!stack.empty()) {
      TToken tok = stack.back();
      stack.pop_back();
      if (auto* s = std::get_if<std::string>(&tok)) {
        out += *s;
        continue;
      }
      const TNodeInfo p = t.GetNode(std::get<int>(tok) - n);
      auto push = [&](int c) {
        if (c < n) {
          stack.emplace_back(IntToStr(c + 1));
        } else {
          stack.emplace_back(std::string(")"));
          stack.emplace_back(c);
          stack.emplace_back(std::string("("));
        }
      };
      push(p.des2);
      stack.emplace_back(std::string(","));
      push(p.des1);
    }
  };
  const TNodeInfo r = t.GetNode(root - n);
  out += "(";
  // An unrooted tree is written with three branches at the top by dropping one pair of brackets at
  // the root. Taking taxon 1 against the pair 2 and 3, rooted gives "(1,(2,3));" and unrooted
  // "(1,2,3);". With an inner node on both sides the first side is opened: "(1,2,(3,4));".
  if (rooted) {
    inner(root);
  } else if (r.des1 < n) {
    out += IntToStr(r.des1 + 1) + ",";
    inner(r.des2);
  } else if (r.des2 < n) {
    inner(r.des1);
    out += "," + IntToStr(r.des2 + 1);
  } else {
    inner(r.des1);
    out += ",(";
    inner(r.des2);
    out += ")";
  }
  return out + ");";
}

// Writes a list as rooted for the length of one export, when the user placed the root.
class TRootedWhileWriting {
 public:
  TRootedWhileWriting(TTreeList& list, bool rooted) : FList(list), FWas(list.isRooted) {
    // A list that is rooted already needs no change, and WritingPlacedRoot stays off for it.
    if (rooted && !FWas) FList.isRooted = FList.WritingPlacedRoot = true;
  }
  ~TRootedWhileWriting() {
    // Restoring in the destructor also covers an export that raises, so the list does not stay
    // rooted by accident. The list must outlive this object, which holds a reference to it.
    FList.isRooted = FWas;
    FList.WritingPlacedRoot = false;
  }
  TRootedWhileWriting(const TRootedWhileWriting&) = delete;
  TRootedWhileWriting& operator=(const TRootedWhileWriting&) = delete;

 private:
  TTreeList& FList;
  bool FWas;
};

void WriteTextFile(const std::string& fileName, const std::string& text) {
  WriteFileAtomically(fileName, text);
}

}  // namespace

// Supports without a maximum are percentages already (the display shows them as they are), so the cut-off
// is then the percentage itself rather than 0.
double TTreeBox::CutOffOf(bool condensed) const {
  if (!condensed) return 0;
  const double maxStats = GetMaxStats() > 0 ? GetMaxStats() : 100;
  // The setting is a percentage and the supports are on the scale of the maximum: 70 with a
  // maximum of 500 cuts at 350, and with no maximum at 70.
  return (FTreeIndex == 0 ? FConsensusValue : CondenseValue) / 100.0 * maxStats;
}

// The cut-off of the trees view, whichever tree is shown.
double TTreeBox::TreesCutOff(bool condensed) const {
  // GetCondenseValue returns the parked value while the consensus is shown, so the consensus
  // setting does not leak into the cut-off for the trees.
  return condensed ? GetCondenseValue() / 100.0 * (MaxStats > 0 ? MaxStats : 100) : 0;
}

void TTreeBox::FillNewickOptions(TNewickExportOptions& o, bool quoteLabels) const {
  // Whatever the caller had set is discarded here, so callers make their own changes after this
  // call.
  o = TNewickExportOptions{};
  o.WithBLen = FTreeList && FTreeList->GetIsBLen();
  o.WithStats = FTreeList && FTreeList->GetIsStats();
  o.WithStdDev = false;
  o.WithNodeLabels = HasInternalNodeLbls();
  o.WithGeneDups = HasGeneDups;
  o.WithSpeciations = GetNumSpeciations() > 0;
  const bool datedBox = BoxKind == 2;
  // The two kinds of time exclude each other: a factor of 1 or less means relative times, a larger
  // one divergence times. Both stay off for other box kinds.
  o.RelativeTimes = datedBox && TimeFactor <= 1 + 1e-12;
  o.DivergenceTimes = datedBox && TimeFactor > 1 + 1e-12;
  o.QuoteNodeLabels = quoteLabels;
}

void TTreeBox::GetNewickTree(bool quoteLabels, std::string& text) {
  text.clear();
  // The node records are written back first, so flips and rerooting made on screen are in the
  // text. Tree indices count from 1 and list positions from 0, hence the FTreeIndex - 1 below.
  StoreTreeData();
  if (FTreeIndex < 1 || !FTreeList) throw EKestError("Application Error: no tree of the list is displayed");
  TNewickExportOptions o;
  FillNewickOptions(o, quoteLabels);
  const TRootedWhileWriting rooted(*FTreeList, IsRootChosen());
  FTreeList->OutputNewickTreeEx(FTreeIndex - 1, o,
                                CutOffOf(TTreeCustomControl::ShowTopologyOnly() && isCondensed), text);
}

void TTreeBox::GetNewickTree(const TNewickExportOptions& options, std::string& text) {
  text.clear();
  StoreTreeData();
  // Unlike the overload above, this one accepts the consensus, leaves the text empty when there is
  // no list, and applies the cut-off whenever the tree is condensed, not just in the topology
  // view.
  if (FTreeIndex == 0) {
    GetBootstrapNewickString(options, text);
    return;
  }
  if (!FTreeList) return;
  const TRootedWhileWriting rooted(*FTreeList, IsRootChosen());
  FTreeList->OutputNewickTreeEx(FTreeIndex - 1, options, CutOffOf(isCondensed), text);
}

std::unique_ptr<TTreeList> TTreeBox::ConsensusTreeList(bool withBLen) const {
  auto l = std::make_unique<TTreeList>();
  l->MaxStats = GetMaxStats();
  l->AssignOtuNames(GetOTUNames());
  auto t = std::make_unique<TTreeData>(NoOfOTUs(), withBLen, false, ShowStats());
  // The consensus is copied into a list of its own because the Newick writer works on lists; the
  // flags set after Assign then affect the copy and not the displayed records.
  t->Assign(*FConsensusTree);
  t->SetIsStats(ShowStats());
  t->SetIsBLen(withBLen);
  t->SetIsSE(false);
  l->Add(std::move(t));
  // Entry 0 of FRootChosen belongs to the consensus.
  l->isRooted = l->WritingPlacedRoot = !FRootChosen.empty() && FRootChosen[0] != 0;
  return l;
}

void TTreeBox::GetBootstrapNewickString(const TNewickExportOptions& options, std::string& text) {
  text.clear();
  StoreTreeData();
  if (!FConsensusTree) return;
  std::unique_ptr<TTreeList> l = ConsensusTreeList(false);
  l->OutputNewickTreeEx(0, options, CutOffOf(isCondensed), text);
}

void TTreeBox::GetRootedNewickTreeNoBCL(std::string& text) {
  text.clear();
  StoreTreeData();
  if (FTreeIndex < 1 || !FTreeList) throw EKestError("Application Error: no tree of the list is displayed");
  // Working on a copy lets the rooted flag be forced without touching the box's own list.
  TTreeList copy;
  copy.Assign(*FTreeList);
  copy.isRooted = true;
  TNewickExportOptions o;
  FillNewickOptions(o, true);
  o.WithStats = false;
  copy.OutputNewickTreeEx(FTreeIndex - 1, o, CutOffOf(TTreeCustomControl::ShowTopologyOnly() && isCondensed),
                          text);
}

void TTreeBox::GetSubtreeNewick(bool quoteLabels, std::string& text) {
  text.clear();
  std::unique_ptr<TTreeList> l = GetSubtreeTreeList();
  // Without a subtree to take, the whole displayed tree is written.
  if (!l) {
    GetNewickTree(quoteLabels, text);
    return;
  }
  TNewickExportOptions o;
  FillNewickOptions(o, quoteLabels);
  // The options were filled from the whole box, but lengths, supports and labels must match what
  // the extracted list really holds. The cut-off 0 leaves its branches uncondensed.
  o.WithBLen = l->GetIsBLen();
  o.WithStats = l->GetIsStats();
  o.WithNodeLabels = l->HasInternalNodeLbls(0);
  l->OutputNewickTreeEx(0, o, 0, text);
}

// The trees of a file share one rooted flag: they are written rooted when the user placed the root of each.
bool TTreeBox::EveryRootChosen() const {
  // Entry 0, the consensus, is not asked: three trees need four entries, of which 1 to 3 are
  // tested. A box without trees gives false.
  if (FNoOfTrees < 1 || FRootChosen.size() < static_cast<size_t>(FNoOfTrees + 1)) return false;
  return std::all_of(FRootChosen.begin() + 1, FRootChosen.begin() + FNoOfTrees + 1,
                     [](uint8_t chosen) { return chosen != 0; });
}

TStringList TTreeBox::GetAllNewickTrees(const TNewickExportOptions& options) {
  StoreTreeData();
  if (!FTreeList) return {};
  // The rooted flag covers the whole list, so a single tree whose root was not chosen makes the
  // list keep its own flag.
  const TRootedWhileWriting rooted(*FTreeList, EveryRootChosen());
  return FTreeList->GetNewickStrings(options, 0, TreesCutOff(isCondensed));
}

bool TTreeBox::ExportCurrentTreeToNewickFile(const std::string& fileName) {
  StoreTreeData();
  const bool topologyOnly = TTreeCustomControl::ShowTopologyOnly();
  if (FTreeIndex >= 1) {
    if (!FTreeList) return false;
    const TRootedWhileWriting rooted(*FTreeList, IsRootChosen());
    return FTreeList->ExportToNewickFile(FTreeIndex - 1, fileName, "", CutOffOf(topologyOnly && isCondensed),
                                         ShowStats(), !topologyOnly);
  }
  if (!FConsensusTree) return false;
  // Lengths are written for the consensus when it has them and the view is not topology only.
  std::unique_ptr<TTreeList> l = ConsensusTreeList(!topologyOnly && FConsensusTree->isBLen());
  return l->ExportToNewickFile(0, fileName, "", CutOffOf(isCondensed), ShowStats(), !topologyOnly);
}

bool TTreeBox::ExportAllTreesToNewickFile(const std::string& fileName) {
  StoreTreeData();
  if (!FTreeList) return false;
  const bool topologyOnly = TTreeCustomControl::ShowTopologyOnly();
  const TRootedWhileWriting rooted(*FTreeList, EveryRootChosen());
  return FTreeList->ExportTreesToNewickFile(fileName, !topologyOnly, FTreeList->GetCount(),
                                            TreesCutOff(topologyOnly && isCondensed), ShowStats());
}

std::string TTreeBox::NativeTreeText(bool allTrees) {
  StoreTreeData();
  std::string s = "#kest\n";
  s += "!Title: " + (FTreeList ? FTreeList->Information.Values("Title") : std::string()) + ";\n";
  s += "!Format: datatype=tree ntaxa=" + IntToStr(NoOfOTUs()) + ";\n\n";
  // Names are trimmed and their spaces become underscores, so " Homo sapiens " is written as
  // "#Homo_sapiens". The numbers in brackets are those the tree lines use.
  for (int i = 1; i <= NoOfOTUs(); ++i)
    s += "[" + IntToStr(i) + "] #" + StringReplace(Trim(Node(i)->name), " ", "_", rfReplaceAll) + "\n";
  s += "\n";
  const bool rooted = isRooted;
  if (allTrees) {
    for (int j = 1; j <= FNoOfTrees; ++j) {
      // Trees not displayed so far may still be incomplete, so each is completed before its
      // records are read.
      CompleteTreeData(j);
      s += "#KESTTree" + IntToStr(j) + "=" + TopologyText(*TreeAt(j), rooted) + "\n";
    }
  } else if (const TTreeData* t = TreeAt(FTreeIndex)) {
    s += (FTreeIndex >= 1 ? "#KESTTree=" : "#KESTConsensusTree=") + TopologyText(*t, rooted) + "\n";
  }
  return s;
}

void TTreeBox::ExportCurrentTreeToFile(const std::string& fileName) {
  // The text is built in full before the file is written, so a tree without a root raises while an
  // existing file is still untouched.
  WriteTextFile(fileName, NativeTreeText(false));
}

void TTreeBox::ExportAllTreesToFile(const std::string& fileName) {
  WriteTextFile(fileName, NativeTreeText(true));
}

}  // namespace kest
