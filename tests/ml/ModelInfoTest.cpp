/*
 * Checks a model's summary record from three sides: its binary form, the report lines and captions
 * built from it, and its name and copy helpers. One filled record serves the round trip, the
 * damaged streams, the full report and the copy test, while the edge cases start from empty
 * records and set just the fields they need. Text is compared as whole lines or captions, so a
 * change in padding, rounding or punctuation fails a test. The tests share no mutable state and
 * can run in any order.
 */
#include "ml/models/ModelInfo.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/KestErrors.h"

namespace kest {
namespace {

// Labels may have at most 40 characters. The subtraction is unsigned, so a longer one would wrap
// to a huge count instead of giving no padding. "LnL" gets 37 spaces.
std::string Padded(const std::string& label) {
  return label + std::string(40 - label.size(), ' ');
}

TModelInfo DnaRecord() {
  TModelInfo m;
  m.ModelName = "HKY+G+I";
  m.FullName = "Hasegawa-Kishino-Yano (1985) model (+G+I)";
  m.DataType = "DNA";
  m.NoOfParams = 12;
  // Above the 32-bit range, so the round trip fails if the count is ever stored in four bytes.
  m.NoOfCountedStates = 9876543210;
  m.LnL = -1234.5678;
  m.AICc = 2500.25;
  m.BIC = 2600.5;
  m.Gamma = 0.5;
  m.PropOfInvar = 0.25;
  m.NoOfSites = 1234;
  m.NoOfCommonSites = 1200;
  m.NoOfInvarSites = 500;
  m.NoOfGapSites = 0;
  m.SiteCoverage = 10;
  m.UseInvar = true;
  m.SVR = 2.0;
  m.NoOfRates = 2;
  m.Rate[0] = 0.25;
  m.Rate[1] = 1.75;
  for (int i = 0; i < 4; ++i) {
    m.Freq[i] = 0.1 * (i + 1);
    // Off-diagonal cells are multiples of 1/8, which a double holds exactly and prints without
    // rounding: row 0, column 1 is 0.125 and row 3, column 2 is 14/8 = 1.75.
    for (int j = 0; j < 4; ++j) m.Matrix[i][j] = i == j ? -1 : (i * 4 + j) / 8.0;
  }
  // Lies outside the 4x4 nucleotide block, so the round trip also proves that the whole matrix is
  // stored for DNA records.
  m.Matrix[19][19] = 7;
  return m;
}

std::string Bytes(const TModelInfo& m) {
  std::ostringstream out;
  m.WriteToFile(out);
  return out.str();
}

TEST(ModelInfo, EmptyRecordRoundTrip) {
  TModelInfo empty;
  const std::string bytes = Bytes(empty);
  EXPECT_EQ(bytes.size(), 3617u);
  // All zero bytes means that every default is zero and that an empty string is written as a bare
  // zero length.
  EXPECT_EQ(bytes, std::string(3617, '\0'));
  TModelInfo back;
  back.ModelName = "kept";
  std::istringstream in(bytes);
  EXPECT_TRUE(back.ReadFromFile(in));
  EXPECT_EQ(back.ModelName, "kept") << "an empty string leaves the field as it was";
  EXPECT_EQ(back.NoOfRates, 0);
}

TEST(ModelInfo, FilledRecordRoundTrip) {
  const TModelInfo m = DnaRecord();
  const std::string bytes = Bytes(m);
  // Only the text makes the size vary; the numeric part and the arrays take the same room whatever
  // the data type or the number of rates.
  EXPECT_EQ(bytes.size(), 3617u + m.ModelName.size() + m.FullName.size() + m.DataType.size());
  // The first string: its length, then its bytes.
  EXPECT_EQ(bytes.substr(0, 4 + 7), std::string("\x07\0\0\0HKY+G+I", 11));
  TModelInfo back;
  std::istringstream in(bytes);
  ASSERT_TRUE(back.ReadFromFile(in));
  // Writing the copy again compares every stored field at once, including those without a check of
  // their own below.
  EXPECT_EQ(Bytes(back), bytes);
  EXPECT_EQ(back.FullName, m.FullName);
  EXPECT_EQ(back.NoOfCountedStates, 9876543210);
  EXPECT_EQ(back.LnL, -1234.5678);
  EXPECT_TRUE(back.UseInvar);
  EXPECT_EQ(back.Matrix[19][19], 7.0);
  // The reader must stop right after the record without running into the end of the stream, since
  // tellg gives -1 once a read has failed.
  EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size()));
}

TEST(ModelInfo, DamagedStreamsRaise) {
  const std::string bytes = Bytes(DnaRecord());
  const size_t ratesAt = 4 + 7 + 4 + 42 + 4 + 3 + 4 + 8 + 8 * 5 + 4 * 5 + 1 + 8;
  std::string tooManyRates = bytes;
  tooManyRates[ratesAt] = 21;
  std::string hugeString = bytes;
  // Byte 3 is the high byte of the first string's little-endian length, so 7 becomes 0x40000007,
  // over a billion characters. The reader must raise on it.
  hugeString[3] = 0x40;
  // The two cut streams end one byte before the end of the record and inside the very first length
  // field.
  const std::vector<std::string> damaged = {bytes.substr(0, bytes.size() - 1), bytes.substr(0, 2),
                                            tooManyRates, hugeString};
  for (const auto& d : damaged) {
    TModelInfo m;
    std::istringstream in(d);
    EXPECT_THROW(m.ReadFromFile(in), EKestError) << d.size();
  }
}

TEST(ModelInfo, ReportLines) {
  TModelInfo m = DnaRecord();
  const TStringList lines = m.ToStringList(0);
  std::vector<std::string> expected = {
      Padded("Model") + "= Hasegawa-Kishino-Yano (1985) model (+G+I)",
      Padded("No. of params") + "=       12",
      Padded("No. of rates") + "=        2",
      Padded("AICc") + "= 2500.250",
      Padded("BIC") + "= 2600.500",
      Padded("LnL") + "= -1234.568",
      Padded("No. of sites") + "= 1,234",
      Padded("No. of common sites") + "= 1,200",
      Padded("No. of invar sites") + "= 500",
      Padded("No. of gap sites") + "= 0",
      Padded("Site coverage") + "= 10",
      Padded("Use invar") + "= True",
      Padded("Invar") + "= 0.25000",
      Padded("Gamma") + "= 0.50000",
      Padded("Ts/Tv") + "=    2.000",
      Padded("Rate[1]") + "= 0.25",
      Padded("Rate[2]") + "= 1.75",
  };
  // The letters give the row and column order of the matrix. For i = 0 and j = 1 the line is
  // r(A->T) with entry 1 of the table, 0.125. The diagonal has no report line, so entries 0, 5, 10
  // and 15 merely keep the index simple.
  const char* letters = "ATCG";
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i != j)
        expected.push_back(Padded(std::string("r(") + letters[i] + "->" + letters[j] + ")") + "= " +
                           (std::vector<std::string>{"0", "0.125", "0.25", "0.375", "0.5", "0.625", "0.75",
                                                     "0.875", "1", "1.125", "1.25", "1.375", "1.5", "1.625",
                                                     "1.75", "1.875"})[static_cast<size_t>(i * 4 + j)]);
  ASSERT_EQ(lines.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < lines.Count(); ++i) EXPECT_EQ(lines[i], expected[static_cast<size_t>(i)]);

  // The argument is taken off the parameter count: 12 - 3 = 9.
  EXPECT_EQ(m.ToStringList(3)[1], Padded("No. of params") + "=        9");
}

TEST(ModelInfo, ReportEdgeCases) {
  // Matches the padded label at the start of a line, so a label that merely begins another one is
  // not mistaken for it. The result keeps the "= " that follows column 40.
  auto find = [](const TStringList& l, const std::string& label) {
    for (int i = 0; i < l.Count(); ++i)
      if (l[i].rfind(Padded(label), 0) == 0) return l[i].substr(40);
    return std::string("<none>");
  };
  TModelInfo m;
  m.DataType = "DNA";
  EXPECT_EQ(find(m.ToStringList(), "No. of sites"), "<none>");
  // A nonzero site count switches the site lines on, and the other counts are then printed even
  // when they are zero.
  m.NoOfSites = 5;
  const TStringList withSites = m.ToStringList();
  EXPECT_EQ(find(withSites, "No. of gap sites"), "= 0");
  EXPECT_EQ(find(withSites, "Site coverage"), "= 0");
  struct Case {
    double invar;
    std::string text;
  };
  // A proportion of 0.001 still counts as none, with a small tolerance: 0.001 + 1e-13 is treated
  // like 0.001, while 0.0011 is printed.
  for (const auto& c :
       {Case{0.001, "= n/a"}, Case{0.001 + 1e-13, "= n/a"}, Case{0.0011, "= 0.00110"}, Case{0, "= n/a"}}) {
    m.PropOfInvar = c.invar;
    EXPECT_EQ(find(m.ToStringList(), "Invar"), c.text) << c.invar;
  }
  // Reuses the struct, with its first field as the gamma value. 1e-50 is treated like zero.
  for (const auto& c : {Case{0, "= n/a"}, Case{1e-50, "= n/a"}, Case{2.5, "= 2.50000"}}) {
    m.Gamma = c.invar;
    EXPECT_EQ(find(m.ToStringList(), "Gamma"), c.text) << c.invar;
  }
  // A data type that is not "DNA" loses the nucleotide lines, and its caption takes the amino acid
  // wording.
  m.DataType = "RNA?";
  const TStringList other = m.ToStringList();
  EXPECT_EQ(find(other, "Ts/Tv"), "<none>");
  for (int i = 0; i < other.Count(); ++i) EXPECT_NE(other[i].rfind("r(", 0), 0u) << other[i];
  std::string caption;
  m.FrequenciesCaption(caption);
  EXPECT_EQ(caption.rfind(" The amino acid frequencies are 0.00% (A), 0.00% (R),", 0), 0u) << caption;
}

TEST(ModelInfo, Captions) {
  TModelInfo m;
  m.DataType = "DNA";
  m.Freq = {0.25, 0.25, 0.25, 0.25};
  std::string caption;
  m.FrequenciesCaption(caption);
  EXPECT_EQ(caption, " The nucleotide frequencies are 25.00% (A), 25.00% (T/U), 25.00% (C), and 25.00% (G).");

  m.DataType = "Protein";
  for (int i = 0; i < 20; ++i) m.Freq[i] = 0.05;
  // Only the last frequency differs, so the end of the caption shows that it was read from index
  // 19.
  m.Freq[19] = 0.0512;
  m.FrequenciesCaption(caption);
  EXPECT_EQ(caption.substr(0, 52), " The amino acid frequencies are 5.00% (A), 5.00% (R)");
  EXPECT_EQ(caption.substr(caption.size() - 36), "5.00% (W), 5.00% (Y), and 5.12% (V).");

  m.NoOfRates = 4;
  m.Rate = {0.13696, 0.47677, 1.0001, 2.3862};
  m.GammaRatesCaption(caption);
  EXPECT_EQ(caption,
            " and mean evolutionary rates in these categories were 0.14, 0.48, 1.00, and 2.39 substitutions "
            "per site.");
  // Rates beyond NoOfRates stay in the array but must not appear in the text.
  m.NoOfRates = 2;
  m.GammaRatesCaption(caption);
  EXPECT_EQ(caption,
            " and mean evolutionary rates in these categories were 0.14, and 0.48 substitutions per site.");
  // With no rates the caption still gives the first entry of Rate.
  m.NoOfRates = 0;
  m.GammaRatesCaption(caption);
  EXPECT_EQ(caption, " and mean evolutionary rates in these categories were 0.14 substitutions per site.");
}

TEST(ModelInfo, NamesLettersAndAssign) {
  TModelInfo a = DnaRecord();
  EXPECT_EQ(a.BaseModelName(), "HKY");
  EXPECT_EQ(a.BaseFullName(), "Hasegawa-Kishino-Yano (1985) model");
  EXPECT_FALSE(a.UsesEmpiricalFreqs());
  EXPECT_EQ(a.StateLetter(3), 'G');
  TModelInfo p;
  p.DataType = "Protein";
  p.ModelName = "JTT+G+F";
  EXPECT_EQ(p.StateLetter(19), 'V');
  EXPECT_EQ(p.BaseModelName(), "JTT");
  EXPECT_TRUE(p.UsesEmpiricalFreqs());

  TModelInfo g, i, t;
  g.ModelName = "HKY+G";
  i.ModelName = "HKY+I";
  t.ModelName = "T92+G";
  EXPECT_TRUE(g.SameBaseModel(i));
  EXPECT_FALSE(g.SameBaseModel(t));

  TModelInfo target;
  // These six fields differ from those of the source, so the checks after Assign show that it
  // leaves the target's site data and UseInvar alone.
  target.NoOfSites = 77;
  target.NoOfCommonSites = 70;
  target.NoOfInvarSites = 30;
  target.NoOfGapSites = 2;
  target.SiteCoverage = 4;
  target.UseInvar = false;
  target.Assign(a);
  EXPECT_EQ(target.ModelName, a.ModelName);
  EXPECT_EQ(target.LnL, a.LnL);
  EXPECT_EQ(target.Matrix, a.Matrix);
  EXPECT_EQ(target.NoOfCountedStates, a.NoOfCountedStates);
  EXPECT_EQ(target.NoOfSites, 77);
  EXPECT_EQ(target.NoOfCommonSites, 70);
  EXPECT_EQ(target.NoOfInvarSites, 30);
  EXPECT_EQ(target.NoOfGapSites, 2);
  EXPECT_EQ(target.SiteCoverage, 4);
  EXPECT_FALSE(target.UseInvar);
}

}  // namespace
}  // namespace kest
