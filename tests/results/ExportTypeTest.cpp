/*
 * Checks the export-type tables and the list the user picks an output format from. Each format is
 * a pair, a save kind and a display kind, which share one entry text and one extension. The first
 * test goes from text to kind and back, and pins the message for a prompt that returned no usable
 * kind. The file-name test is a plain table of names. The last two tests drive one choice object
 * through additions, selections and removals, where each step starts from the list and selection
 * the previous one left.
 */
#include <gtest/gtest.h>

#include "core/AnalysisCodes.h"
#include "core/ExportType.h"
#include "core/KestErrors.h"

namespace kest {

TEST(ExportType, EntryTextsAndKindsOfAChoice) {
  const struct {
    // The last two rows are the misses: an empty text and the bare word "XLSX" both give EXNone,
    // so an entry is matched by its whole text and not by its first word.
    const char* text;
    TExportType save, display;
  } cases[] = {{"XLSX: MS Excel workbook (2007+)", EXXlsxSave, EXXlsxDisp},
               {"XLS: MS Excel Workbook (all versions)", EXXlsSave, EXXlsDisp},
               {"ODS: Open/Libre Office Workbook", EXOdsSave, EXOdsDisp},
               {"CSV: Comma-Separated-Values", EXCsvSave, EXCsvDisp},
               {"TXT: Text File", EXTextSave, EXText},
               {"FASTA format", EXFastaSave, EXFasta},
               {"", EXNone, EXNone},
               {"XLSX", EXNone, EXNone}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExportTypeOfEntryText(c.text, false), c.save) << c.text;
    EXPECT_EQ(ExportTypeOfEntryText(c.text, true), c.display) << c.text;
    // The EXNone rows have no way back: EXNone gives an empty text, which would not equal "XLSX".
    if (c.save != EXNone) {
      EXPECT_EQ(ExportTypeEntryText(c.save), c.text);
      EXPECT_EQ(ExportTypeEntryText(c.display), c.text);
      // The extension the dialog puts on a name is the one the writer uses for the save kind.
      EXPECT_EQ(SaveKindExtension(c.save), ExportTypeExtension(c.display)) << c.text;
    }
  }
  EXPECT_EQ(ExportTypeEntryText(EXKest), "");
  EXPECT_EQ(ExportTypeEntryText(EXNone), "");
  EXPECT_EQ(CheckPromptedExportType(EXCsvDisp), EXCsvDisp);
  // Both kinds must throw with the same message, which names EXNone even when the argument was
  // EXInvalid.
  for (TExportType k : {EXInvalid, EXNone}) {
    try {
      CheckPromptedExportType(k);
      ADD_FAILURE();
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(),
                   "Prompt user for output format returned EXNone, rather than a valid result type.");
    }
  }
}

TEST(ExportType, IsValidFileName) {
  // The name needs at least three characters before the dot and at least one after it: "abc.c"
  // passes, while "ab.txt" and "abc." fail. The last row is three Greek letters of two bytes each,
  // so bytes above ASCII must be accepted.
  const std::pair<const char*, bool> cases[] = {{"Result.txt", true},
                                                {"abc.xlsx", true},
                                                {"ab.txt", false},
                                                {"a:b.txt", false},
                                                {"abc", false},
                                                {"abc.", false},
                                                {".txt", false},
                                                {"my\"file.csv", false},
                                                {"x|yz.csv", false},
                                                {"dir/abc.csv", false},
                                                {"wh?t.csv", false},
                                                {"abc.c", true},
                                                {"\xCE\xB1\xCE\xB2\xCE\xB3.txt", true}};
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidFileName(name), valid) << name;
}

TEST(ExportType, FormatListKeepsPairsAndOrder) {
  TOutputFormatChoice c;
  EXPECT_EQ(c.Entries(),
            (std::vector<std::string>{
                "XLSX: MS Excel workbook (2007+)", "XLS: MS Excel Workbook (all versions)",
                "ODS: Open/Libre Office Workbook", "CSV: Comma-Separated-Values", "TXT: Text File"}));
  // With nothing selected yet, the choice stands on the text format, the last of the five default
  // entries.
  EXPECT_EQ(c.SelectedFormatText(), "TXT: Text File");
  EXPECT_EQ(c.IndexOfFormat(EXFasta), -1);
  EXPECT_EQ(c.IndexOfFormat(EXKest), -1);
  // A format that is merely not offered gives -1, but EXNone is no format at all and throws.
  EXPECT_THROW(c.IndexOfFormat(EXNone), EKestError);
  EXPECT_FALSE(c.SelectOutputFormat(EXFastaSave));

  // Adding one kind of a pair makes both available under a single new entry at the end.
  c.AddFormatOption(EXFasta);
  EXPECT_TRUE(c.IsAvailable(EXFasta));
  EXPECT_TRUE(c.IsAvailable(EXFastaSave));
  EXPECT_EQ(c.Entries().back(), "FASTA format");
  EXPECT_EQ(c.SelectedFormatText(), "TXT: Text File");  // refreshing keeps the selection
  EXPECT_TRUE(c.SelectOutputFormat(EXFastaSave));
  EXPECT_EQ(c.GetExportType(false), EXFastaSave);
  EXPECT_EQ(c.GetExportType(true), EXFasta);

  c.SelectOutputFormat(EXCsvDisp);
  EXPECT_EQ(c.GetExportType(true), EXCsvDisp);
  // The CSV entry is at index 3 here. Removing the text entry at 4 leaves that index alone, but
  // removing XLS at 1 moves CSV to 2, so the selected index has to move with it for the text to
  // stay the same.
  c.RemoveFormatOption(EXTextSave);  // after the selection
  EXPECT_EQ(c.SelectedFormatText(), "CSV: Comma-Separated-Values");
  c.RemoveFormatOption(EXXlsSave);  // before it
  EXPECT_FALSE(c.IsAvailable(EXXlsDisp));
  EXPECT_EQ(c.SelectedFormatText(), "CSV: Comma-Separated-Values");
  EXPECT_EQ(c.Entries().size(), 4u);
}

TEST(ExportType, RemovingTheSelectedLastEntryMovesTheSelectionUp) {
  TOutputFormatChoice c;
  c.RemoveFormatOption(EXText);
  ASSERT_TRUE(c.SelectOutputFormat(EXCsvSave));
  // Without the text entry the list is XLSX, XLS, ODS, CSV, so CSV at 3 is both selected and last.
  // Its removal leaves no entry at 3, and the selection has to fall back to 2.
  ASSERT_EQ(c.SelectedIndex(), 3);
  c.RemoveFormatOption(EXCsvDisp);
  EXPECT_EQ(c.SelectedIndex(), 2);
  EXPECT_EQ(c.SelectedFormatText(), "ODS: Open/Libre Office Workbook");
  EXPECT_EQ(c.GetExportType(false), EXOdsSave);
  // Once gone, refreshing does not bring the pair back.
  c.RefreshFormatList();
  EXPECT_EQ(c.IndexOfFormat(EXCsvSave), -1);
}

}  // namespace kest
