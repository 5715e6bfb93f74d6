/*
 * Covers two ways out of the sequence data: picking the codons to export, and writing sequences as
 * NEXUS. The codon tests build a single coding gene, run it through Export and compare which
 * codons survive each deletion rule. The writer tests compare the text line by line or as a file,
 * and check that bad input is refused with an error. The last one also compares the names and
 * sequences two other readers got from the stored file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "SeqDataBuilder.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "support/TestSupport.h"

namespace kest {

using test::BuildSeqData;
using test::TTaxonSpec;

// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace codon_export_nexus_test {

std::vector<TTaxonSpec> Taxa(const std::vector<std::string>& seqs) {
  std::vector<TTaxonSpec> taxa;
  for (std::size_t i = 0; i < seqs.size(); ++i)
    taxa.push_back({"t" + std::to_string(i + 1), seqs[i], "", true});
  return taxa;
}

// The pointers still belong to the data set, so the list may be used only while that lives.
std::vector<TOtuInfo*> AllTaxa(TD_InputSeqData& d) {
  std::vector<TOtuInfo*> taxa;
  for (auto& o : d.OtuInfos->OtuList) taxa.push_back(o.get());
  return taxa;
}

struct TExported {
  TSeqBlockList Seqs;
  // Starting at -1 tells a count that was never set from a true 0.
  int32_t Taxa = -1, Sites = -1;
  std::vector<int32_t> SiteNumbers;
  // The block holds bytes without an end mark, so the length comes from Sites, which the export
  // has to fill in first.
  std::string Row(std::size_t t) const {
    return std::string(reinterpret_cast<const char*>(Seqs[t].data()), static_cast<std::size_t>(Sites));
  }
};

TExported Export(TD_InputSeqData& d, TDataSubsetOptions options, int32_t coverage = -1) {
  TExported e;
  d.PrepareCodonSitesForExport(options, e.Seqs, AllTaxa(d), e.Taxa, e.Sites, nullptr, coverage,
                               e.SiteNumbers);
  return e;
}

// The gene covers the sequence from index 0 to its last site, so codons start at the first site.
// All sequences must be as long as the first, which sets the end.
std::unique_ptr<TD_InputSeqData> Coding(const std::vector<std::string>& seqs) {
  return BuildSeqData(Taxa(seqs), true, true, {{"g", "", 0, static_cast<int32_t>(seqs[0].size()) - 1}});
}

}  // namespace codon_export_nexus_test
using namespace codon_export_nexus_test;

TEST(CodonExport, KeptCodonsAndTheirNumbers) {
  // Codon 2 holds a stop in taxon 1; codon 4 is gaps everywhere.
  auto d = Coding({"ATGTAAcgc---", "ATGAAACGC---", "ATGAAACGC---"});
  const TExported e = Export(*d, dsoPairwiseDeletion);
  EXPECT_EQ(e.Taxa, 3);
  EXPECT_EQ(e.Sites, 6);
  // The numbers are the first site of each kept codon, counted from 1. Codons 1 and 3 remain,
  // starting at sites 1 and 7, which makes 2 x 3 = 6 sites. The lower-case cgc comes out in upper
  // case.
  EXPECT_EQ(e.SiteNumbers, (std::vector<int32_t>{1, 7}));
  EXPECT_EQ(e.Row(0), "ATGCGC");
  // With this flag the stop no longer removes its codon, and TAA is exported as it stands. The
  // codon made of gaps is still dropped.
  d->StopCodonsAsMissing = true;
  const TExported withStop = Export(*d, dsoPairwiseDeletion);
  EXPECT_EQ(withStop.SiteNumbers, (std::vector<int32_t>{1, 4, 7}));
  EXPECT_EQ(withStop.Row(0), "ATGTAACGC");
}

TEST(CodonExport, DeletionRules) {
  auto d = Coding({"ATGAAACCCGGG", "ATGA-ACCRGGG", "ATGAAACCCGGG", "ATG-AA-CCGGG"});
  // Codon 2 has gaps in taxa 2 and 4, and codon 3 has an R in taxon 2 and a gap in taxon 4. One
  // such taxon is enough to drop a codon here, so those at sites 1 and 10 remain.
  EXPECT_EQ(Export(*d, dsoCompleteDeletion).SiteNumbers, (std::vector<int32_t>{1, 10}));
  // 50 % of 4 taxa: at most two may lack data in each position's column, tested one column at a time.
  EXPECT_EQ(Export(*d, dsoPartialDeletion, 50).SiteNumbers, (std::vector<int32_t>{1, 4, 7, 10}));
  // Each column of codons 2 and 3 lacks data in at most one of 4 taxa, which is 75 % coverage and
  // just enough. Counted over whole codons, two taxa would be incomplete and both codons would go.
  EXPECT_EQ(Export(*d, dsoPartialDeletion, 75).SiteNumbers, (std::vector<int32_t>{1, 4, 7, 10}));
  EXPECT_EQ(Export(*d, dsoPartialDeletion, 100).SiteNumbers, (std::vector<int32_t>{1, 10}));
  // With its only gene switched off, no site is left: the count is 0 and no blocks are made.
  d->AllDomainInfo->GetItem(0)->IsUsed = false;
  const TExported none = Export(*d, dsoPairwiseDeletion);
  EXPECT_EQ(none.Sites, 0);
  EXPECT_TRUE(none.Seqs.empty());
}

TEST(NexusWriter, LayoutNamesAndChecks) {
  auto d = BuildSeqData({{"plain", "ACGT", "", true}, {"O'Brien's taxon", "AC-?", "", true}}, true, false);
  TStringList lines;
  // The sequences have four characters but three sites are asked for, so each row is cut to three.
  // Quotes inside a name are doubled, as NEXUS requires.
  d->WriteNexusToStrings(lines, {"ACGT", "AC-?"}, 3, "DNA");
  const std::vector<std::string> expected = {"#NEXUS",
                                             "",
                                             "BEGIN TAXA;",
                                             "        DIMENSIONS NTAX=2;",
                                             "        TAXLABELS",
                                             "                'plain' 'O''Brien''s taxon' ;",
                                             "END;",
                                             "",
                                             "BEGIN CHARACTERS;",
                                             "        DIMENSIONS NCHAR=3;",
                                             "        FORMAT",
                                             "                DATATYPE=DNA",
                                             "                GAP=-",
                                             "                MISSING=?",
                                             "        ;",
                                             "",
                                             "MATRIX",
                                             "      'plain' ACG",
                                             "      'O''Brien''s taxon' AC-",
                                             "        ;",
                                             "END;"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), expected);

  TStringList none;
  // Without sequences the layout keeps its lines: the label line holds only its semicolon, and
  // MATRIX is still at index 16.
  d->WriteNexusToStrings(none, {}, 0, "DNA");
  EXPECT_EQ(none[5], std::string(16, ' ') + ";");
  EXPECT_EQ(none[16], "MATRIX");
  EXPECT_EQ(none[17], "        ;");

  TStringList refused;
  // The second sequence is shorter than the 4 sites asked for. Below, the lengths are right and
  // the tab in a taxon name alone causes the refusal.
  EXPECT_THROW(d->WriteNexusToStrings(refused, {"ACGT", "AC"}, 4, "DNA"), EKestError);
  d->OtuInfos->GetInfo(0)->Name = "tab\there";
  EXPECT_THROW(d->WriteNexusToStrings(refused, {"ACGT", "ACGT"}, 4, "DNA"), EKestError);
}

TEST(NexusWriter, FileUpperCasesAndMarksAnyResidueAsMissing) {
  auto d = BuildSeqData({{"a", "ACGT", "", true}}, true, false);
  const auto dir = test::MakeTempDir();
  const auto file = dir / "dna.nex";
  TStringList names, seqs;
  names.Add("one");
  names.Add("two");
  seqs.Add("acgn");
  seqs.Add("NNtA");
  // The last argument is false for nucleotides, where N means any base and becomes a question
  // mark. For proteins, as in the next test, N is an ordinary residue.
  d->WriteNexusFile(file, names, seqs, false);
  const std::string text = test::ReadFileBytes(file);
  EXPECT_NE(text.find("      'one' ACG?\n      'two' ??TA\n"), std::string::npos);
  EXPECT_NE(text.find("DIMENSIONS NCHAR=4;"), std::string::npos);
  EXPECT_NE(text.find("DATATYPE=DNA\n"), std::string::npos);

  // Sequences of unequal length are refused and nothing is written.
  seqs[0] = "ACG";
  const auto bad = dir / "bad.nex";
  EXPECT_THROW(d->WriteNexusFile(bad, names, seqs, false), EKestError);
  // The lengths must be checked before the file is created, or a partial file would be left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(bad));
}

// The file written for awkward names equals the stored one, which Biopython and DendroPy read back to the
// same names and sequences (tests/data/subsets/nexus_readback.py).
TEST(NexusWriter, AwkwardNamesReadBackByPeers) {
  const std::vector<std::string> awkward = {"O'Brien's taxon", "two  blanks",  "semi;colon", "brackets[x]",
                                            "comma,name",      "Ünïcode ñame", "(paren)",    "equals=sign",
                                            "double\"quote",   "123"};
  auto d = BuildSeqData({{"a", "ACGT", "", true}}, false, false);
  TStringList names, seqs;
  const char* residues = "ACDEFGHIKLMNPQRSTVWY";
  for (std::size_t i = 0; i < awkward.size(); ++i) {
    names.Add(awkward[i]);
    std::string s;
    // Steps of 7 and 3 share no factor with 20, so each name starts at a different residue and
    // none repeats within its 12. For i = 1 the indices are 7, 10, 13 and so on, giving IMQ. The
    // stored file depends on this formula, so the two have to change together.
    for (std::size_t k = 0; k < 12; ++k) s += residues[(i * 7 + k * 3) % 20];
    // Adds a gap to one sequence and an unknown residue to another without changing the length of
    // 12.
    if (i == 2) s[4] = '-';
    if (i == 3) s[5] = 'x';
    seqs.Add(s);
  }
  const auto file = test::MakeTempDir() / "awkward.nex";
  d->WriteNexusFile(file, names, seqs, true);
  // Compared byte for byte, so spacing and line ends count as well as the names.
  EXPECT_EQ(test::ReadFileBytes(file), test::ReadFileBytes(test::DataPath("subsets/awkward_names.nex")));

  std::istringstream readback(test::ReadFileBytes(test::DataPath("subsets/awkward_names.readback.tsv")));
  std::string line;
  std::vector<std::string> bio, dendro;
  // Each line holds the reader, the name and the sequence, separated by tabs. Lines with another
  // first field are skipped.
  while (std::getline(readback, line)) {
    std::istringstream fields(line);
    std::string reader, name, seq;
    std::getline(fields, reader, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, seq, '\t');
    if (reader != "biopython" && reader != "dendropy") continue;
    (reader == "biopython" ? bio : dendro).push_back(name + "|" + seq);
  }
  std::vector<std::string> written;
  for (int i = 0; i < names.Count(); ++i) {
    std::string s = seqs[i];
    // The file marks x as missing, so the readers return a question mark in its place. The same
    // change is made here before comparing.
    for (char& c : s) c = c == 'x' ? '?' : c;
    written.push_back(names[i] + "|" + s);
  }
  // Compares the order and number of entries too, so a name that a reader split or dropped would
  // show up.
  EXPECT_EQ(bio, written);
  EXPECT_EQ(dendro, written);
}

}  // namespace kest
