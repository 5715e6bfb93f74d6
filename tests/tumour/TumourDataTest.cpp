/*
 * Checks the tumour data model, the parsers that fill it and the alignment built from it. Most
 * parser cases are rows of a table: the text is written to a file, RunParser picks the parser and
 * turns the result into one string, and that string or the failure message is compared. Other
 * tests compare two ways of reading the same counts, and the simulated files with their known
 * genotypes. The last test follows profiles into candidate clones and sequences, where repeats are
 * dropped.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"
#include "tumour/data/OstrivaneAlignment.h"
#include "tumour/data/TumourData.h"
#include "tumour/data/TumourParsers.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tumour_data_test {

using namespace test;

// The message an expression raises.
#define EXPECT_THROW_MSG(expr, text)         \
  do {                                       \
    std::string raised = "<nothing raised>"; \
    try {                                    \
      (void)(expr);                          \
    } catch (const std::exception& e) {      \
      raised = e.what();                     \
    }                                        \
    EXPECT_EQ(raised, text);                 \
  } while (0)

// One read count is made per entry of alts, with 10 reference reads each. An entry of 0 gives A in
// the SNV string and a positive one gives T, so {0, 3, 0} reads as ATA.
std::unique_ptr<TTumorSampleProfile> Profile(const std::string& name, std::vector<int> alts) {
  auto p = std::make_unique<TTumorSampleProfile>();
  p->Name = name;
  for (int a : alts) {
    auto rc = std::make_unique<TReadCount>();
    rc->AltCount = a;
    rc->RefCount = 10;
    p->Add(std::move(rc));
  }
  return p;
}

TEST(TumourData, ReadCountsProfilesAndTheirCopies) {
  TReadCount empty;
  // Without any reads the frequency is 0 and there is no division by zero.
  EXPECT_EQ(empty.Vaf(), 0.0);
  TReadCount rc;
  rc.AltCount = 3;
  rc.RefCount = 9;
  // The frequency is the alternative share of all reads: 3 / (3 + 9) = 0.25.
  EXPECT_DOUBLE_EQ(rc.Vaf(), 0.25);

  EXPECT_EQ(Profile("S", {0, 3, 0})->SnvString(), "ATA");

  TTumorSampleProfileList list;
  auto p = Profile("S1", {4});
  // All descriptive fields are filled here, so the copy below shows which of them Assign carries
  // over.
  TReadCount& annotated = p->GetReadCount(0);
  annotated.Chromosome = "chr7";
  annotated.Position = 1234;
  annotated.WildBase = 'C';
  annotated.MutantBase = 'G';
  annotated.SnvId = "snv9";
  list.Add(std::move(p));
  TTumorSampleProfileList copy;
  // Assign keeps names, counts and SNV ids. Chromosome, position and bases return to their
  // defaults, so code that needs them must read the original list.
  copy.Assign(list);
  const TReadCount& c = copy.GetProfile(0).GetReadCount(0);
  EXPECT_EQ(copy.GetProfile(0).Name, "S1");
  EXPECT_EQ(c.AltCount, 4);
  EXPECT_EQ(c.RefCount, 10);
  EXPECT_EQ(c.SnvId, "snv9");
  EXPECT_EQ(c.Chromosome, "");
  EXPECT_EQ(c.Position, -1);
  EXPECT_EQ(c.WildBase, '\0');
  EXPECT_EQ(c.MutantBase, '\0');

  // With one read count the only valid index is 0. Index 1 and negative indexes raise an error, as
  // does an unknown profile.
  EXPECT_THROW_MSG(copy.GetProfile(0).GetReadCount(1), "Invalid index for read count access");
  EXPECT_THROW_MSG(copy.GetProfile(0).GetVaf(-1), "Invalid index for read count access");
  EXPECT_THROW_MSG(copy.GetProfile(1), "Invalid tumor sample profile access");
  // The number of SNVs is undefined without a profile, so the call raises and does not answer 0.
  EXPECT_THROW(TTumorSampleProfileList().NumSnvs(), EKestError);
}

TEST(TumourData, CloneFrequencyAndFractionTables) {
  TTumorCloneFrequenciesList list;
  EXPECT_EQ(list.HeaderLine(), "TumorName");
  EXPECT_EQ(list.NumClones(), 0);
  // This table answers a request outside its range with -1 for a frequency and an empty string for
  // a name, unlike the read count lists, which raise.
  EXPECT_EQ(list.GetFrequency(0, 0), -1.0);
  auto t = std::make_unique<TTumorCloneFrequencies>();
  t->Name = "T1";
  t->SetNumClones(3);
  // After SetNumClones an item is named by its index and has frequency -1 until SetItem replaces
  // it.
  EXPECT_EQ(t->GetItem(2).Name, "2");
  EXPECT_EQ(t->GetItem(0).Frequency, -1.0);
  t->SetItem(0, {"C1", 0.25, ""});
  t->SetItem(1, {"C2", 0.5, ""});
  t->SetItem(2, {"C3", 0.125, ""});
  list.Add(std::move(t));
  // Tumour 0 exists but has clones 0 to 2 only; the next line asks for a tumour that does not
  // exist.
  EXPECT_EQ(list.GetFrequency(0, 3), -1.0);
  EXPECT_EQ(list.GetFrequency(1, 0), -1.0);
  EXPECT_EQ(list.GetFrequency(0, 1), 0.5);
  EXPECT_EQ(list.GetCloneName(2), "C3");
  EXPECT_EQ(list.GetCloneName(3), "");
  EXPECT_EQ(list.GetTumorName(1), "");
  // Columns are separated by tabs and frequencies have five decimals. The clone names of the
  // header come from the items.
  EXPECT_EQ(list.ToStringList()->ToVector(),
            (std::vector<std::string>{"TumorName\tC1\tC2\tC3", "T1\t0.25000\t0.50000\t0.12500"}));

  TAlleleFrequencyData data;
  TPopulationFrequencies pops;
  // The table is recast as allele frequencies: the three clones become the alleles of a single
  // locus, and the tumour becomes a taxon that keeps its name.
  list.ToAlleleFrequencies(data, pops);
  ASSERT_EQ(pops.size(), 1u);
  ASSERT_EQ(pops[0].size(), 1u);
  // Exact comparison works because 0.25, 0.5 and 0.125 have exact binary forms.
  EXPECT_EQ(pops[0][0]->Freqs, (std::vector<double>{0.25, 0.5, 0.125}));
  EXPECT_EQ(data.Locus->NoOfAlleles(), 3);
  ASSERT_EQ(data.Taxa.size(), 1u);
  EXPECT_EQ(data.Taxa[0]->Name, "T1");

  TCancerCellFractionList fractions;
  auto f = std::make_unique<TCancerCellFraction>();
  f->ECM1 = 0.5;
  f->ECM2 = 0.25;
  f->ECpt = 1;
  fractions.Add(std::move(f));
  // Fractions are written with four decimals, and the third heading is in capitals although the
  // field is ECpt.
  EXPECT_EQ(fractions.ToStringList()->ToVector(),
            (std::vector<std::string>{"ECM1\tECM2\tECPT", "0.5000\t0.2500\t1.0000"}));
}

// Which parser a case runs and what it must give.
enum class Kind { Plain, Annotated, SnvId, Ccf, Cnv, CloneFreq, Ecm };

// When Ok is true, Message holds the complete summary expected from RunParser, and otherwise a
// part of the failure message.
struct ParseCase {
  const char* Name;
  Kind Parser;
  const char* Text;
  bool Ok;
  const char* Message;  // contained in the failure text
};

// The separator goes between lines only, so two table rows read as "header|row".
std::string Joined(const TStringList& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "|") + line;
  return text;
}

// Returns what Parse returned, with the parser's message in msg and the records as text in
// summary. The summary is set on failure too, but then it is empty.
bool RunParser(Kind kind, const std::string& file, std::string& msg, std::string& summary) {
  std::ostringstream out;
  bool ok = false;
  // Writes a sample as name, then reference/alternative counts, ending with a semicolon. Position,
  // id and bases are added only where they are set, "-1" being the value of an unset id. A fully
  // described count would read 8/1@chr2,77#rs1C>T.
  auto profiles = [&](const TTumorSampleProfileList& list) {
    for (int32_t p = 0; p < list.Count(); ++p) {
      out << list.GetProfile(p).Name << ":";
      for (int32_t i = 0; i < list.GetProfile(p).Count(); ++i) {
        const TReadCount& rc = list.GetProfile(p).GetReadCount(i);
        out << " " << rc.RefCount << "/" << rc.AltCount;
        if (!rc.Chromosome.empty()) out << "@" << rc.Chromosome << "," << rc.Position;
        if (rc.SnvId != "-1") out << "#" << rc.SnvId;
        if (rc.WildBase) out << rc.WildBase << ">" << rc.MutantBase;
      }
      out << ";";
    }
  };
  switch (kind) {
    case Kind::Plain:
    case Kind::Annotated:
    case Kind::SnvId:
    case Kind::Ccf: {
      std::unique_ptr<TDefaultCloneDataParser> parser;
      if (kind == Kind::Plain) parser = std::make_unique<TDefaultCloneDataParser>();
      if (kind == Kind::Annotated) parser = std::make_unique<TAnnotatedCloneDataParser>();
      if (kind == Kind::SnvId) parser = std::make_unique<TAnnotatedCloneDataParser2>();
      if (kind == Kind::Ccf) {
        // The coverage belongs to the derived parser and is set before the pointer moves into the
        // base type, which the code below shares.
        auto ccf = std::make_unique<TCancerCellFractionsParser>();
        ccf->SetReadCoverage(100);
        parser = std::move(ccf);
      }
      parser->SetFileName(file);
      ok = parser->Parse(msg);
      // The parser's own records: a copy keeps counts and ids only.
      if (ok) profiles(parser->Profiles);
      break;
    }
    case Kind::Cnv: {
      TCnvFileParser parser;
      parser.SetFileName(file);
      ok = parser.Parse(msg);
      auto list = parser.GetCnvProfiles();
      // The loop tests ok as well, because the list is fetched even after a failed parse.
      for (int32_t p = 0; ok && p < list->Count(); ++p) {
        out << list->GetProfile(p)->Name << ":";
        // Copy numbers are kept as text, which is how NA and 1.5 pass through unchanged.
        for (int32_t i = 0; i < list->GetProfile(p)->Count(); ++i)
          out << " " << list->GetProfile(p)->GetData(i)->Value;
        out << ";";
      }
      break;
    }
    case Kind::CloneFreq: {
      TCloneFrequencyParser parser;
      parser.SetFileName(file);
      ok = parser.Parse(msg);
      if (ok) out << Joined(*parser.GetCloneFrequencies()->ToStringList());
      break;
    }
    case Kind::Ecm: {
      TCcfFileParser parser;
      parser.SetFileName(file);
      ok = parser.Parse(msg);
      if (ok) out << Joined(*parser.GetCancerCellFractions()->ToStringList());
      break;
    }
  }
  summary = out.str();
  return ok;
}

TEST(TumourParsers, TableOfLayoutsAndTheirFailures) {
  // Columns in messages are character positions from 1: in "T1 a" the bad value stands at column
  // 4. At coverage 100 a fraction of 0.6 gives 0.6 * 100 / 2 = 30 alternative and 70 reference
  // reads; 0.25 gives 12.5, stored as 12, and 88. Counts of 0/4 pass but 0/0 does not. A file
  // ending directly after its last value is refused as possibly cut, while a blank after it is
  // enough to accept it. Frequencies summing to 1.00002 pass as rounding, 1.8 fails.
  const ParseCase cases[] = {
      {"plain pairs", Kind::Plain, "S1:ref S1:alt S2:ref S2:alt\n10 2 7 0\n", true, "S1: 10/2;S2: 7/0;"},
      {"pair names differ", Kind::Plain, "S1:ref S2:alt\n1 2\n", false,
       "Invalid header. Alternative and reference count columns must be grouped in pairs"},
      {"column without colon", Kind::Plain, "S1 S1:alt\n1 2\n", false, "invalid column header: S1"},
      {"lone column", Kind::Plain, "S1:ref\n1\n", false, "Invalid header. Reference count column not found"},
      {"empty file", Kind::Plain, "  \n\n", false, "No data found in input file"},
      {"bad ref", Kind::Plain, "S1:ref S1:alt\n1x 2\n", false,
       "Invalid ref count string at row 2, col 1 (1x)"},
      {"bad alt", Kind::Plain, "S1:ref S1:alt\n1 2.5\n", false,
       "Invalid alt count string at row 2, col 3 (2.5)"},
      // Each row is its own line: a short row names its line, the next row's first value is not taken.
      {"short row", Kind::Plain, "S1:ref S1:alt S2:ref S2:alt\n10 2 7\n5 1 3 3\n", false,
       "Too few values at line 2: found 3 but expected 4"},
      {"long row", Kind::Plain, "S1:ref S1:alt\n10 2 7\n", false, "Too many values at line 2: expected 2"},
      // Blanks after the last column name do not pull the next line into the header.
      {"blanks after header", Kind::Plain, "S1:ref S1:alt   \t\n4 5\n", true, "S1: 4/5;"},
      {"annotated", Kind::Annotated, "Chr Posi Wild Mut S1:ref S1:alt\nchr2 77 C T 8 1\n", true,
       "S1: 8/1@chr2,77C>T;"},
      {"annotated pos", Kind::Annotated, "chr pos wild mutant S1:ref S1:alt\nX 5 G A 1 0\n", true,
       "S1: 1/0@X,5G>A;"},
      {"annotated position", Kind::Annotated, "chr position wild mut S1:ref S1:alt\n", false,
       "Invalid header token found: position"},
      {"annotated bad position", Kind::Annotated, "chr posi wild mut S1:ref S1:alt\n1 p5 C T 1 1\n", false,
       "invalid token (p5) for chromosome position at line 2"},
      {"annotated short", Kind::Annotated, "chr posi wild mut S1:ref S1:alt\n1 5\n", false,
       "invalid data on row 2. Expected more tokens but only found 2"},
      {"snvid", Kind::SnvId, "SNVID wild mut A:ref A:alt\nrs1 C T 3 4\n", true, "A: 3/4#rs1C>T;"},
      {"snvid bad column", Kind::SnvId, "snvid base mut A:ref A:alt\n", false,
       "Invalid header token found: base"},
      {"ccf at coverage 100", Kind::Ccf, "T1 T2\n0.6 0.25\n", true, "T1: 70/30;T2: 88/12;"},
      {"ccf not a number", Kind::Ccf, "T1\nx\n", false, "Invalid count string at row 2, col 1 (x)"},
      {"cnv as read", Kind::Cnv, "T1 T2\n2 1.5\nNA 3\n", true, "T1: 2 NA;T2: 1.5 3;"},
      {"cnv short row", Kind::Cnv, "T1 T2\n2\n", false, "Too few values at line 2: found 1 but expected 2"},
      {"clone frequencies", Kind::CloneFreq, "tumor C1 C2\nT1 0.25 0.75\n", true,
       "TumorName\tC1\tC2|T1\t0.25000\t0.75000"},
      {"frequencies without Tumor", Kind::CloneFreq, "Sample C1\n", false,
       "Invalid header. Expected 'Tumor' but found Sample"},
      {"frequency not a number", Kind::CloneFreq, "Tumor C1\nT1 a\n", false,
       "Invalid clone frequency string at row 2, col 4 (a)"},
      {"ecm", Kind::Ecm, "ECM1 ECM2 ECPT\n0.5 0.25 1\n", true, "ECM1\tECM2\tECPT|0.5000\t0.2500\t1.0000"},
      {"ecm bad second", Kind::Ecm, "ECM1 ECM3 ECPT\n", false,
       "invalid header token. Expected ECM2 but got ECM3"},
      {"ecm missing", Kind::Ecm, "ECM1 ECM2", false, "missing header token"},
      {"ecm short row", Kind::Ecm, "ECM1 ECM2 ECPT\n0.5 0.25\n0.1 0.1 0.1\n", false,
       "cancer cell fraction value not found at line 2"},
      {"ecm bad value", Kind::Ecm, "ECM1 ECM2 ECPT\n0.5 z 1\n", false,
       "Invalid cancer cell fraction value at row 2, col 5 (z)"},
      // Values no sample or tumour can have, refused with the file, the line and the value.
      {"negative alt count", Kind::Plain, "S1:ref S1:alt\n5 -5\n", false,
       "in.txt, line 2: Negative alternative count (-5) for sample S1: read counts cannot be negative"},
      {"negative annotated ref", Kind::Annotated,
       "chr posi wild mut S1:ref S1:alt\n1 5 C T 2 1\n1 6 C T -5 1\n", false,
       "in.txt, line 3: Negative reference count (-5) for sample S1"},
      {"no reads", Kind::Plain, "S1:ref S1:alt S2:ref S2:alt\n3 1 0 0\n", false,
       "in.txt, line 2: No reads (0/0) for sample S2"},
      {"no reads by snvid", Kind::SnvId, "snvid wild mut A:ref A:alt\nrs1 C T 0 0\n", false,
       "in.txt, line 2: No reads (0/0) for sample A"},
      {"no reference reads", Kind::Plain, "S1:ref S1:alt\n0 4\n", true, "S1: 0/4;"},
      {"cut inside the last count", Kind::Plain, "S1:ref S1:alt\n10 2\n3 4", false,
       "in.txt, line 3: The file may be cut short: it ends inside or right after its last value, 4, with no "
       "line end"},
      {"cut inside the last annotated count", Kind::Annotated, "chr posi wild mut S1:ref S1:alt\n1 5 C T 2 1",
       false, "in.txt, line 2: The file may be cut short: it ends inside or right after its last value, 1,"},
      {"cut inside the last fraction", Kind::Ccf, "T1 T2\n0.6 0.2", false,
       "in.txt, line 2: The file may be cut short: it ends inside or right after its last value, 0.2,"},
      {"blank after the last count", Kind::Plain, "S1:ref S1:alt\n3 4 ", true, "S1: 3/4;"},
      {"negative clone frequency", Kind::CloneFreq, "Tumor C1 C2\nT1 -0.5 0.5\n", false,
       "in.txt, line 2: Negative clone frequency (-0.5) for clone C1 of tumour T1: frequencies lie between 0 "
       "and 1"},
      {"frequencies over 1", Kind::CloneFreq, "Tumor C1 C2\nT1 0.25 0.75\nT2 0.9 0.9\n", false,
       "in.txt, line 3: The clone frequencies of tumour T2 sum to 1.8: a tumour's clone frequencies sum to 1 "
       "at "
       "most"},
      {"frequencies over 1 by rounding", Kind::CloneFreq, "Tumor C1 C2\nT1 0.50001 0.50001\n", true,
       "TumorName\tC1\tC2|T1\t0.50001\t0.50001"},
  };
  const auto dir = MakeTempDir("tumourparse");
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases overwrite one file in turn. Its name is fixed because several expected messages
    // contain "in.txt".
    const std::string file = (dir / "in.txt").string();
    WriteFileBytes(file, c.Text);
    std::string msg, summary;
    const bool ok = RunParser(c.Parser, file, msg, summary);
    EXPECT_EQ(ok, c.Ok) << msg;
    // A success is compared in full, so an extra record or field fails the case. A failure only
    // has to contain the given part, which leaves the folder in the message open.
    if (c.Ok)
      EXPECT_EQ(summary, c.Message);
    else
      EXPECT_NE(msg.find(c.Message), std::string::npos) << msg;
  }
}

// Plain read counts read from the file's bytes and through the tokens: the same rows, the same messages.
TEST(TumourParsers, PlainRowsFromTheBytesMatchTheTokens) {
  // Gives the result of Parse followed by all fields of all records, so one string comparison
  // covers everything. It reads the parser's own list, and after a failure the records present at
  // that point are compared too.
  auto read = [](const std::string& file, bool tokensOnly, std::string& msg) {
    TDefaultCloneDataParser parser;
    // True forces the reading through tokens; false allows the direct reading from the bytes.
    parser.TokenRowsOnly = tokensOnly;
    parser.SetFileName(file);
    std::ostringstream out;
    out << parser.Parse(msg) << "|";
    for (int32_t p = 0; p < parser.Profiles.Count(); ++p) {
      const TTumorSampleProfile& profile = parser.Profiles.GetProfile(p);
      out << profile.Name << ":";
      for (int32_t i = 0; i < profile.Count(); ++i) {
        const TReadCount& rc = profile.GetReadCount(i);
        // The bases are written as numbers, because an unset base is a zero character and would
        // not show in a failure text.
        out << " " << rc.RefCount << "/" << rc.AltCount << rc.SnvId << rc.Chromosome << rc.Position
            << int(rc.WildBase) << int(rc.MutantBase);
      }
      out << ";";
    }
    return out.str();
  };
  const std::string head = "S1:ref S1:alt S2:ref S2:alt";
  // These cases probe the places where two readers could part: line ends, blank lines, signs and
  // number size. 2147483647 is the largest 32-bit count and 2147483648 is one too many, while
  // 00000000001 has eleven digits but the value 1. Only agreement is tested here, not which result
  // is right.
  const std::pair<const char*, std::string> cases[] = {
      {"CR LF lines", head + "\r\n10 2 7 0\r\n3 4 5 6\r\n"},
      {"CR lines", head + "\r10 2 7 0\r3 4 5 6\r"},
      {"blank lines and tabs", "\n \n" + head + "\n\n10\t2  7 0\n \t\n3 4 5 6\n\n"},
      {"no final line end", head + "\n10 2 7 0\n3 4 5 6"},
      {"no reads", head + "\n10 2 0 0\n"},
      {"header alone", head},
      {"header and blanks", head + "\n  \n"},
      {"leading zeros and the largest count", head + "\n007 2147483647 0 00\n"},
      {"count beyond int32", head + "\n1 2147483648 0 0\n"},
      {"eleven digits", head + "\n1 00000000001 0 0\n"},
      {"signed counts", head + "\n+1 2 -0 3\n"},
      {"letters", head + "\n1 2 3 4x\n"},
      {"short row", head + "\n1 2 3\n4 5 6 7\n"},
      {"long row", head + "\n1 2 3 4 5\n"},
      {"bad header", "S1:ref S2:alt\n1 2\n"},
      {"form feed", head + "\n1 2 3 4\f\n"},
  };
  const auto dir = MakeTempDir("plainrows");
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const std::string file = (dir / "in.txt").string();
    WriteFileBytes(file, text);
    // Separate messages keep the two readings apart, whichever argument is evaluated first.
    std::string fastMsg, tokenMsg;
    EXPECT_EQ(read(file, false, fastMsg), read(file, true, tokenMsg));
    EXPECT_EQ(fastMsg, tokenMsg);
  }
  for (const char* file : {"tumour/pure-reads.txt", "tumour/mix-reads.txt", "tumour/small-reads.txt"}) {
    std::string fastMsg, tokenMsg;
    const std::string fast = read(DataPath(file).string(), false, fastMsg);
    // The leading 1 shows that parsing succeeded. Without this check two equal failures would
    // count as a match.
    EXPECT_EQ(fast.substr(0, 2), "1|") << file << ": " << fastMsg;
    EXPECT_EQ(fast, read(DataPath(file).string(), true, tokenMsg)) << file;
  }
}

TEST(TumourParsers, CcfNeedsCoverageBeforeTheFileAndMissingFilesFail) {
  TCancerCellFractionsParser parser;
  // The file does not exist, yet the error must be about the coverage, which proves that the
  // coverage is checked before the file is opened.
  parser.SetFileName("/nonexistent/none.txt");
  parser.SetReadCoverage(0);
  std::string msg;
  // A missing setting raises an error, whereas a missing file, below, makes Parse return false
  // with a message that names it.
  EXPECT_THROW_MSG(parser.Parse(msg), "read coverage is required for parsing cancer cell fraction data");
  TDefaultCloneDataParser plain;
  plain.SetFileName("/nonexistent/none.txt");
  EXPECT_FALSE(plain.Parse(msg));
  EXPECT_NE(msg.find("none.txt"), std::string::npos) << msg;
}

// The simulator's truth: clone name and genotype.
std::vector<std::pair<std::string, std::string>> TruthGenotypes() {
  // The first line is the header. Rows keep the order of the file, because the test below compares
  // them with the profiles by index.
  std::ifstream in(DataPath("tumour/clones-truth.txt"));
  std::string line;
  std::getline(in, line);
  std::vector<std::pair<std::string, std::string>> rows;
  std::string name, parent, genotype;
  while (in >> name >> parent >> genotype) rows.emplace_back(name, genotype);
  return rows;
}

TEST(TumourParsers, SimulatedLayoutsGiveTheSameCountsAndTheGenotypes) {
  const auto truth = TruthGenotypes();
  ASSERT_EQ(truth.size(), 5u);
  std::string plainSummary;
  // Plain comes first and supplies the counts that the other two layouts must match.
  for (Kind kind : {Kind::Plain, Kind::Annotated, Kind::SnvId}) {
    std::unique_ptr<TDefaultCloneDataParser> parser;
    const char* file = "tumour/pure-reads.txt";
    if (kind == Kind::Plain) parser = std::make_unique<TDefaultCloneDataParser>();
    if (kind == Kind::Annotated) {
      parser = std::make_unique<TAnnotatedCloneDataParser>();
      file = "tumour/pure-reads-annotated.txt";
    }
    if (kind == Kind::SnvId) {
      parser = std::make_unique<TAnnotatedCloneDataParser2>();
      file = "tumour/pure-reads-snvid.txt";
    }
    parser->SetFileName(DataPath(file).string());
    std::string msg;
    ASSERT_TRUE(parser->Parse(msg)) << file << ": " << msg;
    // This is the list handed out to callers, which is enough here because only names, counts and
    // genotypes are needed.
    auto list = parser->GetProfiles();
    ASSERT_EQ(list->Count(), 5) << file;
    std::string counts;
    for (int32_t p = 0; p < list->Count(); ++p) {
      // The samples are pure, so the SNV string of profile p must equal the genotype in truth row
      // p.
      EXPECT_EQ(list->GetProfile(p).SnvString(), truth[p].second) << file;
      for (int32_t i = 0; i < list->NumSnvs(); ++i)
        counts += IntToStr(list->GetProfile(p).GetReadCount(i).RefCount) + "/" +
                  IntToStr(list->GetProfile(p).GetReadCount(i).AltCount) + " ";
    }
    // Filled in the first pass only, so the comparison below is trivial for the plain file and
    // real for the others.
    if (plainSummary.empty()) plainSummary = counts;
    EXPECT_EQ(counts, plainSummary) << file;
  }
  // The bulk files: mixtures, their frequencies, fractions, copy numbers and ECM values.
  std::string msg, summary;
  EXPECT_TRUE(RunParser(Kind::Plain, DataPath("tumour/mix-reads.txt").string(), msg, summary)) << msg;
  TCloneFrequencyParser freq;
  freq.SetFileName(DataPath("tumour/mix-frequencies.txt").string());
  ASSERT_TRUE(freq.Parse(msg)) << msg;
  auto f = freq.GetCloneFrequencies();
  // Four mixed tumours over five clones.
  ASSERT_EQ(f->Count(), 4);
  ASSERT_EQ(f->NumClones(), 5);
  for (int32_t t = 0; t < f->Count(); ++t) {
    double sum = 0;
    for (int32_t c = 0; c < 5; ++c) sum += f->GetFrequency(t, c);
    // The frequencies in the file are rounded decimals, so their sum may miss 1 slightly.
    EXPECT_NEAR(sum, 1.0, 1e-4);
  }
  for (Kind kind : {Kind::Ccf, Kind::Cnv})
    EXPECT_TRUE(RunParser(kind,
                          DataPath(kind == Kind::Ccf ? "tumour/mix-ccf.txt" : "tumour/mix-cnv.txt").string(),
                          msg, summary))
        << msg;
  EXPECT_TRUE(RunParser(Kind::Ecm, DataPath("tumour/mix-ecm.txt").string(), msg, summary)) << msg;
}

TEST(OstrivaneAlignment, DuplicatesNormalAndCandidateClones) {
  TTumorSampleProfileList profiles;
  // S2 has no mutation and equals the normal, and S3 has other counts than S1 but the same pattern
  // TTA. The alignment therefore keeps only Normal and S1, the first sample with that pattern.
  profiles.Add(Profile("S1", {1, 1, 0}));
  profiles.Add(Profile("S2", {0, 0, 0}));
  profiles.Add(Profile("S3", {2, 5, 0}));
  TOstrivaneAlignment alignment;
  EXPECT_TRUE(alignment.BuildFromProfiles(profiles));
  EXPECT_EQ(alignment.GetStrings(true)->ToVector(),
            (std::vector<std::string>{"#KEST", "!Title SNVs;", "!Format datatype=dna;", "", "#Normal", "AAA",
                                      "#S1", "TTA"}));

  TCandidateClones clones;
  // GetClone answers an index below zero with a null pointer and does not raise, so callers have
  // to test the result.
  EXPECT_EQ(clones.GetClone(-1), nullptr);
  EXPECT_EQ(clones.NumSites(), 0);
  TOstrivaneAlignment empty;
  // Without clones the build reports false and leaves a normal sequence of no length.
  EXPECT_FALSE(empty.BuildFromCandidateClones(clones));
  EXPECT_EQ(empty.Lines().ToVector(), (std::vector<std::string>{"#Normal", ""}));

  // Names come from the count before the clone is added, which gives c0 to c3 for AT, AT, TA, AT.
  for (const char* s : {"AT", "AT", "TA", "AT"})
    clones.AddClone(std::string("c") + IntToStr(clones.Count()), s);
  EXPECT_EQ(clones.GetClone(-1), nullptr);
  TCandidateClones copy;
  copy.Assign(clones);
  // The return value is the number removed, not the number left. The first clone of each sequence
  // stays, so c1 and c3 go and c0 and c2 keep their order.
  EXPECT_EQ(copy.RemoveDuplicates(), 2);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetClone(0)->Name, "c0");
  EXPECT_EQ(copy.GetClone(1)->Name, "c2");
  // Removing clones from the copy leaves the source alone, so Assign does not share its list.
  EXPECT_EQ(clones.Count(), 4);
  // ToAlignment leaves out the repeats by itself although clones still holds all four, and puts
  // the normal first with as many A as there are sites.
  EXPECT_EQ(clones.ToAlignment()->ToVector(),
            (std::vector<std::string>{"#KEST", "!Title SNVs;", "!Format datatype=dna;", "", "#Normal", "AA",
                                      "#c0", "AT", "#c2", "TA"}));

  // The four earlier clones are replaced, not extended. One clone is made per profile and repeats
  // stay, so S3 is present beside S1 until RemoveDuplicates is called.
  clones.BuildFromProfiles(profiles);
  ASSERT_EQ(clones.Count(), 3);
  EXPECT_EQ(clones.GetClone(2)->Sequence, "TTA");
  EXPECT_EQ(clones.GetClone(2)->Name, "S3");
}

}  // namespace tumour_data_test
}  // namespace kest
