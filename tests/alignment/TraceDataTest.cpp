/*
 * Checks reading ABIF and SCF traces, writing SCF and reverse complementing, against stored
 * fixtures, listings made by other tools and a synthetic trace. The synthetic trace from Small()
 * is turned into bytes, patched at header offsets with PutBE32 and read back, so many header cases
 * need no file. Ints and Channel turn a listing's numbers and base letters into what the trace
 * arrays hold. LeftClip counts the masked bases at the start; RightClip is the 1-based number of
 * the first masked base at the end, or the base count plus one when none is masked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "alignment/trace/TraceData.h"
#include "alignment/trace/TraceFormats.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

std::string Fixture(const std::string& name) {
  return test::DataPath("trace/" + name).string();
}

std::vector<int> Ints(const std::string& csv) {
  std::vector<int> v;
  std::stringstream s(csv);
  std::string item;
  while (std::getline(s, item, ',')) v.push_back(std::stoi(item));
  return v;
}

int Channel(char base) {
  switch (base) {
    case 'A':
      return 0;
    case 'C':
      return 1;
    case 'G':
      return 2;
    // T lands here, and so does any other character, so callers should pass one of the four bases.
    default:
      return 3;
  }
}

// A small trace with rising curves and masks, for the SCF cases.
TTraceData Small(int points = 100, int bases = 10) {
  TTraceData t;
  t.SetNoOfPoints(points);
  t.SetNoOfBases(bases);
  // The factor c + 3 gives each channel its own slope, and the modulo keeps samples from -200 to
  // 2799. Channel 0 starts -200, -89, 22, so negative samples are covered too.
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < points; ++i) t.Traces[c][i] = static_cast<int16_t>((i * (c + 3) * 37) % 3000 - 200);
  for (int i = 0; i < bases; ++i) {
    t.Bases[i] = "ACGTN"[i % 5];
    // Peaks are evenly spaced inside the trace: 100 points and 10 bases give 2, 12 and so on up to
    // 92.
    t.PeakPos[i] = i * (points / bases) + 2;
  }
  // With 10 bases the clips are 2 and 9, so bases 3 to 8 of ACGTNACGTN, GTNACG, stay unmasked.
  t.LeftClip = 2;
  t.RightClip = bases - 1;
  return t;
}

void PutBE32(std::string& s, size_t at, uint32_t v) {
  // Overwrites in place, high byte first: 5000 becomes the bytes 0, 0, 19, 136. The string must
  // already reach at + 4.
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (24 - 8 * k));
}

// What Biopython read from the struct-written files is what our reader gives, channel by FWO_.
TEST(TraceDataTest, AbifFilesReadAsBiopythonReadsThem) {
  const auto bio = test::ReadTabTable("trace/biopython.tsv");
  for (const std::string name : {"run12.ab1", "smpl3.ab1", "ploc_long.ab1"}) {
    SCOPED_TRACE(name);
    TTraceData t;
    ASSERT_TRUE(t.LoadFromFile(Fixture(name)));
    EXPECT_EQ(t.SampleName, bio.at(name + ".SMPL"));
    const std::string order = bio.at(name + ".FWO_");
    // FWO_ names the bases of DATA 9 to 12 in turn: were it GATC, DATA 9 would be compared with
    // channel 2, that of G.
    for (int k = 0; k < 4; ++k) {
      const std::vector<int> data = Ints(bio.at(name + ".DATA" + std::to_string(9 + k)));
      const TTrace& ours = t.Traces[Channel(order[k])];
      // The sizes must match first, because std::equal takes its length from the first range
      // alone.
      ASSERT_EQ(ours.size(), data.size());
      EXPECT_TRUE(std::equal(data.begin(), data.end(), ours.begin()));
    }
    const std::string pbas = bio.at(name + ".PBAS1");
    const std::vector<int> ploc = Ints(bio.at(name + ".PLOC1"));
    if (name == "ploc_long.ab1") {
      // PLOC 1 comes after PBAS 1: its length wins and the bases are zero-padded.
      ASSERT_EQ(t.NoOfBases, static_cast<int>(ploc.size()));
      EXPECT_EQ(std::string(t.Bases.begin(), t.Bases.begin() + pbas.size()), pbas);
      EXPECT_EQ(t.Bases.back(), '\0');
    } else {
      EXPECT_EQ(std::string(t.Bases.begin(), t.Bases.end()), pbas);
    }
    EXPECT_TRUE(std::equal(ploc.begin(), ploc.end(), t.PeakPos.begin()));
    EXPECT_EQ(t.LeftClip, 0);
    EXPECT_EQ(t.RightClip, t.NoOfBases + 1);
  }
}

TEST(TraceDataTest, RecognitionCases) {
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  };
  const std::string abif = test::ReadFileBytes(Fixture("run12.ab1"));
  std::string scf = Small().SCFBytes();
  std::string v2 = scf;
  // SCF keeps its version as four characters at offset 36, so nothing else differs from the good
  // file.
  v2.replace(36, 4, "2.00");
  std::string nonDigit = scf;
  nonDigit[36] = 'x';
  const std::string exactly132 = std::string(128, '\0') + "ABIF";
  std::string padded132 = std::string(128, '\0') + scf;
  const Case cases[] = {
      {"SCF 3.00", scf, true},
      {"SCF 2.00 is refused", v2, false},
      {"SCF version not a digit", nonDigit, false},
      {"ABIF", abif, true},
      {"ABIF after a 128-byte prefix", std::string(128, 'x') + abif, true},
      {"SCF after a 128-byte prefix", padded132, true},
      {"132 bytes are not searched for a prefix", exactly132, false},
      {"ABIF without FWO_", test::ReadFileBytes(Fixture("nofwo.ab1")), false},
      {"text", "ACGT\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTraceData t;
    // The name ends in .scf for the ABIF cases too, so recognition has to come from the bytes.
    EXPECT_EQ(t.LoadFromBytes(c.bytes, "/x/y/name.scf"), c.read);
    if (c.read) {
      EXPECT_EQ(t.FileName, "/x/y/name.scf");
    }
  }
  TTraceData p;
  ASSERT_TRUE(p.LoadFromFile(Fixture("prefix128.abi")));
  EXPECT_EQ(p.SampleName, "prefixed");
}

TEST(TraceDataTest, ScfWrittenAndReadBack) {
  TTraceData t = Small();
  const std::string path = (test::MakeTempDir("scf") / "out.scf").string();
  t.SaveToSCF(path);
  EXPECT_EQ(t.FileName, path);
  TTraceData r;
  ASSERT_TRUE(r.LoadFromFile(path));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(r.Traces[c], t.Traces[c]);
  EXPECT_EQ(r.Bases, t.Bases);
  EXPECT_EQ(r.PeakPos, t.PeakPos);
  EXPECT_EQ(r.LeftClip, 2);
  EXPECT_EQ(r.RightClip, 9);
  EXPECT_EQ(r.SampleName, "out");
  // Small() fills the samples directly, so the maximum has to be computed before it can be
  // compared with the reader's.
  t.UpdateMaxValue();
  EXPECT_EQ(r.MaxValue, t.MaxValue);
  EXPECT_GT(r.MaxValue, 2000);
  const std::string bytes = test::ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(36, 4), "3.00");
  // A 128-byte header, 4 channels of 100 two-byte samples (800) and 12 bytes a base (120) make
  // 1048 bytes.
  EXPECT_EQ(bytes.size(), 128u + 8 * 100 + 12 * 10);
}

TEST(TraceDataTest, ScfHeaderCases) {
  {  // right clip 0 means no right mask
    std::string s = Small().SCFBytes();
    // Offset 20 holds the right clip. The left clip is still 2, so ACGTNACGTN loses just its first
    // two bases.
    PutBE32(s, 20, 0);
    TTraceData t;
    ASSERT_TRUE(t.LoadFromBytes(s, "a.scf"));
    EXPECT_EQ(t.RightClip, 11);
    EXPECT_EQ(t.GetSequence(), "GTNACGTN");
  }
  {  // clips beyond the bases are pulled inside, peaks onto the samples
    std::string s = Small().SCFBytes();
    // Offsets 16 and 20 are the clips, and the first peak follows the header and 800 bytes of
    // samples. Left 50 becomes 10 and right 70 becomes 11, which masks every base; peak 5000
    // becomes 99, the last sample.
    PutBE32(s, 16, 50);
    PutBE32(s, 20, 70);
    PutBE32(s, 128 + 800, 5000);
    TTraceData t;
    ASSERT_TRUE(t.LoadFromBytes(s, "a.scf"));
    EXPECT_EQ(t.LeftClip, 10);
    EXPECT_EQ(t.RightClip, 11);
    EXPECT_EQ(t.GetSequence(), "");
    EXPECT_EQ(t.PeakPos[0], 99);
  }
  {  // a 1-byte channel: differences holding 255 sum modulo 256
    std::string s(128, '\0');
    // The header is built by hand: 4 samples from offset 128, 1 base from offset 144, and a sample
    // size of 1 at offset 40.
    s.replace(0, 4, ".scf");
    PutBE32(s, 4, 4);
    PutBE32(s, 8, 128);
    PutBE32(s, 12, 1);
    PutBE32(s, 24, 128 + 16);
    s.replace(36, 4, "3.10");
    PutBE32(s, 40, 1);
    // The first sum gives 10, 9, 8, 7 and the second 10, 19, 27, 34. The 250s of the other
    // channels give 250, 238, 220, 196, where sums without the modulo would pass 255.
    const unsigned char a[] = {10, 255, 255, 255};  // values 10, 19, 27, 34 after two sums mod 256
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(c == 0 ? a[i] : 250));
    s += std::string(4, '\0') + std::string(4, '\0') + "A" + std::string(3, '\0');
    TTraceData t;
    ASSERT_TRUE(t.LoadFromBytes(s, "b.scf"));
    EXPECT_EQ(t.Traces[0], (TTrace{10, 19, 27, 34}));
    for (int c = 1; c < 4; ++c)
      for (int16_t v : t.Traces[c]) EXPECT_TRUE(v >= 0 && v <= 255);
    EXPECT_EQ(t.RightClip, 2);
  }
}

TEST(TraceDataTest, ComplementsAndReverseComplement) {
  // Case is kept, U pairs as T does, N, S and W are their own complements, and characters that are
  // no base code give '?'.
  const std::pair<char, char> cases[] = {{'a', 't'}, {'c', 'g'}, {'g', 'c'}, {'t', 'a'}, {'n', 'n'},
                                         {'U', 'A'}, {'R', 'Y'}, {'m', 'k'}, {'B', 'V'}, {'D', 'H'},
                                         {'S', 'S'}, {'W', 'W'}, {'X', '?'}, {'-', '?'}, {'E', '?'}};
  for (auto [b, c] : cases) EXPECT_EQ(ComplementBase(b), c) << b;

  TTraceData t = Small(1000, 100);
  t.LeftClip = 5;
  t.RightClip = 91;
  const TTraceData before = t;
  t.ReverseComplement();
  // The clips swap ends: 100 + 1 - 91 = 10 and 100 + 1 - 5 = 96, so the same 85 bases stay
  // unmasked.
  EXPECT_EQ(t.LeftClip, 10);
  EXPECT_EQ(t.RightClip, 96);
  // Channel c becomes channel 3 - c, since A pairs with T and C with G, and the samples run
  // backwards. The last peak, 992, becomes 999 - 992 = 7.
  EXPECT_EQ(t.Traces[0][0], before.Traces[3][999]);
  EXPECT_EQ(t.Traces[1][1], before.Traces[2][998]);
  EXPECT_EQ(t.Bases[0], ComplementBase(before.Bases[99]));
  EXPECT_EQ(t.PeakPos[0], 999 - before.PeakPos[99]);
  std::string rc = before.GetSequence();
  std::reverse(rc.begin(), rc.end());
  for (char& ch : rc) ch = ComplementBase(ch);
  EXPECT_EQ(t.GetSequence(), rc);
  t.ReverseComplement();
  EXPECT_EQ(t.Traces, before.Traces);
  EXPECT_EQ(t.Bases, before.Bases);
  EXPECT_EQ(t.PeakPos, before.PeakPos);
  EXPECT_EQ(t.LeftClip, 5);
  EXPECT_EQ(t.RightClip, 91);
}

// io_lib's SCF of each ABIF (convert_trace) reads as ours of the ABIF.
TEST(TraceDataTest, IolibScfOfTheAbifMatchesOurs) {
  for (const std::string stem : {"run12", "smpl3"}) {
    SCOPED_TRACE(stem);
    TTraceData abif, scf;
    ASSERT_TRUE(abif.LoadFromFile(Fixture(stem + ".ab1")));
    ASSERT_TRUE(scf.LoadFromFile(Fixture("iolib_" + stem + ".scf")));
    EXPECT_EQ(scf.Traces, abif.Traces);
    EXPECT_EQ(scf.Bases, abif.Bases);
    EXPECT_EQ(scf.PeakPos, abif.PeakPos);
  }
}

// scf_dump (io_lib) of the SCF our writer made of run12 lists our samples, peaks, bases and clips; the
// writer still makes exactly those bytes.
TEST(TraceDataTest, OurScfAsIolibDumpsIt) {
  TTraceData t;
  ASSERT_TRUE(t.LoadFromFile(Fixture("run12.ab1")));
  // The clips go into the written header, so they are set before SCFBytes() and must match those
  // in the stored dump.
  t.LeftClip = 4;
  t.RightClip = 111;
  const std::string ours = t.SCFBytes();
  // Setting this variable rewrites the stored SCF, and the comparison below then reads the new
  // bytes. The scf_dump listing is not rewritten here, so it has to be made again when the bytes
  // change.
  if (std::getenv("KEST_REMAKE_TRACE_FIXTURES"))
    test::WriteFileBytes(test::DataPath("trace/ours_run12.scf"), ours);
  ASSERT_EQ(ours, test::ReadFileBytes(Fixture("ours_run12.scf")));
  const auto dump = test::ReadTabTable("trace/scf_dump_run12.tsv");
  EXPECT_EQ(std::stoi(dump.at("samples")), t.NoOfPoints);
  EXPECT_EQ(std::stoi(dump.at("bases")), t.NoOfBases);
  EXPECT_EQ(std::stoi(dump.at("left_clip")), 4);
  EXPECT_EQ(std::stoi(dump.at("right_clip")), 111);
  EXPECT_EQ(dump.at("sequence"), std::string(t.Bases.begin(), t.Bases.end()));
  const std::vector<int> peaks = Ints(dump.at("peaks"));
  EXPECT_TRUE(std::equal(peaks.begin(), peaks.end(), t.PeakPos.begin()));
  for (int c = 0; c < 4; ++c) {
    const std::vector<int> s = Ints(dump.at(std::string("samples_") + "ACGT"[c]));
    ASSERT_EQ(s.size(), t.Traces[c].size());
    EXPECT_TRUE(std::equal(s.begin(), s.end(), t.Traces[c].begin()));
  }
}

// Seeded truncations and byte flips of every kind of file: each is refused or read, never read past.
TEST(TraceDataTest, DamagedFilesAreRefusedOrRead) {
  const std::string kinds[] = {test::ReadFileBytes(Fixture("run12.ab1")), Small().SCFBytes(),
                               test::ReadFileBytes(Fixture("prefix128.abi"))};
  // The fixed seed gives the same damage on every run, so a failure can be repeated.
  std::mt19937_64 rng(93);
  for (const std::string& good : kinds) {
    for (int k = 0; k < 300; ++k) {
      std::string bad = good;
      if (k % 2 == 0) {
        bad.resize(rng() % good.size());
      } else {
        const int flips = 1 + static_cast<int>(rng() % 4);
        // Most flips land in the headers and directory, where the counts and offsets are.
        for (int f = 0; f < flips; ++f) {
          const size_t at = rng() % 2 ? rng() % std::min<size_t>(bad.size(), 160)
                                      : (bad.size() - 1 - rng() % std::min<size_t>(bad.size(), 400));
          bad[at] = static_cast<char>(rng());
        }
      }
      TTraceData t;
      if (t.LoadFromBytes(bad, "bad.ab1")) {
        // A trace that was read must keep 0 <= LeftClip < RightClip <= NoOfBases + 1 whatever its
        // header said. A peak of 0 is allowed even when there are no samples.
        ASSERT_LE(0, t.LeftClip);
        ASSERT_LE(t.LeftClip, t.RightClip - 1);
        ASSERT_LE(t.RightClip - 1, t.NoOfBases);
        for (int32_t p : t.PeakPos) ASSERT_TRUE(p >= 0 && (p < t.NoOfPoints || p == 0));
        for (const TTrace& c : t.Traces) ASSERT_EQ(static_cast<int32_t>(c.size()), t.NoOfPoints);
      } else {
        EXPECT_EQ(t.NoOfBases, 0);
      }
    }
  }
}

TEST(TraceDataTest, UnreadableFileRaisesNamingIt) {
  TTraceData t;
  // Caught by hand rather than with EXPECT_THROW, because the message has to name the path.
  try {
    t.LoadFromFile("/nonexistent/run.ab1");
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/run.ab1"), std::string::npos);
  }
  const std::string dir = test::MakeTempDir("nowrite").string();
  TTraceData s = Small();
  // The directory "missing" was not made, so the file cannot be created.
  EXPECT_THROW(s.SaveToSCF(dir + "/missing/x.scf"), EKestError);
}

}  // namespace
}  // namespace kest
