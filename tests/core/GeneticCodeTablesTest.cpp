#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/GeneticCodeTables.h"
#include "core/PrivateFolder.h"
#include "core/ProgramResources.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// Biopython's NCBI tables (tests/data/core/genetic_codes/make_fixture.py), by NCBI id.
std::map<int, std::string> BiopythonTables() {
  std::map<int, std::string> tables;
  std::ifstream in(test::DataPath("core/genetic_codes/ncbi_translation_tables.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int id;
    std::string letters;
    std::getline(fields >> id >> std::ws, letters, '\t');
    tables[id] = letters;
  }
  return tables;
}

// The NCBI table behind each of the 24 codes, in the file's order.
constexpr int kNcbiIdOfCode[24] = {1, 2,  5,  3,  4,  4,  4,  4,  4,  6,  6,  6,
                                   9, 10, 11, 11, 12, 13, 14, 15, 16, 21, 22, 23};

std::string CodeTablesPath() {
  return GetPrivateFile(kCodeTablesFile, true);
}

// Restores the shipped file after a test that changed it.
struct RestoreCodeTables {
  ~RestoreCodeTables() { fs::remove(GetPrivateFilePath(kCodeTablesFile)); }
};

}  // namespace

TEST(GeneticCodeTables, ShippedFileAndBuiltInCodesEqualBiopythonsNcbiTables) {
  const auto ncbi = BiopythonTables();
  ASSERT_EQ(ncbi.size(), 27u) << "fixture not read";
  ASSERT_EQ(CodeTableCount(), 24);
  ASSERT_EQ(BuiltInCodeTableCount(), 24);
  for (int i = 0; i < 24; ++i) {
    const std::string& expected = ncbi.at(kNcbiIdOfCode[i]);
    EXPECT_EQ(CodeTableAt(i), expected) << "file line " << i << " " << CodeTableNameAt(i);
    EXPECT_EQ(BuiltInCodeTableAt(i), expected) << "built-in code " << i;
    EXPECT_EQ(BuiltInCodeTableNameAt(i), CodeTableNameAt(i));
  }
  EXPECT_EQ(StandardCodeTable(), ncbi.at(1));
}

TEST(GeneticCodeTables, ShippedFileNamesAndCodons) {
  EXPECT_EQ(CodeTableNameAt(9), "Ciliate Nuclear");
  EXPECT_EQ(CodeTableNameAt(2), "Invertebrate Mitochondrial");
  EXPECT_EQ(CodeTableNameAt(23), "Thraustochytrium Mitochondrial");
  const std::string vertebrate = CodeTableAt(1);
  EXPECT_EQ(vertebrate[14], 'W');  // TGA, position 15
  EXPECT_EQ(vertebrate[46], '*');  // AGA
  EXPECT_EQ(vertebrate[47], '*');  // AGG
  EXPECT_EQ(CodeTableAt(3)[34], 'M') << "ATA in the yeast mitochondrial code";
  EXPECT_EQ(CodeTableNameAt(24), "");
  EXPECT_EQ(CodeTableNameAt(-1), "");
  EXPECT_EQ(CodeTableAt(24), "");
}

// The built-in codes are the file's 24 in the file's order, so an unusable file changes no answer that the
// shipped file would give (index 2 stays the invertebrate code, the yeast code keeps M at ATA).
TEST(GeneticCodeTables, EmptyFileAnswersFromTheBuiltInCodes) {
  RestoreCodeTables restore;
  test::WriteFileBytes(CodeTablesPath(), "");
  EXPECT_EQ(CodeTableCount(), 24);
  EXPECT_EQ(CodeTableNameAt(2), "Invertebrate Mitochondrial");
  EXPECT_EQ(CodeTableAt(3)[34], 'M');
  EXPECT_EQ(CodeTableNameAt(24), "");
}

TEST(GeneticCodeTables, EditedFileIsSeenAtTheNextCall) {
  RestoreCodeTables restore;
  const std::string standard = StandardCodeTable();
  std::string mine = standard;
  mine[0] = 'X';
  test::WriteFileBytes(CodeTablesPath(), "Mine=" + mine + "\r\nStandard=" + standard + "\r\n");
  EXPECT_EQ(CodeTableCount(), 2);
  EXPECT_EQ(CodeTableNameAt(0), "Mine");
  EXPECT_EQ(CodeTableAt(0), mine);
  // Outside a two-line file the built-in list answers.
  EXPECT_EQ(CodeTableNameAt(3), "Yeast Mitochondrial");

  test::WriteFileBytes(CodeTablesPath(), "Twice=" + mine + "\nTwice=" + standard + "\n");
  EXPECT_EQ(CodeTableAt(1), mine) << "a repeated name answers with the first line's table";
}

TEST(GeneticCodeTables, DeletedFileIsExtractedAgain) {
  RestoreCodeTables restore;
  fs::remove(CodeTablesPath());
  EXPECT_EQ(CodeTableCount(), 24);
  EXPECT_TRUE(fs::exists(GetPrivateFilePath(kCodeTablesFile)));
}

TEST(GeneticCodeTables, ANameWrittenWithUnderscoresOrBlanksFindsItsCode) {
  // Data files and the alignment editor write "Vertebrate_Mitochondrial"; the list says
  // "Vertebrate Mitochondrial".
  const struct {
    const char* Name;
    int Index;
  } cases[] = {{"Vertebrate_Mitochondrial", 1},
               {"Vertebrate Mitochondrial", 1},
               {" vertebrate mitochondrial ", 1},
               {"VERTEBRATE_MITOCHONDRIAL", 1},
               {"Scenedesmus_obliquus_Mitochondrial", 22},
               {"Standard", 0},
               {"Vertebrate", -1},
               {"VertebrateMitochondrial", -1},
               {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(FindCodeTable(c.Name), c.Index) << c.Name;
  EXPECT_TRUE(SameCodeTableName("Yeast_Mitochondrial", "yeast mitochondrial"));
  EXPECT_FALSE(SameCodeTableName("Yeast Mitochondrial", "Yeast Mitochondria"));
}

}  // namespace kest
