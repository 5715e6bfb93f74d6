/*
 * Writes small .kst files to a temporary directory and loads them to pin down where the loader
 * takes its gap, identical and missing symbols from. The same file without a !Format line is
 * loaded with no source of settings, with presets and with a user callback, and a second file
 * states its own format against contrary presets. In each case settings and callbacks go in before
 * LoadFile, and the sequences and symbols are read after it.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "data/D_InputSeqData.h"
#include "data/D_Sequences.h"
#include "formats/DataFileInfo.h"
#include "formats/KestAlignmentFileLoader.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

std::filesystem::path WriteNative(const std::string& name, const std::string& body) {
  const std::filesystem::path file = test::MakeTempDir("loader") / name;
  test::WriteFileBytes(file, body);
  return file;
}

TDataFileInfo Preset(char missing) {
  TDataFileInfo info("preset.kst");
  info.SetDataType(snNucleotide);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym(missing);
  return info;
}

// No !Format command, so the symbols must come from outside the file. The "." in row B stands for
// the residue of row A in that column: AC.TN becomes ACGTN once "." is known as the identical
// symbol.
const char* const kWithoutFormat = "#kest\n!Title t;\n#A ACGTN\n#B AC.TN\n";

TEST(AlignmentFileLoaderTest, SettingsComeFromTheFilePresetsOrTheUser) {
  const std::string file = WriteNative("noformat.kst", kWithoutFormat).string();
  {
    TKestAlignmentFileLoader loader(file, false);
    EXPECT_FALSE(loader.LoadFile());  // nobody to ask
  }
  {
    TKestAlignmentFileLoader loader(file, false);
    loader.SetPresetSettings(true);
    loader.SetPresetFileInfo(Preset('N'));
    ASSERT_TRUE(loader.LoadFile()) << loader.GetMessagesText();
    char gap = 0, identical = 0, missing = 0;
    ASSERT_TRUE(loader.GetSpecialSymbols(gap, identical, missing));
    EXPECT_EQ(std::string({gap, identical, missing}), "-.N");
    ASSERT_EQ(loader.GetSequences()->Count(), 2);
    EXPECT_EQ(loader.GetSequences()->GetItems(1)->SeqData, "ACGTN");
    EXPECT_EQ(loader.GetSequences()->Title, "t");
  }
  {
    TKestAlignmentFileLoader loader(file, false);
    int asked = 0, chosen = 0;
    loader.AskDataFileSettings = [&](TDataFileInfo& info) {
      // The callback fills the passed info in place, and its true result lets the load go on.
      // LoadFile then marks FileInfo as coming from the user.
      ++asked;
      info.Assign(Preset('?'));
      return true;
    };
    loader.OnSettingsChosen = [&](TKestAlignmentFileLoader&) { ++chosen; };
    ASSERT_TRUE(loader.LoadFile()) << loader.GetMessagesText();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(loader.FileInfo->GetFromUser());
    EXPECT_TRUE(loader.SeqData->IsNuc);
  }
}

TEST(AlignmentFileLoaderTest, TheFilesOwnFormatWins) {
  const std::string file =
      WriteNative("format.kst",
                  "#kest\n!Title t;\n!Format DataType=Nucleotide Missing=N Indel=- Identical=.;\n"
                  "#A ACGTN\n#B ACGT-\n#C ACGTA\n#D ACGTC\n#E ACGTG\n")
          .string();
  TKestAlignmentFileLoader loader(file, true);
  loader.SetPresetSettings(true);
  // The preset says "?" while the file says N, so an N afterwards can only have come from the
  // file.
  loader.SetPresetFileInfo(Preset('?'));
  std::vector<std::string> reported;
  loader.OnActiveDataInfo = [&](const std::string& name, const std::string& title, const std::string&,
                                TSnTokenCode type) {
    reported.push_back(name + "|" + title + "|" + std::to_string(type));
  };
  ASSERT_TRUE(loader.LoadFile()) << loader.GetMessagesText();
  char gap = 0, identical = 0, missing = 0;
  ASSERT_TRUE(loader.GetSpecialSymbols(gap, identical, missing));
  // Compared in upper case, so the test holds whichever case the loader keeps the symbol in.
  EXPECT_EQ(std::toupper(static_cast<unsigned char>(missing)), 'N');
  EXPECT_EQ(loader.SeqData->NoOfTaxa, 5);
  EXPECT_EQ(loader.SeqData->NoOfSites, 5);
  EXPECT_EQ(reported, std::vector<std::string>{file + "|t|" + std::to_string(snNucleotide)});
  EXPECT_EQ(loader.CopySequences()->Count(), 5);
}

TEST(AlignmentFileLoaderTest, ReaderFailuresSayWhatFailed) {
  const std::string file =
      WriteNative("bad.kst", "#kest\n!Title t;\n!Format DataType=Nucleotide;\n#A ACGT\n#B AC\n").string();
  TKestAlignmentFileLoader loader(file, false);
  // Row B has two sites against four in row A. The load throws, and the message text must be there
  // after the exception.
  EXPECT_ANY_THROW(loader.LoadFile());
  EXPECT_EQ(loader.GetMessagesText(), "failed to read data\r\n");
  TKestAlignmentFileLoader wrongKind("x.txt", false);
  EXPECT_THROW(wrongKind.LoadFile(), std::invalid_argument);
}

}  // namespace
}  // namespace kest
