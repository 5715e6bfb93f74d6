/*
 * Checks the export of inferred ancestral states, from likelihood and from parsimony, as text
 * tables, FASTA records, workbooks and lists of the changes along branches. A tree is wrapped in a
 * view that gives the displayed numbering; the likelihood exporter reads its states from
 * TFakeAnalyzer, while the parsimony exporter computes them from a TComputeParsimInfo and takes
 * header rows built from the view. Nodes count from 0 in the trees and the fake but from 1 in
 * displayed rows and labels, and sites passed to the fake count from 1. Some expected results come
 * from phangorn and PAML baseml, and Biopython reads back the FASTA files of one test.
 */
#include "results/AncStatesExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/KestErrors.h"
#include "results/FastaRecords.h"
#include "results/WorkbookReadback.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/ParsimonyTestUtil.h"
#include "treebuild/TreeComputer.h"

namespace kest::test {
namespace {

// The analyser's states, node by node and site by site; a node without an entry has G at probability 1,
// the root has none.
class TFakeAnalyzer : public TAncStateSource {
 public:
  // The tree is held by reference and must outlive the fake; the names are its own copy.
  TFakeAnalyzer(const TTreeData& tree, std::vector<std::string> names, int64_t sites)
      : FTree(tree), FNames(std::move(names)), FSites(sites) {}
  int32_t NoOfSeqs() const override { return static_cast<int32_t>(FNames.size()); }
  int64_t NoOfSites() const override { return FSites; }
  std::string SeqName(int32_t i) const override { return FNames[static_cast<size_t>(i)]; }
  bool GetAncStateProb(std::vector<TAncStateRec>& states, int64_t node, int64_t site) override {
    // With n taxa the nodes are 0 to 2n - 2 and the last is the root, node 6 for four taxa. The
    // caller's list is left untouched in that case.
    if (node == 2 * NoOfSeqs() - 2) return false;
    const auto it = FStates.find({node, site});
    states = it != FStates.end() ? it->second
                                 : std::vector<TAncStateRec>{{"G", 1.0}, {"A", 0}, {"C", 0}, {"T", 0}};
    return true;
  }
  std::string ParentOfLabel(int32_t node) const override { return kest::ParentOfLabel(FTree, node); }
  // Node from 0, site from 1; a second call for the same pair replaces the first. The states are
  // handed on in the order given, so callers list the most probable first.
  void Set(int64_t node, int64_t site, std::vector<TAncStateRec> s) { FStates[{node, site}] = std::move(s); }

 private:
  const TTreeData& FTree;
  std::vector<std::string> FNames;
  int64_t FSites;
  std::map<std::pair<int64_t, int64_t>, std::vector<TAncStateRec>> FStates;
};

// ((0,1)4,2)5,3)6: display nodes 5 = (1,2), 6 = (5,3), root 7 = (6,4); changes-list columns 1, 2, 3, 5.
std::unique_ptr<TTreeData> Caterpillar4() {
  auto t = std::make_unique<TTreeData>(4, false, false, false);
  // Entry k describes node 4 + k, since the taxa take 0 to 3: entry 0 joins taxa 0 and 1 into node
  // 4, which the next entry then uses as a child.
  t->SetNode(0, 0, 1);
  t->SetNode(1, 4, 2);
  t->SetNode(2, 5, 3);
  return t;
}

// Rows come in display order, taxa first and then ancestors. Entry 1 of the tree joins node 3 and
// taxon 2, which reads as row 5 with descendants 4 and 3.
TEST(AncStatesExportHeader, RowsForThreeTaxa) {
  TTreeData tree(3, false, false, false);
  tree.SetNode(0, 0, 1);
  tree.SetNode(1, 3, 2);
  const TTreeDataAncView view(tree, {"Mus musculus", "b", "c"});
  auto h = BuildAncStatesExportHeader(view);
  ASSERT_EQ(h->Count(), 5);
  const std::vector<std::vector<std::string>> rows{{"1", "Mus musculus", "-", "-"},
                                                   {"2", "b", "-", "-"},
                                                   {"3", "c", "-", "-"},
                                                   {"4", "-", "1", "2"},
                                                   {"5", "-", "4", "3"}};
  for (int i = 0; i < 5; ++i) {
    const auto& e = h->Items(i);
    EXPECT_EQ((std::vector<std::string>{std::to_string(e.Index), e.Label, e.Des1, e.Des2}), rows[i]) << i;
  }
  h->ReplaceSpacesInLabels();
  EXPECT_EQ(h->Items(0).Label, "Mus_musculus");
  EXPECT_EQ(h->Items(4).Des1, "4");
  // The argument and the result are display numbers: row 5 is the root and has no ancestor, and
  // taxon 3 hangs directly from it.
  EXPECT_EQ(view.AncestorIndex(5), -1);
  EXPECT_EQ(view.AncestorIndex(3), 5);
}

TEST(MLAncestralStatesExporter, CellTextByDisplayOption) {
  auto tree = Caterpillar4();
  TFakeAnalyzer fake(*tree, {"a", "b", "c", "d"}, 1);
  const TTreeDataAncView view(*tree, {"a", "b", "c", "d"});
  struct TCase {
    std::string Option;
    std::vector<TAncStateRec> States;
    std::string Text;
    double Prob;
  };
  // With "Show All" a state is listed from 0.05 upwards, so C at 0.05 stays and at 0.049 goes.
  // Case and outer spaces of the option do not matter, and an empty option acts like "Show All".
  // "Hide Ambiguous" keeps a best state of 0.96 but turns 0.94 into an empty text with probability
  // -1.
  const std::vector<TCase> cases{
      {"Show All", {{"A", 0.62}, {"G", 0.33}, {"C", 0.05}, {"T", 0}}, "AGC", 0.62},
      {"  show all ", {{"A", 0.62}, {"G", 0.33}, {"C", 0.049}, {"T", 0.001}}, "AG", 0.62},
      {"", {{"A", 0.62}, {"G", 0.33}, {"C", 0.049}, {"T", 0.001}}, "AG", 0.62},
      {"Show Most Probable", {{"T", 0.4}, {"G", 0.3}, {"C", 0.2}, {"A", 0.1}}, "T", 0.4},
      {"Hide Ambiguous", {{"C", 0.96}, {"G", 0.04}}, "C", 0.96},
      {"HIDE AMBIGUOUS", {{"C", 0.94}, {"G", 0.06}}, "", -1.0},
  };
  for (const auto& c : cases) {
    fake.Set(0, 1, c.States);
    TMLAncestralStatesExporter e(fake, view, c.Option);
    // LoadStates takes the site first and the node second, the reverse of Set above.
    ASSERT_TRUE(e.LoadStates(1, 0));
    std::string text;
    double p = 0;
    e.GetStateText(text, p);
    EXPECT_EQ(text, c.Text) << "'" << c.Option << "'";
    EXPECT_DOUBLE_EQ(p, c.Prob) << "'" << c.Option << "'";
  }
  // An unknown option passes the constructor and LoadStates; it is only noticed when the text is
  // asked for.
  TMLAncestralStatesExporter bad(fake, view, "Show Some");
  bad.LoadStates(1, 0);
  std::string text;
  double p = 0;
  try {
    bad.GetStateText(text, p);
    ADD_FAILURE() << "an unknown option was taken";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "missing ancestral states option");
  }
  // The root has no states.
  EXPECT_FALSE(bad.LoadStates(1, 6));
}

TEST(MLAncestralStatesExporter, FastaRecordsAndCutoff) {
  auto tree = Caterpillar4();
  const TTreeDataAncView view(*tree, {"Homo sapiens", "b", "c", "d"});
  // 160 sites fill two lines of 80 exactly and 161 spill one base onto a third, so both sides of
  // the line break are covered.
  for (const int64_t sites : {160, 161}) {
    TFakeAnalyzer fake(*tree, {"Homo sapiens", "b", "c", "d"}, sites);
    fake.Set(0, 1, {{"A", 0.9}, {"G", 0.1}});
    fake.Set(0, 2, {{"A", 0.91}, {"G", 0.09}});
    // Just above 0.9, yet masked at a cutoff of 0.9: the comparison allows for rounding error, and
    // 0.91 is clearly enough to pass.
    fake.Set(0, 3, {{"T", 0.9 + 1e-13}, {"G", 0.1}});
    TMLAncestralStatesExporter e(fake, view, "");
    struct TCase {
      double Cutoff;
      std::string Start;
    };
    // A cutoff of -1 or 0 masks nothing. At 0.9 only site 2 with 0.91 survives, giving "?A?", and
    // at 0.95 all three sites become "?".
    for (const auto& c : std::vector<TCase>{{-1.0, "AAT"}, {0.0, "AAT"}, {0.9, "?A?"}, {0.95, "???"}}) {
      const auto lines = e.GetFastaStrings(false, c.Cutoff);
      // Six records (every node but the root) of a header and the lines of 80.
      const int perRecord = 1 + 2 + 1;
      ASSERT_EQ(lines->Count(), 6 * perRecord) << sites;
      EXPECT_EQ(lines->Strings(0), ">Homo_sapiens");
      EXPECT_EQ(lines->Strings(1).substr(0, 3), c.Start) << c.Cutoff;
      EXPECT_EQ(lines->Strings(1).size(), 80u);
      // An exact multiple of 80 still ends with an empty line, so a record takes four lines at
      // either length.
      EXPECT_EQ(lines->Strings(3), sites == 160 ? "" : "G") << sites;
      // Records follow node order, so the first four belong to the taxa and record 4 is the first
      // ancestor, shown as node 5.
      EXPECT_EQ(lines->Strings(4 * perRecord), ">Node_5_parent_of_1_and_2");
      EXPECT_EQ(lines->Strings(5 * perRecord), ">Node_6_parent_of_5_and_3");
      // Ancestors have no entries in the fake and fall back to G.
      EXPECT_EQ(lines->Strings(4 * perRecord + 1), std::string(80, 'G'));
    }
  }
}

// Marginal probabilities of phangorn on a fixed tree and JC69 (tests/data/ancml/make_fixture.R) go through
// the exporter; its most probable sequences equal PAML baseml's marginal reconstruction on the same tree and
// model (run_baseml.sh), nodes matched by the taxa below them.
TEST(MLAncestralStatesExporter, MostProbableSequencesEqualBaseml) {
  std::ifstream phy(DataPath("ancml/ml6.phy"));
  int n = 0, sites = 0;
  phy >> n >> sites;
  std::vector<std::string> names(static_cast<size_t>(n)), seqs(static_cast<size_t>(n));
  std::map<std::string, int> taxon;
  for (int i = 0; i < n; ++i) {
    phy >> names[i] >> seqs[i];
    // Row of each name in the alignment, used to place the taxa in the tree by name.
    taxon[names[i]] = i;
  }
  ASSERT_EQ(n, 6);
  // ((((t1,t2)6,t3)7,(t4,t5)8)9,t6)10: node 9 is the base of phangorn's unrooted tree, whose clade is all
  // six.
  TTreeData tree(6, false, false, false);
  tree.SetNode(0, taxon["t1"], taxon["t2"]);
  tree.SetNode(1, 6, taxon["t3"]);
  tree.SetNode(2, taxon["t4"], taxon["t5"]);
  tree.SetNode(3, 7, 8);
  tree.SetNode(4, 9, taxon["t6"]);
  // The result files name an ancestor by the sorted taxa below it; this maps that key to the node
  // counted from 0.
  const std::map<std::string, int> nodeOfClade{
      {"t1,t2", 6}, {"t1,t2,t3", 7}, {"t4,t5", 8}, {"t1,t2,t3,t4,t5,t6", 9}};
  TFakeAnalyzer fake(tree, names, sites);
  // Taxa get their own base with probability 1, so their records repeat the input sequences.
  for (int i = 0; i < n; ++i)
    for (int s = 0; s < sites; ++s)
      fake.Set(i, s + 1, {{std::string(1, static_cast<char>(std::toupper(seqs[i][s]))), 1.0}});
  std::ifstream probs(DataPath("ancml/ml6.phangorn.prob.txt"));
  std::string clade;
  int site = 0;
  for (double a, c, g, t; probs >> clade >> site >> a >> c >> g >> t;) {
    std::vector<TAncStateRec> st{{"A", a}, {"C", c}, {"G", g}, {"T", t}};
    // The columns arrive in A, C, G, T order, while the most probable state has to stand first.
    // The stable sort keeps that column order among equal probabilities.
    std::stable_sort(st.begin(), st.end(), [](const auto& x, const auto& y) { return x.Prob > y.Prob; });
    fake.Set(nodeOfClade.at(clade), site, st);
  }
  const TTreeDataAncView view(tree, names);
  TMLAncestralStatesExporter e(fake, view, "");
  const auto lines = e.GetFastaStrings(false);
  auto records = FastaRecords(*lines);
  // Every node but the root; a record of 161 sites is two lines of 80 and one of 1.
  EXPECT_EQ(records.size(), 10u);
  EXPECT_EQ(lines->Count(), 10 * 4);
  // Keys are nodes from 0 and the headings use numbers from 1, so node 6 reads "Node_7". The
  // headings hold only while t1 to t6 stand in that order in the alignment.
  const std::map<int, std::string> headOf{{6, "Node_7_parent_of_1_and_2"},
                                          {7, "Node_8_parent_of_7_and_3"},
                                          {8, "Node_9_parent_of_4_and_5"},
                                          {9, "Node_10_parent_of_8_and_9"}};
  std::ifstream baseml(DataPath("ancml/ml6.baseml.txt"));
  int compared = 0;
  for (std::string seq; baseml >> clade >> seq; ++compared) {
    // at() throws for a clade the tree does not have, so a mismatched data file cannot pass
    // unnoticed.
    const int v = nodeOfClade.at(clade);
    ASSERT_TRUE(records.count(headOf.at(v))) << headOf.at(v);
    EXPECT_EQ(records[headOf.at(v)], seq) << clade;
  }
  // An empty or unreadable result file would skip the loop, so the number of compared ancestors is
  // checked too.
  EXPECT_EQ(compared, 4);
  EXPECT_EQ(records["t3"].size(), static_cast<size_t>(sites));
}

// The node rows of an all-sites text table: index and the site texts.
std::map<int, std::vector<std::string>> TableRows(const TStringList& lines, int sites) {
  std::map<int, std::vector<std::string>> rows;
  for (int i = 6; i < lines.Count(); ++i) {
    std::istringstream in(lines[i]);
    int index = 0;
    std::string label, d1, d2;
    // Skips blank lines and others that do not start with a number and three more words. Reading
    // is split at white space, so a label with a space in it would shift the site columns.
    if (!(in >> index >> label >> d1 >> d2)) continue;
    std::vector<std::string> texts(static_cast<size_t>(sites));
    for (auto& t : texts) in >> t;
    rows[index] = texts;
  }
  return rows;
}

// Puts a set of states in a fixed order, so "GA" and "AG" compare equal.
std::string Sorted(std::string s) {
  std::sort(s.begin(), s.end());
  return s;
}

// The small alignment and its rooted tree, ready for the parsimony exporter. A is declared before
// Tree because reading the tree needs the alignment, and members are initialised in order of
// declaration.
struct TSmallFixture {
  TAlignment A = ReadPhylip("small.phy");
  std::unique_ptr<TTreeData> Tree = ReadPeerTree("small.rooted.tre", A);
  TComputeParsimInfo Info;
  std::unique_ptr<TTreeDataAncView> View;
  std::unique_ptr<TAncStatesExportHeader> Header;
  // Display node of the taxa below each ancestor, as phangorn's keys read.
  std::map<std::string, int> NodeOfKey;
  TSmallFixture() {
    Info.SetTreeData(*Tree);
    Info.SetSeqs(NucRows(A.Seqs));
    Info.SetIsNucData(true);
    Info.NoOfSites = static_cast<int32_t>(A.Seqs[0].size());
    View = std::make_unique<TTreeDataAncView>(*Tree, A.Names);
    Header = BuildAncStatesExportHeader(*View);
    const int n = Tree->NoOfOTUs();
    std::vector<std::vector<std::string>> below(static_cast<size_t>(2 * n - 1));
    for (int t = 0; t < n; ++t) below[t] = {A.Names[t]};
    // Children are read from the lists filled so far, so each ancestor must come after its
    // descendants in the tree's entries.
    for (int k = 0; k < n - 1; ++k) {
      const TNodeInfo node = Tree->GetNode(k);
      auto& l = below[n + k];
      // The reference stays valid because the outer vector was given its full size beforehand and
      // does not grow here.
      l = below[node.des1];
      l.insert(l.end(), below[node.des2].begin(), below[node.des2].end());
      std::sort(l.begin(), l.end());
      std::string key;
      for (const auto& s : l) key += (key.empty() ? "" : ",") + s;
      // Display number of the ancestor: with 12 taxa, entry 0 is node 12 counted from 0 and is
      // stored as 13.
      NodeOfKey[key] = n + k + 1;
    }
  }
};

TEST(ParsimonyAncestralStatesExporter, AllSitesTableAndFastaEqualPhangornMPR) {
  TSmallFixture f;
  const int n = f.Tree->NoOfOTUs();
  const int sites = f.Info.NoOfSites;
  std::vector<int32_t> siteNumbers(static_cast<size_t>(sites));
  // Numbers equal to the positions mean the full alignment; other numbers would mark a subset of
  // sites.
  for (int s = 0; s < sites; ++s) siteNumbers[s] = s + 1;
  const auto dir = MakeTempDir("anc");
  // The two counts are the taxa and all nodes of the rooted tree, here 12 and 23.
  TParsimonyAncestralStatesExporter e(f.Info, *f.Header, n, 2 * n - 1, false);
  ASSERT_TRUE(e.Export(EXTextSave, (dir / "all.txt").string(), siteNumbers));
  TStringList text;
  text.LoadFromFile((dir / "all.txt").string());
  EXPECT_EQ(text[0], "Ancestral States For All Sites");
  EXPECT_EQ(text[2], "No of Taxa: 12");
  EXPECT_EQ(text[3], "No of Sites: 400");
  const auto rows = TableRows(text, sites);
  ASSERT_EQ(rows.size(), static_cast<size_t>(2 * n - 1));

  TParsimonyAncestralStatesExporter plain(f.Info, *f.Header, n, 2 * n - 1, false);
  ASSERT_TRUE(plain.Export(EXFastaSave, (dir / "plain.fas").string(), siteNumbers));
  TParsimonyAncestralStatesExporter ext(f.Info, *f.Header, n, 2 * n - 1, true);
  ASSERT_TRUE(ext.Export(EXFastaSave, (dir / "ext.fas").string(), siteNumbers));
  // Biopython reads both files: one record per node, every sequence as long as the alignment.
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys; from Bio import SeqIO; "
      "[print(f, r.id, r.seq) for f in sys.argv[1:] for r in SeqIO.parse(f, 'fasta')]\" ";
  std::map<std::string, std::map<std::string, std::string>> fasta;
  FILE* p = popen((cmd + (dir / "plain.fas").string() + " " + (dir / "ext.fas").string()).c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  std::string out;
  while (fgets(buf, sizeof buf, p)) out += buf;
  // The exit status is checked before the output is used, so a missing Python package shows up as
  // such and not as missing records.
  ASSERT_EQ(pclose(p), 0) << "Biopython (python3-biopython) is needed";
  std::istringstream records(out);
  // Keyed by file name without extension, "plain" or "ext", then by record id.
  for (std::string file, id, seq; records >> file >> id >> seq;)
    fasta[std::filesystem::path(file).stem().string()][id] = seq;
  for (const std::string kind : {"plain", "ext"})
    ASSERT_EQ(fasta[kind].size(), static_cast<size_t>(2 * n - 1)) << kind;

  std::istringstream in(ReadText("small.anc.txt"));
  std::string line;
  int compared = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string key;
    row >> key;
    ASSERT_TRUE(f.NodeOfKey.count(key)) << key;
    const int v = f.NodeOfKey[key];
    const auto& texts = rows.at(v);
    // Header items count from 0 while v is a display number.
    const auto& h = f.Header->Items(v - 1);
    const std::string id = std::to_string(h.Index) + ".";
    const std::string& plainSeq = fasta["plain"].at(id);
    const std::string& extSeq = fasta["ext"].at(id);
    ASSERT_EQ(plainSeq.size(), static_cast<size_t>(sites));
    for (int s = 0; s < sites; ++s) {
      std::string expected;
      row >> expected;
      std::transform(expected.begin(), expected.end(), expected.begin(), ::toupper);
      // The order of the letters within a set may differ between the two programs, so the sorted
      // sets are compared.
      ASSERT_EQ(Sorted(texts[s]), Sorted(expected)) << key << " site " << s + 1;
      // Plain FASTA keeps the first base in A, T, C, G order; the extended one writes the IUPAC code.
      EXPECT_EQ(plainSeq[s], texts[s][0]) << key << " site " << s + 1;
      EXPECT_EQ(std::string(1, extSeq[s]), IupacLetterOfBases(texts[s])) << key << " site " << s + 1;
    }
    ++compared;
  }
  // One line for each of the n - 1 ancestors; fewer would mean part of the comparison did not run.
  EXPECT_EQ(compared, n - 1);
  // Every resolved set leaves one log line in each variant.
  int ambiguous = 0;
  for (const auto& [v, texts] : rows)
    for (const auto& t : texts) ambiguous += t.size() > 1;
  // Without an ambiguous set the two log counts below would agree at zero and prove nothing.
  ASSERT_GT(ambiguous, 0);
  EXPECT_EQ(plain.InfoLines().Count(), ambiguous);
  EXPECT_EQ(ext.InfoLines().Count(), ambiguous);
  // The log lines are written beside the FASTA file, under the same name with the extension log.
  EXPECT_TRUE(std::filesystem::exists(dir / "ext.log"));
}

TEST(ParsimonyAncestralStatesExporter, InfoLinesAndSubsettingNote) {
  // Tips A, G, A, G on ((0,1),2),3 leave {A,G} sets inside; site 2 is constant.
  auto tree = Caterpillar4();
  TComputeParsimInfo info;
  info.SetTreeData(*tree);
  info.SetSeqs(NucRows({"AC", "GC", "AC", "GC"}));
  info.SetIsNucData(true);
  info.NoOfSites = 2;
  const TTreeDataAncView view(*tree, {"t1", "t2", "t3", "t4"});
  auto header = BuildAncStatesExportHeader(view);
  struct TCase {
    bool Extended;
    std::vector<int32_t> SiteNumbers;
    std::string FirstInfo;
  };
  // The plain form keeps one base and names the discarded one, the extended form recodes the set
  // to one letter. Site numbers other than 1, 2 mean a subset, and the original position is then
  // added in brackets: site 1 with number 1204 reads "1 (1,204)".
  const std::vector<TCase> cases{
      {false,
       {1, 2},
       "equally parsimonious states   (AG) found. A was kept and G discarded for node 5 at site 1"},
      {true, {1, 2}, "ambiguous bases were recoded from     AG to R for node 5 at site 1"},
      {true, {1204, 1300}, "ambiguous bases were recoded from     AG to R for node 5 at site 1 (1,204)"},
  };
  for (const auto& c : cases) {
    TParsimonyAncestralStatesExporter e(info, *header, 4, 7, c.Extended);
    // The states are computed first because the records are built from them; calling both steps
    // directly gives the lines without a file or an editor tab.
    e.ComputeStates();
    e.BuildFasta(c.SiteNumbers);
    ASSERT_GE(e.InfoLines().Count(), 1);
    const bool subset = c.SiteNumbers[0] != 1;
    // With a subset three note lines come first, so the first real entry moves to index 3.
    EXPECT_EQ(e.InfoLines()[subset ? 3 : 0], c.FirstInfo);
    if (subset) {
      EXPECT_EQ(e.InfoLines()[0],
                "Note: indices are given for site positions before and after subsetting, e.g. \"1 (1,204)\" "
                "indicates ");
      EXPECT_EQ(e.InfoLines()[1],
                "      position 1 after data subsetting with 1,204 being the original position in the full "
                "sequence alignment.");
      EXPECT_EQ(e.InfoLines()[2], "");
    } else {
      EXPECT_EQ(e.InfoLines()[0].rfind("Note", 0), std::string::npos);
    }
    // Records: tips by name, ancestors by their descendants.
    EXPECT_EQ(e.Lines()[0], ">t1");
    EXPECT_EQ(e.Lines()[8], ">5. (1 . 2)");
    EXPECT_EQ(e.Lines()[9], c.Extended ? "RC" : "AC");
  }
}

TEST(ParsimonyAncestralStatesExporter, WorkbookBlocksOf60Sites) {
  // 3 taxa, 130 sites.
  TTreeData tree(3, false, false, false);
  tree.SetNode(0, 0, 1);
  tree.SetNode(1, 3, 2);
  std::vector<std::string> seqs(3);
  for (int s = 0; s < 130; ++s) {
    // The bases advance at a different pace in each row, so the states vary along the sites and a
    // block that starts at the wrong site is likely to show.
    seqs[0] += "ACGT"[s % 4];
    seqs[1] += "ACGT"[(s / 2) % 4];
    seqs[2] += "ACGT"[(s / 3) % 4];
  }
  TComputeParsimInfo info;
  info.SetTreeData(tree);
  info.SetSeqs(NucRows(seqs));
  info.SetIsNucData(true);
  info.NoOfSites = 130;
  const TTreeDataAncView view(tree, {"a", "b", "c"});
  auto header = BuildAncStatesExportHeader(view);
  std::vector<int32_t> siteNumbers(130);
  for (int s = 0; s < 130; ++s) siteNumbers[s] = s + 1;
  TParsimonyAncestralStatesExporter e(info, *header, 3, 5, false);
  const auto file = MakeTempDir("ancx") / "anc.xlsx";
  ASSERT_TRUE(e.Export(EXXlsxSave, file.string(), siteNumbers));
  const auto wb = ReadBack("xlsx", file);
  ASSERT_FALSE(wb.is_null());
  std::map<std::pair<int, int>, nlohmann::json> cell;
  // Row and column both count from 0 in the read-back cells.
  for (const auto& c : wb[0]["cells"]) cell[{c["r"].get<int>(), c["c"].get<int>()}] = c;
  // Looking up an absent cell this way adds an empty entry to the map. The count checks below
  // therefore have to ask for positions that were not read through this helper before.
  const auto at = [&](int r, int c) { return cell[{r, c}]; };
  EXPECT_EQ(wb[0]["name"], "Ancestral States");
  EXPECT_EQ(at(0, 0)["v"], "Inferred Ancestral States");
  EXPECT_EQ(at(1, 4)["v"], "Site No.");
  // Blocks: column row, 5 node rows, an empty row.
  const std::vector<std::pair<int, int>> blocks{{1, 60}, {61, 120}, {121, 130}};
  for (size_t b = 0; b < blocks.size(); ++b) {
    // A block takes 7 rows after the two title rows, so the blocks start at rows 2, 9 and 16.
    const int top = 2 + static_cast<int>(b) * 7;
    EXPECT_EQ(at(top, 0)["v"], "Index") << b;
    EXPECT_EQ(at(top, 3)["v"], "Des 2") << b;
    const int count = blocks[b].second - blocks[b].first + 1;
    EXPECT_EQ(at(top, 4)["v"].get<double>(), blocks[b].first) << b;
    EXPECT_EQ(at(top, 4)["fill"], "99ffff") << b;
    // Four fixed columns come first: 60 sites end in column 63, and the last block of 10 ends in
    // column 13. The cell after that must not exist.
    EXPECT_EQ(at(top, 3 + count)["v"].get<double>(), blocks[b].second) << b;
    EXPECT_FALSE(cell.count({top, 4 + count})) << b;
    EXPECT_EQ(at(top + 5, 0)["v"].get<double>(), 5) << b;
    EXPECT_EQ(at(top + 5, 2)["v"].get<double>(), 4) << b;
    EXPECT_EQ(at(top + 1, 2)["v"], "-") << b;
    // The first taxon's row continues with the states of site 1, 61 or 121, found at index 0, 60
    // or 120.
    EXPECT_EQ(at(top + 1, 4)["v"], e.StateTexts()[0][blocks[b].first - 1]) << b;
    EXPECT_FALSE(cell.count({top + 6, 0})) << b;
  }
  // The text table holds all 130 site columns in one line and 5 node rows.
  ASSERT_TRUE(e.Export(EXTextSave, (file.parent_path() / "anc.txt").string(), siteNumbers));
  TStringList text;
  text.LoadFromFile((file.parent_path() / "anc.txt").string());
  EXPECT_EQ(TableRows(text, 130).size(), 5u);
  std::istringstream cols(text[5]);
  std::vector<std::string> words;
  for (std::string w; cols >> w;) words.push_back(w);
  // Four heading words and 130 site numbers.
  ASSERT_EQ(words.size(), 134u) << text[5];
  EXPECT_EQ(words.back(), "130");
  // A kind that names no output is an error, unlike a failed save, which returns false.
  EXPECT_THROW(e.Export(EXNone, "", siteNumbers), EKestError);
}

// Where each kind of output goes: editor tabs under their captions, or the file, whose save result counts
// even when something already stands at that path.
TEST(ParsimonyAncestralStatesExporter, OutputsByExportKind) {
  auto tree = Caterpillar4();
  const TTreeDataAncView view(*tree, {"t1", "t2", "t3", "t4"});
  auto header = BuildAncStatesExportHeader(view);
  struct TTab {
    std::string Caption;
    bool Modified;
    int Lines;
  };
  std::vector<TTab> tabs;
  // The factory is shared by the whole process. The replacement refers to the local list of tabs,
  // so the previous one has to be put back before that list goes away.
  const auto previous =
      RegisterStringListEditorFactory([&](const TStringList& l, const std::string& c, bool m) {
        tabs.push_back({c, m, l.Count()});
        return true;
      });
  struct TCase {
    std::vector<std::string> Seqs;
    TExportType Kind;
    std::vector<std::string> Captions;
    std::vector<bool> Modified;
  };
  // Identical taxa leave no ambiguous set and open the FASTA tab alone; A, G, A, G adds the tab
  // with the info lines. The text table is the one opened as modified.
  const std::vector<TCase> cases{
      {{"A", "A", "A", "A"}, EXFasta, {"Ancestral States.fas"}, {false}},
      {{"A", "G", "A", "G"}, EXFasta, {"Ancestral States.fas", "Ancestral States Info.txt"}, {false, false}},
      {{"A", "G", "A", "G"}, EXText, {"Ancestral States"}, {true}},
  };
  for (const auto& c : cases) {
    TComputeParsimInfo info;
    info.SetTreeData(*tree);
    info.SetSeqs(NucRows(c.Seqs));
    info.SetIsNucData(true);
    info.NoOfSites = 1;
    TParsimonyAncestralStatesExporter e(info, *header, 4, 7, false);
    // Tabs of the previous case would otherwise be counted again.
    tabs.clear();
    EXPECT_TRUE(e.Export(c.Kind, "", {1}));
    ASSERT_EQ(tabs.size(), c.Captions.size()) << int(c.Kind);
    for (size_t i = 0; i < tabs.size(); ++i) {
      EXPECT_EQ(tabs[i].Caption, c.Captions[i]);
      EXPECT_EQ(tabs[i].Modified, c.Modified[i]);
    }
  }
  RegisterStringListEditorFactory(previous);
  // A folder at the target path: the save fails although a file system entry exists there afterwards.
  TComputeParsimInfo info;
  info.SetTreeData(*tree);
  info.SetSeqs(NucRows({"A", "G", "A", "G"}));
  info.SetIsNucData(true);
  info.NoOfSites = 1;
  // This constructor also takes the view; it is the one used here wherever a changes list is
  // exported from parsimony.
  TParsimonyAncestralStatesExporter e(*header, info, view, 4, 7, false);
  const auto taken = MakeTempDir("taken");
  EXPECT_FALSE(e.Export(EXTextSave, taken.string(), {1}));
  EXPECT_FALSE(e.Export(EXFastaSave, taken.string(), {1}));
  EXPECT_FALSE(e.ExportChangesList(EXTextSave, taken.string(), {1}));
  // The folder "sub" is not created, so the workbook has nowhere to go.
  EXPECT_FALSE(e.Export(EXXlsxSave, (taken / "sub" / "x.xlsx").string(), {1}));
}

// ---- the changes list

std::string Cols(const std::vector<std::pair<std::string, size_t>>& cells) {
  std::string line;
  // Each cell is padded to its column width plus three spaces, the last one included: "Taxa" at
  // width 4 is followed by three spaces. The subtraction is unsigned, so a text must not be longer
  // than width + 3.
  for (const auto& [text, width] : cells) line += text + std::string(width + 3 - text.size(), ' ');
  return line;
}

// One exported changes list in its text and workbook forms. Workbook holds the path and stays
// empty when no workbook was asked for; Cells and Rows are filled later by ReadWorkbooks.
struct TListOut {
  std::vector<std::string> Text;
  std::string Workbook;
  std::map<std::pair<int, int>, nlohmann::json> Cells;
  int Rows = 0;
};

// The text form and a workbook of the list; the workbooks are read back together, in one reader start.
TListOut WriteList(TAncestralStatesExporter& e, const std::vector<int32_t>& siteNumbers,
                   bool workbook = true) {
  TListOut out;
  const auto dir = MakeTempDir("chg");
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(e.ExportChangesList(EXTextSave, (dir / "c.txt").string(), siteNumbers));
  TStringList t;
  t.LoadFromFile((dir / "c.txt").string());
  out.Text = t.ToVector();
  if (workbook) {
    out.Workbook = (dir / "c.xlsx").string();
    EXPECT_TRUE(e.ExportChangesList(EXXlsxSave, out.Workbook, siteNumbers));
  }
  return out;
}

// Fills Cells and Rows of each entry from its workbook. The books come back in the order of the
// files, so both lists are walked with one index, and the sizes are checked first to keep that
// index in range.
void ReadWorkbooks(std::vector<TListOut>& outs) {
  std::vector<std::string> files;
  for (const auto& o : outs) files.push_back(o.Workbook);
  const auto books = ReadBackMany("xlsx", files);
  ASSERT_EQ(books.size(), outs.size());
  for (size_t i = 0; i < outs.size(); ++i)
    for (const auto& c : books[i][0]["cells"]) {
      outs[i].Cells[{c["r"].get<int>(), c["c"].get<int>()}] = c;
      // Highest used row plus one, as rows count from 0.
      outs[i].Rows = std::max(outs[i].Rows, c["r"].get<int>() + 1);
    }
}

TEST(AncestralChangesList, LikelihoodOptions) {
  auto tree = Caterpillar4();
  // The comma in the first name checks that a name stays in one cell.
  const std::vector<std::string> names{"a,b", "t2", "t3", "t4"};
  const TTreeDataAncView view(*tree, names);
  // Sites 1 to 4 are shown under these numbers, so a row labelled 7 is the third site.
  const std::vector<int32_t> siteNumbers{3, 5, 7, 9};
  struct TCase {
    std::string Option;
    std::vector<std::tuple<int64_t, int64_t, std::vector<TAncStateRec>>>
        States;                                     // node (0-based), site, states
    std::vector<std::pair<int, std::string>> Rows;  // site number, change of node 1
    std::vector<std::string> Fills;
  };
  // In the first case node 4 is the parent of taxon 0. Its G at 0.7 against the taxon's A colours
  // the change like the first legend row, 0.4 like the second, and 0.95 leaves the neutral fill;
  // site 2 has G on both sides and gets no row. In the last case a taxon at only 0.6 under a
  // certain parent also stays neutral.
  const std::vector<TCase> cases{
      {"Show Most Probable",
       {{4, 1, {{"G", 0.7}, {"A", 0.3}}},
        {0, 1, {{"A", 1}}},
        {4, 3, {{"G", 0.4}, {"A", 0.3}}},
        {0, 3, {{"A", 1}}},
        {4, 4, {{"G", 0.95}}},
        {0, 4, {{"A", 1}}}},
       {{3, "G \xE2\x86\x92 A"}, {7, "G \xE2\x86\x92 A"}, {9, "G \xE2\x86\x92 A"}},
       {"e8ff1a", "e6301a", "fafafa"}},
      {"Hide Ambiguous", {{0, 2, {{"G", 0.8}, {"A", 0.2}}}}, {{5, "G \xE2\x86\x92 -"}}, {"fafafa"}},
      {"Show All", {{0, 4, {{"G", 0.6}, {"A", 0.4}}}}, {{9, "G \xE2\x86\x92 GA"}}, {"fafafa"}},
  };
  std::vector<TListOut> outs;
  for (const auto& c : cases) {
    TFakeAnalyzer fake(*tree, names, 4);
    for (const auto& [node, site, s] : c.States) fake.Set(node, site, s);
    TMLAncestralStatesExporter e(fake, view, c.Option);
    outs.push_back(WriteList(e, siteNumbers));
  }
  ReadWorkbooks(outs);
  for (size_t k = 0; k < cases.size(); ++k) {
    const TCase& c = cases[k];
    const TListOut& out = outs[k];
    // Seven heading lines stand before the first change.
    ASSERT_EQ(out.Text.size(), 7 + c.Rows.size()) << c.Option;
    // The longest legend text sets the width of the first column.
    const size_t w0 = std::string("Probability of inference < 0.9 (90%)").size();
    // Column B is as wide as its widest cell: "Taxa" or a change.
    size_t w1 = 4;
    // The arrow takes three bytes in UTF-8 and is written as ">" in the text form, so the text is
    // two bytes shorter: "G → A" has 7 bytes and gives a width of 5.
    for (const auto& row : c.Rows) w1 = std::max(w1, row.second.size() - 2);
    EXPECT_EQ(out.Text[2], Cols({{"", w0}, {"Taxa", w1}})) << c.Option;
    // Only nodes whose parent has states get a column: taxa 1 and 2 below node 5, taxon 3 and node
    // 5 below node 6. Taxon 4 and node 6 hang from the root, which has none, and are left out.
    EXPECT_EQ(out.Text[3], Cols({{"", w0}, {"a,b", w1}, {"t2", 2}, {"t3", 2}, {"5", 1}})) << c.Option;
    EXPECT_EQ(out.Text[4], Cols({{"", w0}, {">", w1}, {">", 2}, {">", 2}, {">", 1}})) << c.Option;
    EXPECT_EQ(out.Text[5], Cols({{"", w0}, {"5", w1}, {"5", 2}, {"6", 2}, {"6", 1}})) << c.Option;
    for (size_t r = 0; r < c.Rows.size(); ++r) {
      std::string change = c.Rows[r].second;
      change.replace(change.find("\xE2\x86\x92"), 3, ">");
      EXPECT_EQ(out.Text[7 + r],
                Cols({{std::to_string(c.Rows[r].first), w0}, {change, w1}, {"", 2}, {"", 2}, {"", 1}}))
          << c.Option;
      ASSERT_EQ(out.Rows, 7 + static_cast<int>(c.Rows.size())) << c.Option;
      // at() throws when the cell is absent, where the index operator would quietly add an empty
      // one.
      const auto& siteCell = out.Cells.at({7 + static_cast<int>(r), 0});
      EXPECT_EQ(siteCell["v"].get<double>(), c.Rows[r].first);
      const auto& cell = out.Cells.at({7 + static_cast<int>(r), 1});
      EXPECT_EQ(cell["v"], c.Rows[r].second) << c.Option;
      EXPECT_EQ(cell["fill"], c.Fills[r]) << c.Option;
    }
    EXPECT_EQ(out.Cells.at({0, 0})["fill"], "e8ff1a");
    EXPECT_EQ(out.Cells.at({1, 0})["fill"], "e6301a");
    EXPECT_EQ(out.Cells.at({2, 1})["v"], "Taxa");
    EXPECT_EQ(out.Cells.at({3, 1})["v"], "a,b");
    EXPECT_EQ(out.Cells.at({4, 4})["v"], "\xE2\x86\x92");
    EXPECT_EQ(out.Cells.at({6, 0})["v"], "Site");
  }
}

TEST(AncestralChangesList, ParsimonyWithAndWithoutExtendedFormat) {
  auto tree = Caterpillar4();
  // Site 1: taxon 1 is R under ancestors of A; sites 2 and 3 are constant.
  TComputeParsimInfo info;
  info.SetTreeData(*tree);
  info.SetSeqs(NucRows({"RCA", "ACA", "ACA", "ACA"}));
  info.SetIsNucData(true);
  info.NoOfSites = 3;
  const std::vector<std::string> names{"a,b", "t2", "t3", "t4"};
  const TTreeDataAncView view(*tree, names);
  auto header = BuildAncStatesExportHeader(view);
  // No change at all: the seven header rows alone.
  TComputeParsimInfo same;
  same.SetTreeData(*tree);
  same.SetSeqs(NucRows({"AC", "AC", "AC", "AC"}));
  same.SetIsNucData(true);
  same.NoOfSites = 2;
  TParsimonyAncestralStatesExporter unchanged(*header, same, view, 4, 7, false);
  std::vector<TListOut> outs;
  for (const bool extended : {true, false}) {
    TParsimonyAncestralStatesExporter e(*header, info, view, 4, 7, extended);
    outs.push_back(WriteList(e, {1, 2, 3}));
  }
  // Added last, so the list without changes is entry 2, after the extended and the plain one.
  outs.push_back(WriteList(unchanged, {1, 2}));
  ReadWorkbooks(outs);
  for (const bool extended : {true, false}) {
    const TListOut& out = outs[extended ? 0 : 1];
    ASSERT_EQ(out.Text.size(), 8u) << extended;
    // The code R stands for A or G: the extended format writes the letter, the plain one spells
    // out both bases.
    const std::string change = extended ? "A > R" : "A > AG";
    const size_t w0 = std::string("Probability of inference < 0.9 (90%)").size();
    EXPECT_EQ(out.Text[7],
              Cols({{"1", w0}, {change, std::max<size_t>(change.size(), 4)}, {"", 2}, {"", 2}, {"", 1}}))
        << extended;
    EXPECT_EQ(out.Cells.at({7, 1})["v"], extended ? "A \xE2\x86\x92 R" : "A \xE2\x86\x92 AG");
    // A parsimony change has no probability behind it and keeps the neutral fill.
    EXPECT_EQ(out.Cells.at({7, 1})["fill"], "fafafa");
    EXPECT_EQ(out.Rows, 8);
  }
  EXPECT_EQ(outs[2].Text.size(), 7u);
  EXPECT_EQ(outs[2].Rows, 7);
  // A format the writer cannot save is a failure, not a success.
  EXPECT_FALSE(unchanged.ExportChangesList(EXFastaSave, (MakeTempDir("chgf") / "c.fas").string(), {1, 2}));
}

TEST(AncestralChangesList, TextFormKeepsQuestionMarkStates) {
  auto tree = Caterpillar4();
  const std::vector<std::string> names{"t1", "t2", "t3", "t4"};
  const TTreeDataAncView view(*tree, names);
  TFakeAnalyzer fake(*tree, names, 1);
  // Shown all: a node with no state at 0.05 or more but a positive best probability reads "?".
  fake.Set(0, 1, {{"A", 0.04}, {"C", 0.04}, {"G", 0.04}, {"T", 0.04}});
  TMLAncestralStatesExporter e(fake, view, "Show All");
  // Only the text form is checked here, so no workbook is written or read.
  const TListOut out = WriteList(e, {1}, false);
  // Seven heading lines and one row: the "?" counts as a change from the parent's G.
  ASSERT_EQ(out.Text.size(), 8u);
  EXPECT_NE(out.Text[7].find("G > ?"), std::string::npos) << out.Text[7];
}

}  // namespace
}  // namespace kest::test
