/*
 * Feeds GenBank and FASTA text to TSequenceFactory and checks the names, residues and coding
 * regions that come out. ParseRecord fills a TSequence and leaves the regions it met in Cds();
 * GetCDSList hands such regions to the caller, who passes a choice of them to ParseRecordWithCDS
 * to get their bases in place of the whole sequence. A location that cannot be extracted is still
 * listed, with its reason in Unsupported, and throws when it is asked for. Most records are
 * written inline, while the last test compares the extracted regions of a fixture file with an
 * independent extraction.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/KestErrors.h"
#include "core/StringUtils.h"
#include "data/D_Sequences.h"
#include "data/SequenceFactory.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

TStringList Lines(const std::string& text) {
  TStringList l;
  l.SetText(text);
  return l;
}

// A small record: 60 bases, a gene with two names over mRNA, two coding regions, one on each strand.
const char* kRecord =
    "LOCUS       XY000001                  60 bp    DNA     linear   SYN 01-JAN-2000\n"
    "DEFINITION  Synthetic construct kestin gene,\n"
    "            complete cds.\n"
    "ACCESSION   XY000001\n"
    "VERSION     XY000001.1\n"
    "SOURCE      synthetic\n"
    "  ORGANISM  synthetic\n"
    "FEATURES             Location/Qualifiers\n"
    "     source          1..60\n"
    "                     /organism=\"Kestrel virus\"\n"
    "                     /isolate=\"iso-7\"\n"
    "                     /strain=\"K12\"\n"
    "                     /host=\"Falco\"\n"
    "     gene            1..30\n"
    "                     /gene=\"abc\"\n"
    "     mRNA            1..30\n"
    "                     /gene=\"xyz\"\n"
    "                     /allele=\"a1\"\n"
    "     CDS             join(1..6,\n"
    "                     10..15)\n"
    "                     /gene=\"abc\"\n"
    "                     /allele=\"a2\"\n"
    "                     /translation=\"MK\n"
    "                     LL\"\n"
    "     CDS             complement(join(31..36,40..45))\n"
    "                     /gene=\"def\"\n"
    "ORIGIN      \n"
    "        1 atgaaacccg ggtttaaacc cgggtttaaa cccgggttta aacccgggtt taaacccggg\n"
    "//\n";

}  // namespace

TEST(SequenceFactory, ParsesNameFeaturesAndResidues) {
  TSequenceFactory f;
  auto s = f.CreateSequence(Lines(kRecord));
  // The definition runs over two lines, which are joined by one space.
  EXPECT_EQ(s->SeqName, "Synthetic construct kestin gene, complete cds.");
  EXPECT_EQ(s->Accession, "XY000001");
  EXPECT_EQ(s->Species, "Kestrel virus");
  EXPECT_EQ(s->Strain, "K12") << "a strain after an isolate wins";
  EXPECT_EQ(s->Host, "Falco");
  // The gene text collects the names of the gene and mRNA features. The name def, found on a
  // coding region alone, is not in it but is used when that region is chosen.
  EXPECT_EQ(s->Gene, "abc, xyz");
  // The a1 comes from the mRNA; the a2 of the coding region goes to that region's AlleleName.
  EXPECT_EQ(s->Allele, "a1");
  // Position numbers and blanks are dropped and the letters are raised to upper case.
  EXPECT_EQ(s->SeqData, "ATGAAACCCGGGTTTAAACCCGGGTTTAAACCCGGGTTTAAACCCGGGTTTAAACCCGGG");
  ASSERT_EQ(f.CdsCount(), 2);
  const TCDS& first = f.Cds()[0];
  EXPECT_EQ(first.GeneName, "abc");
  EXPECT_EQ(first.AlleleName, "a2");
  EXPECT_FALSE(first.IsComplement);
  // Ranges count from 1 and include both ends, so {1, 6} is six bases.
  EXPECT_EQ(first.Ranges, (std::vector<TCDSRange>{{1, 6}, {10, 15}})) << "a location over two lines";
  EXPECT_TRUE(f.Cds()[1].IsComplement);
  EXPECT_EQ(f.Cds()[1].Ranges, (std::vector<TCDSRange>{{31, 36}, {40, 45}}));
}

TEST(SequenceFactory, SourceAndGeneQualifierRules) {
  const std::string head = "DEFINITION  x\nACCESSION   A1\nFEATURES             Location/Qualifiers\n";
  const std::string tail = "ORIGIN\n        1 acgt\n//\n";
  TSequenceFactory f;
  TSequence s;
  ASSERT_TRUE(
      f.ParseRecord(Lines(head + "     source   1..4\n  /strain=\"S\"\n  /isolate=\"I\"\n" + tail), s));
  EXPECT_EQ(s.Strain, "S") << "an isolate never replaces a strain";
  // The record is parsed into the caller's object, so each step begins with an empty one and
  // nothing from the previous record can satisfy the next check.
  s = TSequence();
  ASSERT_TRUE(
      f.ParseRecord(Lines(head + "     source   1..4\n  /isolate=\"I\"\n  /cultivar=\"C\"\n" + tail), s));
  EXPECT_EQ(s.Strain, "I");
  // A cultivar goes to Subspecies and leaves the strain taken from the isolate as it is.
  EXPECT_EQ(s.Subspecies, "C");
  s = TSequence();
  ASSERT_TRUE(f.ParseRecord(Lines(head +
                                  "     gene   1..4\n  /gene=\"abc\"\n     gene   1..4\n  /gene=\"xyz\"\n"
                                  "     gene   1..4\n  /gene=\"abc\"\n     gene   1..4\n  /gene=\"xyz\"\n" +
                                  tail),
                            s));
  // Traced: abc starts the text, xyz is appended, the second abc matches the start and is skipped,
  // the second xyz does not and is appended again.
  EXPECT_EQ(s.Gene, "abc, xyz, xyz") << "only the start of the gene text is compared";
  s = TSequence();
  ASSERT_TRUE(
      f.ParseRecord(Lines(head + "     gene   1..4\n  /locus_tag=\"LT1\"\n  /product=\"P\"\n" + tail), s));
  // The locus tag stands in for the missing gene name, and the product that follows does not
  // replace it.
  EXPECT_EQ(s.Gene, "LT1");
  s = TSequence();
  ASSERT_TRUE(f.ParseRecord(Lines(head + "     gene   1..4\n  /haplotype=\"H2\"\n" + tail), s));
  EXPECT_EQ(s.Allele, "H2");
}

TEST(SequenceFactory, OriginBlocksAndGaps) {
  const std::string head = "DEFINITION  x\nFEATURES\n";
  TSequenceFactory f;
  TSequence s;
  ASSERT_TRUE(f.ParseRecord(Lines(head + "ORIGIN\n        1 gatcctccat atatgaacag\n//\n        1 ttt\n"), s));
  EXPECT_EQ(s.SeqData, "GATCCTCCATATATGAACAG") << "nothing after //";
  s = TSequence();
  ASSERT_TRUE(f.ParseRecord(Lines(head + "ORIGIN\n        1 ac\n     [gap 10 bp]\n       13 gt\n//\n"), s));
  // The gap line becomes ten N, which puts the G at position 13, as its line number says: 2 + 10 +
  // 2 = 14 letters.
  EXPECT_EQ(s.SeqData, "ACNNNNNNNNNNGT");
  s = TSequence();
  // A gap without a number has no length to fill in, so the conversion error reaches the caller.
  EXPECT_THROW(f.ParseRecord(Lines(head + "ORIGIN\n     [gap unknown]\n//\n"), s), EConvertError);
  s = TSequence();
  EXPECT_FALSE(f.ParseRecord(Lines(head + "ORIGIN\n//\n"), s)) << "no residues";
  EXPECT_FALSE(f.ParseRecord(Lines("FEATURES\nORIGIN\n 1 ac\n"), s)) << "no DEFINITION";
  EXPECT_FALSE(f.ParseRecord(Lines("DEFINITION  x\nORIGIN\n 1 ac\n"), s)) << "no FEATURES";
  EXPECT_FALSE(f.ParseRecord(Lines("DEFINITION  x\nFEATURES\n"), s)) << "no ORIGIN";
  auto partial = f.CreateSequence(Lines("DEFINITION  only a name\n"));
  EXPECT_EQ(partial->SeqName, "only a name") << "the partly filled sequence is still returned";
}

TEST(SequenceFactory, ChosenCodingRegionsBecomeTheData) {
  TSequenceFactory f;
  const TStringList lines = Lines(kRecord);
  TCDSArray all;
  f.GetCDSList(lines, all);
  ASSERT_EQ(all.size(), 2u);

  TSequence one;
  ASSERT_TRUE(f.ParseRecordWithCDS(lines, {all[1]}, one));
  // complement(join(31..36,40..45)): the reverse complement of CCCGGG + AAACCC.
  EXPECT_EQ(one.SeqData, "GGGTTTCCCGGG");
  EXPECT_EQ(one.Gene, "def");
  // The second region has no allele, and the a1 of the record is not carried over to it.
  EXPECT_EQ(one.Allele, "");

  TSequence two;
  ASSERT_TRUE(f.ParseRecordWithCDS(lines, all, two));
  // Regions are joined by three gaps, the width of one codon. The first is bases 1 to 6, ATGAAA,
  // plus 10 to 15, GGGTTT.
  EXPECT_EQ(two.SeqData, "ATGAAAGGGTTT---GGGTTTCCCGGG");
  EXPECT_EQ(two.Gene, "abc, def");

  TSequence none;
  // An empty choice keeps the whole sequence of 60 bases.
  ASSERT_TRUE(f.ParseRecordWithCDS(lines, {}, none));
  EXPECT_EQ(none.SeqData.size(), 60u);

  TSequence noOrigin;
  const TStringList cut = Lines(std::string(kRecord).substr(0, std::string(kRecord).find("ORIGIN")));
  // EXPECT_THROW looks at the type alone, so the text is compared inside and the exception is
  // thrown on.
  EXPECT_THROW(
      {
        try {
          f.ParseRecordWithCDS(cut, all, noOrigin);
        } catch (const EKestError& e) {
          EXPECT_STREQ(e.what(), "failed to find sequence data ORIGIN in Genbank result");
          throw;
        }
      },
      EKestError);
}

TEST(SequenceFactory, RecordWithoutCodingRegionsListsTheFullSequence) {
  TSequenceFactory f;
  TCDSArray list;
  f.GetCDSList(Lines("DEFINITION  x\nACCESSION   AB1 AB2\nFEATURES\nORIGIN\n 1 acgtac\n//\n"), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].GeneName, "full sequence");
  EXPECT_EQ(list[0].Accession, "AB1 AB2");
  // NumRanges is 0 although Ranges[0] holds the span 1 to 6, so the two must not be taken to agree
  // for a full sequence entry.
  EXPECT_EQ(list[0].NumRanges, 0);
  EXPECT_EQ(list[0].Ranges[0], (TCDSRange{1, 6}));
  // The list still holds the entry from above; an unusable record has to empty it, not leave it
  // behind.
  f.GetCDSList(Lines("DEFINITION  x\n"), list);
  EXPECT_TRUE(list.empty());
}

TEST(SequenceFactory, LocationsTheRangeListCannotCarryAreRefused) {
  // The marks < and > for partial ends are dropped and order is read like join. With ranges on
  // both strands the ranges are still listed beside the refusal; the cases with no ranges given
  // leave them unchecked.
  const struct {
    const char* location;
    const char* refusal;  // empty: extracted
    std::vector<TCDSRange> ranges;
  } cases[] = {
      {"join(12..78,134..202)", "", {{12, 78}, {134, 202}}},
      {"complement(<1..>206)", "", {{1, 206}}},
      {"order(1..6,10..15)", "", {{1, 6}, {10, 15}}},
      {"join(complement(1..10),20..30)", "it joins ranges on both strands", {{1, 10}, {20, 30}}},
      {"join(1..10,XY000002.1:20..30)", "it refers to ranges of another record", {}},
      {"join(1..10,15,20..30)", "it holds single-base positions", {}},
      {"join(1..10,20..30", "its location cannot be read", {}},
      {"complement(join(complement(1..3),complement(7..9)))", "its strands are nested", {}},
  };
  for (const auto& c : cases) {
    const std::string record =
        std::string("DEFINITION  x\nFEATURES\n     CDS             ") + c.location +
        "\n                     /gene=\"g\"\nORIGIN\n 1 acgtacgtac gtacgtacgt acgtacgtac\n//\n";
    TSequenceFactory f;
    TCDSArray list;
    f.GetCDSList(Lines(record), list);
    ASSERT_EQ(list.size(), 1u) << c.location;
    // Listing a region does not throw; the refusal is kept as text so that a caller can see it
    // before extracting.
    EXPECT_EQ(list[0].Unsupported, c.refusal) << c.location;
    if (!c.ranges.empty()) EXPECT_EQ(list[0].Ranges, c.ranges) << c.location;
    TSequence s;
    if (*c.refusal) {
      try {
        f.ParseRecordWithCDS(Lines(record), list, s);
        // Reached when no exception came, which would otherwise let the case pass unnoticed.
        ADD_FAILURE() << c.location;
      } catch (const EKestError& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("The coding region g cannot be extracted: ") + c.refusal);
      }
    } else {
      EXPECT_TRUE(f.ParseRecordWithCDS(Lines(record), list, s)) << c.location;
    }
  }
}

TEST(SequenceFactory, EachRangeComplementedReadsRangesInWrittenOrder) {
  const std::string record =
      "DEFINITION  x\nFEATURES\n     CDS             join(complement(7..9),complement(1..3))\n"
      "                     /gene=\"g\"\nORIGIN\n 1 aacgggttta\n//\n";
  TSequenceFactory f;
  TCDSArray list;
  f.GetCDSList(Lines(record), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].EachRangeComplement);
  TSequence s;
  ASSERT_TRUE(f.ParseRecordWithCDS(Lines(record), list, s));
  // Each range is complemented separately, in written order: bases 7 to 9, TTT, give AAA, then 1
  // to 3, AAC, give GTT. Joining first and complementing the whole would give GTTAAA.
  EXPECT_EQ(s.SeqData, "AAAGTT");
}

TEST(SequenceFactory, HostileFeatureTablesEndAndReadEveryRange) {
  const std::string head = "DEFINITION  x\nACCESSION   A1\nFEATURES             Location/Qualifiers\n";
  const std::string tail = "ORIGIN\n        1 acgt\n//\n";
  TSequenceFactory f;
  TSequence s;
  // A qualifier naming both "gene" and "CDS" is handed back and forth by the source and gene blocks.
  ASSERT_TRUE(f.ParseRecord(
      Lines(head + "     source   1..4\n  /note=\"gene CDS\"\n     CDS      1..3\n  /gene=\"g\"\n" + tail),
      s));
  // The call returning at all is half of the check; the region after the note must also still be
  // found.
  ASSERT_EQ(f.CdsCount(), 1);
  EXPECT_EQ(f.Cds()[0].GeneName, "g");
  // One join of 100,000 ranges on one line: every range read, in order.
  std::string join = "     CDS      join(";
  for (int k = 0; k < 100000; ++k)
    join += (k ? "," : "") + std::to_string(10 * k + 1) + ".." + std::to_string(10 * k + 3);
  s = TSequence();
  ASSERT_TRUE(f.ParseRecord(Lines(head + join + ")\n  /gene=\"j\"\n" + tail), s));
  ASSERT_EQ(f.CdsCount(), 1);
  const TCDS& cds = f.Cds()[0];
  ASSERT_EQ(cds.NumRanges, 100000);
  EXPECT_EQ(cds.Ranges.front(), (TCDSRange{1, 3}));
  EXPECT_EQ(cds.Ranges.back(), (TCDSRange{999991, 999993}));
  EXPECT_EQ(cds.Unsupported, "");
}

TEST(SequenceFactory, ReverseComplementUsesTheWholeIupacTable) {
  // The result is in upper case and reversed, and U becomes A just as T does. S, W, N and the gap
  // are their own complements.
  EXPECT_EQ(TSequenceFactory::ReverseComplement("acgtUBDHVKMRYSWN-"), "-NWSRYKMBDHVAACGT");
}

TEST(SequenceFactory, RecordChecks) {
  TSequenceFactory f;
  EXPECT_TRUE(f.IsCompleteRecord(Lines(kRecord)));
  EXPECT_FALSE(f.IsCompleteRecord(Lines("ORIGIN\n//\n")));
  EXPECT_FALSE(f.IsCompleteRecord(Lines("a\nb\n//\nORIGIN\n")));
  // The blanks after the accession are trimmed.
  EXPECT_EQ(f.GetAccession(Lines("DEFINITION x\nACCESSION   AB123  \n")), "AB123");
  EXPECT_EQ(f.GetAccession(Lines("DEFINITION x\n")), "");
}

TEST(SequenceFactory, FastaText) {
  TSequenceFactory f;
  // Five lines go in. The check removes the link line from the caller's list, so the digits in it
  // do not make the text invalid; the blank line stays.
  TStringList ok = Lines(">seq one\nACGT*-\n\n  External link: somewhere 123\nmkvl\n");
  EXPECT_TRUE(f.IsValidFastaText(ok));
  EXPECT_EQ(ok.Count(), 4) << "the link line is gone";
  TStringList digit = Lines(">seq\nACGT1\n");
  EXPECT_FALSE(f.IsValidFastaText(digit));
  // J is refused even though it is a letter.
  TStringList j = Lines(">seq\nACJT\n");
  EXPECT_FALSE(f.IsValidFastaText(j));
  TStringList empty;
  EXPECT_TRUE(f.IsValidFastaText(empty));

  auto gi = f.CreateFromFasta(">gi|42|gb|XY7.1| some name", "  ACGT \n");
  // Blanks and the line break around the residues are trimmed. The first tag names the database,
  // the field after it is the id and the last field is the name.
  EXPECT_EQ(gi->SeqData, "ACGT");
  EXPECT_EQ(gi->SeqName, "some name");
  EXPECT_EQ(gi->SeqId, "42");
  EXPECT_EQ(gi->IdDatabase, "gi");
  auto plain = f.CreateFromFasta(">my sequence", "MK");
  EXPECT_EQ(plain->SeqName, "my sequence");
  // A header without bars has no id to offer, so both fields get the word "undefined" and the
  // whole header becomes the name.
  EXPECT_EQ(plain->SeqId, "undefined");
  EXPECT_EQ(plain->IdDatabase, "undefined");
  auto sp = f.CreateFromFasta(">sp|P12345|NAME_HUMAN", "MK");
  EXPECT_EQ(sp->IdDatabase, "sp");
  EXPECT_EQ(sp->SeqId, "P12345");
  EXPECT_EQ(sp->SeqName, "NAME_HUMAN");
  auto undefinedName = f.CreateFromFasta(">ref|X1|undefined", "MK");
  // A name field that reads "undefined" counts as no name, and the header without its > is used in
  // its place.
  EXPECT_EQ(undefinedName->SeqName, "ref|X1|undefined");
  EXPECT_EQ(GetFieldAfter(">gb|A|B", "gb"), "undefined") << "the tag is compared with its >";
  // A field ends at a bar, not at a blank, so there is nothing to find after the tag here.
  EXPECT_EQ(GetFieldAfter(">gb A", ">gb"), "undefined");
}

TEST(SequenceFactory, GuessesTheDataType) {
  TSequenceFactory f;
  // T and U may be mixed, and neither N nor gaps speak against nucleotides.
  EXPECT_EQ(f.GuessSeqDataType("ACGT-NNNNACGU"), snNucleotide);
  EXPECT_EQ(f.GuessSeqDataType("--NN-N"), snNucleotide);
  EXPECT_EQ(f.GuessSeqDataType("MKVLAAGIV"), snProtein);
  // Taken over the whole text, 5000 of the 5500 letters would be A and could pass for nucleotides.
  EXPECT_EQ(f.GuessSeqDataType(std::string(500, 'M') + std::string(5000, 'A')), snProtein)
      << "only the first 500 characters count";
}

}  // namespace kest

namespace kest {

// GenBank records written by Biopython and its feature.extract() of every coding region
// (tests/data/seqs/make_fixture.py).
TEST(SequenceFactory, CodingRegionsMatchTheFixture) {
  std::map<std::pair<std::string, std::string>, std::string> expected;
  {
    std::ifstream in(test::DataPath("seqs/cds_expected.tsv"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const TStringList f = SplitOnChar(line, '\t', false);
      // The key is accession plus gene name, as a gene name alone need not be unique across the
      // records.
      expected[{f[0], f[1]}] = f[2];
    }
  }
  ASSERT_EQ(expected.size(), 19u);

  TStringList all;
  all.LoadFromFile(test::DataPath("seqs/cds.gb").string());
  std::vector<TStringList> records(1);
  for (const std::string& line : all) {
    records.back().Add(line);
    // The line // closes a record and opens the next one, so an empty record is left after the
    // last // and is dropped below.
    if (line.compare(0, 2, "//") == 0) records.emplace_back();
  }
  records.pop_back();
  ASSERT_EQ(records.size(), 3u);

  int checked = 0;
  for (const TStringList& record : records) {
    TSequenceFactory f;
    ASSERT_TRUE(f.IsCompleteRecord(record));
    const std::string accession = f.GetAccession(record);
    TCDSArray list;
    f.GetCDSList(record, list);
    for (const TCDS& cds : list) {
      const auto want = expected.find({accession, cds.GeneName});
      // Must stop the test on a miss, since the iterator is dereferenced further down.
      ASSERT_NE(want, expected.end()) << accession << " " << cds.GeneName;
      TSequence s;
      ASSERT_TRUE(f.ParseRecordWithCDS(record, {cds}, s));
      EXPECT_EQ(s.SeqData, want->second) << accession << " " << cds.GeneName;
      EXPECT_EQ(s.Gene, cds.GeneName);
      EXPECT_EQ(s.Accession, accession);
      EXPECT_EQ(s.Species, "Falco tinnunculus");
      ++checked;
    }
    // Guards the two indexes used next.
    ASSERT_GE(list.size(), 2u);
    TSequence both;
    ASSERT_TRUE(f.ParseRecordWithCDS(record, {list[0], list[1]}, both));
    // The loop above has already found both keys, so operator[] does not insert an empty entry
    // here.
    const std::string first = expected[{accession, list[0].GeneName}];
    const std::string second = expected[{accession, list[1].GeneName}];
    EXPECT_EQ(both.SeqData, first + "---" + second);
  }
  // As many regions as there are expected entries, so a region that the list leaves out fails the
  // test too.
  EXPECT_EQ(checked, 19);
}

}  // namespace kest
