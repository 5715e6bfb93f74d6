/*
 * Builds session contents in memory, writes them to string streams and checks what the reader
 * makes of the bytes, so no file on disk is involved. The fill functions NJ, MP, ML and
 * ConsensusOnly all start from BaseContent; Written and Read then carry a content to bytes and
 * back. OldSession instead assembles older layouts field by field. The damage tests take sound
 * bytes from Written, locate a field by its byte pattern and overwrite it. Their offsets therefore
 * follow the writer's field order and must change along with it.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "analysis/InfoTestSupport.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "divtime/RizIvozComputer.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/ProteinMatrixModel.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treeexplorer/TreeSessionFile.h"

// Tree session files: written, read and written again gives the same bytes; older versions read from
// bytes made by hand; damaged files are refused with one message and nothing else.
namespace kest {
namespace {

using test::TBytes;

std::unique_ptr<TTreeList> FiveTaxaTrees(int count) {
  auto l = std::make_unique<TTreeList>();
  l->AssignOtuNames(TStringList{"A", "B", "C", "D", "E"});
  for (int k = 0; k < count; ++k) {
    auto t = test::MakeTreeData(test::FiveTaxa());
    // Frequencies 1, 2, 3 and so on are the one thing that tells the trees apart, since all of
    // them come from the same five-taxon data.
    t->SetFreq(1 + k);
    l->Add(std::move(t));
  }
  return l;
}

std::unique_ptr<TTreeBox> BoxOf(uint8_t kind, int trees) {
  auto box = std::make_unique<TTreeBox>(kind);
  // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and so does
  // not compile in a function that returns one.
  EXPECT_TRUE(box->SetTreeList(FiveTaxaTrees(trees), false));
  return box;
}

// Five taxa: distance i-j is 10 i + j below the diagonal, mirrored.
std::vector<std::vector<double>> Matrix() {
  // For example, d[3][1] and d[1][3] are both 31.25. No two pairs share a distance, so a swapped
  // row or column shows up, and the quarter is exact in binary, which allows comparison with ==.
  std::vector<std::vector<double>> d(5, std::vector<double>(5, 0.0));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < i; ++j) d[i][j] = d[j][i] = 10.0 * i + j + 0.25;
  return d;
}

void BaseContent(TTreeSessionContent& c, int trees) {
  c.OriBox = BoxOf(0, trees);
  // The kind given to a box matches the CurrentBox number that selects it: 0 original, 1
  // bootstrap, 2 vaduzaze. This box stays without trees unless the caller fills it.
  c.BootBox = std::make_unique<TTreeBox>(1);
  c.OriBox->SetOutgroupMember(3, true);
  c.OriBox->SetTaxonMarker(2, {msFilledSquare, 0x00FF00});
  // Has to come after the outgroup and marker are set on the box, because it gathers them into
  // c.Outgroup and c.Markers. The marker of taxon 2 ends up at Markers[1]: taxa count from 1, the
  // vector from 0.
  c.CollectMarkersAndOutgroup();
}

void NJ(TTreeSessionContent& c) {
  BaseContent(c, 1);
  c.Distances = Matrix();
}

void MP(TTreeSessionContent& c) {
  BaseContent(c, 3);
  // Index 2 is the last of the three trees. The box and the content each hold the number, so both
  // are set to the same value.
  c.OriBox->SetTreeIndex(2);
  c.OriTreeIndex = 2;
  c.Arrangement = 2;
  c.ParsimonyKind = 1;
  c.ParsimonySites = 6;
  c.ParsimonyDataKind = 4;
  // One string per taxon, each as long as ParsimonySites says, here 6.
  for (int i = 0; i < 5; ++i) c.ParsimonySeqs.push_back(std::string("\x01\x02\x04\x08\x01\x02", 6));
}

std::unique_ptr<TTreeData> TreeRecord() {
  return test::MakeTreeData(test::FiveTaxa());
}

// An analyzer of five sequences under HKY on the five-taxon tree, with its likelihood tree built.
std::unique_ptr<TMLTreeAnalyzer> Analyzer() {
  auto seqs = std::make_unique<TStringList>();
  for (const char* q : {"ACGTAC", "ACGTTC", "ACGAAC", "TCGTAC", "ACCTAG"}) seqs->Add(q);
  auto model = std::make_unique<THKYModel>(false, 0.5, 4);
  model->InitParamsFromSeqs(*seqs);
  model->ParamsReady = true;
  auto a = std::make_unique<TMLTreeAnalyzer>(std::move(seqs), TreeRecord(), std::move(model));
  a->SetNoOfThreads(1);
  // Built from the analyzer's own Seqs, InitTree and Model, since the local pointers were moved
  // from two lines earlier and are null by now.
  a->MLTree = std::make_unique<TMLTree>(*a->Seqs, *a->InitTree, *a->Model, false);
  a->MLTree->SetNoOfThreads(1);
  a->MLTree->Initialize(false, true);
  a->SearchLevel = 3;
  // Nine values for nine nodes: a rooted binary tree of 5 taxa has 5 tips and 4 interior nodes.
  a->RizIvozNodeValues.assign(9, {});
  for (auto& node : a->RizIvozNodeValues) node.fill(0.125);
  a->SampleTimes = {1, 2, 3, 4, 5};
  // A third has no exact binary form, so a loss of precision in the stored reals would show when
  // it is read back.
  a->RizIvozScale[3] = 1.0 / 3.0;
  return a;
}

void ML(TTreeSessionContent& c) {
  BaseContent(c, 1);
  c.VaduzazeBox = BoxOf(2, 1);
  // Valid only because the vaduzaze box above holds a tree; the writer throws when the current box
  // has none.
  c.CurrentBox = 2;
  c.Analysis = std::make_unique<TAnalysisInfo>();
  c.Analysis->NoOfSeqs = 5;
  c.Analysis->NoOfSites = 6;
  c.Analysis->ModelInfo = MakeOwnedPart(std::make_unique<TModelInfo>());
  c.Analysis->ModelInfo->ModelName = "HKY+G";
  c.Analysis->ModelInfo->LnL = -123.5;
  c.Analysis->MyTreePack = std::make_unique<TTreePack>();
  c.Analysis->MyDistPack = std::make_unique<TDistPack>();
  c.Analysis->MyDistPack->GammaParameter = 0.75;
  c.Analyzer = Analyzer();
  c.RizIvoz = std::make_unique<TRizIvozComputer>();
  TRizIvozComputer& z = *c.RizIvoz;
  z.NoOfOtus = 5;
  z.SampleTimes = {0.1, 0.2};
  z.InfoText = "clock";
  for (int k = 0; k < 9; ++k) {
    z.Nodes.push_back(std::make_unique<TRizIvozTreeNode>(k));
    z.Nodes.back()->SetHeight(k / 7.0);
  }
  // The conditional fills des1 first and des2 next, so node 8 gets des1 = 5 and des2 = 7. The
  // other nodes stay unlinked, which the reader accepts: the links need to form a forest, not one
  // full tree. The damaged-file test searches for this 5, 7 pair.
  for (auto [parent, child] : {std::pair{8, 5}, std::pair{8, 7}}) {
    TRizIvozTreeNode* p = z.GetNode(parent);
    (p->des1 ? p->des2 : p->des1) = z.GetNode(child);
    z.GetNode(child)->anc = p;
  }
  z.Root = z.GetNode(8);
  z.WorkTree = TreeRecord();
}

void ConsensusOnly(TTreeSessionContent& c) {
  BaseContent(c, 1);
  auto p = std::make_unique<TPartitionList>(5, 0, false);  // no topologies kept: the consensus alone
  auto trees = FiveTaxaTrees(4);
  p->OTUNames = trees->OTUNames;
  p->AddTreeList(*trees, false);
  c.BootBox->SetPartitionList(std::move(p));
  // Index 0 is the consensus here although the box holds no trees, as the two checks below
  // confirm.
  c.BootBox->SetTreeIndex(0);
  EXPECT_EQ(c.BootBox->NoOfTrees(), 0);
  EXPECT_TRUE(c.BootBox->isConsensus());
  c.CurrentBox = 1;
}

std::string Written(TTreeSessionContent& c) {
  std::ostringstream out;
  WriteTreeSession(out, c);
  return out.str();
}

TSessionReadResult Read(const std::string& bytes, TTreeSessionContent& c) {
  std::istringstream in(bytes);
  // The name is only a label, as the bytes come from the stream. The reader puts it into the
  // analysis as DataFilename.
  return ReadTreeSession(in, c, "s.ktsx");
}

int32_t IntAt(const std::string& s, size_t at) {
  int32_t v;
  // Copied with memcpy because the offset need not be aligned for an int32_t. The value comes out
  // in the byte order of the host, so the expectations hold on a little-endian machine.
  std::memcpy(&v, s.data() + at, 4);
  return v;
}

std::string MLSession() {
  TTreeSessionContent c;
  ML(c);
  return Written(c);
}

TEST(TreeSessionFile, WrittenReadAndWrittenAgainIsByteIdentical) {
  const struct {
    const char* name;
    void (*make)(TTreeSessionContent&);
    // Expected flag word: 4 is set in every case, 2 is added with a distance matrix and 1 with a
    // consensus alone, giving 6, 4, 4 and 5.
    int32_t flags;
  } cases[] = {{"NJ with matrix", NJ, 2 | 4},
               {"MP with parsimony sequences", MP, 4},
               {"ML with model, analyzer and RizIvoz", ML, 4},
               {"bootstrap consensus only", ConsensusOnly, 1 | 4}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TTreeSessionContent c;
    k.make(c);
    const std::string first = Written(c);
    EXPECT_EQ(first.substr(0, 4), "#KTS");
    // The header is four letters, the version at offset 4, the platform at 8 and the flags at 12.
    EXPECT_EQ(IntAt(first, 4), 1210);
    EXPECT_EQ(IntAt(first, 12), k.flags);
    TTreeSessionContent back;
    ASSERT_EQ(Read(first, back), TSessionReadResult::Ok);
    EXPECT_EQ(back.CurrentBox, c.CurrentBox);
    EXPECT_EQ(back.Outgroup, std::vector<int32_t>{3});
    EXPECT_EQ(back.Markers[1], (TNodeMarker{msFilledSquare, 0x00FF00}));
    // Comparing bytes covers each stored field without naming it, but a field that writer and
    // reader both leave out would go unnoticed. The next test therefore checks values.
    EXPECT_EQ(Written(back), first);
  }
}

TEST(TreeSessionFile, ReadBackValuesAreThoseWritten) {
  TTreeSessionContent nj;
  // The lambda's content is destroyed before reading starts, so only the bytes can carry the
  // values over.
  ASSERT_EQ(Read(
                [] {
                  TTreeSessionContent c;
                  NJ(c);
                  return Written(c);
                }(),
                nj),
            TSessionReadResult::Ok);
  EXPECT_EQ(nj.Distances, Matrix()) << "the upper half mirrored from the lower";
  TTreeSessionContent mp;
  ASSERT_EQ(Read(
                [] {
                  TTreeSessionContent c;
                  MP(c);
                  return Written(c);
                }(),
                mp),
            TSessionReadResult::Ok);
  EXPECT_EQ(mp.OriBox->NoOfTrees(), 3);
  EXPECT_EQ(mp.OriBox->TreeIndex(), 2);
  EXPECT_EQ(mp.OriTreeIndex, 2);
  EXPECT_EQ(mp.Arrangement, 2);
  ASSERT_EQ(mp.ParsimonySeqs.size(), 5u);
  EXPECT_EQ(mp.ParsimonySeqs[4], std::string("\x01\x02\x04\x08\x01\x02", 6));
  TTreeSessionContent ml;
  ASSERT_EQ(Read(MLSession(), ml), TSessionReadResult::Ok);
  ASSERT_TRUE(ml.Analysis && ml.Analyzer && ml.VaduzazeBox);
  // ML never sets this name; it is the one handed to Read.
  EXPECT_EQ(ml.Analysis->DataFilename, "s.ktsx");
  EXPECT_EQ(ml.Analysis->ModelInfo->ModelName, "HKY+G");
  EXPECT_DOUBLE_EQ(ml.Analysis->MyDistPack->GammaParameter, 0.75);
  EXPECT_NE(dynamic_cast<THKYModel*>(ml.Analyzer->GetModel()), nullptr);
  EXPECT_EQ((*ml.Analyzer->Seqs)[3], "TCGTAC");
  EXPECT_EQ(ml.Analyzer->SearchLevel, 3);
  EXPECT_DOUBLE_EQ(ml.Analyzer->RizIvozScale[3], 1.0 / 3.0) << "through the 10-byte reals";
  const TRizIvozComputer& z = *ml.RizIvoz;
  ASSERT_EQ(z.GetNodeCount(), 9);
  EXPECT_DOUBLE_EQ(z.GetNodeHeight(6), 6 / 7.0);
  EXPECT_EQ(z.Root, z.GetNode(8));
  EXPECT_EQ(z.GetNode(8)->des2, z.GetNode(7)) << "the nodes linked again";
  EXPECT_EQ(z.GetNode(5)->anc, z.GetNode(8));
  EXPECT_EQ(z.InfoText, "clock");
  EXPECT_TRUE(z.WorkTree && !z.DeduRodaTree);
}

// A session of an older version made by hand: the original box (its tree list in the old layout), the
// outgroup and markers, and every later field the version has, empty.
std::string OldSession(int32_t v, int32_t platform) {
  TTreeBox box(0);
  EXPECT_TRUE(box.SetTreeList(FiveTaxaTrees(1), false));
  std::ostringstream sectionOut, listOut;
  TBinaryWriter sw(sectionOut), lw(listOut);
  // The box section is written in layout v but contains the tree list in its current form. The
  // list is also written alone to learn its length, so that it can be cut out and replaced by the
  // old layout.
  box.WriteToFile(sw, v);
  box.TreeList()->WriteToFile(lw);
  const std::string section = sectionOut.str();
  const size_t listBytes = listOut.str().size();
  const TTreeList& l = *box.TreeList();
  TBytes list;
  list.I(0).I(0).S("").I(0).I(0).I(0).I(0).S(l.FreqName).S(l.ValueName).S(l.Value2Name).S(l.StatsName);
  list.I(1).D(l.MaxStats).I(1).I(5);
  for (const std::string& name : l.OTUNames) list.S(name);
  const TTreeData& t = l[0];
  list.D(t.Freq()).D(t.Value()).D(t.Value2());
  // Five taxa give 4 interior nodes with two descendants each, and 2 * 5 - 2 = 8 branches,
  // followed by 8 zeros, one for each branch.
  for (int k = 0; k < 4; ++k) list.I(t.GetNode(k).des1).I(t.GetNode(k).des2);
  for (int b = 0; b < 8; ++b) list.D(t.GetBLen(b));
  for (int b = 0; b < 8; ++b) list.D(0);
  list.I(0).I(0);
  // Layouts after 700 have one more integer here, so 700 itself must not get it.
  if (v > 700) list.I(0);
  list.I(0);
  TBytes b;
  b.Append("#KTS").I(v);
  // Without the platform field, before 1001, the flags sit at offset 8 instead of 12.
  if (v >= 1001) b.I(platform);
  // Keeps the first 8 bytes of the section, puts in the old list, then goes on after the listBytes
  // bytes of the current one.
  b.I(4).Append(section.substr(0, 8)).Append(list.Str()).Append(section.substr(8 + listBytes));
  b.I(1).I(2);  // outgroup: taxon 2
  // A marker takes 5 bytes, one for the shape and four for the colour, so the five taxa take 25.
  // Only the last has a shape.
  for (int i = 0; i < 5; ++i) b.B(i == 4 ? msOpenCircle : msNone).I(i == 4 ? 0xFF : 0);
  // The current box, followed from 1201 on by one more byte.
  b.I(0);
  if (v >= 1201) b.B(0);
  b.I(0).I(0).I(1).I(1).I(1).I(1).I(1).I(0);  // no vaduzaze, tree numbers 0 and 1, arrangement
  b.I(0).I(0);                                // no analysis, no analyzer
  if (v >= 702) {
    b.B(1).D(2.5).B(0).I(1).D(1).D(2).D(3).D(4).B(1).D(0.5);
    for (int k = 0; k < 4; ++k) b.I(0);
    // The info text and a node count of 1; the values up to the two -1 descendants belong to that
    // single node.
    b.I(1).S("old").I(1);
    for (int k = 0; k < 16; ++k) b.D(k);
    b.D(99).D(0).D(0).I(0).I(0).I(0).B(0).B(0).B(0).B(0).B(0).I(-1).I(-1);
    // The evolutionary rate exists from 1004 on. Version 1000 lacks it and reads back as 1, while
    // 1201 gives the 7 written here.
    if (v >= 1004) b.D(7);
  }
  return b.Str();
}

TEST(TreeSessionFile, OlderVersionsRead) {
  for (int32_t v : {700, 1000, 1201}) {
    SCOPED_TRACE(v);
    TTreeSessionContent c;
    const std::string bytes = OldSession(v, 0);
    ASSERT_EQ(Read(bytes, c), TSessionReadResult::Ok);
    EXPECT_EQ(c.Version, v);
    EXPECT_FALSE(c.WideFloats);
    EXPECT_EQ(c.OriBox->NoOfOTUs(), 5);
    EXPECT_NEAR(c.OriBox->Node(3)->blen, 3, 1e-12);
    EXPECT_EQ(c.Outgroup, std::vector<int32_t>{2});
    EXPECT_EQ(c.Markers[4], (TNodeMarker{msOpenCircle, 0xFF}));
    EXPECT_EQ(c.BootTreeIndex, 1);
    EXPECT_EQ(c.Arrangement, 1);
    // Version 700 has no RizIvoz section, yet the reader still supplies the object, with no nodes.
    ASSERT_TRUE(c.RizIvoz);
    EXPECT_EQ(c.RizIvoz->GetNodeCount(), v >= 702 ? 1 : 0);
    if (v >= 702) {
      EXPECT_DOUBLE_EQ(c.RizIvoz->CIQuantile, 2.5);
      EXPECT_EQ(c.RizIvoz->InfoText, "old");
      EXPECT_DOUBLE_EQ(c.RizIvoz->GetNode(0)->DataCoverage(), 99);
      EXPECT_DOUBLE_EQ(c.RizIvoz->EvolutionaryRate, v >= 1004 ? 7 : 1);
    }
  }
}

TEST(TreeSessionFile, OldAndForeignFilesAreRefusedBeforeAnythingIsRead) {
  TTreeSessionContent c;
  // Eight bytes are enough: the version alone decides, and the check below shows that no box was
  // made.
  EXPECT_EQ(Read(TBytes().Append("#KTS").I(603).Str(), c), TSessionReadResult::TooOld);
  EXPECT_EQ(c.OriBox, nullptr);
  EXPECT_EQ(Read(TBytes().Append("#KDS").I(1210).Str(), c), TSessionReadResult::NotASession);
  EXPECT_EQ(Read("#K", c), TSessionReadResult::NotASession);
  const struct {
    int32_t v;
    const char* release;
  } names[] = {{500, "Kest 4"},   {551, "Kest 5"},   {603, "Kest 6"},   {700, "Kest 7"},  {1000, "Kest 10"},
               {1001, "Kest 10"}, {1002, "Kest 11"}, {1210, "Kest 12"}, {400, "Unknown"}, {850, "Unknown"}};
  for (const auto& n : names) EXPECT_EQ(SessionReleaseName(n.v), n.release) << n.v;
  const std::string plain = OldSessionMessage(603, "");
  // rfind with position 0 can match only at the start, so this is a prefix test. The 21 below is
  // the length of the closing words compared there.
  EXPECT_EQ(plain.rfind("This session file was created with Kest 6 and cannot be opened", 0), 0u);
  EXPECT_EQ(plain.substr(plain.size() - 21), "this version of Kest.") << plain;
  EXPECT_EQ(OldSessionMessage(603, "https://old.example.org"),
            plain + " Kest 6 can be downloaded from https://old.example.org");
}

TEST(TreeSessionFile, WriterRefusesWhatTheReaderWouldRefuse) {
  TTreeSessionContent c;
  NJ(c);
  c.VaduzazeBox = std::make_unique<TTreeBox>(2);
  c.CurrentBox = 2;
  std::ostringstream sink;
  EXPECT_THROW(WriteTreeSession(sink, c), EKestError) << "current box without trees";
  // From here each step changes one thing in a content that is otherwise accepted, so the outcome
  // can be put down to that change.
  c.CurrentBox = 0;
  EXPECT_NO_THROW(WriteTreeSession(sink, c)) << "the empty vaduzaze box is left out";
  // Leaves 4 rows for 5 taxa.
  c.Distances.pop_back();
  EXPECT_THROW(WriteTreeSession(sink, c), EKestError) << "matrix of other taxa";
}

// Reads a damaged file: one EKestError, never another exception.
void ExpectRefused(const std::string& bytes, const std::string& what) {
  SCOPED_TRACE(what);
  TTreeSessionContent c;
  try {
    const TSessionReadResult r = Read(bytes, c);
    // A normal return fails the test whatever its result, NotASession and TooOld included.
    ADD_FAILURE() << "read as " << static_cast<int>(r);
  } catch (const EKestError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  } catch (const std::exception& e) {
    // A huge count that reached an allocation would end here as std::bad_alloc or
    // std::length_error, so the reader has to check counts before it reserves memory.
    ADD_FAILURE() << "not a session error: " << e.what();
  }
}

TEST(TreeSessionFile, TruncatedAndPatchedFilesAreRefused) {
  const std::string whole = MLSession();
  std::mt19937 rng(55);
  // Both ends are inclusive. At least 8 bytes keep the letters and version whole, since a shorter
  // file may return NotASession instead of throwing; size - 1 makes sure that something is
  // missing.
  std::uniform_int_distribution<size_t> cut(8, whole.size() - 1);
  for (int k = 0; k < 40; ++k) {
    const size_t at = cut(rng);
    ExpectRefused(whole.substr(0, at), "cut at " + std::to_string(at));
  }
  // Counts patched to huge or impossible values: the taxa of the tree list, the outgroup count, the
  // current box, the parsimony site count.
  auto patched = [](std::string s, size_t at, int32_t v) {
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  TTreeSessionContent nj;
  NJ(nj);
  const std::string njBytes = Written(nj);
  // Names are stored as a four-byte length and then the letters. The explicit size 10 is needed
  // because the pattern contains zero bytes. The taxa count lies in the four bytes before the
  // first name.
  const size_t names = njBytes.find(std::string("\x01\0\0\0A\x01\0\0\0B", 10));
  ASSERT_NE(names, std::string::npos);
  const size_t taxaAt = names - 4;
  ASSERT_EQ(IntAt(njBytes, taxaAt), 5);
  for (int32_t v : {INT32_MAX, 1 << 24, -1}) ExpectRefused(patched(njBytes, taxaAt, v), "taxa");
  TTreeSessionContent mp;
  MP(mp);
  const std::string mpBytes = Written(mp);
  // Parsimony kind 1, 6 sites and data kind 4, then the start of the first sequence. Sites are
  // thus at +4 and the data kind at +8.
  const size_t kindAt = mpBytes.find(TBytes().I(1).I(6).I(4).Append("\x01\x02\x04\x08").Str());
  ASSERT_NE(kindAt, std::string::npos);
  for (int32_t v : {INT32_MAX, -5}) ExpectRefused(patched(mpBytes, kindAt + 4, v), "parsimony sites");
  ExpectRefused(patched(mpBytes, kindAt + 8, 7), "parsimony data kind");
  // Steps back over four integers starting with the arrangement (16), two tree numbers (8), the
  // absent vaduzaze box (4) and one byte, then the current box itself (4). The check below catches
  // a shifted layout.
  const size_t current = kindAt - 16 - 8 - 4 - 1 - 4;
  ASSERT_EQ(IntAt(mpBytes, current), 0);
  // 2 is a valid box number, but this session has no vaduzaze box to select.
  for (int32_t v : {4, -1, 2}) ExpectRefused(patched(mpBytes, current, v), "current box");
  // Back over the 25 marker bytes, then over the outgroup count and its single taxon, four bytes
  // each.
  const size_t outgroup = current - 25 - 8;
  ASSERT_EQ(IntAt(mpBytes, outgroup), 1);
  ASSERT_EQ(IntAt(mpBytes, outgroup + 4), 3);
  for (int32_t v : {6, INT32_MAX}) ExpectRefused(patched(mpBytes, outgroup, v), "outgroup count");
  // Taxa count from 1, so with five of them 0 and 6 are the nearest values out of range.
  for (int32_t v : {0, 6}) ExpectRefused(patched(mpBytes, outgroup + 4, v), "outgroup taxon");
  // RizIvoz descendants that do not make a forest: out of range, the node itself, a child twice, a cycle.
  const size_t links = whole.find(TBytes().I(5).I(7).D(1).B(1).Str());
  ASSERT_NE(links, std::string::npos);
  // One node is 213 bytes: 18 ten-byte reals, an eight-byte one, three integers, five bytes and
  // the two descendants. Node 5 is three nodes before node 8, so its links lie 639 bytes earlier.
  const size_t nodeBytes = 18 * 10 + 8 + 12 + 5 + 8;
  ASSERT_EQ(IntAt(whole, links - 3 * nodeBytes), -1) << "node 5 has no descendants";
  // With nine nodes the valid indexes are 0 to 8 and -1 means none; 8 would make the node its own
  // child.
  for (int32_t v : {9, -2, 8}) ExpectRefused(patched(whole, links, v), "descendant " + std::to_string(v));
  ExpectRefused(patched(whole, links + 4, 5), "the same child twice");
  // Node 8 already has 5 as a child, so giving node 5 the child 8 closes the loop 8, 5, 8.
  ExpectRefused(patched(whole, links - 3 * nodeBytes, 8), "a cycle");
}

}  // namespace
}  // namespace kest
