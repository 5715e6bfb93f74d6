// The awkward-name corpus of tests/data/foreign/awkward: files written by clustalw, MAFFT, MUSCLE,
// Biopython and DendroPy read to the names and residues the writing peer reads back.
#include <gtest/gtest.h>

#include <cctype>

#include "data/RawFastaLoader.h"
#include "formats/DataFileInfo.h"
#include "formats/FastaDataFile.h"
#include "formats/FastaParser.h"
#include "formats/FormatConvertToKest.h"
#include "formats/NativeTextResidues.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;
using test::TNamedRows;

// The format is stated for each file and handed to the converter, so these tests do not depend on
// its being recognised from the name or content.
struct TCorpusFile {
  const char* Name;
  TImportFormatType Format;
  bool Interleaved;  // the answer to "Is this file interleaved?" when the converter asks
};

// Both loops over the corpus read this table. A new entry also needs a fixture of the same name
// with .expected added, which Expected looks up.
const TCorpusFile kCorpus[] = {
    {"clustalw.aln", gm_ALN, true},
    {"clustalw.gcg", gm_GCG, true},
    {"clustalw.phylip", gm_PHYLIP, true},
    {"clustalw.pir", gm_PIR, true},
    {"clustalw.nexus", gm_NEXUS, true},
    {"mafft.aln", gm_ALN, true},
    {"mafft.phylip", gm_PHYLIP, true},
    {"mafft.fasta", gm_FASTA, true},
    {"muscle.fasta", gm_FASTA, true},
    {"biopython.fasta", gm_FASTA, true},
    {"biopython_relaxed.phy", gm_PHYLIP, true},
    {"biopython_strict.phy", gm_PHYLIP, true},
    {"biopython_sequential.phy", gm_PHYLIP, false},
    {"biopython_strict_distinct.phy", gm_PHYLIP, true},
    {"biopython_sequential_distinct.phy", gm_PHYLIP, false},
    {"biopython.aln", gm_ALN, true},
    {"biopython_interleaved.nex", gm_NEXUS, true},
    {"biopython_sequential.nex", gm_NEXUS, true},
    {"dendropy.nex", gm_NEXUS, true},
    {"dendropy.phy", gm_PHYLIP, false},
    {"dendropy.fasta", gm_FASTA, true},
};

std::string Path(const TCorpusFile& f) {
  return test::DataPath(std::string("foreign/awkward/") + f.Name).string();
}

// Works on its own copy and changes the residues only, so names are still compared with their
// case. The callers apply it to the rows read and not to the expected ones, so the fixtures must
// hold upper-case residues. The cast to unsigned char is needed because toupper is undefined for
// negative values.
TNamedRows Upper(TNamedRows rows) {
  for (auto& [name, residues] : rows)
    for (char& c : residues) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return rows;
}

TNamedRows Expected(const TCorpusFile& f) {
  return test::ExpectedRows(std::string("foreign/awkward/") + f.Name + ".expected");
}

TEST(AwkwardNamesCorpus, ConversionToNativeTextKeepsThePeersNamesAndResidues) {
  for (const TCorpusFile& f : kCorpus) {
    SCOPED_TRACE(f.Name);
    const TNamedRows expected = Expected(f);
    // Drops an answer the previous file may have left unused, along with its messages, so that
    // LastText below can only speak of this file.
    RecordingUI().Clear();
    // Queued for each file, whether or not its format leads to the question, and before Convert
    // because the question comes up during the conversion.
    RecordingUI().QueueAnswer(f.Interleaved ? mrYes : mrNo);
    TFormatConvertToKest converter(Path(f));
    converter.LoadIfEmpty();
    converter.ImportFormat = f.Format;
    TStringList* out = converter.Convert();
    // With no expected rows a successful conversion is accepted too. Only a refusal of a file that
    // had input is checked, and rfind with position 0 tests that the message starts with the given
    // words.
    if (expected.empty()) {
      // The peer refuses its own file or wrote none (see the fixture): a refusal here names its reason.
      if (!out && converter.HasInput())
        EXPECT_EQ(RecordingUI().LastText().rfind("Conversion failed: ", 0), 0u) << RecordingUI().LastText();
      continue;
    }
    // A failed ASSERT leaves the whole test, so the remaining files are not tried; the EXPECT on
    // the rows lets the loop go on.
    ASSERT_NE(out, nullptr) << RecordingUI().LastText();
    // The converted text is read back by the native reader, so names have to survive the writing
    // as well as the reading.
    EXPECT_EQ(Upper(test::NativeReaderRows(*out)), expected);
  }
  RecordingUI().Clear();
}

// Names that a format's cut makes equal are told apart, and the user is told which lines they stand on.
TEST(AwkwardNamesCorpus, CutNamesThatCollideAreReported) {
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  TFormatConvertToKest converter(test::DataPath("foreign/awkward/clustalw.phylip").string());
  converter.LoadIfEmpty();
  converter.ImportFormat = gm_PHYLIP;
  ASSERT_NE(converter.Convert(), nullptr);
  ASSERT_EQ(converter.Warnings.Count(), 2);
  // Names are cut to ten characters in this file, which leaves Longname_s on both lines. The first
  // keeps that name and the second gets (2) added, so the taxa stay distinct.
  EXPECT_EQ(converter.Warnings[0],
            "The names on lines 9 and 10 are both \"Longname_s\" as the file writes them; the second is read "
            "as \"Longname_s(2)\".");
  // The second pair is looked for in the recorded messages instead of the Warnings list, which
  // shows that the warnings also reach the user.
  bool shown = false;
  for (const auto& entry : RecordingUI().Log())
    shown = shown || (entry.Kind == "warning" && entry.Text.find("lines 11 and 12") != std::string::npos);
  EXPECT_TRUE(shown);
  RecordingUI().Clear();
}

// The readers that open FASTA and NEXUS files directly give the same names as the conversion.
TEST(AwkwardNamesCorpus, OpeningReadersKeepThePeersNames) {
  for (const TCorpusFile& f : kCorpus) {
    const TNamedRows expected = Expected(f);
    // Files without expected rows have nothing to compare with, and the other formats are covered
    // by the conversion test alone.
    if (expected.empty() || (f.Format != gm_FASTA && f.Format != gm_NEXUS)) continue;
    SCOPED_TRACE(f.Name);
    if (f.Format == gm_NEXUS) {
      TNexusFile nexus(false);
      nexus.SetFileName(Path(f));
      ASSERT_TRUE(nexus.Parse()) << nexus.ErrorText();
      TCharactersBlock* block = nexus.ActiveCharactersBlock();
      ASSERT_NE(block, nullptr);
      // Names and sequences are parallel lists, matched by index.
      TNamedRows rows;
      for (int i = 0; i < block->SequenceCount(); ++i)
        rows.emplace_back(block->TaxonNames[i], block->Sequences[i]);
      EXPECT_EQ(Upper(rows), expected);
      continue;
    }
    // The data type and symbols are set by hand before reading, and the same settings serve the
    // first two FASTA readers below.
    TDataFileInfo info(Path(f));
    info.SetDataType(snNucleotide);
    info.SetGapSym('-');
    info.SetIdenticalSym('.');
    info.SetMissingSym('?');
    // Three FASTA readers go over the same file in turn. The text after each comparison tells
    // which of them disagreed.
    TFastaRead read = ReadFastaFile(info, nullptr);
    TNamedRows rows;
    for (size_t i = 0; i < read.Names.size(); ++i) rows.emplace_back(read.Names[i], read.Sequences[i]);
    EXPECT_EQ(Upper(rows), expected) << "FASTA opening";

    TFastaParser parser(Path(f), info);
    ASSERT_TRUE(parser.Parse());
    // The list is reused, so without clearing it the rows of the previous reader would stay in
    // front and the comparison would fail.
    rows.clear();
    for (int i = 0; i < parser.SequenceCount(); ++i)
      rows.emplace_back(parser.GetSequence(i)->SeqName, parser.GetSequence(i)->SeqData);
    EXPECT_EQ(Upper(rows), expected) << "FASTA alignment parser";

    // This loader takes the symbols directly, in the order gap, identical, missing, with the same
    // values as set in info above.
    TRawFastaLoader loader(Path(f), '-', '.', '?');
    ASSERT_TRUE(loader.Load()) << loader.GetMessagesText();
    rows.clear();
    for (int i = 0; i < loader.Sequences()->Count(); ++i)
      rows.emplace_back(loader.Sequences()->GetItems(i)->SeqName, loader.Sequences()->GetItems(i)->SeqData);
    EXPECT_EQ(Upper(rows), expected) << "raw FASTA loader";
  }
}

}  // namespace
}  // namespace kest
