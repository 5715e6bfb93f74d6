// Numbers written for files and messages keep their decimal point when the user's locale uses a comma.
#include <gtest/gtest.h>
#include <zip.h>

#include <clocale>
#include <locale>
#include <string>

#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/SpecialFunctions.h"
#include "core/SpreadsheetOds.h"
#include "core/SpreadsheetWorkbook.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

class TCommaPoint : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// The process runs under German number conventions: the C library's (when that locale is installed) and
// the C++ library's global locale.
class NumberLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    FCLocale = std::setlocale(LC_NUMERIC, nullptr);
    HasCLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    FGlobal = std::locale::global(std::locale(std::locale::classic(), new TCommaPoint));
  }
  void TearDown() override {
    std::locale::global(FGlobal);
    std::setlocale(LC_NUMERIC, FCLocale.c_str());
  }
  bool HasCLocale = false;

 private:
  std::string FCLocale;
  std::locale FGlobal;
};

std::string ZipEntry(const std::string& file, const char* entry) {
  int error = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!z) return {};
  std::string text;
  if (zip_file_t* f = zip_fopen(z, entry, 0)) {
    char buf[4096];
    for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
  }
  zip_close(z);
  return text;
}

TEST_F(NumberLocale, TextsForFilesAndMessagesKeepThePoint) {
  if (!HasCLocale) GTEST_SKIP() << "no de_DE.UTF-8 locale: the C library's conventions cannot be changed";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(CFixedText(1234.5, 2), "1234.50");
  EXPECT_EQ(CScientificText(1234.5, 2), "1.23E+03");
  struct TCell {
    double Value;
    const char* Pattern;
    const char* Text;
  };
  for (const TCell& c : {TCell{1234.5, "0.00", "1234.50"}, TCell{1234.5, "0.00E+00", "1.23E+03"},
                         TCell{0.125, "0.0%", "12.5%"}, TCell{-0.001, "0.00", "0.00"}})
    EXPECT_EQ(FormatCellNumber(c.Value, c.Pattern), c.Text) << c.Pattern;
  // The spin step follows the first digit after the point.
  struct TStep {
    double Value, Step;
  };
  for (const TStep& s : {TStep{0.05, 0.1}, TStep{0.005, 0.01}, TStep{0.0004, 0.001}})
    EXPECT_DOUBLE_EQ(SpinIncrementForValue(s.Value), s.Step) << s.Value;
  try {
    BootstrapConfidenceStdErr(10, 150.25);
    ADD_FAILURE() << "a value above 100 was taken";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "bad BCL value = 150.25000000 is > 100");
  }
  // Lengths in an OpenDocument file are read with a point by every viewer.
  TSpreadsheetWorkbook wb;
  wb.SetNumber(wb.AddSheet("Data"), 0, 0, 1.5);
  const std::string file = (test::MakeTempDir("ods") / "a.ods").string();
  SaveWorkbookOds(wb, file);
  const std::string content = ZipEntry(file, "content.xml");
  EXPECT_NE(content.find("style:column-width=\"0.8890in\""), std::string::npos) << content.substr(0, 2000);
  EXPECT_EQ(content.find("0,8890in"), std::string::npos);
}

}  // namespace
}  // namespace kest
