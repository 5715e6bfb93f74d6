// Site coverage against a NumPy reference (tests/data/sitecoverage/make_fixture.py) in each coding of the
// prepared data, and the entry that tree searches call.
#include "divtime/SiteCoverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/SiteCoverage.h"
#include "core/KestErrors.h"
#include "core/SequenceCharCodes.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

struct TGapped {
  TGapped() {
    std::ifstream in(test::DataPath("sitecoverage/gapped.phy"));
    int n = 0, m = 0;
    in >> n >> m;
    // Name and sequence are read as whitespace-separated tokens, so a record must hold its
    // sequence unbroken. The site count m is read only to get past the header; Fill takes the
    // length from the sequence itself.
    for (int i = 0; i < n; ++i) {
      std::string name, seq;
      in >> name >> seq;
      Names.Add(name);
      Seqs.Add(seq);
    }
    std::ifstream t(test::DataPath("sitecoverage/gapped.nwk"));
    std::getline(t, Newick);
    std::ifstream c(test::DataPath("sitecoverage/coverage.txt"));
    std::string line;
    while (std::getline(c, line)) {
      // Blank lines and lines starting with # hold no row. A row is a clade key without spaces and
      // a number; the key must list its taxa in the order CladeKey gives, or the lookups in the
      // tests miss it.
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string taxa;
      double value = 0;
      row >> taxa >> value;
      Expected[taxa] = value;
    }
  }
  // Parses a new list on each call, because the tests write coverage into their trees and must not
  // see one another's values. ADD_FAILURE does not end the test, so the list is returned even
  // after a failed import.
  std::unique_ptr<TTreeList> Trees() const {
    auto list = std::make_unique<TTreeList>();
    if (!list->ImportFromNewick(Newick, &Names)) ADD_FAILURE() << "unreadable " << Newick;
    return list;
  }
  // Per internal node: its taxa, comma-joined in sorted order, and its coverage.
  std::map<std::string, double> Coverage(const TTreeData& tree) const {
    const int32_t n = tree.NoOfOTUs();
    std::map<std::string, double> result;
    // A rooted binary tree of n tips has n - 1 internal nodes. The tree numbers them after the
    // tips, while coverage is indexed from 0: with 5 taxa, coverage 0 to 3 belongs to nodes 5 to
    // 8.
    for (int32_t k = 0; k < n - 1; ++k) {
      const std::string key = test::CladeKey(tree, n + k, Names);
      result[key] = tree.GetDataCoverage(k);
    }
    return result;
  }
  // Both '-' and '?' count as missing, so Fill writes the same gap code for either in the distance
  // and state-set codings.
  bool HasData(int i, int s) const { return Seqs[i][s] != '-' && Seqs[i][s] != '?'; }
  TStringList Names, Seqs;
  std::string Newick;
  std::map<std::string, double> Expected;
};

const TGapped& Gapped() {
  static const TGapped g;
  return g;
}

// Selects the one field that Fill writes: MyPreparedSeqStrings for ML, MySeqs for the two distance
// codings, MyMappedData for the two state-set codings.
enum class TCoding { ML, Distance, AminoDistance, StateSets, AminoStateSets };

// An analysis holding the alignment in one coding only (residues chosen by the site, gaps as the coding
// writes them).
void Fill(TAnalysisInfo& info, TCoding coding, int first = 0, int count = -1) {
  const TGapped& g = Gapped();
  const int n = g.Seqs.Count();
  // A negative count takes the sites from first to the end of the alignment.
  const int sites = count < 0 ? static_cast<int>(g.Seqs[0].size()) - first : count;
  info.NoOfSeqs = n;
  info.NoOfSites = sites;
  info.MyDistPack = std::make_unique<TDistPack>();
  const bool amino = coding == TCoding::AminoDistance || coding == TCoding::AminoStateSets;
  info.MyDistPack->AddType(amino ? gdAmino : gdOneNuc);
  for (int i = 0; i < n; ++i) {
    if (coding == TCoding::ML) {
      info.MyPreparedSeqStrings.Add(g.Seqs[i].substr(static_cast<size_t>(first), static_cast<size_t>(sites)));
      continue;
    }
    TSeqBlock block;
    TParsimRow row;
    for (int s = first; s < first + sites; ++s) {
      const bool data = g.HasData(i, s);
      // The residue depends on the site alone, so taxa differ only in their gaps. Site 5 gives
      // residue 1 for nucleotides (5 % 4) and 5 for amino acids (5 % 20).
      const int residue = s % (amino ? 20 : 4);
      // Distance coding stores the residue number itself, and the state sets store one bit per
      // residue: residue 2 becomes 1 << 2 = 4. Twenty amino acid states do not fit a byte, hence
      // Words for them and Bytes for nucleotides.
      if (coding == TCoding::Distance || coding == TCoding::AminoDistance)
        block.push_back(static_cast<uint8_t>(data ? residue : (amino ? kAminoAny : kNucAny)));
      else if (amino)
        row.Words.push_back(data ? uint32_t{1} << residue : kBitsAminoAll);
      else
        row.Bytes.push_back(data ? static_cast<uint8_t>(1 << residue) : kBitsNucAll);
    }
    if (coding == TCoding::Distance || coding == TCoding::AminoDistance)
      info.MySeqs.push_back(block);
    else
      info.MyMappedData.push_back(row);
  }
  // This points into info itself, so info has to stay where it is for as long as the pointer is in
  // use.
  if (coding == TCoding::ML) info.MySeqStrings = &info.MyPreparedSeqStrings;
}

TEST(SiteCoverage, EveryCodingEqualsTheNumPyReference) {
  for (TCoding coding : {TCoding::ML, TCoding::Distance, TCoding::AminoDistance, TCoding::StateSets,
                         TCoding::AminoStateSets}) {
    SCOPED_TRACE(static_cast<int>(coding));
    TAnalysisInfo info;
    Fill(info, coding);
    auto trees = Gapped().Trees();
    TSiteCoverageComputer c;
    c.Compute(info, (*trees)[0]);
    EXPECT_TRUE(c.Done);
    // The flags tell which input the computer picked from what Fill left in info. For ML both are
    // expected to be false.
    EXPECT_EQ(c.UsesDistanceCoding, coding == TCoding::Distance || coding == TCoding::AminoDistance);
    EXPECT_EQ(c.UsesParsimonyCoding, coding == TCoding::StateSets || coding == TCoding::AminoStateSets);
    const auto got = Gapped().Coverage((*trees)[0]);
    // Equal sizes together with the lookup of each expected key below mean that both maps hold
    // exactly the same clades.
    ASSERT_EQ(got.size(), Gapped().Expected.size());
    for (const auto& [taxa, value] : Gapped().Expected) {
      ASSERT_TRUE(got.count(taxa)) << taxa;
      EXPECT_NEAR(got.at(taxa), value, 1e-12) << taxa;
    }
  }
}

// Column 0 of the alignment is the all-gap one and column 1 the gap-free one, so the column number
// doubles as the expected coverage, 0 or 1, at each internal node.
TEST(SiteCoverage, AnAllGapColumnCoversNothingAndAGapFreeOneEverything) {
  for (int column : {0, 1}) {
    TAnalysisInfo info;
    Fill(info, TCoding::ML, column, 1);
    auto trees = Gapped().Trees();
    TSiteCoverageComputer c;
    c.Compute(info, (*trees)[0]);
    for (const auto& [taxa, value] : Gapped().Coverage((*trees)[0])) EXPECT_EQ(value, column) << taxa;
  }
}

TEST(SiteCoverage, AStopLeavesTheTreeWithoutCoverage) {
  TAnalysisInfo info;
  Fill(info, TCoding::ML);
  auto trees = Gapped().Trees();
  TSiteCoverageComputer c;
  // Returning true from the progress callback asks for the stop, which leaves Compute as EAbort.
  c.OnProgress = [](int32_t) { return true; };
  EXPECT_THROW(c.Compute(info, (*trees)[0]), EAbort);
  EXPECT_FALSE(c.Done);
  EXPECT_FALSE(TreeHasSiteCoverage((*trees)[0]));
}

TEST(SiteCoverage, TheSearchEntryComputesOnceAndNeedsSitesAndATree) {
  InstallSiteCoverage();
  TAnalysisInfo info;
  Fill(info, TCoding::ML);
  EXPECT_FALSE(ComputeSiteCoverage(&info));  // no tree yet
  // The list moves into info, so from here on the tree is reached through MyOriTreeList.
  info.SetMyOriTreeList(Gapped().Trees());
  EXPECT_TRUE(ComputeSiteCoverage(&info));
  TTreeData& tree = (*info.MyOriTreeList)[0];
  // This comparison is exact, unlike the 1e-12 tolerance above, so the reference values need
  // enough digits to read back as the same doubles.
  EXPECT_EQ(Gapped().Coverage(tree), Gapped().Expected);
  // A tree that has coverage keeps it.
  tree.SetDataCoverage(0, 0.125);
  // The 0.125 set by hand serves as a marker: a second computation would overwrite it, although
  // the call still returns true.
  EXPECT_TRUE(ComputeSiteCoverage(&info));
  EXPECT_EQ(tree.GetDataCoverage(0), 0.125);
  info.NoOfSites = 0;
  tree.SetDataCoverage(0, 0);
  EXPECT_FALSE(ComputeSiteCoverage(&info));
  // The installed computation outlives this test, so it is taken out again for the tests that run
  // later in the same process.
  SetSiteCoverageComputation(nullptr);
}

}  // namespace
}  // namespace kest
