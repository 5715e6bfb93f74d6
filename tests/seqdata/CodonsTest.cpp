#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/StringUtils.h"
#include "data/Codons.h"

namespace kest {

namespace {

const std::string kStandard = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

int32_t C(const char* codon) {
  return TCodons::EncodeCodon(codon[0], codon[1], codon[2]);
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EKestError& e) {
    return std::string("raised:") + e.what();
  }
  return "none";
}

TCodonInfo& StandardInfo() {
  static TCodonInfo info = [] {
    TCodonInfo i;
    i.SetCodeTable(kStandard);
    i.GenerateSynSiteTable();
    i.GenerateChangeTable();
    return i;
  }();
  return info;
}

}  // namespace

TEST(Codons, CodeTableIsCheckedAndCleaned) {
  TCodons c;
  EXPECT_FALSE(c.IsCodeTableSet());
  EXPECT_EQ(ErrorOf([&] { c.GetAminoAcid(0); }), "raised:");
  const std::string short63 = kStandard.substr(0, 63);
  EXPECT_EQ(ErrorOf([&] { c.SetCodeTable(short63); }), "raised:Invalid code table: " + short63);
  EXPECT_FALSE(c.IsCodeTableSet());
  std::string odd = kStandard;
  odd[0] = '1';
  odd[1] = 'f';
  odd[2] = 'X';
  c.SetCodeTable(odd);
  EXPECT_TRUE(c.IsCodeTableSet());
  EXPECT_EQ(c.CodeTable().substr(0, 4), "*F*L");
  EXPECT_EQ(ErrorOf([&] { c.GetAminoAcid(64); }), "raised:");
  EXPECT_EQ(c.GetAminoAcid(static_cast<uint8_t>(C("ATG"))), 'M');
}

TEST(Codons, EncodingDecodingAndPositions) {
  EXPECT_EQ(C("AUG"), 35);
  EXPECT_EQ(C("atg"), 35);
  EXPECT_EQ(C("TTT"), 0);
  EXPECT_EQ(C("GGG"), 63);
  EXPECT_GE(C("A-G"), 192);
  EXPECT_GE(C("NNN"), 192);
  EXPECT_TRUE(TCodons::IsInvalidCodon(C("AC?")));
  EXPECT_FALSE(TCodons::IsInvalidCodon(63));
  for (int code = 0; code < 64; ++code) {
    const std::string name = TCodons::DecodeCodon(code);
    EXPECT_EQ(name.find('T'), std::string::npos);
    EXPECT_EQ(C(name.c_str()), code);
  }
  EXPECT_EQ(TCodons::NumDiffPositions(C("UUU"), C("GGG")), 3);
  EXPECT_EQ(TCodons::NumDiffPositions(C("UUU"), C("UCU")), 1);
  EXPECT_EQ(TCodons::CombineCodonPosition(C("UUU"), C("GGG"), 1), C("UGU"));
  EXPECT_TRUE(TCodons::IsTransitionAt(C("UUU"), C("UUC"), 2));
  EXPECT_TRUE(TCodons::IsTransitionAt(C("AUU"), C("GUU"), 0));
  EXPECT_TRUE(TCodons::IsTransversionAt(C("AUU"), C("CUU"), 0));
  EXPECT_FALSE(TCodons::IsTransversionAt(C("AUU"), C("AUU"), 0));
  EXPECT_FALSE(TCodons::IsDifferentAt(C("AUU"), C("AUC"), 1));
}

TEST(Codons, RedundancyOfStandardCode) {
  TCodons c;
  EXPECT_EQ(ErrorOf([&] { c.GetRedundancy(0, 0); }), "raised:Invalid argument in TCodons.GetRedundancy");
  c.SetCodeTable(kStandard);
  const struct {
    const char* codon;
    int32_t p1, p2, p3;  // GetRedundancy
    int32_t e1, e2, e3;  // GetExtendedRedundancy
  } cases[] = {
      {"UUA", 2, 0, 2, 2, 0, 2},                             // Leu: CUA, UUG
      {"CUU", 0, 0, 4, 0, 0, 4}, {"AUU", 0, 0, 2, 0, 0, 3},  // Ile: three-fold third position
      {"AUG", 0, 0, 0, 0, 0, 0}, {"UAA", 0, 0, 0, 0, 0, 0},  // stop
      {"CAU", 0, 0, 2, 0, 0, 2},                             // His: CAC is a transition away
      {"AGA", 2, 0, 2, 1, 0, 2},  // Arg: CGA a transversion away at the 1st, AGG a transition at the 3rd
  };
  for (const auto& t : cases) {
    const int32_t code = C(t.codon);
    EXPECT_EQ(c.GetRedundancy(code, 0), t.p1) << t.codon;
    EXPECT_EQ(c.GetRedundancy(code, 1), t.p2) << t.codon;
    EXPECT_EQ(c.GetRedundancy(code, 2), t.p3) << t.codon;
    EXPECT_EQ(c.GetExtendedRedundancy(code, 0), t.e1) << t.codon;
    EXPECT_EQ(c.GetExtendedRedundancy(code, 1), t.e2) << t.codon;
    EXPECT_EQ(c.GetExtendedRedundancy(code, 2), t.e3) << t.codon;
  }
  EXPECT_EQ(ErrorOf([&] { c.GetRedundancy(64, 0); }), "raised:Invalid argument in TCodons.GetRedundancy");
  EXPECT_EQ(ErrorOf([&] { c.GetExtendedRedundancy(0, 3); }),
            "raised:Invalid argument in TCodons.GetExtendedRedundancy");
}

TEST(Codons, SynonymousSitesLeaveStopNeighboursOut) {
  TCodons none;
  EXPECT_EQ(ErrorOf([&] { none.GetNoOfSynSites(0, 1); }),
            "raised:Codon table missing in TCodons.GetNoOfSynSites");
  TCodons c;
  c.SetCodeTable(kStandard);
  EXPECT_DOUBLE_EQ(c.GetNoOfSynSites(C("UUU"), 1.0), 1.0 / 3);
  EXPECT_DOUBLE_EQ(c.GetNoOfSynSites(C("UUU"), 2.0), 0.5);
  EXPECT_DOUBLE_EQ(c.GetNoOfSynSites(C("UGG"), 1.0), 0);
  EXPECT_DOUBLE_EQ(c.GetNoOfSynSites(C("UAA"), 1.0), 0);
  // UAU (Tyr): third position UAC synonymous, UAA and UAG stops left out: 1 / (1 + 0).
  EXPECT_DOUBLE_EQ(c.GetNoOfSynSites(C("UAU"), 1.0), 1.0);
  // UUA (Leu): first position CUA syn, AUA and GUA not (1/3); third UUG syn, UUU and UUC not (1/3).
  EXPECT_DOUBLE_EQ(c.GetNoOfSynSites(C("UUA"), 1.0), 2.0 / 3);
  // CGA (Arg): first AGA syn, UGA stop out, GGA not: 1/2; third: all three synonymous.
  EXPECT_DOUBLE_EQ(c.GetNoOfSynSites(C("CGA"), 1.0), 1.5);

  TCodonInfo& info = StandardInfo();
  EXPECT_DOUBLE_EQ(info.GetNonSynSites(C("UAA")), 3);
  EXPECT_DOUBLE_EQ(info.GetSynSites(C("CGA")), 1.5);
  TCodonInfo fresh;
  fresh.SetCodeTable(kStandard);
  EXPECT_EQ(ErrorOf([&] { fresh.GetSynSites(0); }),
            "raised:Caller function must issue GenerateSynSiteTable command");
  EXPECT_EQ(ErrorOf([&] { info.GetSynSites(64); }), "raised:TCodonInfo");
  TCodonInfo unset;
  EXPECT_EQ(ErrorOf([&] { unset.GenerateSynSiteTable(); }), "raised:");
  EXPECT_EQ(ErrorOf([&] { unset.GenerateChangeTable(); }), "raised:");
}

TEST(Codons, PairDifferencesAverageOverPathwaysAvoidingStops) {
  TCodonInfo& info = StandardInfo();
  const struct {
    const char *a, *b;
    int32_t total;
    double syn, nonsyn;
  } cases[] = {
      {"UUU", "UUC", 1, 1, 0},
      {"UUU", "UUA", 1, 0, 1},
      {"UAU", "UGA", 2, 0, 2},  // the pathway through UAA is discarded
      {"UGG", "UAA", 0, 0, 0},  // both intermediates are stops
      {"UUU", "GGG", 18, 3.0 * 3 / 18, 15.0 * 3 / 18},
      {"CUU", "UUA", 4, 2.0 * 2 / 4, 2.0 * 2 / 4},  // one pathway wholly synonymous (via CUA), one not
      {"AUG", "AUG", 0, 0, 0},
  };
  for (const auto& t : cases) {
    const int32_t a = C(t.a);
    const int32_t b = C(t.b);
    EXPECT_EQ(info.GetTotalChanges(a, b), t.total) << t.a << t.b;
    EXPECT_EQ(info.GetTotalChanges(b, a), t.total);
    EXPECT_DOUBLE_EQ(info.GetSynDiff(a, b), t.syn) << t.a << t.b;
    EXPECT_DOUBLE_EQ(info.GetNonsynDiff(b, a), t.nonsyn) << t.a << t.b;
    EXPECT_NEAR(info.GetSynDiff(a, b) + info.GetNonsynDiff(a, b),
                t.total ? TCodons::NumDiffPositions(a, b) : 0, 1e-12);
  }
  EXPECT_DOUBLE_EQ(info.GetSynTransitions(C("UUU"), C("UUC")), 1);
  EXPECT_DOUBLE_EQ(info.GetSynTransversions(C("UUU"), C("UUC")), 0);
  EXPECT_DOUBLE_EQ(info.GetNonsynTransversions(C("UUU"), C("UUA")), 1);
  EXPECT_DOUBLE_EQ(info.GetNonsynTransitions(C("UUU"), C("UUA")), 0);
  EXPECT_DOUBLE_EQ(info.GetSynDiff(200, 3), 0);
  EXPECT_EQ(ErrorOf([&] { info.GetTotalChanges(64, 0); }), "raised:TCodonInfo");

  // Every pair without stop codons: each counted pathway holds one step per differing position.
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      if (a == b || kStandard[a] == '*' || kStandard[b] == '*') continue;
      const int total = info.GetTotalChanges(a, b);
      ASSERT_GT(total, 0) << a << " " << b;
      EXPECT_EQ(total % TCodons::NumDiffPositions(a, b), 0);
    }
  TCodonInfo notGenerated;
  notGenerated.SetCodeTable(kStandard);
  EXPECT_LT(notGenerated.GetSynDiff(0, 1), 0) << "a table not generated answers its -1 cells";
}

TEST(Codons, WrittenTables) {
  TCodonInfo& info = StandardInfo();
  TStringList lines;
  info.WriteSynSiteTable(lines, false, false);
  EXPECT_EQ(lines.Count(), 0);
  info.WriteSynSiteTable(lines, true, false);
  ASSERT_EQ(lines.Count(), 7 + 64 + 1);
  EXPECT_EQ(lines[5], "Codon      S     N    1st 2nd 3rd");
  EXPECT_EQ(lines[7], "UUU (F)  0.333 2.667   0   0   2   ");
  EXPECT_EQ(lines[7 + C("AUU")], "AUU (I)  0.667 2.333   0   0   3   ");
  lines.Clear();
  info.WriteSynSiteTable(lines, false, true);
  ASSERT_EQ(lines.Count(), 2 + 65 + 1 + 65);
  EXPECT_EQ(lines[2].substr(0, 17), "         UUU UUC ");
  EXPECT_EQ(lines[3].substr(0, 17), "UUU (F)       0  ") << "upper triangle: nonsynonymous";
  EXPECT_EQ(lines[4].substr(0, 17), "UUC (F)   1      ") << "lower triangle: synonymous";
  EXPECT_EQ(lines[2 + 65], " ");
  EXPECT_EQ(lines[2 + 65 + 1].substr(0, 13), "         AUU ");

  TCodonInfo fresh;
  fresh.SetCodeTable(kStandard);
  EXPECT_EQ(ErrorOf([&] { fresh.WriteSynSiteTable(lines, true, false); }),
            "raised:Caller function must issue GenerateSynSiteTable command");
  lines.Clear();
  fresh.GenerateSynSiteTable();
  fresh.WriteSynSiteTable(lines, false, true);
  EXPECT_EQ(lines[3].substr(0, 17), "UUU (F)       -  ") << "cells not computed show a dash";
}

TEST(Codons, SpreadsheetTablesHoldTheSameValues) {
  TCodonInfo& info = StandardInfo();
  TExcelWrite none("t");
  info.WriteSynSiteTableToSpreadsheet(none, false, false);
  EXPECT_EQ(none.GetCsvList()->Count(), 0);

  TExcelWrite xls("t");
  xls.SetIsSpreadsheet(true);
  info.WriteSynSiteTableToSpreadsheet(xls, true, true);
  const auto rows = xls.GetCsvList('\t');
  // 2 titles, a blank row, 2 headings, 64 codons; 2 titles, 2 blocks of 65 rows and the row between them.
  ASSERT_EQ(rows->Count(), 5 + 64 + 2 + 65 + 1 + 65);
  EXPECT_EQ(SplitOnChar((*rows)[0], '\t', false)[0], "S = No. of synonymous sites");
  EXPECT_EQ((*rows)[4].substr(0, 34), "Codon\tS\tN\tPos 1st\tPos 2nd\tPos 3rd\t");
  const TStringList auu = SplitOnChar((*rows)[5 + C("AUU")], '\t', false);
  ASSERT_GE(auu.Count(), 6);
  EXPECT_EQ(auu[0], "AUU (I)");
  EXPECT_NEAR(std::stod(auu[1]), 2.0 / 3, 1e-9);
  EXPECT_EQ(auu[5], "3");
  const TStringList uuc = SplitOnChar((*rows)[69 + 2 + 1 + 1], '\t', false);
  EXPECT_EQ(uuc[0], "UUC (F)  ");
  EXPECT_EQ(uuc[1], "1") << "UUC-UUU: one synonymous change";
  EXPECT_EQ(uuc[2], "") << "the diagonal is empty";

  TCodonInfo unset;
  EXPECT_EQ(ErrorOf([&] { unset.WriteSynSiteTableToSpreadsheet(xls, true, false); }), "raised:");
}

}  // namespace kest
