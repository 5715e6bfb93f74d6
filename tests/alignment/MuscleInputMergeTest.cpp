// The editor's side of an external alignment: the input records with the characters the aligner does not
// take, and the result merged back in the input order with dropped rows and replaced characters restored.
#include <gtest/gtest.h>

#include "alignment/MuscleAlignSeam.h"
#include "core/KestErrors.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

TEST(MuscleInput, UntakenCharactersBecomeTheStandInAndAreRecordedInOrder) {
  struct Case {
    VS Rows;
    bool Dna;
    std::string Fasta, Replaced;
  };
  const std::vector<Case> cases = {
      {{"ACnT", "A?-X"}, true, ">TX0\nACNT\n>TX1\nAN-N\n", "n?X"},
      // "N" itself is recorded; IUPAC codes and "U" pass in either case.
      {{"NryU", "acgt"}, true, ">TX0\nNryU\n>TX1\nacgt\n", "N"},
      {{"AB*Z", "-jW"}, false, ">TX0\nAXXX\n>TX1\n-XW\n", "B*Zj"},
  };
  for (const Case& c : cases) {
    const TMuscleInput in = MakeMuscleInput(c.Rows, c.Dna);
    EXPECT_EQ(in.Fasta, c.Fasta);
    EXPECT_EQ(in.ReplacedChars, c.Replaced);
  }
}

TEST(MuscleMerge, RecordsReturnInInputOrderWithDroppedRowsAsGapsAndCharactersRestored) {
  const VS names = {"a", "b", "c", "d"};
  const VS input = {"ACnT", "----", "A?GT", "AXGT"};
  const TMuscleInput in = MakeMuscleInput(input, true);
  ASSERT_EQ(in.ReplacedChars, "n?X");
  // Reordered, wrapped over lines with CR LF, the gap-only record left out.
  const std::string result = "log line\r\n>TX3\r\nAN\r\n-GT\r\n>TX0\r\nACN-T\r\n>TX2\r\nAN-GT\r\n";
  const TMuscleMerge m = MergeMuscleResult(result, names, input, in.ReplacedChars, true);
  EXPECT_EQ(m.Rows, (VS{"ACn-T", "----", "A?-GT", "AX-GT"}));
  EXPECT_NE(m.Warning.find("differs from the number of selected taxa in Kest.\nThis can happen"),
            std::string::npos);
  EXPECT_NE(m.Warning.find("The selection for sequence named 'b' was removed"), std::string::npos);
  EXPECT_EQ(m.Warning.find("named 'a'"), std::string::npos);

  const TMuscleMerge whole = MergeMuscleResult(">TX1\nAC\n>TX0\nGT\n", {"x", "y"}, {"GT", "AC"}, "", true);
  EXPECT_EQ(whole.Rows, (VS{"GT", "AC"}));
  EXPECT_TRUE(whole.Warning.empty());

  // A profile's target comes back after the named records under its own header, and is no dropped record.
  const TMuscleMerge profile =
      MergeMuscleResult(">TX1\nAC \n>target \nGG\n>TX0\nGT\n", {"x", "y"}, {"GT", "AC"}, "", true, 1);
  EXPECT_EQ(profile.Names, (VS{"x", "y", "target"}));
  EXPECT_EQ(profile.Rows, (VS{"GT", "AC", "GG"}));
  EXPECT_TRUE(profile.Messages.empty());
}

TEST(MuscleMerge, AHeaderThatIsNoNumberIsAnError) {
  EXPECT_THROW(MergeMuscleResult(">TXone\nAC\n>TX1\nGT\n", {"x", "y"}, {"AC", "GT"}, "", true),
               std::exception);
}

TEST(MuscleExitStatus, EachStatusHasItsMessage) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, ""},
      {1, "Alignment Failed. The MUSCLE application did not produce any output."},
      {2, "MUSCLE alignment failed with an unknown error."},
      {3, "Alignment Failed. The MUSCLE log file did not end properly, suggesting an unhandled exception."},
      {4, "MUSCLE alignment failed with an \"OUT OF MEMORY\" error."},
      {5, "MUSCLE alignment failed with an \"OUT OF MEMORY\" error."},
      {6, "Alignment Failed. No MUSCLE alignment log file was found which indicates that MUSCLE crashed."},
      {7, "MUSCLE alignment failed with an unknown error."},
      {8, "Alignment Failed. THe MUSCLE application reported a \"Fatal Exception\"."},
      {9, "MUSCLE alignment failed with an unknown error."},
      {10, ""},
      {42, ""},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(MuscleExitStatusMessage(status), text) << status;
}

}  // namespace
}  // namespace kest::test
