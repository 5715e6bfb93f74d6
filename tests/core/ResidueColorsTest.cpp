/*
 * Checks the cell and text colours given to nucleotide and amino-acid letters. Expected values are
 * written as 0xRRGGBB and turned by Rgb into the stored byte order before they are compared.
 */
#include "core/ResidueColors.h"

#include <gtest/gtest.h>

namespace kest {

namespace {
// 0xF46060 splits into F4, 60 and 60 and comes out as 0x6060F4. The top part is not masked here,
// so the argument should stay within 24 bits.
constexpr TColor Rgb(uint32_t rrggbb) {
  return RGBToColor(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}
}  // namespace

TEST(ResidueColors, RgbTriplesAreStoredBlueHighRedLow) {
  // This value reads the same in both byte orders; the next one shows the swap.
  EXPECT_EQ(Rgb(0x3CC63C), 0x3CC63Cu);
  EXPECT_EQ(Rgb(0xF46060), 0x6060F4u);
  EXPECT_EQ(NucleotideColor('T'), 0x6060F4u);
}

TEST(ResidueColors, NucleotideTables) {
  struct TCase {
    char Letter;
    TColor Cell;
    TColor Text;
  };
  // U shares the colours of T, case makes no difference, and other characters get grey.
  const TCase cases[] = {
      {'-', Rgb(0xFFFFFF), Rgb(0x000000)}, {'A', Rgb(0x3CC63C), Rgb(0x008000)},
      {'a', Rgb(0x3CC63C), Rgb(0x008000)}, {'C', Rgb(0x55D7FF), Rgb(0x0000FF)},
      {'g', Rgb(0xB652F7), Rgb(0xFF00FF)}, {'T', Rgb(0xF46060), Rgb(0xFF0000)},
      {'u', Rgb(0xF46060), Rgb(0xFF0000)}, {'N', Rgb(0xC0C0C0), clGrayText},
      {' ', Rgb(0xC0C0C0), clGrayText},    {'?', Rgb(0xC0C0C0), clGrayText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.Letter));
    EXPECT_EQ(NucleotideColor(c.Letter), c.Cell);
    EXPECT_EQ(NucleotideTextColor(c.Letter), c.Text);
  }
}

TEST(ResidueColors, AminoAcidTables) {
  struct TCase {
    const char* Letters;
    TColor Cell;
    TColor Text;
  };
  const TCase cases[] = {
      {"-", Rgb(0xFFFFFF), Rgb(0x000000)},      {"AFILMVafilmv", Rgb(0xFFEE52), Rgb(0xC9BC04)},
      {"Cc", Rgb(0xD3D385), Rgb(0x808000)},     {"DEde", Rgb(0xF46060), Rgb(0xFF0000)},
      {"Gg", Rgb(0xB652F7), Rgb(0xFF00FF)},     {"Hh", Rgb(0x61F8FF), Rgb(0x008080)},
      {"KPRkpr", Rgb(0x55D7FF), Rgb(0x0000FF)}, {"NQSTWnqstw", Rgb(0x3CC63C), Rgb(0x008000)},
      {"Yy", Rgb(0xB9FF55), Rgb(0x00FF00)},     {"BXZ* ?", Rgb(0xC0C0C0), clGrayText},
  };
  for (const auto& c : cases) {
    // Each letter of the string is a case of its own with the same two colours.
    for (const char* p = c.Letters; *p; ++p) {
      SCOPED_TRACE(std::string(1, *p));
      EXPECT_EQ(AminoAcidColor(*p), c.Cell);
      EXPECT_EQ(AminoAcidTextColor(*p), c.Text);
    }
  }
}

}  // namespace kest
