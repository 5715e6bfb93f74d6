/*
 * Puts texts, fixtures and generated alignments through the reader of native sequence files and
 * compares the names, groups, domains, labels and rows, or the exact error message, that come out.
 * The order of calls is fixed: open a source, ReadHeader, set the data type by hand if the header
 * gave none, then Read or TakeRows. Line numbers in the expected messages rest on the length of
 * the head put before the rows. Counts that contradict the header raise a question; tests that
 * answer it through the shared recording UI clear that first. Large cases read one alignment by
 * several routes and expect equal rows.
 */
#include "formats/LexSeq.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/GeographicalInfo.h"
#include "formats/FormatConvertToKest.h"
#include "formats/NativeFileRead.h"
#include "support/HeapPeak.h"
#include "support/TestSupport.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace lex_seq_test {

// As the program reads: a question the reader stops at is asked through the UI services.
std::unique_ptr<TLexSeq> ReadText(const std::string& text) {
  // The first callable hands over a reader with its text opened but nothing read; header and rows
  // are read in the second, where a question can stop them.
  return ReadNativeSequenceAsking(
      [&] {
        auto r = std::make_unique<TLexSeq>();
        r->OpenText(text);
        return r;
      },
      [](TLexSeq& r) {
        r.ReadHeader();
        r.Read();
      });
}

// Reads without the asking road: a fixture whose declared counts were wrong would end in an
// EReadQuestion here, not in a recorded dialog.
std::unique_ptr<TLexSeq> ReadFixture(const std::string& name) {
  auto r = std::make_unique<TLexSeq>();
  r->OpenFile(test::DataPath("formats/native/" + name).string());
  r->ReadHeader();
  r->Read();
  return r;
}

// Gives the message of a failed reading, or "(read)" for a successful one. Tests of accepted input
// compare with "(read)" too, so that an unexpected refusal shows its message in the test output.
std::string ErrorOf(const std::string& text) {
  try {
    ReadText(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

const std::string kHead = "#kest\n!Title t;\n!Format DataType=Nucleotide;\n";

TEST(LexSeq, ExampleFileReadsAsThreeTaxaOfTwelveSitesInOneCodingDomain) {
  auto r = ReadFixture("example.kst");
  EXPECT_EQ(r->Title, "Two genes");
  EXPECT_EQ(r->DataType, snNucleotide);
  ASSERT_EQ(r->NoOfTaxa, 3);
  ASSERT_EQ(r->NoOfSites, 12);
  EXPECT_EQ(r->BlockCount, 1);
  EXPECT_EQ(r->GetOtuName(0), "Human");
  EXPECT_EQ(r->GetOtuName(2), "Mouse");
  EXPECT_EQ(r->GetSequence(0), "ATGGCCTTAGGA");
  EXPECT_EQ(r->GetSequence(1), "ATGACCTCAGGA");
  EXPECT_EQ(r->GetSequence(2), "ATG-CATTA??A");
  EXPECT_EQ(r->GetGroupName(0), "G1");
  EXPECT_FALSE(r->IsOutgroupTaxon(0));
  EXPECT_TRUE(r->IsOutgroupTaxon(2));
  EXPECT_EQ(r->GetGroupName(2), "outgroup");
  // One domain covers the whole alignment. Sites count from 0 and ToSite is inclusive, so twelve
  // sites run from 0 to 11.
  ASSERT_EQ(r->NoOfDomains(), 1);
  const TDomainInfo* d = r->AllDomainInfo->GetItem(0);
  EXPECT_EQ(d->Name, "Data");
  EXPECT_TRUE(d->IsCoding);
  EXPECT_EQ(d->CodonStart, 0);
  EXPECT_EQ(d->FromSite, 0);
  EXPECT_EQ(d->ToSite, 11);
  // The marks are looked up after this call. They point at the very object held in AllDomainInfo,
  // which is why the checks compare pointers.
  r->BuildSiteDomainMarks();
  EXPECT_EQ(r->SiteDomainMarks->GetDomainMark(0), d);
  EXPECT_EQ(r->SiteDomainMarks->GetDomainMark(11), d);
  EXPECT_EQ(r->Information.Values("NSites"), "12");
}

// Any name comes back as itself through the quoted form; plain tokens keep the format's own rules.
TEST(LexSeq, QuotedNamesReadBackExactly) {
  const std::vector<std::string> names = {"O'Brien's_seq",
                                          "Quote\"d\"_name",
                                          "Homo sapiens A",
                                          "under_score__x",
                                          "Caf\xc3\xa9_Z\xc3\xbcrich",
                                          "brack[et]_(paren)",
                                          "comma,sep",
                                          "#hash!bang;",
                                          "''",
                                          "plain",
                                          "A.b-2"};
  // Each name goes through NativeTaxonToken, so the test covers writer and reader together: a
  // character the writer fails to quote would come back changed or break the line.
  std::string text = kHead;
  for (const std::string& n : names) text += "#" + NativeTaxonToken(n) + "  ACGT\n";
  auto r = ReadText(text);
  ASSERT_EQ(r->NoOfTaxa, static_cast<int32_t>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(r->GetOtuName(static_cast<int32_t>(i)), names[i]);
  EXPECT_EQ(NativeTaxonToken("plain"), "plain");
  EXPECT_EQ(NativeTaxonToken("a_b"), "'a_b'");  // unquoted, the underscore would read as a blank
  // Inside quotes an apostrophe is written twice, which keeps it apart from the closing quote.
  EXPECT_EQ(NativeTaxonToken("it's"), "'it''s'");

  // The second block repeats the quoted names without their braces. Groups from the first block
  // must stay, and the rows must join: ACGT and TTTT give ACGTTTTT.
  r = ReadText(kHead +
               "#'a b'{group=G1|year=2001} ACGT\n#'c''d'{outgroup} ACGA\n#'a b' TTTT\n#'c''d' AAAA\n");
  ASSERT_EQ(r->NoOfTaxa, 2);
  EXPECT_EQ(r->GetGroupName(0), "G1");
  EXPECT_TRUE(r->IsOutgroupTaxon(1));
  EXPECT_EQ(r->GetOtuName(1), "c'd");
  EXPECT_EQ(std::string(r->GetSequence(0)), "ACGTTTTT");

  // The search for the closing quote stops at the line end. Otherwise the name would swallow the
  // next taxon and the error would be reported too far down.
  EXPECT_EQ(ErrorOf(kHead + "#'open name ACGT\n#b ACGT\n"),
            "A quoted taxon name must end with ' on its line (in line 4)");
}

TEST(LexSeq, SequentialAndInterleavedLayouts) {
  // Taxon a continues on a second line, 5 + 5 sites. In c the bracketed comment stands in the
  // middle of the residues and is dropped: AC-TA and CGT?C make ten sites again.
  auto seq = ReadText(kHead + "#a ACGTA\nCGTAC\n#b ACGTACGTAC\n#c AC-TA[x]CGT?C\n");
  EXPECT_EQ(seq->NoOfTaxa, 3);
  EXPECT_EQ(seq->NoOfSites, 10);
  EXPECT_EQ(seq->SequenceList.size(), 3u);
  EXPECT_EQ(seq->GetSequence(2), "AC-TACGT?C");

  // Two blocks of 6 and 4 sites. The second writes A for a, so names match regardless of case.
  // Points are resolved against the first row: all of c is points, and it comes back as a's ten
  // residues.
  auto inter = ReadText(kHead + "#a ACGTAC\n#b ACG.AC\n#c ......\n\n#A GTAC\n#b G.AC\n#c ....\n");
  EXPECT_EQ(inter->NoOfSites, 10);
  EXPECT_EQ(inter->BlockCount, 1);
  EXPECT_EQ(inter->GetSequence(1), "ACGTACGTAC");
  EXPECT_EQ(inter->GetSequence(2), "ACGTACGTAC");
  // Three taxa have the indices 0 to 2; the next one throws.
  EXPECT_THROW(inter->GetSequence(3), EKestError);
}

TEST(LexSeq, GenesDomainsAndLabels) {
  // The four blocks are 6, 4, 3 and 2 sites wide, 15 in all. Sites 0-5 come before any gene, 6-9
  // belong to g1, 10-12 follow the DomainEnd and belong to nothing, and 13-14 are cytb_first.
  auto r = ReadText(kHead +
                    "#a ACGTAC\n#b ACGTAC\n!Label ++_*;\n"
                    "!Gene=g1;\n#a ACGT\n#b ACGT\n!Label *;\n"
                    "!Domain=d1 Property=DomainEnd;\n#a AAA\n#b AAA\n"
                    "!Gene=cytb Domain=cytb_first Property=Exon CodonStart=2;\n#a CC\n#b CC\n");
  EXPECT_EQ(r->NoOfSites, 15);
  ASSERT_EQ(r->NoOfDomains(), 2);
  const TDomainInfo* g1 = r->AllDomainInfo->GetItem(0);
  // A gene given without a Domain gets a domain named after it, with " data" appended.
  EXPECT_EQ(g1->Name, "g1 data");
  EXPECT_EQ(g1->GeneName, "g1");
  EXPECT_EQ(g1->FromSite, 6);
  EXPECT_EQ(g1->ToSite, 9);
  EXPECT_FALSE(g1->IsCoding);
  const TDomainInfo* c = r->AllDomainInfo->GetItem(1);
  EXPECT_EQ(c->Name, "cytb_first");
  EXPECT_EQ(c->GeneName, "cytb");
  EXPECT_EQ(c->FromSite, 13);
  EXPECT_EQ(c->ToSite, 14);
  EXPECT_TRUE(c->IsCoding);
  // The file counts codon positions from 1 and the reader stores them from 0, so CodonStart=2
  // becomes 1.
  EXPECT_EQ(c->CodonStart, 1);
  // The label line ++_* marks sites 0, 1 and 3, since an underscore holds a place without a label.
  // The second label line starts at its own block's first site, 6, which makes four labels in all.
  ASSERT_EQ(r->LabelCount(), 4);
  EXPECT_EQ(r->LabelSite(0), 0);
  EXPECT_EQ(r->LabelChar(0), '+');
  EXPECT_EQ(r->LabelSite(2), 3);
  EXPECT_EQ(r->LabelChar(2), '*');
  EXPECT_EQ(r->LabelSite(3), 6);
  r->BuildSiteDomainMarks();
  // Site 5 is the last before g1 and site 10 the first after its end. Both edges are checked
  // because an end taken as exclusive, or one site too far, would show just there.
  EXPECT_EQ(r->SiteDomainMarks->GetDomainMark(5), nullptr);
  EXPECT_EQ(r->SiteDomainMarks->GetDomainMark(6), g1);
  EXPECT_EQ(r->SiteDomainMarks->GetDomainMark(10), nullptr);
  EXPECT_EQ(r->SiteDomainMarks->GetDomainMark(14), c);
  EXPECT_EQ(r->SiteDomainMarks->GetLabel(1), '+');
  // The underscore's site reads as a blank, not as an underscore.
  EXPECT_EQ(r->SiteDomainMarks->GetLabel(2), ' ');

  // The names of a closing command do not name the next region.
  auto e =
      ReadText(kHead + "!Gene=g1;\n#a AC\n!Gene=g2 Domain=d2 Property=DomainEnd;\n#a AC\n!Gene=g3;\n#a A\n");
  // g1 covers sites 0-1. Sites 2-3 follow the closing command and belong to no domain, though it
  // names g2 and d2, so g3 starts at site 4 as the second domain.
  ASSERT_EQ(e->NoOfDomains(), 2);
  EXPECT_EQ(e->AllDomainInfo->GetItem(1)->Name, "g3 data");
  EXPECT_EQ(e->AllDomainInfo->GetItem(1)->FromSite, 4);

  // A codon has three positions, so a start of 4 is refused at the command itself, before any row
  // is read.
  EXPECT_EQ(ErrorOf(kHead + "!Gene=g1 CodonStart=4;\n#a ACGT\n"), "Invalid Property (in line 4)");
}

TEST(LexSeq, FormatSymbolsAndDataTypes) {
  // The missing symbol is kept in lower case: an upper-case X is then no valid base.
  EXPECT_EQ(ErrorOf("#kest\n!Format DataType=Nucleotide Missing=X;\n#a ACxT\n#b ACXT\n"),
            "Invalid base found: X (in line 4)");
  // With N as the missing symbol, the lower-case n in the row is accepted.
  EXPECT_EQ(ErrorOf("#kest\n!Format DataType=Nucleotide Missing=N;\n#a ACnT\n"), "(read)");
  EXPECT_EQ(ErrorOf("#kest\n!Format DataType=Protein Missing=B;\n"), "Invalid Property (in line 2)");
  auto p = ReadText("#kest\n!Format DataType=Protein Indel=- Missing=X;\n#a MKV*x-\n#b MKWAYL\n");
  EXPECT_EQ(p->DataType, snProtein);
  // The residues come back as written: the * and the lower-case x are neither dropped nor turned
  // into capitals.
  EXPECT_EQ(p->GetSequence(0), "MKV*x-");
  EXPECT_EQ(ErrorOf("#kest\n!Format DataType=Protein;\n#a MKJ\n"), "Invalid base found: J (in line 3)");
  EXPECT_EQ(ErrorOf("#KEST\n!Format DataType=RNA Identical=I Indel=Z;\n#a ACGU\n#b iizU\n"), "(read)");
  EXPECT_EQ(ErrorOf("# kest\n!Title abc [x];\n!Format DataType=DNA;\n#a ????\n"), "(read)");
  auto t = ReadText("# kest\n!Title abc [x];\n!Description  about it ;\n!Format DataType=DNA;\n#a A\n");
  // Brackets are comments among the residues but part of the text in a title. The description
  // loses the blanks around it.
  EXPECT_EQ(t->Title, "abc [x]");
  EXPECT_EQ(t->Description, "about it");
}

TEST(LexSeq, OldTitleHeaderWithAnyLineEnd) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    const std::string e = eol;
    TLexSeq r;
    // The old form has its title on the signature line, and the line of free text after it must be
    // passed over on the way to the first taxon.
    r.OpenText("#kest Title  An old file;" + e + "anything" + e + "#a ACGT" + e + "#b ACGA" + e);
    r.ReadHeader();
    EXPECT_EQ(r.Title, "An old file");
    // No Format statement gives the type here, so it is set between the two calls; the rows are
    // checked against it.
    r.DataType = snNucleotide;
    r.Read();
    EXPECT_EQ(r.NoOfTaxa, 2);
    EXPECT_EQ(r.GetSequence(1), "ACGA");
  }
}

// The reader asks nobody: a declared count that differs stops it with the question, an answer given up
// front decides, and the reading road asks the question and reads on with the answer.
TEST(LexSeq, DeclaredCountsStopTheReaderWithTheirQuestion) {
  const struct {
    const char* Text;
    const char* Sentence;
    int32_t Sites, Taxa;
  } rows[] = {
      {"#kest\n!Format DataType=Nucleotide NSites=100;\n#a ACGT\n#b ACGT\n",
       "The specified number of sites in the format statement (100) does not match the number of sites found "
       "by Kest (4).",
       4, 2},
      {"#kest\n!Format DataType=Nucleotide NTaxa=4;\n#a ACGT\n#b ACGT\n#c ACGT\n",
       "The specified number of sequences in the format statement (4) does not match the number of sequences "
       "found by Kest (3).",
       4, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Sentence);
    const std::string question =
        std::string(r.Sentence) + "  Ignore the difference and proceed with what Kest read?";
    // Cleared up front so that the empty log further down proves that none of the direct readings
    // asked anything.
    test::RecordingUI().Clear();
    const auto readWith = [&](const TReadAnswers& answers) {
      TLexSeq reader;
      reader.Answers = answers;
      reader.OpenText(r.Text);
      reader.ReadHeader();
      reader.Read();
      // Packs both counts into one number for a single comparison: 4 sites and 2 taxa give 402.
      return reader.NoOfSites * 100 + reader.NoOfTaxa;
    };
    try {
      readWith({});
      ADD_FAILURE() << "read without its answer";
    } catch (const EReadQuestion& stop) {
      EXPECT_EQ(stop.Question.Caption, "Warning");
      EXPECT_EQ(stop.Question.Text, question);
      EXPECT_EQ(stop.Question.DlgType, mtConfirmation);
      EXPECT_EQ(stop.Question.DefaultButton, mbYes);
    }
    // An answer is found by the full text of its question, so a change in the wording leaves the
    // prepared answer unmatched.
    EXPECT_EQ(readWith({{question, true}}), r.Sites * 100 + r.Taxa);
    try {
      // A No ends the reading with the bare sentence, without the question after it and without a
      // line number.
      readWith({{question, false}});
      ADD_FAILURE() << "No read on";
    } catch (const EKestError& e) {
      EXPECT_EQ(std::string(e.what()), r.Sentence);
    }
    EXPECT_TRUE(test::RecordingUI().Log().empty());

    // The road asks once, in the same words, and reads on with Yes.
    test::RecordingUI().QueueAnswer(mrYes);
    const auto read = ReadText(r.Text);
    EXPECT_EQ(read->NoOfSites, r.Sites);
    EXPECT_EQ(read->NoOfTaxa, r.Taxa);
    ASSERT_EQ(test::RecordingUI().Log().size(), 1u);
    const auto asked = test::RecordingUI().Log()[0];
    EXPECT_EQ(asked.Caption, "Warning");
    EXPECT_EQ(asked.Text, question);
    EXPECT_EQ(asked.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(asked.DefaultResult, mrYes);

    // Rows taken from a conversion's entries meet the question before they are moved, so the reading that
    // follows the answer takes them again.
    std::istringstream text(r.Text);
    // Takes the text apart as a conversion would deliver it: "#a ACGT" becomes the entry "a=ACGT",
    // and lines without a taxon go to the header. The signature "#kest" also starts with a hash,
    // but has no blank after it and so stays in the header.
    std::string header, line;
    TStringList entries;
    while (std::getline(text, line)) {
      const size_t blank = line.find(' ');
      if (line.rfind('#', 0) == 0 && blank != std::string::npos)
        entries.Add(line.substr(1, blank - 1) + "=" + line.substr(blank + 1));
      else
        header += line + "\n";
    }
    const std::string entriesText = entries.Text();
    // Every call makes a new reader but passes the same entries, so what one call does to them is
    // seen by the next.
    const auto takeWith = [&](const TReadAnswers& answers) {
      TLexSeq reader;
      reader.Answers = answers;
      reader.OpenText(header);
      reader.ReadHeader();
      EXPECT_TRUE(reader.TakeRows(entries));
      return reader.NoOfSites * 100 + reader.NoOfTaxa;
    };
    // Stopped by the question, TakeRows must leave the entries as they were. The text is compared
    // before the successful call, which may empty them.
    EXPECT_THROW(takeWith({}), EReadQuestion);
    EXPECT_EQ(entries.Text(), entriesText);
    EXPECT_EQ(takeWith({{question, true}}), r.Sites * 100 + r.Taxa);
  }
}

// The header's site count is a claim: reading reserves what the file holds (within the reader's own
// fixed buffers), never a row of the declared width per taxon.
TEST(LexSeq, ADeclaredWidthReservesNothing) {
  if (!test::HeapIsCounted()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
  // The same three rows of four sites, once sequential and once in two interleaved blocks, as room
  // for rows might be reserved on either path.
  for (const char* layout : {"#a ACGT\n#b ACGT\n#c ACGT\n", "#a AC\n#b AC\n#c AC\n\n#a GT\n#b GT\n#c GT\n"}) {
    test::RecordingUI().Clear();
    // The claimed two billion sites differ from the four found, so the reading asks its question
    // and needs this Yes to finish.
    test::RecordingUI().QueueAnswer(mrYes);
    std::unique_ptr<TLexSeq> r;
    // Making the reader is measured along with the reading. r is declared outside so that the
    // result outlives the measurement and can be checked.
    const std::size_t peak = test::PeakHeapOf([&] {
      r = ReadText(std::string("#kest\n!Format DataType=Nucleotide NSites=2000000000;\n") + layout);
    });
    EXPECT_EQ(r->NoOfSites, 4) << layout;
    // One mebibyte, where a single row of the declared width would take about two thousand times
    // as much.
    EXPECT_LT(peak, 1u << 20) << layout;
  }
}

TEST(LexSeq, FileFarLargerThanTheBufferReadsAsTheSmallOne) {
  // The same alignment once as a small interleaved file and once sequential with short lines, its size
  // several times the read buffer.
  const int taxa = 12;
  const int sites = 30000;
  std::vector<std::string> seqs(taxa);
  uint32_t x = 12345;
  for (auto& s : seqs)
    for (int i = 0; i < sites; ++i) {
      // A small generator with a fixed seed, the same on every platform because unsigned
      // arithmetic wraps. The high bits are used because the low bits of such a generator repeat
      // after a few steps.
      x = x * 1103515245u + 12345u;
      s += "ACGT-?"[(x >> 16) % 6];
    }
  std::string big = kHead;
  for (int t = 0; t < taxa; ++t) {
    big += "#taxon_" + std::to_string(t) + "\r\n";
    // 30000 sites at 70 a line make 429 lines per taxon, the last with 40 residues. Lines this
    // short, with their CR LF, make it likely that a refill falls inside a name, a row or a line
    // end.
    for (int i = 0; i < sites; i += 70) big += seqs[t].substr(i, 70) + "\r\n";
  }
  // Guards the test itself: with a larger buffer the text might fit into few refills and no longer
  // test them. The assertion after next does the same for the other text, whose single rows must
  // each fit the buffer.
  ASSERT_GT(big.size(), 3u * TTokenizer::kBufferSize);
  std::string small = kHead;
  for (int t = 0; t < taxa; ++t) small += "#taxon_" + std::to_string(t) + " " + seqs[t] + "\n";
  ASSERT_LT(seqs[0].size(), static_cast<std::size_t>(TTokenizer::kBufferSize));

  auto a = ReadText(big);
  auto b = ReadText(small);
  // The big one also as lines, streamed to the reader across many refills of its buffer.
  TStringList lines;
  lines.SetText(big);
  TLexSeq c;
  // Passed as a named list, so the lines are still there to be copied for the next reader.
  c.OpenLines(lines);
  c.ReadHeader();
  c.Read();
  // And handed over: lines are released as they are read, so the header must not go back for them.
  TLexSeq d;
  d.OpenLines(TStringList(lines));
  d.ReadHeader();
  d.Read();
  ASSERT_EQ(a->NoOfTaxa, taxa);
  ASSERT_EQ(a->NoOfSites, sites);
  ASSERT_EQ(b->NoOfSites, sites);
  ASSERT_EQ(c.NoOfSites, sites);
  ASSERT_EQ(d.NoOfSites, sites);
  // The title comes from lines that the reader may already have released by the time the rows are
  // read.
  EXPECT_EQ(d.Title, "t");
  for (int t = 0; t < taxa; ++t) {
    EXPECT_EQ(a->GetSequence(t), seqs[t]);
    EXPECT_EQ(b->GetSequence(t), seqs[t]);
    EXPECT_EQ(c.GetSequence(t), seqs[t]);
    EXPECT_EQ(d.GetSequence(t), seqs[t]);
  }
}

TEST(LexSeq, ASequenceLineLongerThanTheReadBufferReadsWhole) {
  std::string residues;
  // Just over two buffers long, so the line crosses several refills and ends off a buffer
  // boundary. The pattern repeats every 12 residues (12 more on i adds 84 + 4 = 88, a multiple of
  // 4), so a piece lost or doubled at a boundary changes the row.
  for (int i = 0; i < 2 * TTokenizer::kBufferSize + 11; ++i) residues += "ACGT"[(i * 7 + i / 3) % 4];
  auto r = ReadText(kHead + "#a " + residues + "\n#b " + residues + "\n");
  ASSERT_EQ(r->NoOfTaxa, 2);
  EXPECT_EQ(r->GetSequence(0), residues);
  EXPECT_EQ(r->GetSequence(1), residues);
}

// A plain second reader whose result serves as the reference for the native files. Wrapped lines
// are joined. The first line that is not empty must be a > header, because residues are added to
// the latest entry.
std::vector<std::pair<std::string, std::string>> ReadFasta(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::pair<std::string, std::string>> result;
  std::string line;
  while (std::getline(in, line)) {
    // getline removes the LF alone; a CR left in place would count as a residue.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>')
      result.emplace_back(line.substr(1), "");
    else
      result.back().second += line;
  }
  return result;
}

TEST(LexSeq, AlignmentWrittenByBiopythonReadsTheSameSequentialAndInterleaved) {
  const auto fasta = ReadFasta(test::DataPath("formats/native/biopython.fasta").string());
  ASSERT_EQ(fasta.size(), 7u);
  for (const char* file : {"biopython-sequential.kst", "biopython-interleaved.kst"}) {
    auto r = ReadFixture(file);
    ASSERT_EQ(r->NoOfTaxa, 7) << file;
    ASSERT_EQ(r->NoOfSites, static_cast<int32_t>(fasta[0].second.size())) << file;
    for (int t = 0; t < 7; ++t) {
      // The native files hold the names unquoted, where an underscore reads as a blank, so the
      // FASTA name is changed the same way before the comparison.
      std::string name = fasta[t].first;
      for (char& c : name)
        if (c == '_') c = ' ';
      EXPECT_EQ(r->GetOtuName(t), name) << file;
      EXPECT_EQ(r->GetSequence(t), fasta[t].second) << file << " " << name;
    }
  }
}

// Later blocks of an interleaved file mostly repeat each name as the first block wrote it, which the reader
// takes without parsing it again; every other way of writing it goes the long way. Both must give what the
// generator wrote, in files long enough for many refills of the reader's buffer.
TEST(LexSeq, InterleavedBlocksGiveTheGeneratedNamesAndRows) {
  struct TCase {
    const char* What;
    int Taxa;
    int Sites;
    std::string Eol;
    bool BlankLines;
    // The token written for taxon t in the first block and in later ones.
    std::string (*First)(int t);
    // Plain function pointers, so the lambdas in the table cannot capture anything; each builds
    // its token from t alone.
    std::string (*Later)(int t);
    // The name the reader gives.
    std::string (*Name)(int t);
  };
  // Used for the token and for the expected name alike, as a name without blanks, quotes or
  // underscores reads back unchanged.
  const auto plain = [](int t) { return "taxon" + std::to_string(t); };
  const TCase cases[] = {
      {"plain names", 300, 5000, "\n", true, plain, plain, plain},
      {"CR LF, no blank lines", 300, 2000, "\r\n", false, plain, plain, plain},
      {"later blocks in capitals", 40, 700, "\n", true, plain,
       [](int t) { return "TAXON" + std::to_string(t); }, plain},
      {"a blank after the hash", 40, 700, "\n", true, plain,
       [](int t) { return " taxon" + std::to_string(t); }, plain},
      {"groups in the first block only", 40, 700, "\n", true,
       [](int t) { return "taxon" + std::to_string(t) + "{g" + std::to_string(t % 3) + "}"; }, plain, plain},
      {"groups in every block", 40, 700, "\r\n", true,
       [](int t) { return "taxon" + std::to_string(t) + "{g" + std::to_string(t % 3) + "}"; },
       [](int t) { return "taxon" + std::to_string(t) + "{g" + std::to_string(t % 3) + "}"; }, plain},
      {"quoted names with blanks", 40, 700, "\n", true,
       [](int t) { return "'taxon " + std::to_string(t) + "'"; },
       [](int t) { return "'taxon " + std::to_string(t) + "'"; },
       [](int t) { return "taxon " + std::to_string(t); }},
      {"long names", 30, 700, "\n", true, [](int t) { return std::string(300, 'n') + std::to_string(t); },
       [](int t) { return std::string(300, 'n') + std::to_string(t); },
       [](int t) { return std::string(300, 'n') + std::to_string(t); }},
  };
  // One generator with a fixed seed serves all the cases in turn, so a failure can be repeated.
  // Adding or reordering cases changes the rows of those after it.
  std::mt19937 rng(132);
  for (const TCase& c : cases) {
    std::vector<std::string> rows(static_cast<size_t>(c.Taxa));
    for (std::string& row : rows)
      for (int s = 0; s < c.Sites; ++s) row += "ACGT-"[rng() % 5];
    // The declared counts are the true ones, so no question comes up and no answer has to be
    // queued.
    std::string text = "#kest" + c.Eol + "!Title t;" + c.Eol +
                       "!Format DataType=Nucleotide NSeqs=" + std::to_string(c.Taxa) +
                       " NSites=" + std::to_string(c.Sites) + ";" + c.Eol;
    // Copied while the text holds nothing but the header, so both versions share it.
    std::string sequential = text;
    // Blocks are 60 sites wide. 5000 sites make 84 blocks, the last with 20, so a short closing
    // block is covered too.
    for (int p = 0; p < c.Sites; p += 60) {
      for (int t = 0; t < c.Taxa; ++t) {
        // Later taxa write the identical symbol where they match the first.
        std::string piece = rows[t].substr(p, 60);
        // The first taxon keeps its residues, as the identical symbol is refused there. In the
        // others a match at every seventh place of the piece becomes a point, which mixes points
        // and residues on one line.
        if (t > 0)
          for (size_t k = 0; k < piece.size(); ++k)
            if (piece[k] == rows[0][p + k] && k % 7 == 0) piece[k] = '.';
        text += "#" + (p == 0 ? c.First(t) : c.Later(t)) + "  " + piece + c.Eol;
      }
      // Without blank lines a new block shows only by the first name coming round again.
      if (c.BlankLines) text += c.Eol;
    }
    // Each taxon once, with its first-block token and its whole row without points. This gives the
    // group names that the interleaved reading has to match.
    for (int t = 0; t < c.Taxa; ++t) sequential += "#" + c.First(t) + c.Eol + rows[t] + c.Eol;
    auto r = ReadText(text);
    auto reference = ReadText(sequential);
    ASSERT_EQ(r->NoOfTaxa, c.Taxa) << c.What;
    ASSERT_EQ(r->NoOfSites, c.Sites) << c.What;
    EXPECT_GT(r->BlockCount, 0) << c.What;
    for (int t = 0; t < c.Taxa; ++t) {
      EXPECT_EQ(r->GetOtuName(t), c.Name(t)) << c.What;
      EXPECT_EQ(r->GetGroupName(t), reference->GetGroupName(t)) << c.What;
      EXPECT_EQ(r->GetSequence(t), rows[t]) << c.What << ", taxon " << t;
    }
  }
}

TEST(LexSeq, LaterBlocksStillCheckTheirNamesAndGroups) {
  const std::string first = kHead + "#a{g1} ACGT\n#bb ACGT\n\n";
  // b is a beginning of bb, and bbb in the next check begins with it. Neither may pass for the
  // expected name, as a comparison that looked at too few characters would let happen.
  EXPECT_EQ(ErrorOf(first + "#a ACGT\n#b ACGT\n"), "Expecting Sequence bb, but found b. (in line 8)");
  EXPECT_EQ(ErrorOf(first + "#a ACGT\n#bbb ACGT\n"), "Expecting Sequence bb, but found bbb. (in line 8)");
  EXPECT_EQ(ErrorOf(first + "#a{g2} ACGT\n#bb ACGT\n"),
            "Conflicting Group designations [g1,g2 for Sequence a. (in line 7)");
  // The row is compared with the length of the first row in its own block, 3 against 4, and
  // refused on its own line.
  EXPECT_EQ(ErrorOf(first + "#a ACGT\n#bb ACG\n"), "Aligned sequences must be equal lengths. (in line 8)");
}

// The rows read, resolved, or the reading's message.
std::string RowsOrError(const std::string& text) {
  try {
    auto r = ReadText(text);
    std::string rows;
    for (int32_t t = 0; t < r->NoOfTaxa; ++t) rows += r->GetOtuName(t) + "=" + r->GetSequence(t) + "|";
    return rows;
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Later lines are taken from the buffer at once where they repeat a first-block name and hold residues
// alone: blanks, tabs and pieces on them, every line end and blank lines between blocks read as the same
// rows written sequentially, and a faulty line among them gives the message and line it always gave.
TEST(LexSeq, LaterLinesReadAsTheirRowsWithTheirLines) {
  // The expected rows have 14 sites. Each variant below reaches them in three blocks of 8, 4 and
  // 2.
  const std::string sequential = "#a ACGTACGTACGTCC\n#bb ACGTACGTACGTCA\n";
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(eol == "\n" ? "LF" : eol == "\r" ? "CR" : "CR LF");
    const std::string first = "#a ACGTACGT" + eol + "#bb ACGTACG." + eol + "  " + eol;
    for (const std::string later : {
             "#a\tAC GT  " + eol + "#bb\t\tA C.T\t" + eol + eol + "#a CC" + eol + "#bb .A" + eol,
             "#a ACGT" + eol + "#bb .CGT" + eol + " \t " + eol + eol + "#a CC" + eol + "#bb .A",
             "#a AC[x]GT" + eol + "#bb ACGT" + eol + "#a CC" + eol + "#bb \"y\" .A" + eol,
         })
      EXPECT_EQ(RowsOrError(kHead + first + later), RowsOrError(kHead + sequential)) << later;
    // A sound block after the faulty one, so the error is not simply met at the end of the text.
    // Its leading line end closes the faulty row.
    const std::string rest = eol + "#a ACGT" + eol + "#bb ACGT" + eol;
    const std::pair<std::string, std::string> faults[] = {
        {"#a ACGT" + eol + "#bb ACXT", "Invalid base found: X (in line 8)"},
        {"#a ACGT" + eol + "#bb ACG", "Aligned sequences must be equal lengths. (in line 8)"},
        {"#a AC.T" + eol + "#bb ACGT", "Cannot use identical symbol in the first sequence (in line 7)"},
        {"#a ACGT" + eol + "#c ACGT", "Expecting Sequence bb, but found c. (in line 8)"},
        {"#a{g2} ACGT" + eol + "#bb ACGT", "Conflicting Group designations [,g2 for Sequence a. (in line 7)"},
        {"#a ACGT" + eol + "#bb ACGT" + eol + eol + "#a ACGT" + eol + "#bb ACGT" + eol + eol + "#a ACGT" +
             eol + "#bb AC",
         "Aligned sequences must be equal lengths. (in line 14)"},
    };
    for (const auto& [block, message] : faults)
      EXPECT_EQ(RowsOrError(kHead + first + block + rest), message) << block;
  }
}

// A converted PHYLIP file read as the opening road reads it: the header, then the conversion's rows taken
// (takeRows) or the converted text read back. What was read, or the reading's error.
std::pair<bool, std::string> ReadConvertedPhylip(const TStringList& file, TSnTokenCode type, bool takeRows) {
  auto converter = TFormatConvertToKest::CreateFromLines(file, gm_PHYLIP);
  std::ostringstream out;
  // Declared outside the try block so that it is returned even when a later call throws.
  bool took = false;
  try {
    TLexSeq reader;
    // Converting comes first: it produces the text for the header and the Sequences that TakeRows
    // is given further down.
    reader.OpenLines(converter->ConvertOrRaise());
    reader.ReadHeader();
    // The type and symbols are set after ReadHeader and before the rows, so both routes check
    // residues by the same rules.
    reader.DataType = type;
    reader.GapSym = '-';
    reader.IdenticalSym = '.';
    reader.MissingSym = '?';
    // With takeRows false, TakeRows is not called at all. When it refuses, the same reader goes on
    // with Read, so a refusal must leave the reader at the start of its rows.
    took = takeRows && reader.TakeRows(converter->Sequences);
    if (!took) reader.Read();
    out << reader.Title << " " << reader.NoOfTaxa << " x " << reader.NoOfSites << ";";
    for (int32_t i = 0; i < reader.NoOfTaxa; ++i)
      out << reader.GetOtuName(i) << "|" << reader.GetGroupName(i) << "|" << reader.GetSpeciesName(i) << "|"
          << reader.IsOutgroupTaxon(i) << "|" << reader.GetSequence(i) << ";";
    reader.BuildSiteDomainMarks();
    // The end of the first domain shows whether both routes gave the alignment the same extent.
    out << reader.NoOfDomains() << " " << reader.AllDomainInfo->GetItem(0)->ToSite;
  } catch (const std::exception& e) {
    out << "error: " << e.what();
  }
  return {took, out.str()};
}

TStringList TextLines(std::initializer_list<std::string> lines) {
  return TStringList(lines);
}

TStringList FileLines(const std::string& fixture) {
  TStringList lines;
  std::ifstream in(test::DataPath(fixture));
  for (std::string line; std::getline(in, line);) lines.Add(line);
  return lines;
}

// A PHYLIP file of rows large enough to be checked on several threads, row `bad` (if any) holding `symbol`
// near its end.
TStringList LargePhylip(int bad, char symbol) {
  // About 4.5 million residues in all.
  const int taxa = 64, sites = 70000;
  TStringList lines;
  lines.Add(std::to_string(taxa) + " " + std::to_string(sites));
  std::mt19937 rng(7);
  for (int t = 0; t < taxa; ++t) {
    std::string row(static_cast<size_t>(sites), 'A');
    for (char& c : row) c = "ACGT-"[rng() % 5];
    // A bad of -1 matches no row, so symbol then has no effect. Otherwise it replaces the third
    // residue from the end, where a check that gave up early would miss it.
    if (t == bad) row[row.size() - 3] = symbol;
    lines.Add("t" + std::to_string(t) + " " + row);
  }
  return lines;
}

// Rows taken from the conversion read as the converted text does; names and residues the text would read
// otherwise leave it to the text.
TEST(LexSeq, ConvertedPhylipRowsTakenAsTheTextReadsThem) {
  struct TCase {
    const char* Name;
    TStringList File;
    TSnTokenCode Type;
    // Whether TakeRows is expected to accept the rows; if not, the converted text must be read
    // instead.
    bool Taken;
  };
  const TCase cases[] = {
      {"clock8", FileLines("mlclock/clock8.phy"), snNucleotide, true},
      {"gaps16", FileLines("mlgaps/gaps16.phy"), snNucleotide, true},
      {"awkward names", FileLines("names/names.phy"), snNucleotide, true},
      {"proteins", FileLines("modeltest/prot20.phy"), snProtein, true},
      {"proteins read as nucleotides: a refused residue", FileLines("modeltest/prot20.phy"), snNucleotide,
       false},
      {"identical symbol below", TextLines({"2 12", "ab ACGTAACGTACG", "c.d AC.T-ACG.ACG"}), snNucleotide,
       true},
      {"identical symbol on top", TextLines({"2 12", "ab AC.TAACGTACG", "cd ACGTAACGTACG"}), snNucleotide,
       false},
      {"names alike but for case, told apart by the conversion",
       TextLines({"2 12", "Ab ACGTACGTACGT", "aB ACGTACGTACGT"}), snNucleotide, true},
      {"underscore", TextLines({"2 12", "a_b ACGTACGTACGT", "cd ACGTACGTACGT"}), snNucleotide, true},
      {"quoted name", TextLines({"2 12", "'a b' ACGTACGTACGT", "cd AC?TACGTACGT"}), snNucleotide, true},
      {"names led by signs and a point",
       TextLines({"3 12", "-x ACGTACGTACGT", "+y ACGTACGTACGT", ".z ACGTACGTACGT"}), snNucleotide, true},
      {"missing and gaps", TextLines({"3 12", "x-1 ??ACGTACGTAC", "x+2 --ACGTACGTAC", "3x ACGTNNACGTAC"}),
       snNucleotide, true},
      {"large", LargePhylip(-1, 'A'), snNucleotide, true},
      {"large, a refused residue in a late row", LargePhylip(50, 'J'), snNucleotide, false},
      {"large, the identical symbol on top", LargePhylip(0, '.'), snNucleotide, false},
      {"large, the identical symbol below", LargePhylip(63, '.'), snNucleotide, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::RecordingUI().Clear();
    // Both runs start from the same unchanged lines, and the recorder was cleared before them.
    const auto rows = ReadConvertedPhylip(c.File, c.Type, true);
    const auto text = ReadConvertedPhylip(c.File, c.Type, false);
    // Equal output alone would not show which route was used: a TakeRows that always refused would
    // fall back to the text and still match.
    EXPECT_EQ(rows.first, c.Taken);
    // Holds for refused rows as well, where both strings may be the same error message.
    EXPECT_EQ(rows.second, text.second);
  }
}

}  // namespace lex_seq_test
}  // namespace kest
