#include <gtest/gtest.h>

#include <filesystem>

#include "shell/DataFileKind.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(DataFileKind, TheLeadingTextShowsItsKind) {
  const struct {
    const char* Text;
    TDataFileFormat Want;
  } rows[] = {
      {"#NEXUS\nbegin data;", dffNexus},
      {"\xEF\xBB\xBF\r\n  #nexus", dffNexus},
      {">a\nACGT\n", dffFasta},
      {"\n\n(A:1,B:2);", dffNewick},
      {"#kest\n!Title t;", dffKest},
      {"#KEST", dffKest},
      {"CLUSTAL W (1.83) multiple sequence alignment\n\n", dffClustal},
      {" 3 10\nalpha_long_name ACGTACGTAC\n", dffPhylip},
      {"3\t10\r\n\r\nalpha\nACGTACGTAC\n", dffPhylip},
      // Near misses: a header alone, one count (a PHYLIP distance matrix), option letters, zero taxa.
      {"3 10\n", dffUnknown},
      {"3 10\n   \n", dffUnknown},
      {"3\nA 0 1\n", dffUnknown},
      {"3 10 I\nalpha ACGT\n", dffUnknown},
      {"0 10\nalpha ACGT\n", dffUnknown},
      {"3 x10\nalpha ACGT\n", dffUnknown},
      // Other headers that begin alike, and no text.
      {"#kestrel", dffUnknown},
      {"#nexusfile", dffUnknown},
      {"#KAS", dffUnknown},
      {"clustalw", dffUnknown},
      {"", dffUnknown},
      {" \n\t", dffUnknown},
  };
  for (const auto& r : rows)
    EXPECT_EQ(DataFileFormatOfText(r.Text), r.Want) << ::testing::PrintToString(std::string(r.Text));
}

TEST(DataFileKind, ContentDecidesOnlyForPlainTextKinds) {
  const auto dir = test::MakeTempDir("kinds");
  const std::string phylip = "2 4\nalpha ACGT\nbeta  ACGA\n";
  const struct {
    const char* Name;
    std::string Text;
    TDataFileFormat Want;
  } rows[] = {
      {"a.phy", phylip, dffPhylip},
      {"t.phy", "(a,b);\n", dffNewick},
      {"a.txt", phylip, dffPhylip},
      {"f.txt", ">a\nACGT\n", dffFasta},
      {"n.kst", "#NEXUS\n", dffNexus},
      {"k.dat", "#kest\n", dffKest},
      {"plain.txt", "notes\n", dffText},
      {"plain.nwk", "", dffNewick},
      // PIR starts with ">" as FASTA does; sessions and traces keep their kind whatever they start with.
      {"p.pir", ">P1;a\n", dffPir},
      {"s.kas", "(binary", dffAlignmentSession},
      {"t.abi", ">", dffAbi},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    test::WriteFileBytes(dir / r.Name, r.Text);
    EXPECT_EQ(DataFileFormatForOpening((dir / r.Name).string()), r.Want);
  }
  // A file that is not there keeps its extension's kind.
  EXPECT_EQ(DataFileFormatForOpening((dir / "gone.phy").string()), dffPhylip);
  // Only the first bytes are read: a header past them is not seen.
  test::WriteFileBytes(dir / "late.txt", std::string(8192, ' ') + "#NEXUS\n");
  EXPECT_EQ(DataFileFormatForOpening((dir / "late.txt").string()), dffText);
}

}  // namespace
}  // namespace kest
