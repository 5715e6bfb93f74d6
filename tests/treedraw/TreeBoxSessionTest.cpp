/*
 * Exercises how TTreeBox saves and restores its session section, using string streams in memory.
 * Dress styles a box that shows the list from ThreeTrees, Section turns a box into bytes, and Read
 * feeds bytes to another box, so a test can compare two boxes or two byte strings. Old layouts are
 * made by writing the section for an old session number and putting the record from OldTreeList in
 * place of the current tree list. Damage is made by cutting or patching the bytes of a good
 * section.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeDrawTestUtil.h"

// The tree box's section of tree session files: written, read into a fresh box and written again gives
// the same bytes; older layouts read; damaged sections are refused and leave the box as it was.
namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_box_session_test {

// Copies of one five-taxon tree with frequencies 1, 2 and 3. The list counts them from 0, while
// the box shows them as trees 1 to 3.
std::unique_ptr<TTreeList> ThreeTrees() {
  auto l = std::make_unique<TTreeList>();
  l->AssignOtuNames(TStringList{"A", "B", "C", "D", "E"});
  l->FreqName = "Frequency";
  for (int k = 0; k < 3; ++k) {
    auto t = test::MakeTreeData(test::FiveTaxa());
    t->SetFreq(1 + k);
    l->Add(std::move(t));
  }
  return l;
}

struct TBox {
  // The box is given the canvas address, so the canvas is declared first: it is built before the
  // box and destroyed after it.
  TBox() : canvas(6, 12), box(0, &canvas) {}
  TFixedMetricCanvas canvas;
  TTreeBox box;
};

// A box with a bit of everything the section stores.
void Dress(TTreeBox& x) {
  ASSERT_TRUE(x.SetTreeList(ThreeTrees(), true));
  TNodeAttrib a;
  a.Name = "pair";
  a.LinePen = {0x0000FF, 3, psDash};
  // Styles belong to the tree on display. "pair" goes to the first tree here and "second" to the
  // second one after SetTreeIndex(2), so the section also has to carry the style of a tree that is
  // not shown.
  x.SetSubtreeAttrib(a, x.IndexOfOTUName("A") == 1 ? x.Node(1)->anc->index : 0);
  x.SetGroupInfo(TStringList{"D=g", "E=g", "C=outgroup"});
  x.AutoCompressClusters(2);
  x.SetTreeIndex(2);
  a.Name = "second";
  x.SetSubtreeAttrib(a, x.Node(4)->anc->index);
  x.OTUFont = {"DejaVu Serif", 11, 0x123456, fsBold | fsUnderline};
  x.StatsFont = {"Mono", 8, 0x10, fsItalic};
  x.BranchPen = {0x00AA00, 2, psDot};
  x.ScalePen = {0x000001, 1, psDashDot};
  x.StatsOffset = {7, -3};
  x.TimesOffset = {40, 9};
  x.ScaleText = "0.5";
  x.ScaleCaption = "Branch Length";
  x.CalibratedNodes = {6, 8};
  x.TimeFactor = 2.5;
}

std::string Section(TTreeBox& x, int32_t session = TTreeBox::kWrittenSessionVersion) {
  std::ostringstream out;
  TBinaryWriter w(out);
  x.WriteToFile(w, session);
  return out.str();
}

bool Read(TTreeBox& x, const std::string& bytes, int32_t session = TTreeBox::kWrittenSessionVersion) {
  std::istringstream in(bytes);
  TBinaryReader r(in);
  return x.ReadFromFile(r, session);
}

TEST(TreeBoxSession, WrittenReadAndWrittenAgainIsByteIdentical) {
  TBox a;
  Dress(a.box);
  const std::string first = Section(a.box);
  // Two empty sections would be equal as well, so a plausible size is required before the
  // comparison means anything.
  ASSERT_GT(first.size(), 200u);
  TBox b;
  ASSERT_TRUE(Read(b.box, first));
  EXPECT_EQ(b.box.TreeIndex(), 2);
  EXPECT_EQ(b.box.SourceText(), "KTS");
  EXPECT_EQ(b.box.OTUFont, a.box.OTUFont);
  EXPECT_EQ(b.box.BranchPen, a.box.BranchPen);
  EXPECT_EQ(b.box.StatsOffset, a.box.StatsOffset);
  EXPECT_EQ(b.box.GetGroupNames().ToVector(), (std::vector<std::string>{"g", "outgroup"}));
  ASSERT_EQ(b.box.SubtreeAttribList().Count(), 2);
  EXPECT_EQ(b.box.SubtreeAttribList().Items(1)->Name, "second");
  const std::string again = Section(b.box);
  EXPECT_EQ(again.size(), first.size());
  // Walks to the first differing byte, so that a failure names an offset in the layout instead of
  // printing two binary strings.
  size_t at = 0;
  while (at < again.size() && at < first.size() && again[at] == first[at]) ++at;
  EXPECT_EQ(at, first.size()) << "first difference at byte " << at;
  b.box.SetTreeIndex(1);
  ASSERT_EQ(b.box.SubtreeAttribList().Count(), 2);
  EXPECT_EQ(b.box.SubtreeAttribList().Items(1)->Name, "pair");
  EXPECT_TRUE(b.box.ClustersAreAutoCompressed());
  EXPECT_EQ(b.box.AutoCompressAttribList().Count(), 2);
}

// The tree list record as sessions before version 1202 stored it: no per-tree switches, no support
// deviations; outgroup flags only after version 700.
std::string OldTreeList(const TTreeList& l, int32_t session) {
  std::ostringstream out;
  TBinaryWriter w(out);
  w.WriteInt32(0);
  w.WriteInt32(0);
  w.WriteString("");
  for (int i = 0; i < 4; ++i) w.WriteInt32(0);
  for (const std::string& s : {l.FreqName, l.ValueName, l.Value2Name, l.StatsName}) w.WriteString(s);
  // Bit 0 marks branch lengths and bit 3 a rooted list, so a rooted list with lengths gives 9.
  w.WriteInt32((l.GetIsBLen() ? 1 : 0) | (l.isRooted ? 8 : 0));
  w.WriteDouble(l.MaxStats);
  w.WriteInt32(l.GetCount());
  // A tree of n taxa has n - 1 inner nodes and 2n - 2 branches: five taxa give 4 child pairs, 8
  // lengths and 8 supports. Fields carry no tags, so the order of these writes is the format.
  const int n = l.GetNoOfOTUs();
  w.WriteInt32(n);
  for (const std::string& name : l.OTUNames) w.WriteString(name);
  for (int j = 0; j < l.GetCount(); ++j) {
    const TTreeData& t = l[j];
    w.WriteDouble(t.Freq());
    w.WriteDouble(t.Value());
    w.WriteDouble(t.Value2());
    for (int k = 0; k < n - 1; ++k) {
      w.WriteInt32(t.GetNode(k).des1);
      w.WriteInt32(t.GetNode(k).des2);
    }
    for (int b = 0; b < 2 * n - 2; ++b) w.WriteDouble(t.GetBLen(b));
    for (int b = 0; b < 2 * n - 2; ++b) w.WriteDouble(t.GetStats(b));
    w.WriteInt32(0);                     // data coverage
    w.WriteInt32(0);                     // node flags
    if (session > 700) w.WriteInt32(0);  // outgroup flags
  }
  w.WriteInt32(0);  // species names
  return out.str();
}

TEST(TreeBoxSession, OlderSessionLayoutsRead) {
  // Sessions 1006 and 1007 lie on either side of the change that stores auto-compression: sections
  // of the same box read back with no compressed clusters for the first and with 2 for the second.
  struct TCase {
    int32_t session;
    bool autoCompression;
  } cases[] = {{700, false}, {1006, false}, {1007, true}};
  TBox plain;
  auto l = ThreeTrees();
  // Going from the end keeps the second index valid after the first deletion; one tree stays.
  l->DeleteTree(2);
  l->DeleteTree(1);
  ASSERT_TRUE(plain.box.SetTreeList(std::move(l), true));
  plain.box.AutoCompressClusters(2);
  plain.box.BranchPen = {0x00AA00, 2, psDot};
  plain.box.OTUFont = {"Serif", 10, 0x0F, fsItalic};
  Section(plain.box);  // stores the displayed tree's records, as every write does
  // The list is also written alone, to learn its bytes and length and so find where it ends inside
  // the section.
  std::ostringstream list;
  TBinaryWriter lw(list);
  plain.box.TreeList()->WriteToFile(lw);
  const size_t listBytes = list.str().size();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.session);
    const std::string box = Section(plain.box, c.session);
    ASSERT_EQ(box.substr(8, listBytes), list.str());
    // The leading 8 bytes, which hold the tree and taxon counts, and the rest after the list stay
    // as the box wrote them; just the list between them is exchanged.
    const std::string bytes =
        box.substr(0, 8) + OldTreeList(*plain.box.TreeList(), c.session) + box.substr(8 + listBytes);
    TBox b;
    ASSERT_TRUE(Read(b.box, bytes, c.session));
    EXPECT_EQ(b.box.BranchPen, plain.box.BranchPen);
    EXPECT_EQ(b.box.OTUFont, plain.box.OTUFont);
    EXPECT_EQ(b.box.ClustersAreAutoCompressed(), c.autoCompression);
    EXPECT_EQ(b.box.AutoCompressAttribList().Count(), c.autoCompression ? 2 : 0);
    EXPECT_NEAR(b.box.Node(1)->blen, 1, 1e-12);
  }
  // Before 703 the styles of the three pens, the brush and the six fonts take one byte instead of four,
  // and before 1003 there is no sampling-time mode.
  EXPECT_EQ(Section(plain.box, 1006).size() - Section(plain.box, 700).size(), 10u * 3u + 1u);
}

TEST(TreeBoxSession, WriterRefusesATextTheReaderWouldRefuse) {
  TBox a;
  ASSERT_TRUE(a.box.SetTreeList(ThreeTrees(), true));
  // The refusal has to come before the first byte goes out, since the stream is expected to stay
  // empty.
  a.box.ScaleCaption.assign(4096, 'x');
  std::ostringstream out;
  TBinaryWriter w(out);
  EXPECT_THROW(a.box.WriteToFile(w), EKestError);
  EXPECT_TRUE(out.str().empty());
  TBox empty;
  EXPECT_TRUE(Section(empty.box).empty()) << "no tree list, nothing written";
}

TEST(TreeBoxSession, DamagedSectionsAreRefusedAndLeaveTheBox) {
  TBox a;
  Dress(a.box);
  const std::string good = Section(a.box);
  auto untouched = [](TTreeBox& x) {
    EXPECT_EQ(x.NoOfTrees(), 1);
    EXPECT_EQ(x.NoOfOTUs(), 5);
    EXPECT_EQ(x.SourceText(), "TreeList");
  };
  // The seed is fixed, but how the distribution maps the engine's numbers is left to the standard
  // library, so the cuts may differ between platforms; the messages print them.
  std::mt19937 rng(20261216);
  for (int k = 0; k < 40; ++k) {
    // The upper end is size - 1, so at least the last byte is missing. The box holds one tree and
    // the section three, which makes a partial load visible in the tree count.
    const size_t cut = std::uniform_int_distribution<size_t>(0, good.size() - 1)(rng);
    TBox b;
    auto l = ThreeTrees();
    l->DeleteTree(2);
    l->DeleteTree(1);
    ASSERT_TRUE(b.box.SetTreeList(std::move(l), true));
    EXPECT_THROW(Read(b.box, good.substr(0, cut)), EKestError) << "cut at " << cut;
    untouched(b.box);
  }
  // Counts patched to huge or negative values anywhere in the section.
  for (int k = 0; k < 40; ++k) {
    std::string bad = good;
    const size_t at = std::uniform_int_distribution<size_t>(0, good.size() - 4)(rng);
    const int32_t value = k % 2 ? 0x7FFFFFFF : -2;
    std::memcpy(bad.data() + at, &value, 4);
    TBox b;
    ASSERT_TRUE(b.box.SetTreeList(ThreeTrees(), true));
    // The patch may land on a colour or a text rather than a count, so a completed read is
    // accepted too; after a throw the box must still have its three trees.
    try {
      if (Read(b.box, bad)) {
        EXPECT_GE(b.box.NoOfOTUs(), 2);
      }
    } catch (const EKestError&) {
      EXPECT_EQ(b.box.NoOfTrees(), 3) << "patched at " << at;
    }
  }
  // Offsets 0 and 4 hold the tree and taxon counts. A patch there must be refused, and with
  // exactly this message.
  for (size_t at : {size_t{0}, size_t{4}}) {
    std::string bad = good;
    const int32_t value = 0x7FFFFFFF;
    std::memcpy(bad.data() + at, &value, 4);
    TBox b;
    try {
      Read(b.box, bad);
      ADD_FAILURE() << "a patched tree or taxon count was read";
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), "corrupt session file");
    }
  }
}

}  // namespace tree_box_session_test
}  // namespace kest
