/*
 * Checks what a likelihood tree analysis reports about its states and whether it survives being
 * written to a session block and read back. Most tests start from an analyzer built by hand with
 * fixed parameters and branch lengths, so nothing is fitted and the numbers repeat. The report
 * tests ask for the same probabilities through several calls and compare order, text and values.
 * The session tests write a filled analyzer to a string, read it into a nearly empty one and
 * compare bytes as well as fields, also for older layouts and damaged blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "ml/MLTestModels.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"

namespace kest {
namespace {

using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

// The first Sites sites of the 12-taxon fixture under HKY+G on its tree, branch lengths as given.
std::unique_ptr<TMLTreeAnalyzer> FixedAnalyzer(int Sites = 40) {
  TMLSeqData data = ReadMLPhylip("sim12.phy");
  // Every sequence is cut to the same length, which keeps the alignment valid while making the
  // tests quick.
  for (int i = 0; i < data.Seqs.Count(); ++i) data.Seqs.SetStrings(i, data.Seqs[i].substr(0, Sites));
  auto model = std::make_unique<THKYModel>(false, 0, 4);
  // Comes before the fixed kappa and gamma, so that those stand whatever this call puts into the
  // model.
  model->InitParamsFromSeqs(data.Seqs);
  model->Kappa = 3.2;
  model->SetGamma(0.65);
  model->ParamsReady = true;
  auto tree = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
  auto a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(data.Seqs), std::move(tree),
                                             std::move(model));
  a->SetNoOfThreads(1);
  // The tree is made directly, not through the analyzer's own Initialize and Optimize, so the
  // given branch lengths stay as they are. It is built on the analyzer's own sequences, start tree
  // and model, which must be in place first.
  a->MLTree = std::make_unique<TMLTree>(*a->Seqs, *a->InitTree, *a->Model, false);
  a->MLTree->SetNoOfThreads(1);
  a->MLTree->Initialize(false, true);
  return a;
}

// Nodes from NoOfSeqs on are internal. The root is passed over because expected states can't be
// had there; -1 means that no other internal node exists.
int SomeInternalNode(const TMLTreeAnalyzer& a) {
  for (int v = a.NoOfSeqs(); v < 2 * a.NoOfSeqs() - 1; ++v)
    if (a.MLTree->Node[static_cast<size_t>(v)].get() != a.MLTree->Root) return v;
  return -1;
}

TEST(MLTreeAnalyzerReports, TextLinesMostProbableFirst) {
  auto a = FixedAnalyzer();
  const int v = SomeInternalNode(*a);
  const struct {
    bool Expected;
    int Node, Decimals;
  } cases[] = {{false, v, 6}, {true, v, 10}, {true, 3, 10}};
  for (const auto& c : cases) {
    // Sites are counted from 1 in these calls.
    for (int site : {1, 5, 17}) {
      TStringList lines;
      ASSERT_TRUE(c.Expected ? a->GetExpectedStateProbAsText(c.Node, site, lines)
                             : a->GetAncStateProbAsText(c.Node, site, lines));
      ASSERT_EQ(lines.Count(), 4);
      // The form fixes one letter, an equals sign and the exact number of decimals: 6 for
      // ancestral states and 10 for expected ones.
      const std::regex form("[ATCG]=[01]\\.[0-9]{" + std::to_string(c.Decimals) + "}");
      TAncStateRecArray recs;
      if (c.Expected)
        a->GetExpectedStateProb(c.Node, site, recs);
      else
        a->GetAncStateProb(recs, c.Node, site);
      // Starts above any probability, so the first line passes and each later one is held against
      // the line before it.
      double previous = 2;
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], form)) << lines[i];
        const double p = std::stod(lines[i].substr(2));
        EXPECT_LE(p, previous);
        previous = p;
        const auto rec = std::find_if(recs.begin(), recs.end(),
                                      [&](const TAncStateRec& r) { return r.Name == lines[i].substr(0, 1); });
        ASSERT_NE(rec, recs.end());
        // Rounding to the printed decimals shifts a value by at most half a unit of the last
        // digit; 0.51 leaves a little room for floating point. With 6 decimals that is 0.51e-6.
        EXPECT_NEAR(rec->Prob, p, 0.51 * std::pow(10.0, -c.Decimals)) << lines[i];
      }
      if (c.Expected) {
        TStringList sorted;
        ASSERT_TRUE(a->GetExpectedStateProbSortedAsText(c.Node, site, sorted));
        // Each line starts with its state's letter and no letter occurs twice, so strict order of
        // the strings means order by state.
        for (int i = 1; i < 4; ++i) EXPECT_LT(sorted[i - 1], sorted[i]);
      }
    }
  }
}

TEST(MLTreeAnalyzerReports, RecordOrders) {
  auto a = FixedAnalyzer();
  const int v = SomeInternalNode(*a);
  TAncStateRecArray model, sorted, alphabetical, named;
  ASSERT_TRUE(a->ComputeAncStateProb(v, 9, model));
  ASSERT_TRUE(a->GetAncStateProb(sorted, v, 9));
  ASSERT_TRUE(a->GetAncStateProbAlphabetical(v, 9, alphabetical));
  std::string order;
  for (const auto& r : alphabetical) order += r.Name;
  EXPECT_EQ(order, "ACGT");
  for (size_t k = 1; k < 4; ++k) EXPECT_GE(sorted[k - 1].Prob, sorted[k].Prob);
  // The three lists must hold identical probabilities, not merely close ones: ordering may move
  // the records but not alter them.
  for (const auto& r : model) {
    for (const auto* list : {&sorted, &alphabetical}) {
      const auto it =
          std::find_if(list->begin(), list->end(), [&](const TAncStateRec& x) { return x.Name == r.Name; });
      ASSERT_NE(it, list->end());
      EXPECT_EQ(it->Prob, r.Prob);
    }
  }
  // Expected states by name; the root's failure gives zeros.
  a->GetExpectedStateProb(2 * a->NoOfSeqs() - 2, 9, named);
  // The string still holds ACGT from the earlier check, and the new letters would be added after
  // it.
  order.clear();
  for (const auto& r : named) {
    order += r.Name;
    EXPECT_EQ(r.Prob, 0.0);
  }
  EXPECT_EQ(order, "ACGT");
  std::vector<TAncStateRecArray> all;
  a->GetAllExpectedStateProbs(0, all);
  ASSERT_EQ(all.size(), 40u);
  a->GetExpectedStateProb(0, 40, named);
  // The list of all sites is indexed from 0 while single calls count from 1, so entry 39 is site
  // 40.
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(all[39][k].Prob, named[k].Prob);
}

class TRecordingReceiver : public TAncStatesReceiver {
 public:
  void SetStates(const TAncStateRecArray& States, bool Replace) override {
    // The states are copied, so they can still be compared after GetAllAncStates has returned.
    Got = States;
    Replaced = Replace;
    ++Calls;
  }
  TAncStateRecArray Got;
  bool Replaced = false;
  int Calls = 0;
};

TEST(MLTreeAnalyzerReports, EveryLeafsExpectedStatesReachTheReceivers) {
  auto a = FixedAnalyzer(6);
  // The receivers are created at full size here and the pointer lists filled afterwards; growing a
  // store later would move its elements and leave the pointers dangling.
  std::vector<std::vector<TRecordingReceiver>> store(12, std::vector<TRecordingReceiver>(6));
  std::vector<std::vector<TAncStatesReceiver*>> receivers(12);
  for (size_t i = 0; i < 12; ++i)
    for (auto& r : store[i]) receivers[i].push_back(&r);
  a->GetAllAncStates(receivers);
  TAncStateRecArray expected;
  for (int i = 0; i < 12; ++i)
    for (int s = 1; s <= 6; ++s) {
      const TRecordingReceiver& r = store[static_cast<size_t>(i)][static_cast<size_t>(s - 1)];
      // Exactly one call for each leaf and site: a second one could hide a wrong first delivery by
      // replacing it.
      ASSERT_EQ(r.Calls, 1);
      EXPECT_TRUE(r.Replaced);
      a->GetExpectedStateProb(i, s, expected);
      ASSERT_EQ(r.Got.size(), 4u);
      for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(r.Got[k].Name, expected[k].Name);
        EXPECT_EQ(r.Got[k].Prob, expected[k].Prob);
      }
    }
}

TEST(MLTreeAnalyzerReports, AminoAcidsInAlphabeticalOrderAndNoLeafStates) {
  TStringList names, seqs;
  for (const char* n : {"a", "b", "c", "d"}) names.Add(n);
  for (const char* s : {"ARNDW", "ARNEW", "KRNDY", "KRQDY"}) seqs.Add(s);
  auto model = std::make_unique<TPoissonModel>(false, 0, false, 1);
  model->InitParamsFromSeqs(seqs);
  model->ParamsReady = true;
  TMLTreeAnalyzer a(std::make_unique<TStringList>(seqs),
                    TreeFromNewick("((a:0.1,b:0.2):0.05,(c:0.15,d:0.12):0.3);", names), std::move(model));
  a.MLTree = std::make_unique<TMLTree>(*a.Seqs, *a.InitTree, *a.Model, false);
  a.MLTree->SetNoOfThreads(1);
  a.MLTree->Initialize(false, true);
  const int v = SomeInternalNode(a);
  TAncStateRecArray recs, model20;
  ASSERT_TRUE(a.GetAncStateProbAlphabetical(v, 1, recs));
  ASSERT_TRUE(a.ComputeAncStateProb(v, 1, model20));
  std::string order;
  for (const auto& r : recs) order += r.Name;
  // The model keeps the amino acids in an order of its own, so the values are matched by letter
  // below and not by position.
  EXPECT_EQ(order, "ACDEFGHIKLMNPQRSTVWY");
  for (const auto& r : recs) {
    const auto it =
        std::find_if(model20.begin(), model20.end(), [&](const TAncStateRec& x) { return x.Name == r.Name; });
    EXPECT_EQ(it->Prob, r.Prob);
  }
  // An empty list is enough, because the data type must be refused before any receiver is looked
  // up.
  std::vector<std::vector<TAncStatesReceiver*>> none;
  try {
    a.GetAllAncStates(none);
    FAIL() << "amino-acid data gave leaf states";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Application Error: invalid data type specified for GetAllAncStates");
  }
  // A site whose most probable state is known gives its letter; the root's entry stays empty.
  std::vector<std::unique_ptr<TAncestralSeq>> anc;
  a.GetAncestralSeqs(anc);
  ASSERT_EQ(anc.size(), 4u);
  // There is one entry for each leaf count, but only three internal nodes in a rooted tree of four
  // leaves, so the last entry is null and must not be followed.
  EXPECT_EQ(anc[3], nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(anc[static_cast<size_t>(i)]->NodeIndex, 4 + i);
    EXPECT_EQ(anc[static_cast<size_t>(i)]->Seq.size(), 5u);
  }
  // The root is node 2*4-2 = 6, and taking off the 4 leaves gives entry 2. No state is known
  // there, so all five sites are dashes.
  const auto& atRoot = *anc[static_cast<size_t>(2 * 4 - 2 - 4)];
  EXPECT_EQ(atRoot.Seq, "-----");
}

std::string Block(const TMLTreeAnalyzer& a, int32_t version = TMLTreeAnalyzer::kSessionVersion) {
  std::ostringstream out;
  a.WriteToFile(out, version);
  return out.str();
}

// A bare target for reading: no sequences, no tree and a model of another class than the saved
// one, so whatever it holds afterwards came from the block.
std::unique_ptr<TMLTreeAnalyzer> EmptyAnalyzer() {
  return std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(), nullptr,
                                           std::make_unique<TJCModel>(false, 0, 1));
}

void Read(TMLTreeAnalyzer& a, const std::string& bytes, int32_t version = TMLTreeAnalyzer::kSessionVersion) {
  std::istringstream in(bytes);
  // ASSERT leaves only this helper, so after a failed read the calling test still runs on.
  ASSERT_TRUE(a.ReadFromFile(in, version, true, {}));
}

// A saved analysis with everything the block holds.
// A stored log likelihood apart from the computed one shows which of the two a reader took.
std::unique_ptr<TMLTreeAnalyzer> SavedAnalyzer(bool MarkLogLikelihood = true) {
  auto a = FixedAnalyzer(30);
  a->IsRooted = true;
  a->NoOfGammaCats = 4;
  a->SearchLevel = 3;
  a->OptimizeClockTree = true;
  a->RizIvozResult = 2;
  a->SampleTimes.assign(12, 0.0);
  // A different time for each taxon, 2000 to 2011, so that a shifted or swapped entry would show.
  // The node values below follow the same idea: node 5, slot 3 gets 2.53.
  for (int i = 0; i < 12; ++i) a->SampleTimes[static_cast<size_t>(i)] = 2000 + i;
  a->RizIvozNodeValues.assign(23, {});
  for (size_t i = 0; i < 23; ++i)
    for (size_t k = 0; k < 7; ++k) a->RizIvozNodeValues[i][k] = 0.5 * i + 0.01 * k;
  a->RizIvozScale = {2.5, 0.25, 1.5, 0.75};
  if (MarkLogLikelihood) a->MLTree->LogLikelihood = -1234.5;
  return a;
}

TEST(MLTreeAnalyzerSession, WriteReadWriteGivesTheSameBytes) {
  auto a = SavedAnalyzer();
  const std::string first = Block(*a);
  auto b = EmptyAnalyzer();
  Read(*b, first);
  // Equal bytes alone would not reveal a field that is written and read in the same wrong place or
  // left out by both, so the fields are checked one by one as well.
  EXPECT_EQ(Block(*b), first);
  ASSERT_EQ(b->NoOfSeqs(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ((*b->Seqs)[i], (*a->Seqs)[i]);
  // The cast succeeds only if the reader replaced the JC model of the empty analyzer by the class
  // named in the block.
  auto* hky = dynamic_cast<THKYModel*>(b->GetModel());
  ASSERT_NE(hky, nullptr);
  EXPECT_EQ(hky->Kappa, 3.2);
  EXPECT_EQ(hky->Gamma, 0.65);
  EXPECT_EQ(hky->Freq, a->Model->Freq);
  EXPECT_EQ(b->GetLogLikelihood(), -1234.5);
  EXPECT_EQ(b->SampleTimes, a->SampleTimes);
  EXPECT_EQ(b->RizIvozNodeValues, a->RizIvozNodeValues);
  EXPECT_EQ(b->RizIvozScale, a->RizIvozScale);
  EXPECT_TRUE(b->IsRooted);
  EXPECT_TRUE(b->OptimizeClockTree);
  EXPECT_EQ(b->SearchLevel, 3);
  ASSERT_TRUE(b->InitTree);
  TTreeData ta(12, true, true, false), tb(12, true, true, false);
  a->MLTree->GetTreeData(ta);
  b->MLTree->GetTreeData(tb);
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(ta.GetNode(k).des1, tb.GetNode(k).des1);
    EXPECT_EQ(ta.GetNode(k).des2, tb.GetNode(k).des2);
  }
  // 12 leaves give 23 nodes; the last, number 22, is the root and has no branch, so the loop stops
  // before it.
  for (int k = 0; k < 22; ++k) EXPECT_EQ(ta.GetBLen(k), tb.GetBLen(k));
  for (int k = 0; k < 22; ++k) EXPECT_EQ(a->InitTree->GetBLen(k), b->InitTree->GetBLen(k));
  // The read analysis answers as the saved one.
  TAncStateRecArray x, y;
  for (int v = 12; v < 23; ++v) {
    ASSERT_EQ(a->ComputeAncStateProb(v, 4, x), b->ComputeAncStateProb(v, 4, y));
    for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k].Prob, y[k].Prob, 1e-12);
  }
}

TEST(MLTreeAnalyzerSession, OlderLayoutsReadBack) {
  // Session picks the layout of the block, while Data is a version number kept inside it. The
  // flags tell what the reader can get back from each pair: 601 carries no node values, for
  // example, and data version 1 no sample times.
  const struct {
    int32_t Session, Data;
    bool Nodes, Bounds, Times, LogLikelihood;
  } cases[] = {{601, 4, false, false, true, false},
               {604, 4, true, true, true, false},
               {1004, 4, true, true, true, true},
               {1210, 2, true, false, true, true},
               {1210, 1, true, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Session) + "/" + std::to_string(c.Data));
    // Without a stored log likelihood the reader computes it, and the ML tree's block carries it.
    auto a = SavedAnalyzer(c.LogLikelihood);
    // Has to be set before writing, since it both goes into the block and affects what is stored
    // there.
    a->DataVersion = c.Data;
    const std::string bytes = Block(*a, c.Session);
    auto b = EmptyAnalyzer();
    Read(*b, bytes, c.Session);
    EXPECT_EQ(Block(*b, c.Session), bytes);
    EXPECT_EQ(b->DataVersion, c.Data);
    // The saved analysis is rooted in every case, but the flag comes back only from sessions after
    // 1004; from earlier ones it reads as false.
    EXPECT_EQ(b->IsRooted, c.Session > 1004);
    EXPECT_EQ(b->RizIvozNodeValues.size(), c.Nodes ? 23u : 0u);
    if (c.Nodes) {
      EXPECT_EQ(b->RizIvozNodeValues[5][3], a->RizIvozNodeValues[5][3]);
      // Where the layout has no bounds, the slot must read as 0 and not keep something arbitrary;
      // with bounds it returns the 2.56 that was saved.
      EXPECT_EQ(b->RizIvozNodeValues[5][6], c.Bounds ? a->RizIvozNodeValues[5][6] : 0.0);
    }
    EXPECT_EQ(b->SampleTimes.size(), c.Times ? 12u : 0u);
    if (c.LogLikelihood)
      EXPECT_EQ(b->GetLogLikelihood(), -1234.5);
    else
      EXPECT_NEAR(b->GetLogLikelihood(), FixedAnalyzer(30)->GetLogLikelihood(), 1e-9);
    EXPECT_EQ(b->RizIvozScale, a->RizIvozScale);
  }
}

TEST(MLTreeAnalyzerSession, DamagedBlocksAreRefusedAndChangeNothing) {
  auto a = SavedAnalyzer();
  const std::string bytes = Block(*a);
  auto b = EmptyAnalyzer();
  // The target first gets a valid analysis with 10 sites. The damaged block has 30, so a partial
  // takeover would show in the sequence length or in the model and tree pointers noted next.
  Read(*b, Block(*FixedAnalyzer(10)));
  TGammaRateVariationModel* model = b->GetModel();
  TMLTree* tree = b->MLTree.get();
  auto unchanged = [&](const std::string& why) {
    EXPECT_EQ(b->GetModel(), model) << why;
    EXPECT_EQ(b->MLTree.get(), tree) << why;
    EXPECT_EQ((*b->Seqs)[0].size(), 10u) << why;
  };
  // Every possible cut is tried, from an empty stream to one byte short, so the end of data falls
  // within each field at least once.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::istringstream in(bytes.substr(0, length));
    EXPECT_THROW(b->ReadFromFile(in, TMLTreeAnalyzer::kSessionVersion, true, {}), EKestError) << length;
    unchanged("cut at " + std::to_string(length));
  }
  // Counts beyond the bytes left are refused before anything is allocated.
  const size_t nodes = 4 + 1 + 1 + 4 + 4 + 4 + 1 + 4 + 4 + 10;
  // The sequences start after the node count and 23 nodes of seven ten-byte values: 37 + 4 + 1610
  // = 1651. The model type follows two counts and 12 * 30 characters later, at 2019. A change of
  // the layout has to be followed in these sums.
  const size_t seqs = nodes + 4 + 23 * 70;
  const struct {
    size_t Offset;
    int32_t Value;
    const char* Message;
  } patches[] = {{nodes, 0x7fffffff, "number of RizIvoz nodes"},
                 {seqs, 0x40000000, "number of sequence characters"},
                 {seqs + 4, 0x40000000, "number of sequence characters"},
                 {seqs + 8 + 12 * 30, 7, "failed to read model type"},
                 {seqs + 8 + 12 * 30, 0, "failed to read model type"}};
  for (const auto& p : patches) {
    std::string damaged = bytes;
    // Overwrites one 32-bit number, low byte first as the block stores it: 0x40000000 becomes 00
    // 00 00 40.
    for (int k = 0; k < 4; ++k) damaged[p.Offset + k] = static_cast<char>((p.Value >> (8 * k)) & 0xff);
    std::istringstream in(damaged);
    try {
      b->ReadFromFile(in, TMLTreeAnalyzer::kSessionVersion, true, {});
      ADD_FAILURE() << p.Message;
    } catch (const EKestError& e) {
      EXPECT_NE(std::string(e.what()).find(p.Message), std::string::npos) << e.what();
    }
    unchanged(p.Message);
  }
}

TEST(MLTreeAnalyzerSession, AModelOfAnotherClassCannotBeReadBack) {
  auto a = FixedAnalyzer(10);
  // This model derives straight from the rate-variation base, so it can be written, but the reader
  // knows no class to create for it.
  a->Model = std::make_unique<test::TJCTestModel>(false, 0, 1);
  // The tree made by FixedAnalyzer was built on the model just replaced, so a new one is needed
  // before anything is computed or written.
  a->MLTree = std::make_unique<TMLTree>(*a->Seqs, *a->InitTree, *a->Model, false);
  a->MLTree->Initialize(false, true);
  auto b = EmptyAnalyzer();
  std::istringstream in(Block(*a));
  try {
    b->ReadFromFile(in, TMLTreeAnalyzer::kSessionVersion, true, {});
    FAIL() << "read a model of no known class";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "failed to read model type");
  }
}

}  // namespace
}  // namespace kest
