#include "formats/LexDist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/KestErrors.h"
#include "core/StringList.h"
#include "data/D_InputDistData.h"
#include "data/GeographicalInfo.h"
#include "data/OtuInfo.h"
#include "support/HeapPeak.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

std::unique_ptr<TLexDist> ReadText(const std::string& text, bool swap = false) {
  auto r = std::make_unique<TLexDist>();
  r->OpenText(text);
  r->ReadHeader();
  r->Read(swap);
  return r;
}

TEST(LexDist, LowerLeftAndUpperRightGiveTheSameMatrix) {
  auto lower = ReadText("#kest\n!Title d;\n!Format DataType=Distance;\n#a\n#b\n#c\n0.1\n0.2 0.3\n");
  auto upper = ReadText(
      "#kest\n!Format DataType=Distance DataFormat=UpperRight NTaxa=3;\n#a #b [c] #c\n0.1 0.2\n0.3\n");
  for (auto* r : {lower.get(), upper.get()}) {
    ASSERT_EQ(r->NoOfTaxa, 3);
    EXPECT_EQ(r->DataType, snDistance);
    EXPECT_DOUBLE_EQ(r->GetDistance(1, 0), 0.1);
    EXPECT_DOUBLE_EQ(r->GetDistance(2, 0), 0.2);
    EXPECT_DOUBLE_EQ(r->GetDistance(0, 2), 0.2);
    EXPECT_DOUBLE_EQ(r->GetDistance(2, 1), 0.3);
    EXPECT_EQ(r->GetDistance(1, 1), 0.0);
  }
  EXPECT_EQ(lower->DataFormat, snLowerMatrix);
  EXPECT_EQ(upper->DataFormat, snUpperMatrix);
}

// The program's own export writes a matrix row per line: at %.10f a row of 7,700 taxa passes 100,000
// characters. A row several times the read buffer reads value for value.
TEST(LexDist, ARowLongerThanTheReadBufferReads) {
  const std::string pad(TTokenizer::kBufferSize + 3, ' ');
  std::string text = "#kest\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=4;\n#a\n#b\n#c\n#d\n";
  text += "[2] 0.1000000001\n[3] 0.2000000002" + pad + "0.3000000003\n";
  text += "[4] 0.4000000004" + pad + "0.5000000005" + pad + pad + "0.6000000006\n";
  auto r = ReadText(text);
  ASSERT_EQ(r->NoOfTaxa, 4);
  EXPECT_EQ(r->GetDistance(1, 0), 0.1000000001);
  EXPECT_EQ(r->GetDistance(2, 1), 0.3000000003);
  EXPECT_EQ(r->GetDistance(3, 0), 0.4000000004);
  EXPECT_EQ(r->GetDistance(3, 2), 0.6000000006);
}

// A repeated name, in any case and however far down the list, is refused at its own line.
TEST(LexDist, ARepeatedNameIsRefusedAtItsLine) {
  std::string names;
  for (int i = 0; i < 2000; ++i) names += "#t" + std::to_string(i) + "\n";
  const struct {
    std::string list;
    int line;
  } cases[] = {
      {"#a\n#b\n#a\n", 5},
      {"#Abc\n#b\n#aBC\n", 5},
      {names + "#T1999\n", 2003},
      {names + "#x\n#t0\n", 2004},
  };
  for (const auto& c : cases) {
    try {
      ReadText("#kest\n!Format DataType=Distance;\n" + c.list + "0.1\n0.2 0.3\n");
      ADD_FAILURE() << "read with a repeated name, line " << c.line;
    } catch (const EKestError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("Kest has detected duplicate taxa labels."), std::string::npos) << m;
      EXPECT_NE(m.find(std::to_string(c.line)), std::string::npos) << m;
    }
  }
}

TEST(LexDist, MissingAndNegativeValuesAreMissing) {
  auto r = ReadText("#kest\n!Format DataType=Distance;\n#a\n#b\n#c\n#d\n?\n-1 [x] 0.5\n-0.5 \"q\" 0.25 2\n");
  EXPECT_EQ(r->GetDistance(1, 0), MissingDistance);
  EXPECT_EQ(r->GetDistance(2, 0), MissingDistance);
  EXPECT_DOUBLE_EQ(r->GetDistance(2, 1), 0.5);
  EXPECT_EQ(r->GetDistance(3, 0), MissingDistance);
  EXPECT_DOUBLE_EQ(r->GetDistance(3, 2), 2.0);
}

// A file whose last number has no line end after it is read (some editors save so), with a warning naming
// that number: a file cut inside its last number ends the same way ("0.3" cut to "0").
TEST(LexDist, ALastNumberWithoutALineEndIsReadWithAWarning) {
  const std::string head = "#kest\n!Format DataType=Distance;\n#a\n#b\n#c\n0.1\n0.2 ";
  for (const auto& [last, value] :
       {std::pair{"0.", 0.0}, std::pair{"3.", 3.0}, std::pair{"0", 0.0}, std::pair{"0.3", 0.3}}) {
    auto r = ReadText(head + last);
    EXPECT_DOUBLE_EQ(r->GetDistance(2, 1), value) << last;
    EXPECT_NE(r->Warning.find(std::string("last distance, ") + last + ", with no line end"),
              std::string::npos)
        << r->Warning;
  }
  EXPECT_TRUE(ReadText(head + "0.3\n")->Warning.empty());
  EXPECT_DOUBLE_EQ(ReadText(head + "3.\n")->GetDistance(2, 1), 3.0);
  EXPECT_DOUBLE_EQ(ReadText(head + "0.3\n")->GetDistance(2, 1), 0.3);
  EXPECT_DOUBLE_EQ(ReadText(head + "0 ")->GetDistance(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(
      ReadText("#kest\n!Format DataType=Distance;\n#a\n#b\n#c\n1.\n0.2 0.3\n")->GetDistance(1, 0), 1.0);
}

TEST(LexDist, SwapExchangesFirstAndLastTaxaInEveryList) {
  const std::string text =
      "#kest\n!Format "
      "DataType=Distance;\n#target{G1|sp1|pop1}\n#b{G2}\n#last{group=outgroup|country=Chile|year=1990}"
      "\n0.1\n0.2 0.3\n";
  auto plain = ReadText(text);
  auto r = ReadText(text, true);
  EXPECT_EQ(r->GetOtuName(0), "last");
  EXPECT_EQ(r->GetOtuName(2), "target");
  EXPECT_EQ(r->GetGroupName(0), "outgroup");
  EXPECT_EQ(r->GetGroupName(2), "G1");
  EXPECT_EQ(r->GetSpeciesName(2), "sp1");
  EXPECT_EQ(r->GetPopulationName(2), "pop1");
  EXPECT_TRUE(r->IsOutgroupTaxon(0));
  EXPECT_FALSE(r->IsOutgroupTaxon(2));
  EXPECT_EQ(r->GetGeographicalInfo(0)->Country, "Chile");
  EXPECT_EQ(r->GetGeographicalInfo(2)->Country, "");
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const auto map = [](int k) { return k == 0 ? 2 : (k == 2 ? 0 : k); };
      EXPECT_DOUBLE_EQ(r->GetDistance(i, j), plain->GetDistance(map(i), map(j))) << i << "," << j;
    }
}

TEST(LexDist, BuildsTheDistanceDataSet) {
  auto r =
      ReadText("#kest\n!Format DataType=Distance;\n#a{G1}\n#b{group=outgroup|year=2001}\n#c\n0.1\n? 0.3\n");
  auto d = r->BuildDistData();
  ASSERT_EQ(d->NoOfTaxa, 3);
  EXPECT_EQ(d->OtuInfos->GetInfo(0)->Name, "a");
  EXPECT_EQ(d->OtuInfos->GetInfo(0)->GetGpName(), "G1");
  EXPECT_TRUE(d->OtuInfos->GetInfo(1)->IsOutgroup);
  EXPECT_EQ(d->OtuInfos->GetInfo(1)->GetYear(), 2001);
  EXPECT_DOUBLE_EQ(d->GetDistance(0, 1), 0.1);
  EXPECT_DOUBLE_EQ(d->GetDistance(1, 2), 0.3);
  EXPECT_EQ(d->GetDistance(2, 0), MissingDistance);
  EXPECT_DOUBLE_EQ(d->MaxD, 0.3);
}

// The matrix (its rows come from the C allocator, not counted here) is the one thing a distance file's
// reading may hold in proportion to its cells; beside it the reading needs a few buffers.
TEST(LexDist, AFileOfAMillionCellsHoldsNothingBesideItsMatrixInProportionToIt) {
  if (!test::HeapIsCounted()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
  const int n = 1500;
  const std::filesystem::path file = test::MakeTempDir("lexdist") / "big.kst";
  {
    std::ofstream out(file, std::ios::binary);
    out << "#kest\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=" << n << ";\n";
    for (int i = 0; i < n; ++i) out << "#t" << i << "\n";
    std::mt19937 g(131);
    char cell[16];
    for (int row = 1; row < n; ++row) {
      for (int col = 0; col < row; ++col) {
        std::snprintf(cell, sizeof cell, "%.3f ", (g() % 1000) / 1000.0);
        out << cell;
      }
      out << "\n";
    }
  }
  TLexDist r;
  const std::size_t peak = test::PeakHeapOf([&] {
    r.OpenFile(file.string());
    r.ReadHeader();
    r.Read();
  });
  EXPECT_EQ(r.NoOfTaxa, n);
  const double size = static_cast<double>(std::filesystem::file_size(file));
  EXPECT_LT(static_cast<double>(peak), size / 4) << "file " << size;
}

// Every value, in whatever decimal form and on whichever refill of the read buffer, is the double strtod
// makes of its text, bit for bit; a bad value past many good ones is refused at its own line.
TEST(LexDist, EveryValueIsTheDoubleStrtodMakesOfItsText) {
  const int n = 300;
  std::mt19937_64 g(146);
  const char* fixedForms[] = {"5.",
                              ".5",
                              "-0",
                              "0",
                              "-.25",
                              "00012.5000",
                              "0.1000000000000000055511151231257827",
                              "?",
                              "9007199254740993",
                              "0.30000000000000004441",
                              "1.7976931348623157"};
  std::vector<std::string> texts;
  std::string body;
  for (int row = 1; row < n; ++row) {
    for (int col = 0; col < row; ++col) {
      std::string t;
      const auto pick = g() % 8;
      if (pick == 0) {
        t = fixedForms[g() % std::size(fixedForms)];
      } else {
        // Magnitudes from 1e-12 to 1e6 at 0 to 25 decimals, many of them past a double's precision.
        const double v = std::ldexp(static_cast<double>(g() >> 11) / 9007199254740992.0, int(g() % 60) - 40);
        char cell[96];
        std::snprintf(cell, sizeof cell, "%.*f", static_cast<int>(g() % 26), v);
        t = cell;
      }
      texts.push_back(t);
      body += t;
      body += g() % 5 == 0 ? " [note] " : " ";
    }
    body += row % 3 == 0 ? "\r\n" : row % 3 == 1 ? "\n" : "\r";
  }
  std::string head = "#kest\n!Format DataType=Distance;\n";
  for (int i = 0; i < n; ++i) head += "#t" + std::to_string(i) + "\n";
  const auto r = ReadText(head + body);
  std::size_t k = 0;
  for (int row = 1; row < n; ++row)
    for (int col = 0; col < row; ++col, ++k) {
      const std::string& t = texts[k];
      const double want = t == "?" ? MissingDistance : std::strtod(t.c_str(), nullptr);
      const double got = r->GetDistance(row, col);
      if (want < 0) {
        EXPECT_EQ(got, MissingDistance) << t;
      } else {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, &want, sizeof a);
        std::memcpy(&b, &got, sizeof b);
        ASSERT_EQ(a, b) << t << " at " << row << "," << col;
      }
    }
  // The body's lines: one per row, a CR LF counted once.
  const int firstRowLine = 3 + n;
  for (const char* bad : {"1.2.3", "0.5x", "-", "1-2"}) {
    std::string text = head;
    for (int row = 1; row < n; ++row) {
      for (int col = 0; col < row; ++col) text += row == n - 2 && col == row - 1 ? bad : "0.25 ";
      text += row % 2 ? "\r\n" : "\n";
    }
    try {
      ReadText(text);
      ADD_FAILURE() << bad;
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), ("Expecting a distance value, but found :" + std::string(bad) + " (in line " +
                              std::to_string(firstRowLine + n - 3) + ")")
                                 .c_str());
    }
  }
}

// A matrix long enough for many pieces of the read-ahead, on several threads or one, from a text or a
// file, gives what the reading value by value gives (input opened as lines is read so): every value bit
// for bit, the warning, and every refusal with its message and line, wherever the bad value stands.
TEST(LexDist, AMatrixReadOnSeveralThreadsIsTheOneReadValueByValue) {
  const int n = 260;
  std::mt19937_64 g(1461);
  std::string head = "#kest\n!Format DataType=Distance;\n";
  for (int i = 0; i < n; ++i) head += "#t" + std::to_string(i) + "\n";
  std::vector<std::string> cells;
  for (int k = 0; k < n * (n - 1) / 2; ++k) {
    const auto pick = g() % 40;
    char cell[64];
    if (pick == 0)
      std::snprintf(cell, sizeof cell, "?");
    else if (pick == 1)
      std::snprintf(cell, sizeof cell, "-%.3f", (g() % 1000) / 1000.0);
    else if (pick == 2)
      std::snprintf(cell, sizeof cell, "%.25f", (g() % 100000) / 7.0);  // past the quick parse
    else
      std::snprintf(cell, sizeof cell, "%.*f", static_cast<int>(g() % 12), (g() % 1000000) / 997.0);
    cells.push_back(cell);
  }
  // The body with blanks of several kinds and lengths, and the line of each cell.
  auto body = [&](const std::vector<std::string>& values, std::vector<int>& lines) {
    std::string text;
    int line = 3 + n;
    lines.clear();
    std::size_t k = 0;
    for (int row = 1; row < n; ++row) {
      for (int col = 0; col < row; ++col, ++k) {
        lines.push_back(line);
        text += values[k];
        // Line ends of the three kinds, the blank after them so that a CR is never read with the row's LF.
        if (k % 211 == 0) {
          text += (k / 211) % 3 == 0 ? "\n" : (k / 211) % 3 == 1 ? "\r\n" : "\r";
          ++line;
        }
        text += k % 97 == 0 ? "\t  " : " ";
      }
      text += "\n";
      ++line;
    }
    return text;
  };
  auto read = [&](const std::string& text, int threads, int how) {
    auto r = std::make_unique<TLexDist>();
    r->ReadThreads = threads;
    if (how == 0) {
      r->OpenText(text);
    } else if (how == 1) {
      TStringList lines;
      lines.SetText(text);
      r->OpenLines(std::move(lines));
    } else {
      const std::filesystem::path file = test::MakeTempDir("lexdist") / "m.kst";
      std::ofstream(file, std::ios::binary) << text;
      r->OpenFile(file.string());
    }
    r->ReadHeader();
    r->Read();
    return r;
  };
  std::vector<int> lines;
  const std::string text = head + body(cells, lines);
  ASSERT_GT(text.size(), 10U * 32 * 1024);
  const auto one = read(text, 1, 1);
  for (const auto& [threads, how] : {std::pair{1, 0}, std::pair{4, 0}, std::pair{8, 2}}) {
    const auto r = read(text, threads, how);
    ASSERT_EQ(r->NoOfTaxa, n);
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) {
        const double a = one->GetDistance(i, j), b = r->GetDistance(i, j);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i << "," << j << " threads " << threads;
      }
  }
  // The square of the data set, built a block at a time, holds the same cells.
  const auto square = one->BuildDistData();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) ASSERT_EQ(square->GetDistance(i, j), one->GetDistance(i, j)) << i << "," << j;
  // The largest distance, found while the square was filled, is the one the data set finds itself.
  auto expectOwnMaxD = [](TD_InputDistdata& d) {
    const double found = d.MaxD;
    d.ComputeMaxD();
    EXPECT_EQ(found, d.MaxD);
  };
  expectOwnMaxD(*square);
  // The same values as the upper-right triangle.
  {
    std::string upperHead = head;
    upperHead.replace(upperHead.find("DataType=Distance"), 17, "DataType=Distance DataFormat=UpperRight");
    const std::string upperText = upperHead + body(cells, lines);
    const auto byLines = read(upperText, 1, 1);
    const auto r = read(upperText, 8, 2);
    const auto upperSquare = r->BuildDistData();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double a = byLines->GetDistance(i, j), b = r->GetDistance(i, j);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i << "," << j;
        ASSERT_EQ(upperSquare->GetDistance(i, j), a) << i << "," << j;
      }
    expectOwnMaxD(*upperSquare);
  }
  // The values are what strtod makes of them.
  std::size_t k = 0;
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j, ++k) {
      const double v = cells[k] == "?" ? MissingDistance : std::strtod(cells[k].c_str(), nullptr);
      ASSERT_EQ(one->GetDistance(i, j), v < 0 ? MissingDistance : v) << cells[k];
    }
  // A bad value anywhere, a matrix cut short, a last value without its line end.
  const std::size_t count = cells.size();
  for (const std::size_t at :
       {std::size_t{1}, std::size_t{2}, std::size_t{4095}, count / 3, count - 2, count - 1}) {
    for (const char* bad : {"0.5x", "1.2.3", "[c] 0.25", "--"}) {
      std::vector<std::string> values = cells;
      values[at] = bad;
      std::vector<int> at_lines;
      const std::string t = head + body(values, at_lines);
      std::string want, got;
      try {
        read(t, 1, 1);
      } catch (const EKestError& e) {
        want = e.what();
      }
      try {
        read(t, 4, 0);
      } catch (const EKestError& e) {
        got = e.what();
      }
      EXPECT_EQ(got, want) << bad << " at " << at;
      if (bad[0] != '[')
        EXPECT_NE(want.find("(in line " + std::to_string(at_lines[at]) + ")"), std::string::npos) << want;
    }
  }
  // A matrix cut short, and a last value without a line end (the reading by lines ends every line, so a
  // text without its last line end is checked against its own count of lines).
  std::vector<int> unused;
  const std::string full = body(cells, unused);
  for (const std::size_t keep : {count / 2, count - 1, count}) {
    std::size_t cut = 0;
    for (std::size_t v = 0; v < keep; ++v)
      cut = full.find_first_of(" \t\r\n", full.find_first_not_of(" \t\r\n", cut));
    auto outcome = [&](const std::string& t, int threads, int how) {
      try {
        return read(t, threads, how)->Warning;
      } catch (const EKestError& e) {
        return std::string(e.what());
      }
    };
    const std::string ended = head + full.substr(0, cut) + "\n", open = head + full.substr(0, cut);
    const std::string want = outcome(ended, 1, 1);
    EXPECT_EQ(outcome(ended, 4, 0), want) << keep;
    const std::string got = outcome(open, 4, 0);
    if (keep == count) {
      EXPECT_TRUE(want.empty());
      EXPECT_NE(got.find("last distance, " + cells.back() + ", with no line end"), std::string::npos) << got;
    } else {
      TStringList openLines;
      openLines.SetText(open);
      const auto lineCount = openLines.Count() + (open.back() == '\n' || open.back() == '\r');
      EXPECT_EQ(got, want.substr(0, want.find(" (in line")) + " (in line " + std::to_string(lineCount) + ")");
    }
  }
}

TEST(LexDist, OldTitleHeaderAndColumnLayout) {
  auto r = ReadText("#kest Title Old one\r\n#a #b #c 0.1 0.2 0.3\r\n");
  EXPECT_EQ(r->Title, "Old one");
  EXPECT_DOUBLE_EQ(r->GetDistance(2, 1), 0.3);
  // The column layout is accepted by the Format statement, but its values cannot be read.
  try {
    ReadText("#kest\n!Format DataType=Distance DataFormat=Column;\n#a\n#b\n#c\n0.1\n");
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(
        e.what(),
        "Distances in the column layout cannot be read; write them lower-left or upper-right. (in line 6)");
  }
}

}  // namespace
}  // namespace kest
