// The same workbook saved in every format and read back by independent readers (openpyxl, xlrd, odfpy
// through tests/data/results/readback.py); CSV and tab-delimited text against golden files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "WorkbookReadback.h"
#include "core/ExcelWrite.h"
#include "core/SpreadsheetXls.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Longer than the 8,224 bytes of data one XLS record can hold, even at one byte a character.
const std::string kLongLatin(9000, 'x');

// 5,000 letters of two bytes each, in UTF-8 as in UTF-16, so this text too exceeds one XLS record,
// in the wide form of its characters.
std::string LongGreek() {
  std::string s;
  for (int i = 0; i < 5000; ++i) s += "\xCE\xB1";  // alpha
  return s;
}

// Three sheets: a table with a merged bold title, decimals, colours and an empty cell mid-row; a strings
// sheet; and a sheet of long and non-Latin texts that the XLS string table has to continue across records.
std::unique_ptr<TExcelWrite> FixtureWorkbook() {
  auto w = std::make_unique<TExcelWrite>("Distance Data");
  w->SetIsSpreadsheet(true);
  w->Add("Pairwise distances");
  w->WriteLine(0, "A", "", true);
  // The rectangle is given column first: left, top, right, bottom. The second call, {0, 1, 3, 1},
  // therefore covers columns 0 to 3 of row 1. The merges the readers return are row first.
  w->BoldCells({0, 0, 0, 0});
  for (const char* h : {"Taxon", "A", "B", "C"}) w->Add(h);
  w->WriteLine();
  w->BoldCells({0, 1, 3, 1});
  w->Add("A");
  // The empty text takes up column 1 without making a cell, so 0.125 lands in column 2 and the
  // expected list has no entry for 2,1.
  w->Add("");
  w->AddWithPrecision(0.125, 3);
  // Fill first, then font, with red in the lowest byte: 0x0000FF is read back as the fill ff0000
  // and 0xFF0000 as the font 0000ff.
  w->Add(1.5, 0x0000FF, 0xFF0000);
  w->WriteLine();
  w->Add("B");
  w->Add(0.1234567);
  w->Add(2);
  // A coloured blank is not among the cells expected back; it must not raise the cell count of the
  // sheet.
  w->AddBlank(0x00FF00);
  // The line's format reaches the numbers in it, 0.1234567 and 2, but not the text "B".
  w->WriteLine(0, "A", "0.0000");
  // Row 4 stays empty, which puts the pair on row 5.
  w->SkipRow(0);
  w->WritePairLine("Label", 42);
  w->WriteValueLine(-3.75e-5, 0, "", 0x00FFFF);
  w->AddStringsSheet(TStringList{"First line", "Disclaimer: made up"}, "Notes");
  // The name is already taken by the strings sheet, so this sheet is expected back as "Notes1".
  const int s = w->AddWorksheet("Notes");
  w->WriteValueLine("\xCE\xB1\xCE\xB2\xCE\xB3 \xE2\x80\x94 \xC3\xBCn\xC3\xAF", s);
  w->WriteValueLine(kLongLatin, s);
  w->WriteValueLine(LongGreek(), s);
  w->WriteValueLine("two\nlines", s);
  w->WriteValueLine(2.0 / 3.0, s);
  return w;
}

// Row and Col count from 0 and colours are rrggbb. A null Fill, Font or Format is a demand too:
// the reader must then report null for it.
struct TExpectedCell {
  int Sheet, Row, Col;
  json Value;
  bool Bold = false;
  const char* Fill = nullptr;
  const char* Font = nullptr;
  const char* Format = nullptr;
};

// This list must be kept in step with FixtureWorkbook by hand: a cell added there and not here
// fails the count at the end of ExpectSameWorkbook.
std::vector<TExpectedCell> ExpectedCells() {
  return {
      {0, 0, 0, "Pairwise distances", true},
      {0, 1, 0, "Taxon", true},
      {0, 1, 1, "A", true},
      {0, 1, 2, "B", true},
      {0, 1, 3, "C", true},
      {0, 2, 0, "A"},
      {0, 2, 2, 0.125, false, nullptr, nullptr, "0.000"},
      {0, 2, 3, 1.5, false, "ff0000", "0000ff"},
      {0, 3, 0, "B"},
      {0, 3, 1, 0.1234567, false, nullptr, nullptr, "0.0000"},
      {0, 3, 2, 2, false, nullptr, nullptr, "0.0000"},
      {0, 5, 0, "Label"},
      {0, 5, 1, 42},
      {0, 6, 0, -3.75e-5, false, "ffff00"},
      {1, 0, 0, "First line"},
      {1, 1, 0, "Disclaimer: made up", false, nullptr, "646464"},
      {2, 0, 0, "\xCE\xB1\xCE\xB2\xCE\xB3 \xE2\x80\x94 \xC3\xBCn\xC3\xAF"},
      {2, 1, 0, kLongLatin},
      {2, 2, 0, LongGreek()},
      {2, 3, 0, "two\nlines"},
      {2, 4, 0, 2.0 / 3.0},
  };
}

void ExpectSameWorkbook(const json& got, const std::string& kind) {
  ASSERT_TRUE(got.is_array()) << kind;
  // The size is asserted before got[0] to got[2] are used, since indexing a const json array past
  // its end is undefined. A failed ASSERT leaves this helper, not the calling test.
  ASSERT_EQ(got.size(), 3u) << kind;
  EXPECT_EQ(got[0]["name"], "Distance Data");
  EXPECT_EQ(got[1]["name"], "Notes");
  EXPECT_EQ(got[2]["name"], "Notes1");
  const auto expected = ExpectedCells();
  for (int s = 0; s < 3; ++s) {
    size_t count = 0;
    for (const auto& e : expected) {
      if (e.Sheet != s) continue;
      ++count;
      // Cells are looked up by place, so the order in which a reader lists them does not matter.
      const json* found = nullptr;
      for (const auto& c : got[s]["cells"])
        if (c["r"] == e.Row && c["c"] == e.Col) found = &c;
      const std::string where = kind + " sheet " + std::to_string(s) + " cell " + std::to_string(e.Row) +
                                "," + std::to_string(e.Col);
      if (!found) {
        ADD_FAILURE() << where << " missing";
        continue;
      }
      const json& c = *found;
      if (e.Value.is_number()) {
        ASSERT_TRUE(c["v"].is_number()) << where << ": " << c["v"];
        const double want = e.Value.get<double>();
        // The tolerance is relative, 4.2e-14 for 42, which leaves room for a last-digit difference
        // but not for a value rounded to its display format.
        EXPECT_NEAR(c["v"].get<double>(), want, std::fabs(want) * 1e-15) << where;
      } else {
        EXPECT_EQ(c["v"], e.Value) << where;
      }
      EXPECT_EQ(c["bold"].get<bool>(), e.Bold) << where;
      EXPECT_EQ(c["fill"], e.Fill ? json(e.Fill) : json()) << where;
      EXPECT_EQ(c["font"], e.Font ? json(e.Font) : json()) << where;
      EXPECT_EQ(c["fmt"], e.Format ? json(e.Format) : json()) << where;
    }
    // Each expected cell has been looked up by now, so equal counts mean that the reader saw no
    // others.
    EXPECT_EQ(got[s]["cells"].size(), count) << kind << " sheet " << s;
  }
  EXPECT_EQ(got[0]["merges"], json::parse("[[0,0,0,3]]")) << kind;
  EXPECT_EQ(got[1]["merges"], json::array()) << kind;
}

// The string serves as file extension, as the name of the reader and as the test's name suffix, so
// it has to be made of characters allowed in a test name.
class SpreadsheetReadback : public ::testing::TestWithParam<std::pair<TOutputFileType, std::string>> {};

}  // namespace

TEST_P(SpreadsheetReadback, IndependentReaderSeesTheSameCells) {
  const auto& [type, kind] = GetParam();
  const fs::path dir = test::MakeTempDir(kind);
  auto w = FixtureWorkbook();
  // The extension given does not fit the type on purpose: SaveFile must replace .dat by that of
  // the format.
  ASSERT_TRUE(w->SaveFile((dir / "fixture.dat").string(), type)) << w->LastError();
  const fs::path file = dir / ("fixture." + kind);
  ASSERT_TRUE(fs::exists(file));
  ExpectSameWorkbook(test::ReadBack(kind, file), kind);
}

INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetReadback,
                         ::testing::Values(std::make_pair(oftXlsx, std::string("xlsx")),
                                           std::make_pair(oftXls, std::string("xls")),
                                           std::make_pair(oftOds, std::string("ods"))),
                         [](const auto& info) { return info.param.second; });

TEST(SpreadsheetText, CsvAndTabTextMatchTheGoldenFiles) {
  const fs::path dir = test::MakeTempDir("csv");
  auto w = FixtureWorkbook();
  // The numbers as their formats show them, as in a file whose decimals the user chose.
  w->SetCsvFullPrecision(false);
  ASSERT_TRUE(w->SaveFile((dir / "fixture").string(), oftCsv)) << w->LastError();
  EXPECT_EQ(test::ReadFileBytes(dir / "fixture.csv"),
            test::ReadFileBytes(test::DataPath("results/fixture.csv")));
  // The text made in memory must equal the saved file byte for byte, so both are held against one
  // golden file.
  EXPECT_EQ(w->GetCsvText(), test::ReadFileBytes(test::DataPath("results/fixture.csv")));
  std::string tab;
  const auto lines = w->GetTabDelimitedList();
  for (const auto& line : *lines) tab += line + "\n";
  EXPECT_EQ(tab, test::ReadFileBytes(test::DataPath("results/fixture_tab.txt")));
}

TEST(SpreadsheetXls, ColumnAndRowLimitsFailTheSaveWithAReason) {
  const fs::path dir = test::MakeTempDir("limits");
  TExcelWrite w("Wide");
  w.SetIsSpreadsheet(true);
  // One column more than the 256 of the XLS format; the same workbook still fits XLSX, as the last
  // check shows.
  for (int i = 0; i < 257; ++i) w.Add(i);
  w.WriteLine();
  EXPECT_FALSE(w.SaveFile((dir / "wide").string(), oftXls));
  EXPECT_NE(w.LastError().find("257 columns; the XLS format holds at most 256"), std::string::npos)
      << w.LastError();
  // A refused save must leave no file behind.
  EXPECT_FALSE(fs::exists(dir / "wide.xls"));
  EXPECT_TRUE(w.SaveFile((dir / "wide").string(), oftXlsx));
}

TEST(SpreadsheetXls, CompoundFileHoldsLargeStreams) {
  // Past 109 allocation-table sectors (about 7 MB) the table's locations continue in extra sectors.
  const fs::path dir = test::MakeTempDir("cfb");
  // 7,200,000 bytes fill 14,063 sectors of 512; at 128 entries per table sector that takes 110 of
  // them, just over 109. The 100 bytes try the other end.
  for (size_t size : {size_t(100), size_t(7'200'000)}) {
    std::string data(size, '\0');
    // Seeding with the size gives the same bytes in each run. Eight bytes are written at a time,
    // so of 100 the last 4 stay zero.
    std::mt19937_64 rng(size);
    for (size_t i = 0; i + 8 <= size; i += 8) {
      const uint64_t v = rng();
      std::memcpy(&data[i], &v, 8);
    }
    const fs::path file = dir / ("s" + std::to_string(size) + ".xls");
    test::WriteFileBytes(file, BuildCompoundFile("Workbook", data));
    const json got = test::ReadBack("cfb", file, "Workbook");
    // The stream is expected back padded with zeros to at least 4,096 bytes, the length from which
    // a compound file keeps a stream in ordinary sectors, and then to whole sectors: 100 becomes
    // 4,096 and 7,200,000 becomes 7,200,256.
    data.resize(std::max<size_t>(size, 4096), '\0');
    data.resize((data.size() + 511) / 512 * 512, '\0');
    EXPECT_EQ(got["length"], data.size());
    EXPECT_EQ(got["crc32"], crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
  }
}

}  // namespace kest
