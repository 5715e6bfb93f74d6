#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/StringUtils.h"
#include "data/CharScanner.h"
#include "data/RawFastaLoader.h"
#include "data/ResidueEvidence.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

std::string WriteFasta(const std::string& bytes) {
  static int n = 0;
  const auto path = test::MakeTempDir("fasta") / ("in" + std::to_string(++n) + ".fas");
  test::WriteFileBytes(path, bytes);
  return path.string();
}

struct TLoaded {
  std::string path;
  bool ok = false;
  std::string messages;
  std::vector<std::string> names;
  std::vector<std::string> data;
  std::vector<std::string> descriptions;
  std::string renamed;
  bool nucleotide = false;
  int64_t firstLength = 0;
  int64_t longest = 0;
  // A row holding far more room than its residues.
  bool roomyRow = false;
};

TLoaded LoadFile(const std::string& path, bool checkNames, int threads, int64_t pieceBytes) {
  TLoaded r;
  r.path = path;
  TRawFastaLoader loader(r.path, '-', '.', '?');
  loader.ReadThreads = threads;
  loader.PieceBytes = pieceBytes;
  r.ok = loader.Load();
  if (r.ok && checkNames) loader.CheckNames();
  r.messages = Trim(loader.GetMessagesText());
  r.renamed = loader.RenamedWarning;
  r.nucleotide = loader.IsNucleotide;
  r.firstLength = loader.FirstLength;
  r.longest = loader.Longest();
  TSequenceList list;
  loader.TakeSequences(list);
  for (int i = 0; i < list.Count(); ++i) {
    r.names.push_back(list.GetItems(i)->SeqName);
    r.data.push_back(list.GetItems(i)->SeqData);
    r.descriptions.push_back(list.GetItems(i)->Description);
    const std::string& row = list.GetItems(i)->SeqData;
    r.roomyRow = r.roomyRow || row.capacity() > 2 * row.size() + 64;
  }
  return r;
}

// Read on one thread; the same file is also read in pieces of a byte on several threads (a piece at every
// record), which must give the same sequences, guess and messages.
TLoaded LoadText(const std::string& bytes, bool checkNames = true) {
  const std::string path = WriteFasta(bytes);
  TLoaded r = LoadFile(path, checkNames, 1, int64_t{1} << 40);
  const TLoaded pieces = LoadFile(path, checkNames, 3, 1);
  EXPECT_EQ(pieces.ok, r.ok);
  EXPECT_EQ(pieces.messages, r.messages);
  EXPECT_EQ(pieces.names, r.names);
  EXPECT_EQ(pieces.data, r.data);
  EXPECT_EQ(pieces.descriptions, r.descriptions);
  EXPECT_EQ(pieces.renamed, r.renamed);
  EXPECT_EQ(pieces.nucleotide, r.nucleotide);
  EXPECT_EQ(pieces.firstLength, r.firstLength);
  std::size_t longest = 0;
  for (const std::string& d : r.data) longest = std::max(longest, d.size());
  EXPECT_EQ(r.longest, static_cast<int64_t>(longest));
  EXPECT_EQ(pieces.longest, r.longest);
  EXPECT_FALSE(r.roomyRow);
  EXPECT_FALSE(pieces.roomyRow);
  return r;
}

}  // namespace

TEST(CharScanner, HandsOutEveryByteAcrossBufferRefills) {
  std::string bytes(TCharScanner::kBufferSize + 10, 'a');
  bytes[TCharScanner::kBufferSize - 1] = 'x';
  bytes[TCharScanner::kBufferSize] = 'y';
  bytes.back() = 'z';
  const auto path = test::MakeTempDir("scan") / "f";
  test::WriteFileBytes(path, bytes);
  TCharScanner s(path.string());
  std::string got;
  char c = '#';
  while (s.NextChar(c)) {
    got += c;
    if (got.size() % 999983 == 1 || got.size() + 2 >= bytes.size()) {
      ASSERT_EQ(s.Position(), static_cast<int64_t>(got.size()));
    }
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()));
  EXPECT_FALSE(s.HasMore());
  EXPECT_EQ(c, 'z') << "unchanged by the failed read";
  EXPECT_THROW(TCharScanner((test::MakeTempDir("scan") / "missing").string()), EKestError);
}

// SeqIO.parse of a generated file (tests/data/seqs/make_fixture.py): same names, descriptions and residues.
TEST(RawFastaLoader, AgreesWithBiopythonOnAGeneratedFile) {
  TRawFastaLoader loader(test::DataPath("seqs/loader.fasta").string(), '-', '.', '?');
  ASSERT_TRUE(loader.Load()) << loader.GetMessagesText();
  loader.CheckNames();
  TSequenceList list;
  loader.TakeSequences(list);
  EXPECT_EQ(loader.Sequences()->Count(), 0);
  EXPECT_TRUE(loader.IsNucleotide);

  std::ifstream in(test::DataPath("seqs/loader_expected.tsv"));
  std::string line;
  int i = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const TStringList f = SplitOnChar(line, '\t', false);
    ASSERT_EQ(f.Count(), 3);
    ASSERT_LT(i, list.Count());
    const TSequence& s = *list.GetItems(i);
    EXPECT_EQ(s.SeqName, f[0]) << i;
    EXPECT_EQ(s.Description, f[1]) << i;
    EXPECT_EQ(s.SeqData, f[2]) << i;
    EXPECT_EQ(s.SourceFile, test::DataPath("seqs/loader.fasta").string());
    if (i == 0) {
      EXPECT_EQ(loader.FirstLength, static_cast<int64_t>(f[2].size()));
    }
    ++i;
  }
  EXPECT_EQ(i, 300);
  EXPECT_EQ(list.Count(), 300);
}

TEST(RawFastaLoader, RecordsAndTheirTexts) {
  TLoaded r = LoadText(">seq1 first sample \r\nAC GT\r\n\r\nTT\r\n>seq2\nA\tC1\n");
  ASSERT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(r.names, (std::vector<std::string>{"seq1", "seq2"}));
  EXPECT_EQ(r.descriptions, (std::vector<std::string>{"first sample", ""}));
  EXPECT_EQ(r.data, (std::vector<std::string>{"ACGTTT", "A\tC1"})) << "tabs and digits stay";

  r = LoadText(">a\rACGT\r>b\rTTTT\r");
  ASSERT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(r.data, (std::vector<std::string>{"ACGT", "TTTT"})) << "CR line ends lose no residue";

  r = LoadText(">ab (x)\nAC\n");
  EXPECT_EQ(r.names, (std::vector<std::string>{"ab"})) << "the name ends at the first blank";
  EXPECT_EQ(r.descriptions, (std::vector<std::string>{"(x)"}));
  r = LoadText(">a_b's\tx\nAC\n");
  EXPECT_EQ(r.names, (std::vector<std::string>{"a_b's"})) << "the name stays as written";

  r = LoadText(">a\nACGT\n>b\n.C.A\n");
  ASSERT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(r.data[1], "ACGA");

  // A ">" ends the record wherever it stands, after a residue, a tab or an identical symbol.
  r = LoadText(">a\nACGT>b\nAC\t>c\nA.>d x\nT\n");
  ASSERT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(r.names, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(r.data, (std::vector<std::string>{"ACGT", "AC\t", "AC", "T"}));
}

// The nucleotide guess counts every residue once, whichever way the scan takes it (long lines, short ones,
// a tab, identical symbols), right at its threshold of 27 nucleotide letters per protein letter.
TEST(RawFastaLoader, NucleotideGuessCountsEveryResidueOnce) {
  for (const int extra : {0, 1})
    for (const std::size_t width : {7u, 60u, 1000u}) {
      SCOPED_TRACE(testing::Message() << "extra " << extra << ", width " << width);
      std::mt19937 rng(static_cast<unsigned>(width) + extra);
      std::string first;
      for (int i = 0; i < 270 + extra; ++i) first += "ACGT"[rng() % 4];
      first += std::string(10, 'E') + "\t";
      std::shuffle(first.begin(), first.end(), rng);
      // The second record repeats the first, a third of it through the identical symbol.
      std::string second = first;
      for (std::size_t i = 0; i < second.size(); i += 3) second[i] = '.';
      std::string text;
      for (const std::string* r : {&first, &second}) {
        text += ">r\n";
        for (std::size_t at = 0; at < r->size(); at += width) text += r->substr(at, width) + "\n";
      }
      TLoaded loaded = LoadText(text, false);
      ASSERT_TRUE(loaded.ok) << loaded.messages;
      EXPECT_EQ(loaded.data, (std::vector<std::string>{first, first}));
      TRawFastaLoader loader(WriteFasta(text), '-', '.', '?');
      ASSERT_TRUE(loader.Load());
      // 2 x (270 + extra) nucleotide letters against 2 x 10 protein letters.
      EXPECT_EQ(loader.IsNucleotide, extra == 1);
    }
}

TEST(ResidueEvidence, RunsCountEveryByteAsItsKindAndStopWhereTheyShould) {
  // Long runs of every byte value above a blank, upper and lower case letters most, ended at any offset by a
  // blank, a control byte or either stop symbol: the vector path must give the byte table's counts.
  std::mt19937 rng(3);
  const std::string letters = "ACGTUNRYEFILPQXZacgtunryefilpqxz-?*";
  for (int round = 0; round < 400; ++round) {
    std::string run;
    const auto length = static_cast<std::size_t>(rng() % 300);
    for (std::size_t i = 0; i < length; ++i) {
      char c = rng() % 3 ? letters[rng() % letters.size()] : static_cast<char>(0x21 + rng() % 0xDF);
      if (c == '.' || c == '>') c = 'A';
      run += c;
    }
    const char ender = "\n \t\x01.>"[rng() % 6];
    const std::string text = run + ender + "ACGTEF";
    TResidueEvidence expected;
    for (const char c : run) {
      expected.Nucleotide += TResidueEvidence::Kind(c) == 1;
      expected.Protein += TResidueEvidence::Kind(c) == 2;
    }
    TResidueEvidence got;
    const char* end = got.AddRun(text.data(), text.data() + text.size(), '.', '>');
    ASSERT_EQ(end - text.data(), static_cast<std::ptrdiff_t>(run.size())) << round;
    EXPECT_EQ(got.Nucleotide, expected.Nucleotide) << round;
    EXPECT_EQ(got.Protein, expected.Protein) << round;
    // A run that reaches the end of its buffer ends there.
    TResidueEvidence whole;
    EXPECT_EQ(whole.AddRun(run.data(), run.data() + run.size(), '.', '>'), run.data() + run.size());
    EXPECT_EQ(whole.Nucleotide, expected.Nucleotide);
    // Whole texts count past blanks and control bytes.
    TResidueEvidence all;
    all.Add(text);
    EXPECT_EQ(all.Nucleotide, expected.Nucleotide + 4) << round;
    EXPECT_EQ(all.Protein, expected.Protein + 2) << round;
  }
}

TEST(RawFastaLoader, FailuresEndAsMessages) {
  const std::string expectedGt = "Please make sure that your FASTA file is formatted correctly.";
  const std::string nul = kFastaNulByte;
  const struct {
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {"\n>a\nAC\n", 1, "Fasta parse error.  Expected '>', but found \n. " + expectedGt},
      {"ACGT\n", 1, "Fasta parse error.  Expected '>', but found A. " + expectedGt},
      {"", 1, "Fasta parse error.  Expected '>', but found . " + expectedGt},
      {">  \nACGT\n", 1, "Fasta parse error.  Expected a aName to follow '>', but none found"},
      {">a\n\n\n>b\nAC\n", 1, "Fasta data parsing error.  Expected a sequence, but none found."},
      {">a\nAC\n>b\n", 3, "Fasta data parsing error.  Expected a sequence, but none found."},
      {">a\nA.GT\n", 2, "Fasta parse error.  An identical symbol was found in the first sequence."},
      {">a\r\nACGT\r\n>b\r\nACGT.\r\n", 4,
       "Identical base symbol found at site 5  for sequence 2 but that sequence is longer than the first "
       "sequence"},
      // A NUL byte, among residues, in a name or first, is refused as the parser of aligned files does.
      {std::string(">a\nACGT\n>b\rAC\0GT\n", 17), 4, nul},
      {std::string(">a\0b\nAC\n", 8), 1, nul},
      {std::string(">a_name_past_sixteen_bytes\0b\nAC\n", 32), 1, nul},
      {std::string("\0>a\nAC\n", 7), 1, nul},
  };
  for (const auto& c : cases) {
    const TLoaded r = LoadText(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.messages, r.path + ", line " + std::to_string(c.line) + ": " + c.message) << c.text;
    EXPECT_TRUE(r.names.empty());
  }
  const std::string none = (test::MakeTempDir("fasta") / "none.fas").string();
  TRawFastaLoader missing(none, '-', '.', '?');
  EXPECT_FALSE(missing.Load());
  EXPECT_EQ(Trim(missing.GetMessagesText()), none + ": input fasta file not found");
}

// A file read in pieces on several threads gives what it gives read in one (LoadText compares the two):
// pieces begin at a ">" that starts a line, whatever line ends, blanks, faults and repeats lie around it.
TEST(RawFastaLoader, RecordsReadInPiecesAreThoseReadInOne) {
  const std::string cases[] = {
      ">a\r\nAC\r\n>b\r\nGT\r\n>c\r\nTT",
      ">a\nAC\n>>b\nGG\n>c\nA\n",
      ">a\rAC\r>b\r>c\rGG\r",
      ">a\nACGT\n>b\nAC..G\n>c\n....\n>d\nACGTA.\n",
      "\xEF\xBB\xBF>a\nAC\n>b\nGT\n",
      std::string(">a\nAC\n>b\nGT\n>c\nA\0C\n", 20),
      ">a\nEEEE\n>b\nACGT\n>c\nQQ\n",
      ">a\nAC\n>b\nAC\n>a\nAC\n>b x\nAC\n",
      ">a x>y\nAC\n>b\nGT\n",
      ">a\nAC\n\n\n>b\nGT\n\n",
      ">a\nAC\n  >b\nGT\n>c\n\t\n",
      ">a\nAC\n>b\nGT\n>  \nAC\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    LoadText(text);
  }
  std::mt19937 rng(146);
  const char* const ends[] = {"\n", "\r\n", "\r"};
  for (int file = 0; file < 40; ++file) {
    SCOPED_TRACE(file);
    std::string first;
    for (int i = 0; i < 30; ++i) first += "ACGTEQ-"[rng() % 7];
    std::string text = ">r0 first\n" + first + "\n";
    for (int r = 1; r < 30; ++r) {
      text += ">r" + std::to_string(r % 7) + (rng() % 2 ? " d" : "") + ends[rng() % 3];
      const std::size_t length = 1 + rng() % 40;
      for (std::size_t i = 0; i < length; ++i) {
        text += i < first.size() && rng() % 5 == 0 ? '.' : "ACGTEQ-"[rng() % 7];
        if (rng() % 9 == 0) text += ends[rng() % 3];
        if (rng() % 13 == 0) text += ' ';
      }
      // Now and then the next record begins on the same line.
      if (rng() % 4) text += ends[rng() % 3];
    }
    LoadText(text);
  }
}

// The first of a repeated name keeps it and the later ones are numbered in file order, as the data explorer
// numbers them; the user is told which were renamed.
TEST(RawFastaLoader, RepeatedNamesBecomeUnique) {
  TLoaded r = LoadText(">A\nAC\n>A\nAC\n>B\nGG\n>A\nAC\n");
  ASSERT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(r.names, (std::vector<std::string>{"A", "A(2)", "B", "A(3)"}));
  EXPECT_NE(r.renamed.find("\"A\" (sequence 2) -> \"A(2)\""), std::string::npos) << r.renamed;
  EXPECT_NE(r.renamed.find("\"A\" (sequence 4) -> \"A(3)\""), std::string::npos) << r.renamed;
  r = LoadText(">A\nAC\n>A(2)\nAC\n>A\nAC\n");
  EXPECT_EQ(r.names, (std::vector<std::string>{"A", "A(2)", "A(3)"})) << "a suffix nobody bears";
  // Names cut at their first blank, as the explorer and the editor both read them.
  r = LoadText(">Homo sapiens\nAC\n>Homo erectus\nAC\n");
  EXPECT_EQ(r.names, (std::vector<std::string>{"Homo", "Homo(2)"}));
  EXPECT_TRUE(LoadText(">A\nAC\n>B\nAC\n").renamed.empty());
}

// Headers long enough to cross the scanner's refills keep every name and description whole, and a name
// repeated once among thousands (or differing only in case, which is no repeat) is found as in a short list.
TEST(RawFastaLoader, LongHeadersAndManyNamesReadWhole) {
  std::string text;
  std::vector<std::string> names, descriptions;
  for (int i = 0; text.size() < 3 * 2000000; ++i) {
    names.push_back("s" + std::to_string(i));
    descriptions.push_back(std::string(997 + i % 7, static_cast<char>('a' + i % 26)) + " " +
                           std::to_string(i));
    text +=
        ">" + names.back() + (i % 2 ? " \t" : " ") + descriptions.back() + (i % 3 ? "\r\n" : "\n") + "ACGT\n";
  }
  TLoaded r = LoadText(text);
  ASSERT_TRUE(r.ok) << r.messages;
  EXPECT_EQ(r.names, names);
  EXPECT_EQ(r.descriptions, descriptions);
  EXPECT_TRUE(r.renamed.empty());
  const struct {
    std::string last;
    std::string renamedTo;
  } cases[] = {{"s4000", "s4000(2)"}, {"S4000", ""}, {"s0", "s0(2)"}, {"t", ""}};
  for (const auto& c : cases) {
    std::string many;
    for (int i = 0; i < 5000; ++i) many += ">s" + std::to_string(i) + "\nAC\n";
    r = LoadText(many + ">" + c.last + "\nAC\n");
    ASSERT_EQ(r.names.size(), 5001U);
    EXPECT_EQ(r.names.back(), c.renamedTo.empty() ? c.last : c.renamedTo) << c.last;
    EXPECT_EQ(r.renamed.empty(), c.renamedTo.empty()) << c.last;
  }
}

// Names are looked for repeats a piece at a time as the pieces come in, in a table sized by a guess from
// the first record: a repeat is found wherever its two names fall, and the table grows past a guess far
// too small (a first record long, the others short).
TEST(RawFastaLoader, ManyNamesReadInPiecesFindEveryRepeat) {
  constexpr int kNames = 20000;
  const std::string last = "s" + std::to_string(kNames - 2);
  // The name written at place at; where a repeat is renamed, the later of the two.
  const struct {
    int at;
    std::string name;
    int renamedAt;
    std::string renamedTo;
  } cases[] = {
      {kNames - 1, "s0", kNames - 1, "s0(2)"},
      {1, last, kNames - 2, last + "(2)"},
      {kNames / 2, "s" + std::to_string(kNames / 2 - 1), kNames / 2,
       "s" + std::to_string(kNames / 2 - 1) + "(2)"},
      {kNames - 1, last, kNames - 1, last + "(2)"},
      {kNames - 1, "S0", -1, ""},
      {500, "t", -1, ""},
  };
  for (const std::size_t firstLength : {std::size_t{1}, std::size_t{5000}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + " at " + std::to_string(c.at) + ", first record of " +
                   std::to_string(firstLength));
      std::string text = ">s0\n" + std::string(firstLength, 'A') + "\n";
      for (int i = 1; i < kNames; ++i)
        text += ">" + (i == c.at ? c.name : "s" + std::to_string(i)) + "\nA" + std::string(i % 3, 'C') + "\n";
      const TLoaded r = LoadText(text);
      ASSERT_TRUE(r.ok) << r.messages;
      ASSERT_EQ(r.names.size(), static_cast<std::size_t>(kNames));
      EXPECT_EQ(r.names[static_cast<std::size_t>(c.renamedAt < 0 ? c.at : c.renamedAt)],
                c.renamedTo.empty() ? c.name : c.renamedTo);
      EXPECT_EQ(r.renamed.empty(), c.renamedTo.empty()) << r.renamed;
    }
  }
}

TEST(RawFastaLoader, ManyRecordsGrowTheArraysWithoutLoss) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += ">s" + std::to_string(i) + "\nACGT\n";
  TRawFastaLoader loader(WriteFasta(text), '-', '.', '?');
  ASSERT_TRUE(loader.Load());
  EXPECT_EQ(loader.Count(), 5000);
  ASSERT_EQ(loader.Sequences()->Count(), 5000);
  EXPECT_EQ(loader.Sequences()->GetItems(4096)->SeqName, "s4096");
  EXPECT_EQ(loader.Sequences()->GetItems(4999)->SeqName, "s4999");
}

// The records read on the loader's threads outlive them: freed one by one in any order, edited and grown,
// while the same file is read again beside them.
TEST(RawFastaLoader, RecordsOutliveTheReadingThreads) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += ">s" + std::to_string(i) + "\nACGTACGTAC\n";
  const std::string path = WriteFasta(text);
  const auto load = [&](TSequenceList& into) {
    TRawFastaLoader loader(path, '-', '.', '?');
    loader.ReadThreads = 4;
    loader.PieceBytes = 4096;
    ASSERT_TRUE(loader.Load());
    loader.TakeSequences(into);
  };
  TSequenceList kept;
  load(kept);
  ASSERT_EQ(kept.Count(), 40000);
  TSequenceOwners all = kept.ReleaseAll();
  for (std::size_t i = 0; i < all.size(); i += 2) all[i].reset();
  TSequenceList again;
  load(again);
  for (std::size_t i = 1; i < all.size(); i += 2) {
    TSequence& s = *all[i];
    s.SeqData += "TTTT";
    s.SetBase(1, 'G');
    ASSERT_EQ(s.SeqName, again.GetItems(static_cast<int32_t>(i))->SeqName);
    ASSERT_EQ(s.SeqData, "GCGTACGTACTTTT");
  }
  all.clear();
  EXPECT_EQ(again.GetItems(39999)->SeqData, "ACGTACGTAC");
}

// Row texts are made ahead in batches sized by the first record (then by the last batch's rows) and by a
// guess of the records left: rows longer or shorter than the first, guesses far off either way and several
// batches read as written, no row keeping much more room than its residues.
TEST(RawFastaLoader, RowsOfAnyLengthReadAsWrittenWhateverTheFirstRecordSuggests) {
  const struct {
    const char* what;
    std::size_t first, count, shortest, longest;
  } cases[] = {
      {"later rows longer than the first", 3, 300, 4, 900},
      {"later rows much shorter (the guess of records left far too low)", 30000, 2000, 1, 30},
      {"rows as long as the first over several batches", 40, 9000, 40, 40},
      {"one long first row, then one short", 100000, 1, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(static_cast<unsigned>(c.count));
    std::string first;
    for (std::size_t i = 0; i < c.first; ++i) first += "ACGT"[rng() % 4];
    std::vector<std::string> rows{first};
    std::string text = ">r0\n" + first + "\n";
    for (std::size_t r = 1; r <= c.count; ++r) {
      const std::size_t length = c.shortest + rng() % (c.longest - c.shortest + 1);
      std::string row, written;
      for (std::size_t i = 0; i < length; ++i) {
        row += "ACGT-"[rng() % 5];
        // The identical symbol stands where the first row has a residue at that site.
        const bool same = i < first.size() && rng() % 4 == 0;
        if (same) row.back() = first[i];
        written += same ? '.' : row.back();
        if (i % 61 == 60) written += '\n';
      }
      rows.push_back(row);
      text += ">r" + std::to_string(r) + "\n" + written + "\n";
    }
    const TLoaded loaded = LoadText(text, false);
    ASSERT_TRUE(loaded.ok) << loaded.messages;
    ASSERT_EQ(loaded.data.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) ASSERT_EQ(loaded.data[r], rows[r]) << r;
    EXPECT_EQ(loaded.names.back(), "r" + std::to_string(c.count));
  }
}

TEST(SequenceNameFilter, InvalidCharactersAndLength) {
  TSequenceList list;
  TSequenceNameFilter f(list, 10);
  const struct {
    const char* name;
    int32_t position;
  } cases[] = {{"", 0},     {"abc", 0},          {"_abc", 1},         {"a_b c(1)|x", 0},
               {"ab#c", 3}, {"-x.y", 0},         {"abcdefghijk", 10}, {"abcdefghij", 0},
               {"a\tb", 2}, {"abcdefghij#", 11}, {"O'Brien", 0},      {"Müller", 0}};
  for (const auto& c : cases) EXPECT_EQ(f.InvalidCharPosition(c.name), c.position) << c.name;

  const struct {
    const char* name;
    const char* filtered;
  } names[] = {{"#a#b", "ab"}, {"abcdefghijklm", "abcdefghim"}, {"abcdefghij#x", "abcdefg..."}, {"ok", "ok"}};
  for (const auto& c : names) {
    TSequenceList one;
    TSequence s;
    s.SeqName = c.name;
    one.AddSequence(s, '-', 0);
    TSequenceNameFilter filter(one, 10);
    filter.FilterName(*one.GetItems(0), 0);
    EXPECT_EQ(one.GetItems(0)->SeqName, c.filtered) << c.name;
  }
}

TEST(SequenceNameFilter, SuffixesFitTheMaximumLength) {
  TSequenceList list;
  for (const char* n : {"abcdefghij", "abcdefghij", "x", "x", "x"}) {
    TSequence s;
    s.SeqName = n;
    list.AddSequence(s, '-', 0);
  }
  TSequenceNameFilter f(list, 10);
  EXPECT_EQ(f.SequenceCount(), 5);
  EXPECT_EQ(f.FindName("x", 0), 2);
  EXPECT_EQ(f.FindName("x", 3), 3);
  EXPECT_EQ(f.FindName("y", 0), -1);
  for (int i = 0; i < list.Count(); ++i) f.FilterName(*list.GetItems(i), i);
  EXPECT_EQ(list.GetItems(0)->SeqName, "abcdefghij");
  EXPECT_EQ(list.GetItems(1)->SeqName, "abcdefg(2)");
  EXPECT_EQ(list.GetItems(2)->SeqName, "x");
  EXPECT_EQ(list.GetItems(3)->SeqName, "x(2)");
  EXPECT_EQ(list.GetItems(4)->SeqName, "x(3)");
  EXPECT_EQ(f.FindName("x(3)", 0), 4);
}

// The loader's names are those of the filter run over every sequence but the last, whether the names
// need it or not: fine and distinct, repeated (also only at the end), refused characters, an over-long name.
TEST(SequenceNameFilter, TheLoaderNamesAsTheFilterDoes) {
  const std::string longName(1030, 'q');
  const std::vector<std::vector<std::string>> cases = {
      {"a", "b", "c", "A"},    {"a", "b", "a"},
      {"x", "y", "y"},         {"a", "b#", "c"},
      {"a", "b", "c#"},        {"a", longName, "b"},
      {"s(2)", "s", "s", "t"}, {"O'Brien", "M\xc3\xbcller", "a b"},
  };
  for (const auto& names : cases) {
    std::string text;
    for (const auto& n : names) text += ">" + n + "\nACGT\n";
    const TLoaded loaded = LoadText(text);
    ASSERT_TRUE(loaded.ok) << loaded.messages;
    // The reference: the names as read, then the filter over them.
    TSequenceList reference;
    for (const auto& n : LoadText(text, false).names) {
      TSequence s;
      s.SeqName = n;
      reference.AddSequence(s, '-', 0);
    }
    TSequenceNameFilter filter(reference, 1024);
    for (int i = 0; i < reference.Count(); ++i) filter.FilterName(*reference.GetItems(i), i);
    ASSERT_EQ(loaded.names.size(), names.size());
    for (int i = 0; i < reference.Count(); ++i)
      EXPECT_EQ(loaded.names[static_cast<std::size_t>(i)], reference.GetItems(i)->SeqName)
          << names[0] << " " << i;
  }
}

TEST(RawFastaLoaderThread, LoadsNamesAndHeaderInTheBackground) {
  TRuntimeProgress progress;
  TRawFastaLoaderThread t(WriteFasta(">a\nAC\n>a\nACGTAC\n"), &progress, true, '-', '.', '?');
  std::string headerGiven;
  t.SiteHeaderComputation = [&](const TSequenceList& seqs, const std::string& initial,
                                const TStatusUpdate& status, const TCancelCheck& stop) {
    headerGiven = initial;
    status("Status", "header");
    EXPECT_FALSE(stop());
    TSiteHeaderResult r;
    r.Completed = true;
    r.Header = std::string(static_cast<std::size_t>(seqs.MaxCurrentLength()), '*');
    return r;
  };
  ASSERT_TRUE(t.Start());
  t.WaitFor();
  EXPECT_TRUE(t.Success()) << t.GetMessagesText();
  EXPECT_FALSE(t.Cancelled());
  EXPECT_TRUE(t.AsNewData());
  EXPECT_TRUE(t.IsNucleotide());
  EXPECT_EQ(headerGiven, std::string(6, ' '));
  EXPECT_EQ(t.HeaderString(), "******");
  auto seqs = t.TakeLoadedSequences();
  ASSERT_TRUE(seqs);
  ASSERT_EQ(seqs->Count(), 2);
  EXPECT_EQ(seqs->GetItems(0)->SeqName, "a");
  EXPECT_EQ(seqs->GetItems(1)->SeqName, "a(2)");
  EXPECT_NE(t.RenamedWarning().find("\"a(2)\""), std::string::npos) << t.RenamedWarning();
  EXPECT_EQ(progress.RunStatus().Values("Status"), "header") << "the header computation reports last";
}

TEST(RawFastaLoaderThread, FailuresAndStopsKeepNoSequences) {
  TRawFastaLoaderThread bad(WriteFasta("ACGT\n"), nullptr, false, '-', '.', '?');
  ASSERT_TRUE(bad.Start());
  bad.WaitFor();
  EXPECT_FALSE(bad.Success());
  EXPECT_NE(bad.GetMessagesText().find("Expected '>'"), std::string::npos);
  EXPECT_EQ(bad.TakeLoadedSequences(), nullptr);

  TRuntimeProgress progress;
  progress.SetStopRequested(true);
  TRawFastaLoaderThread stopped(WriteFasta(">a\nAC\n"), &progress, false, '-', '.', '?');
  stopped.SiteHeaderComputation = [](const TSequenceList&, const std::string& initial, const TStatusUpdate&,
                                     const TCancelCheck& stop) {
    TSiteHeaderResult r;
    r.Cancelled = stop();
    r.Header = initial;
    return r;
  };
  ASSERT_TRUE(stopped.Start());
  stopped.WaitFor();
  EXPECT_TRUE(stopped.Cancelled());
  EXPECT_EQ(stopped.TakeLoadedSequences(), nullptr);
}

}  // namespace kest
