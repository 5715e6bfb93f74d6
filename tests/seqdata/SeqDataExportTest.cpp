/*
 * Checks the sequence exporter by comparing whole output files, byte for byte where the layout
 * matters, and by reading native and NEXUS files back through the program's own readers. Most
 * tests build a data set, describe the output with Options and pass both to Export, which writes
 * to a temporary folder and returns the bytes. The site filters, name handling, spreadsheet output
 * and cancelling are covered in turn, followed by the options object itself. An explorer view
 * state is installed before data is exported, because the highlighting choices depend on its
 * current attribute.
 */
#include "data/SeqDataExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "SeqDataBuilder.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "data/SeqExportOptions.h"
#include "formats/LexSeq.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::TTaxonSpec;

// The rows cover what exports tend to get wrong: a gap and two unknown bases in the first, a blank
// in a name, a name over ten characters, and an unused taxon that must not appear. Each sequence
// has 26 sites, so ten per line leaves a short last block.
const std::vector<TTaxonSpec> kTaxa = {
    {"alpha", "ACGTACGTAC-TGCANNACGTACGTA", "g1", true},
    {"beta beta", "ACGTTCGTACGTGCAAGACGTACCTA", "g1", true},
    {"longtaxonname1", "ACCTACGTAC-TGCATGACGTACGAA", "g2", true},
    {"unused", "AAAAAAAAAAAAAAAAAAAAAAAAAA", "", false},
    {"gamma", "ACGTACGAACGTGCATGACGTTCGTA", "", true},
};

// The format goes through SetExportFormat, not straight into the field, because that call also
// sets the matching format flag.
TSeqExportOptions Options(uint8_t format, int sitesPerLine, bool interleaved) {
  TSeqExportOptions o;
  o.SetExportFormat(format);
  o.IsNucData = true;
  o.SitesPerLine = sitesPerLine;
  o.Interleaved = interleaved;
  o.Title = "Export test";
  return o;
}

// The list starts with a stale entry to show that a file export empties it and leaves no text
// there. Each call gets a fresh folder, so no earlier output can be read by mistake.
std::string Export(TD_InputSeqData& d, const TSeqExportOptions& o, const std::string& name) {
  const auto dir = test::MakeTempDir();
  const std::string file = (dir / name).string();
  TStringList list;
  list.Add("stale");
  EXPECT_TRUE(d.WriteExportToFile(o, file, nullptr, &list));
  EXPECT_EQ(list.Count(), 0);
  return test::ReadFileBytes(file);
}

struct TExportCase {
  const char* File;
  uint8_t Format;
  int SitesPerLine;
  bool Interleaved;
};
// The native format is compared with its stored file but skipped in the check of outside readers
// further down.
const TExportCase kPeerCases[] = {
    {"export_paup4.nex", sefNexusPaup4, 10, true},
    {"export_paup3.nex", sefNexusPaup3, 10, false},
    {"export_interleaved.phy", sefPhylip, 10, true},
    {"export_sequential.phy", sefPhylip, 10, false},
    {"export.fas", sefFasta, 10, false},
    {"export.kest", sefKest, 10, true},
};

// The exports match the stored files that make_export_readback.sh read with Biopython, DendroPy, ape and
// IQ-TREE 2; every peer reads every file, with the names whole (a blank as "_" only where the format or
// IQ-TREE needs it) and the residues of the used taxa. Set KEST_EXPORT_FIXTURE_DIR to write the files
// afresh.
TEST(SeqDataExportTest, ExportsReadBackByPeersGiveTheSameResidues) {
  test::TScopedSeqExplorerState vs;
  auto d = test::BuildSeqData(kTaxa, true, false);
  // When the variable is set, the exports are written out instead of compared; the stored readback
  // listing is checked in either case.
  const char* out = std::getenv("KEST_EXPORT_FIXTURE_DIR");
  for (const TExportCase& c : kPeerCases) {
    SCOPED_TRACE(c.File);
    const std::string bytes = Export(*d, Options(c.Format, c.SitesPerLine, c.Interleaved), c.File);
    if (out)
      test::WriteFileBytes(std::filesystem::path(out) / c.File, bytes);
    else
      EXPECT_EQ(bytes, test::ReadFileBytes(test::DataPath(std::string("distdata/") + c.File)));
  }
  std::ifstream in(test::DataPath("distdata/export_readback.txt"));
  std::map<std::string, int> readers;
  std::string line;
  // The name with a blank is listed in both spellings, since readers differ. The unused taxon has
  // no entry, so a row naming it fails the lookup.
  const std::map<std::string, std::string> residues = {{"alpha", kTaxa[0].Seq},
                                                       {"beta_beta", kTaxa[1].Seq},
                                                       {"beta beta", kTaxa[1].Seq},
                                                       {"longtaxonname1", kTaxa[2].Seq},
                                                       {"gamma", kTaxa[4].Seq}};
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string reader, file, name, seq, word;
    ls >> reader >> file;
    // A name may hold blanks: the residues are the last word.
    std::vector<std::string> words;
    while (ls >> word) words.push_back(word);
    // A row needs at least one word of name and one of residues after the reader and file.
    ASSERT_GE(words.size(), 2u) << line;
    seq = words.back();
    // Puts the name together again with single blanks, leaving out the last word: "beta", "beta",
    // residues gives "beta beta".
    for (size_t k = 0; k + 1 < words.size(); ++k) name += (k ? " " : "") + words[k];
    ASSERT_TRUE(residues.count(name)) << line;
    // NEXUS holds the blank; ape's read.nexus.data and IQ-TREE give "_" for it whatever they read.
    if (file.ends_with(".nex") && name.starts_with("beta") && (reader == "biopython" || reader == "dendropy"))
      EXPECT_EQ(name, "beta beta") << line;
    std::string want = residues.at(name);
    // IQ-TREE prints an unknown base as a gap.
    if (reader == "iqtree") std::replace(want.begin(), want.end(), 'N', '-');
    EXPECT_EQ(UpperCase(seq), want) << line;
    ++readers[reader + " " + file];
  }
  // Every peer reads every file.
  for (const char* peer : {"biopython", "dendropy", "ape", "iqtree"})
    for (const TExportCase& c : kPeerCases) {
      if (c.Format == sefKest) continue;
      const std::string key = std::string(peer) + " " + c.File;
      // Four is the number of used taxa. Indexing the map makes a missing reader and file pair
      // count as 0, so an absent row fails here instead of passing unnoticed.
      EXPECT_EQ(readers[key], 4) << key;
    }
}

TEST(SeqDataExportTest, NativeFormatWithDomainsLabelsAndNumbers) {
  test::TScopedSeqExplorerState vs;
  auto d = test::BuildSeqData({{"a", "ATGAAACCCGGG", "", true}, {"b b", "ATGAAGCCCGGA", "x", true}}, true,
                              true, {{"gene", "G1", 0, 5}, {"other", "", 6, 11, false}});
  d->OtuInfos->GetInfo(1)->GeoInfo->City = "Lima";
  d->DomainMarks->SetSiteLabel(1, 'z');
  // Six sites per line matches the length of each domain, so each domain fills exactly one row per
  // taxon.
  TSeqExportOptions o = Options(sefKest, 6, false);
  // Codon spacing shows in the coding domain alone: ATG AAA there, but CCCGGG in the non-coding
  // one. The label row is spaced like the sequences above it.
  o.CodonBlocks = true;
  o.SiteNumbersAtLineEnd = true;
  d->CodeTableName = "Standard Code";
  // The line-end numbers run on across domains, 6 and then 12. CodonStart is written one-based, so
  // the stored 0 becomes 1, and the blank in the code table name becomes an underscore. Names are
  // padded to the longest one with its metadata, which keeps the columns aligned.
  const std::string expected =
      "#KEST\n"
      "!Title Export test;\n"
      "!Format\n"
      "   DataType=Nucleotide CodeTable=Standard_Code\n"
      "   NSeqs=2 NSites=12\n"
      "   Identical=. Missing=? Indel=-;\n"
      "\n"
      "!Domain=gene Gene=G1 property=Coding CodonStart=1;\n"
      "\n"
      "#a                         ATG AAA [ 6]\n"
      "#'b b'_{group=x|city=Lima} ATG AAG [ 6]\n"
      "!Label                     _z_ ___;\n"
      "!Domain=other;\n"
      "\n"
      "#a                         CCCGGG [12]\n"
      "#'b b'_{group=x|city=Lima} CCCGGA [12]\n"
      "!Label                     ______;\n";
  EXPECT_EQ(Export(*d, o, "x.kst"), expected);
}

// Names that a plain token would change (blanks, underscores, quotes, brackets, a leading digit) come back
// from the native reader as they were, sequential and interleaved, with the metadata after them.
TEST(SeqDataExportTest, NativeNamesReadBackAsWritten) {
  test::TScopedSeqExplorerState vs;
  const std::vector<TTaxonSpec> taxa = {
      {"Homo sapiens", "ACGTACGTAC", "", true},    {"under_score", "ACGTTCGTAC", "g1", true},
      {"O'Brien's", "ACCTACGTAC", "", true},       {"a [b] (c), d", "ACGTACGAAC", "", true},
      {"2 leading digit", "TCGTACGAAC", "", true}, {"plain", "GCGTACGAAC", "", true},
  };
  auto d = test::BuildSeqData(taxa, true, false);
  // Ten sites at four per line make three blocks when interleaved, so each quoted name has to be
  // matched to its taxon repeatedly.
  for (const bool interleaved : {false, true}) {
    SCOPED_TRACE(interleaved ? "interleaved" : "sequential");
    TLexSeq r;
    r.OpenText(Export(*d, Options(sefKest, 4, interleaved), "names.kst"));
    r.ReadHeader();
    r.Read();
    ASSERT_EQ(r.NoOfTaxa, static_cast<int>(taxa.size()));
    for (int i = 0; i < r.NoOfTaxa; ++i) {
      EXPECT_EQ(r.GetOtuName(i), taxa[static_cast<size_t>(i)].Name);
      EXPECT_EQ(r.GetSequence(i), taxa[static_cast<size_t>(i)].Seq);
    }
    // The group must come back separately, not as a tail on the name, which the comparison above
    // would also catch.
    EXPECT_EQ(r.GetGroupName(1), "g1");
  }
}

// The native and NEXUS readers take names alike but for letter case for one taxon, so the writers tell them
// apart (and say so) rather than write a file their own reader refuses or reads as fewer taxa.
TEST(SeqDataExportTest, NamesAlikeButForCaseAreWrittenApart) {
  test::TScopedSeqExplorerState vs;
  const std::vector<TTaxonSpec> taxa = {
      {"Mus musculus", "ACGTACGTAC", "", true},
      {"Rattus", "ACGTTCGTAC", "", true},
      {"mus MUSCULUS", "ACCTACGTAC", "", true},
  };
  auto d = test::BuildSeqData(taxa, true, false);
  using TRead = std::vector<std::pair<std::string, std::string>>;
  // The header has to be read before the sequences. The rows keep file order, which the checks
  // below rely on.
  const auto native = [](const std::string& text) {
    TLexSeq r;
    r.OpenText(text);
    r.ReadHeader();
    r.Read();
    TRead rows;
    for (int i = 0; i < r.NoOfTaxa; ++i) rows.emplace_back(r.GetOtuName(i), r.GetSequence(i));
    return rows;
  };
  // Without a characters block the result is empty, and the row count check below then fails.
  const auto nexus = [](const std::string& text) {
    TNexusFile f(false);
    f.SetText(text);
    EXPECT_TRUE(f.Parse()) << f.ErrorMessage;
    TRead rows;
    if (const TCharactersBlock* b = f.ActiveCharactersBlock())
      for (int32_t i = 0; i < b->SequenceCount(); ++i) rows.emplace_back(b->TaxonNames[i], b->Sequences[i]);
    return rows;
  };
  // Pairs each format with its own reader, so that both go through the same checks.
  const struct {
    TSeqExportFormat Format;
    const char* File;
    std::function<TRead(const std::string&)> Read;
  } cases[] = {{sefKest, "alike.kst", native}, {sefNexus, "alike.nex", nexus}};
  for (const auto& c : cases) {
    for (const bool interleaved : {false, true}) {
      SCOPED_TRACE(std::string(c.File) + (interleaved ? " interleaved" : " sequential"));
      // Clears earlier messages so that the text examined below belongs to this export.
      test::RecordingUI().Clear();
      const TRead rows = c.Read(Export(*d, Options(c.Format, 4, interleaved), c.File));
      ASSERT_EQ(rows.size(), 3u);
      EXPECT_EQ(rows[0].first, "Mus musculus");
      // The first of the alike names stays as it is and the later one gets "(2)", with its own
      // letter case kept.
      EXPECT_EQ(rows[2].first, "mus MUSCULUS(2)");
      // Comparing residues row by row shows that the two alike taxa were neither merged nor
      // swapped.
      for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].second, taxa[i].Seq);
      EXPECT_NE(test::RecordingUI().LastText().find("\"mus MUSCULUS\" is written as \"mus MUSCULUS(2)\""),
                std::string::npos)
          << test::RecordingUI().LastText();
    }
  }
}

TEST(SeqDataExportTest, SiteChoices) {
  test::TScopedSeqExplorerState vs;
  //                 positions: 123 123 nc
  auto d = test::BuildSeqData({{"a", "ATG-AA?CG", "", true}, {"b", "ATGCAATCG", "", true}}, true, true,
                              {{"g", "", 0, 5}, {"n", "", 6, 8, false}});
  struct TCase {
    const char* What;
    std::function<void(TSeqExportOptions&)> Set;
    std::string A, B;
  };
  // A site is dropped for all taxa as soon as one has the unwanted symbol: the gap at site 3 of
  // "a" also takes the C of "b", and the "?" at site 6 takes its T. In the last case sites 0, 1, 3
  // and 4 remain, giving AT-A and ATCA.
  const std::vector<TCase> cases = {
      {"all", [](TSeqExportOptions&) {}, "ATG-AA?CG", "ATGCAATCG"},
      {"no gaps", [](TSeqExportOptions& o) { o.ExcludeGaps = true; }, "ATGAA?CG", "ATGAATCG"},
      {"no missing", [](TSeqExportOptions& o) { o.ExcludeMissing = true; }, "ATG-AACG", "ATGCAACG"},
      {"no 3rd, no noncoding",
       [](TSeqExportOptions& o) {
         o.IsCoding = true;
         o.Exclude3rdPos = true;
         o.ExcludeNoncoding = true;
       },
       "AT-A", "ATCA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSeqExportOptions o = Options(sefFasta, 80, false);
    c.Set(o);
    EXPECT_EQ(Export(*d, o, "x.fas"), ">a\n" + c.A + "\n>b\n" + c.B + "\n");
  }

  // Only highlighted sites, whole codons kept: one highlighted site brings its codon; non-coding sites go.
  vs.State.CurAttrIndex = saConserved;
  // Highlighting is set by hand on site 4, the middle of codon 3-5, and on site 7, which is
  // non-coding. CurAttrIndex above makes this attribute the highlighted one.
  d->SiteAttrs[4] |= SiteAttrBit(saConserved);
  d->SiteAttrs[7] |= SiteAttrBit(saConserved);
  TSeqExportOptions o = Options(sefFasta, 80, false);
  o.IsCoding = true;
  o.KeepFullCodons = true;
  o.IncludeHighlighted = true;
  o.IncludeUnhighlighted = false;
  EXPECT_EQ(Export(*d, o, "x.fas"), ">a\n-AA\n>b\nCAA\n");
  // Without whole codons the two highlighted sites stand alone, 4 and 7, and the non-coding one is
  // no longer dropped.
  o.KeepFullCodons = false;
  EXPECT_EQ(Export(*d, o, "x.fas"), ">a\nAC\n>b\nAC\n");
  // The complement: sites 4 and 7 are left out and the other seven stay in order.
  o.IncludeHighlighted = false;
  o.IncludeUnhighlighted = true;
  EXPECT_EQ(Export(*d, o, "x.fas"), ">a\nATG-A?G\n>b\nATGCATG\n");

  // Nothing left: refused before any file is made.
  TSeqExportOptions none = Options(sefFasta, 80, false);
  // Site 0 has a gap and site 1 a missing base, both in "a", so the two filters together remove
  // both sites.
  none.ExcludeGaps = true;
  none.ExcludeMissing = true;
  auto bare = test::BuildSeqData({{"a", "-?", "", true}, {"b", "AC", "", true}}, true, false);
  const auto dir = test::MakeTempDir();
  try {
    bare->WriteExportToFile(none, (dir / "n.fas").string(), nullptr, nullptr);
    // Reached only if no exception was thrown.
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), kNoSitesToExportMessage);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "n.fas"));
}

// The explorer's "Use Identical Symbol" view does not reach the file: only the export's own choice does.
// A name of ten or more characters makes the PHYLIP file relaxed, every name set off by a blank.
TEST(SeqDataExportTest, PhylipNamesIdenticalSymbolAndNumbers) {
  test::TScopedSeqExplorerState vs;
  vs.State.UseIdenticalSymbol = true;
  auto d = test::BuildSeqData({{"tenchars10", "A-CGT", "", true}, {"elevenchars", "A-CGA", "", true}}, true,
                              false);
  // The names have ten and eleven characters, so both are padded to twelve columns. The view asks
  // for identical symbols but the options do not, and the residues are written out in full.
  TSeqExportOptions phylip = Options(sefPhylip, 80, false);
  EXPECT_EQ(Export(*d, phylip, "x.phy"), "2 5\ntenchars10  A-CGT\nelevenchars A-CGA\n");
  phylip.UseIdenticalSymbol = true;
  // The second taxon is compared with the first: A, C and G match and become ".", the final A
  // differs, and the shared gap stays "-" instead of turning into the symbol.
  EXPECT_EQ(Export(*d, phylip, "x.phy"), "2 5\ntenchars10  A-CGT\nelevenchars .-..A\n");
  auto shortNames =
      test::BuildSeqData({{"nine_char", "A-CGT", "", true}, {"b", "A-CGA", "", true}}, true, false);
  // With names under ten characters the residues start in column eleven, and later blocks carry
  // ten blanks in place of the names.
  EXPECT_EQ(Export(*shortNames, Options(sefPhylip, 3, true), "s.phy"),
            "2 5\nnine_char A-C\nb         A-C\n\n          GT\n          GA\n");
  // An underscore in an unquoted NEXUS name stands for a blank, so this name is quoted; the quotes
  // count towards the padding of the other name.
  EXPECT_EQ(Export(*shortNames, Options(sefNexusPaup3, 80, false), "s.nex"),
            "#NEXUS\n[ Title Export test]\nbegin data;\n   dimensions ntax=2 nchar=5;\n"
            "   format missing=? gap=- datatype=nucleotide;\n   matrix\n\n"
            "'nine_char' A-CGT\nb           A-CGA\n;\nend;\n");
  // Three sites per line split the five sites into blocks of 3 and 2. The numbers above and at the
  // line ends sit in square brackets, which NEXUS treats as comments, and matchchar is declared
  // because the symbol is in use.
  TSeqExportOptions o = Options(sefNexusPaup3, 3, true);
  o.UseIdenticalSymbol = true;
  o.SiteNumbersOnTop = true;
  o.SiteNumbersAtLineEnd = true;
  EXPECT_EQ(Export(*d, o, "x.nex"),
            "#NEXUS\n[ Title Export test]\nbegin data;\n   dimensions ntax=2 nchar=5;\n"
            "   format missing=? gap=- matchchar=. datatype=nucleotide interleave;\n   matrix\n\n"
            "[           123]\n"
            "tenchars10  A-C [3]\n"
            "elevenchars .-. [3]\n"
            "\n"
            "[           45]\n"
            "tenchars10  GT [5]\n"
            "elevenchars .A [5]\n"
            ";\nend;\n");
}

TEST(SeqDataExportTest, SpreadsheetsAndCancel) {
  test::TScopedSeqExplorerState vs;
  auto d = test::BuildSeqData(kTaxa, true, false);
  const auto dir = test::MakeTempDir();
  TSeqExportOptions o = Options(sefXls, 80, false);
  EXPECT_TRUE(d->WriteExportToFile(o, (dir / "s.xlsx").string(), nullptr, nullptr));
  // The requested path ended in .xlsx, but the file takes the extension of the chosen format.
  EXPECT_TRUE(std::filesystem::exists(dir / "s.xls"));

  o.SetExportFormat(sefCsv);
  // With saving off and a workbook supplied, the export fills the caller's workbook and makes no
  // file of its own.
  o.SaveWorkbook = false;
  TExcelWrite book("Sequence Data");
  EXPECT_TRUE(d->WriteExportToFile(o, (dir / "s.csv").string(), &book, nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir / "s.csv"));
  auto csv = book.GetCsvList();
  ASSERT_GE(csv->Count(), 2);
  // Row 0 comes before the taxa, so row 1 is the first taxon: name with metadata, then one residue
  // per cell. The 23 characters cover the name and three residues.
  EXPECT_EQ((*csv)[1].substr(0, 23), "alpha_{group=g1},A,C,G,");

  int calls = 0;
  // Returns true on the second report to cancel partway, after one has been let through.
  d->OnProgress = [&](int, const std::string& text) {
    EXPECT_EQ(text, "Exporting...");
    return ++calls == 2;
  };
  // Cancelling gives a false result rather than an exception, leaves no partial file behind, and
  // stops further progress reports, so the count stays at 2.
  EXPECT_FALSE(
      d->WriteExportToFile(Options(sefFasta, 80, false), (dir / "c.fas").string(), nullptr, nullptr));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "c.fas"));
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// First the defaults of a new options object, then that each format code raises its own flag and
// no other.
TEST(SeqExportOptionsTest, DefaultsFormatFlagsAndCodes) {
  TSeqExportOptions o;
  EXPECT_EQ(o.ExportFormat, sefKest);
  EXPECT_TRUE(o.IsKest);
  EXPECT_TRUE(o.IsNucData && o.Interleaved && o.IncludeHighlighted && o.IncludeUnhighlighted &&
              o.ShowPleaseWait);
  EXPECT_FALSE(o.IsCoding || o.CodonBlocks || o.KeepFullCodons || o.ExcludeGaps || o.SiteNumbersOnTop);
  EXPECT_EQ(o.SitesPerLine, 80);

  struct TCase {
    uint8_t Code;
    bool TSeqExportOptions::*Flag;  // null: no flag
    bool Spreadsheet;
  };
  // Two codes share the IsNexus flag, and the text format has none, so its null pointer matches no
  // entry of the flag list.
  const TCase cases[] = {{sefNexusPaup4, &TSeqExportOptions::IsNexus, false},
                         {sefNexusPaup3, &TSeqExportOptions::IsNexusPaup3, false},
                         {sefFasta, &TSeqExportOptions::IsFasta, false},
                         {sefPhylip, &TSeqExportOptions::IsPhylip, false},
                         {sefXls, &TSeqExportOptions::IsXls, true},
                         {sefXlsx, &TSeqExportOptions::IsXlsx, true},
                         {sefOds, &TSeqExportOptions::IsOds, true},
                         {sefCsv, &TSeqExportOptions::IsCsv, true},
                         {sefText, nullptr, false},
                         {sefNexus, &TSeqExportOptions::IsNexus, false},
                         {sefKest, &TSeqExportOptions::IsKest, false}};
  const bool TSeqExportOptions::*all[] = {
      &TSeqExportOptions::IsNexus,  &TSeqExportOptions::IsNexusPaup3, &TSeqExportOptions::IsKest,
      &TSeqExportOptions::IsPhylip, &TSeqExportOptions::IsXls,        &TSeqExportOptions::IsXlsx,
      &TSeqExportOptions::IsOds,    &TSeqExportOptions::IsCsv,        &TSeqExportOptions::IsFasta};
  // The same object goes through all the codes, so a flag left over from the previous one would
  // show up in the inner loop.
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Code));
    o.SetExportFormat(c.Code);
    EXPECT_EQ(o.ExportFormat, c.Code);
    EXPECT_EQ(o.IsSpreadsheetFormat(), c.Spreadsheet);
    for (auto flag : all) EXPECT_EQ(o.*flag, flag == c.Flag);
  }
  // The code already set keeps whatever flags the caller set since.
  o.SetExportFormat(sefPhylip);
  // This flag does not belong to the PHYLIP code. If setting the same code again reset the flags,
  // it would be lost.
  o.IsFasta = true;
  o.SetExportFormat(sefPhylip);
  EXPECT_TRUE(o.IsFasta && o.IsPhylip);
}

// An ampersand that already begins an entity is escaped like any other, so "&amp;" becomes
// "&amp;amp;". The entities produced for quotes and angle brackets must not be escaped a second
// time.
TEST(SeqExportOptionsTest, XmlEscapeEscapesEachCharacterOnce) {
  EXPECT_EQ(XmlEscape("R&D \"tree\" <a> &amp;"), "R&amp;D &quot;tree&quot; &lt;a&gt; &amp;amp;");
  EXPECT_EQ(XmlEscape("plain"), "plain");
  EXPECT_EQ(XmlEscape(""), "");
}

TEST(SeqExportOptionsTest, SiteListOverridesUsedFlagsButNotFilters) {
  test::TScopedSeqExplorerState vs;
  auto d = test::BuildSeqData({{"a", "AC-GTA", "", true}, {"b", "ACCGTT", "", true}}, true, false,
                              {{"one", "", 0, 2, false}, {"two", "", 3, 5, false}});
  // With the first domain unused, sites 0-2 drop out and only 3-5 are exported.
  d->AllDomainInfo->GetItem(0)->IsUsed = false;
  TSeqExportOptions o = Options(sefFasta, 80, false);
  EXPECT_EQ(Export(*d, o, "u.fas"), ">a\nGTA\n>b\nGTT\n");
  // An explicit list brings back sites 0-2 of the unused domain and leaves out 3 and 4, which are
  // in use.
  o.Sites = {0, 1, 2, 5};
  EXPECT_EQ(Export(*d, o, "s.fas"), ">a\nAC-A\n>b\nACCT\n");
  // The gap filter still applies to listed sites: site 2 has a gap in "a", so sites 0, 1 and 5
  // remain.
  o.ExcludeGaps = true;
  EXPECT_EQ(Export(*d, o, "g.fas"), ">a\nACA\n>b\nACT\n");
  // The list overrides the domain's flag for the export without changing the flag itself.
  EXPECT_FALSE(d->AllDomainInfo->GetItem(0)->IsUsed);
}

}  // namespace
}  // namespace kest
