#include <gtest/gtest.h>

#include <fstream>

#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/StringUtils.h"
#include "data/Codons.h"
#include "data/D_Sequences.h"
#include "data/KestStringBuilder.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

const std::string kStandard = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

TSequence Seq(const std::string& name, const std::string& data) {
  TSequence s;
  s.SeqName = name;
  s.SeqData = data;
  return s;
}

void Fill(TSequenceList& list, std::initializer_list<std::pair<const char*, const char*>> items) {
  for (const auto& [name, data] : items) list.AddSequence(Seq(name, data), '-', 0);
}

std::vector<std::string> Data(const TSequenceList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(list.GetItems(i)->SeqName + ":" + list.GetItems(i)->GetSeqData());
  return out;
}

}  // namespace

TEST(Sequence, TranslatesCodonsAndLeavesIncompleteOnes) {
  const struct {
    const char* dna;
    const char* protein;
  } cases[] = {
      {"ATGAAA--", "MK"}, {"ATG---AA", "M-"}, {"A-GNNNAC-", "???"}, {"augUUUtaa", "MF*"}, {"AT", ""}};
  for (const auto& c : cases) {
    TSequence s = Seq("x", c.dna);
    s.CodeTable = kStandard;
    s.Translate();
    EXPECT_TRUE(s.IsTranslated);
    EXPECT_EQ(s.TranslatedSeq, c.protein) << c.dna;
    EXPECT_EQ(s.GetSeqData(), c.protein);
    EXPECT_EQ(s.SeqData, c.dna) << "the nucleotides stay";
  }
  TSequence noTable = Seq("x", "ATG");
  EXPECT_EQ(noTable.TranslateCodon('A', 'T', 'G'), '?') << "a missing table translates nothing";
}

// Biopython's translations of random unambiguous coding sequences under the NCBI table each code equals
// (tests/data/seqs/make_fixture.py).
TEST(Sequence, TranslationsOfAllCodesMatchTheFixture) {
  std::ifstream in(test::DataPath("seqs/translations.tsv"));
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const TStringList f = SplitOnChar(line, '\t', false);
    ASSERT_EQ(f.Count(), 4);
    const int index = std::stoi(f[0]);
    TSequence s = Seq("x", f[2]);
    s.CodeTable = CodeTableAt(index);
    ASSERT_EQ(s.CodeTable.size(), 64u);
    s.Translate();
    EXPECT_EQ(s.TranslatedSeq, f[3]) << "code " << index << " " << CodeTableNameAt(index) << " = NCBI "
                                     << f[1];
    TCodons codons;
    codons.SetCodeTable(s.CodeTable);
    for (std::size_t k = 0; k + 2 < f[2].size(); k += 3)
      ASSERT_EQ(codons.GetAminoAcid(TCodons::EncodeCodon(f[2][k], f[2][k + 1], f[2][k + 2])), f[3][k / 3]);
    ++rows;
  }
  EXPECT_EQ(rows, 24);
}

TEST(Sequence, UnTranslateFollowsTheEditsOfTheAminoAcidView) {
  TKestStringBuilder b;
  b.Add("left over");
  const struct {
    const char* dna;
    const char* editedProtein;
    const char* want;
  } cases[] = {
      {"ATGAAAC", "MK", "ATGAAAC"},       // untouched: the lone last base remains
      {"ATGAAA", "-MK", "---ATGAAA"},     // a gap inserted in front
      {"ATGAAA", "M-K", "ATG---AAA"},     // a gap inserted inside
      {"ATGAAATTT", "MK", "ATGAAATTT"},   // codons past the view are kept, not lost
      {"ATG---AAA", "M-K", "ATG---AAA"},  // an existing gap codon kept
      {"ATG---AAA", "MK", "ATGAAA"},      // a gap codon deleted in the view
      {"ATGAAA---", "MK", "ATGAAA"},      // trailing gap codons dropped
  };
  for (const auto& c : cases) {
    TSequence s = Seq("x", c.dna);
    s.CodeTable = kStandard;
    s.Translate();
    s.TranslatedSeq = c.editedProtein;
    s.UnTranslate(b);
    EXPECT_FALSE(s.IsTranslated);
    EXPECT_EQ(s.SeqData, c.want) << c.dna << " / " << c.editedProtein;
  }
}

TEST(Sequence, ComplementsFollowTheIupacTable) {
  TSequence s = Seq("x", "AUGN-x");
  EXPECT_EQ(s.GetReverseComplement(), "?-NCAT");
  s.SeqData = "ACGTUMKRYBVDHSWN-";
  EXPECT_EQ(s.GetComplementRange(1, 17), "TGCAAKMYRVBHDSWN-");
  EXPECT_EQ(s.GetComplementRange(16, 40), "N-") << "clipped at the end";
  EXPECT_EQ(s.GetReverseRange(1, 4), "TGCA");
  s.SeqData = "acgt";
  EXPECT_EQ(s.GetReverseRange(2, 3), "GC");
  EXPECT_EQ(s.GetBase(2), 'c');
  s.SetBase(2, 'N');
  EXPECT_EQ(s.SeqData, "aNgt");
  EXPECT_THROW(s.GetBase(5), EKestError);
  EXPECT_THROW(s.SetBase(0, 'A'), EKestError);
}

TEST(Sequence, AssignCopiesTheCurrentDataButNotTheCodeTable) {
  TSequence src = Seq("s1", "ATGTTT");
  src.CodeTable = kStandard;
  src.Species = "Homo";
  src.MarkedSite = 4;
  src.Translate();
  TSequence dst;
  dst.CodeTable = "x";
  dst.Assign(src);
  EXPECT_EQ(dst.SeqData, "MF");
  EXPECT_TRUE(dst.IsTranslated);
  EXPECT_EQ(dst.CodeTable, "x");
  EXPECT_EQ(dst.Species, "Homo");
  EXPECT_EQ(dst.MarkedSite, 4);
}

TEST(SequenceList, ItemsLengthsAndTests) {
  TSequenceList list;
  EXPECT_EQ(list.GetItems(0), nullptr);
  EXPECT_EQ(list.MaxSeqLength(), 0);
  EXPECT_EQ(list.MinSeqLength(), 0);
  EXPECT_EQ(list.DataTypeName(), "dna");
  Fill(list, {{"a", "----"}, {"b", "AC"}, {"c", "ACGTAC--"}});
  EXPECT_EQ(list.GetItems(-1), nullptr);
  EXPECT_EQ(list.GetItems(3), nullptr);
  EXPECT_EQ(list.GetItems(2)->Index, 2);
  EXPECT_EQ(list.MaxSeqLength(), 8);
  EXPECT_EQ(list.MinSeqLength(), 2);
  EXPECT_EQ(list.IndexOfName("c"), 2);
  EXPECT_EQ(list.IndexOfName("C"), -1);
  EXPECT_TRUE(list.HasTwoNonGapSequences());
  EXPECT_FALSE(list.HasGroupNames());
  list.GetItems(1)->GroupName = "g";
  EXPECT_TRUE(list.HasGroupNames());
  list.TrimTrailingGaps();
  EXPECT_EQ(Data(list), (std::vector<std::string>{"a:", "b:AC", "c:ACGTAC"}));
  list.PadToMaxLength('?');
  EXPECT_EQ(Data(list), (std::vector<std::string>{"a:??????", "b:AC????", "c:ACGTAC"}));
  list.IsDNA = false;
  list.IsProteinCoding = false;
  EXPECT_EQ(list.DataTypeName(), "protein");

  auto replacement = std::make_unique<TSequence>(Seq("z", "Z"));
  list.SetItems(0, std::move(replacement));
  EXPECT_EQ(list.GetItems(0)->SeqName, "z");
  EXPECT_EQ(list.GetItems(0)->Index, 0);
  EXPECT_THROW(list.SetItems(3, std::make_unique<TSequence>()), EKestError);

  TSequenceOwners taken = list.ReleaseAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(taken.size(), 3u);

  TSequenceList gaps;
  Fill(gaps, {{"a", "---"}, {"b", "A--"}});
  EXPECT_FALSE(gaps.HasTwoNonGapSequences());
}

TEST(SequenceList, AddSequencePadsInFrontOnlyWhenNotEmpty) {
  TSequenceList list;
  list.AddSequence(Seq("a", "AC"), '-', 3);
  list.AddSequence(Seq("b", "GT"), '?', 3);
  EXPECT_EQ(Data(list), (std::vector<std::string>{"a:AC", "b:???GT"}));
}

TEST(SequenceList, AssignCopiesDeeplyAndAnEmptySourceChangesNothing) {
  TSequenceList src;
  Fill(src, {{"a", "AC"}});
  src.Title = "t";
  src.CodeTable = kStandard;
  src.IsDNA = false;
  TSequenceList dst;
  Fill(dst, {{"old", "GG"}, {"old2", "TT"}});
  TSequenceList empty;
  dst.Assign(empty);
  EXPECT_EQ(dst.Count(), 2);
  dst.Assign(src);
  EXPECT_EQ(Data(dst), (std::vector<std::string>{"a:AC"}));
  EXPECT_EQ(dst.Title, "t");
  EXPECT_FALSE(dst.IsDNA);
  EXPECT_EQ(dst.CodeTable, kStandard);
  src.GetItems(0)->SeqData = "changed";
  EXPECT_EQ(dst.GetItems(0)->SeqData, "AC");

  src.IsProteinCoding = false;
  TSequenceList dst2;
  dst2.Assign(src);
  EXPECT_EQ(dst2.CodeTable, "") << "the code table travels only with coding data";
}

TEST(SequenceList, AppendByPositionChecksEveryNameFirst) {
  for (bool fast : {false, true}) {
    std::unique_ptr<TSequenceList> list =
        fast ? std::make_unique<TFastSequenceList>() : std::make_unique<TSequenceList>();
    TSequenceList first;
    Fill(first, {{"A", "AC"}, {"B", "GT"}});
    list->Assign(first);
    TSequenceList other;
    Fill(other, {{"A", "TT"}, {"C", "GG"}});
    EXPECT_FALSE(list->AppendSequences(other, '-', true));
    TSequenceList shorter;
    Fill(shorter, {{"A", "TT"}});
    EXPECT_FALSE(list->AppendSequences(shorter, '-', true));
    TSequenceList same;
    Fill(same, {{"A", "TT"}, {"B", "CC"}});
    EXPECT_TRUE(list->AppendSequences(same, '-', true));
    if (fast) static_cast<TFastSequenceList&>(*list).BuildSequences();
    EXPECT_EQ(Data(*list), (std::vector<std::string>{"A:ACTT", "B:GTCC"})) << "nothing of the failed appends";
  }
}

TEST(SequenceList, AppendByNamePadsMissingSequencesOnBothEnds) {
  for (bool fast : {false, true}) {
    std::unique_ptr<TSequenceList> list =
        fast ? std::make_unique<TFastSequenceList>() : std::make_unique<TSequenceList>();
    TSequenceList first;
    Fill(first, {{"A", "AC"}, {"B", "GT"}});
    list->Assign(first);
    TSequenceList other;
    Fill(other, {{"A", "TTT"}, {"C", "GGG"}});
    EXPECT_TRUE(list->AppendSequences(other, '-', false));
    TSequenceList third;
    Fill(third, {{"C", "A"}, {"D", "C"}});
    EXPECT_TRUE(list->AppendSequences(third, '?', false));
    if (fast) {
      auto& f = static_cast<TFastSequenceList&>(*list);
      EXPECT_EQ(f.CurrentLength(), 6);
      EXPECT_EQ(f.PendingSize(3), 6);
      EXPECT_EQ(f.PendingSize(4), -1);
      EXPECT_EQ(other.GetItems(1)->Index, 2) << "the appended sequence learns where it went";
      f.BuildSequences();
    }
    EXPECT_EQ(Data(*list), (std::vector<std::string>{"A:ACTTT?", "B:GT---?", "C:--GGGA", "D:?????C"}))
        << (fast ? "fast" : "plain");
  }
}

TEST(SequenceList, AppendToAnEmptyListTakesTheSequences) {
  for (bool fast : {false, true}) {
    std::unique_ptr<TSequenceList> list =
        fast ? std::make_unique<TFastSequenceList>() : std::make_unique<TSequenceList>();
    TSequenceList other;
    Fill(other, {{"A", "AC"}, {"B", "G"}});
    EXPECT_TRUE(list->AppendSequences(other, '-', false));
    if (fast) static_cast<TFastSequenceList&>(*list).BuildSequences();
    EXPECT_EQ(Data(*list), (std::vector<std::string>{"A:AC", "B:G"}));
    EXPECT_EQ(list->IndexOfName("B"), 1);
  }
}

TEST(SequenceList, TranslateAndUnTranslateTheWholeList) {
  TSequenceList list;
  Fill(list, {{"a", "ATGTTTTAA"}, {"b", "ATG---CCC"}});
  list.CodeTable = kStandard;
  list.Translate();
  EXPECT_FALSE(list.IsDNA);
  EXPECT_EQ(Data(list), (std::vector<std::string>{"a:MF*", "b:M-P"}));
  list.GetItems(1)->TranslatedSeq = "MP";
  list.UnTranslate();
  EXPECT_TRUE(list.IsDNA);
  EXPECT_EQ(Data(list), (std::vector<std::string>{"a:ATGTTTTAA", "b:ATGCCC"}));
}

TEST(SequenceList, NucleotideGuessIgnoresUninformativeLetters) {
  const struct {
    std::string data;
    bool nucleotide;
  } cases[] = {
      {"ACGTNNNN", true},
      {"ACGTNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", true},
      {"ACGTACGTACGTACGTACGTACGTACGTAC" + std::string("E"), true},  // 27 x 1 < 30
      {"ACGTACGTACGTACGTACGTACGTAC" + std::string("E"), false},     // 27 x 1 > 26
      {"MKVLLPEEQF", false},
      {"xx??--..", true},
      {"acgu-rykm", true},
  };
  for (const auto& c : cases) {
    TSequenceList list;
    Fill(list, {{"s", c.data.c_str()}});
    EXPECT_EQ(list.IsNucleotideData(), c.nucleotide) << c.data;
  }
}

}  // namespace kest
