// Damaged input files are refused by their readers with the file and the line, and nothing half-read is
// kept. The files are written by tests/data/formats/readerrors/make_fixtures.py.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/PascalRtl.h"
#include "data/DataSessionFile.h"
#include "data/LexAlleleFreq.h"
#include "data/RawFastaLoader.h"
#include "formats/DataFileInfo.h"
#include "formats/FastaParser.h"
#include "formats/FormatConvertToKest.h"
#include "formats/LexDist.h"
#include "formats/LexSeq.h"
#include "formats/NexusFile.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

std::string ReadErrorsFixture(const std::string& name) {
  return test::DataPath("formats/readerrors/" + name).string();
}

// The reader's message; "(read)" when the file was taken as sound.
using TRead = std::function<std::string(const std::string& file)>;

// What the read threw; "(read)" when it threw nothing.
std::string MessageOf(const std::function<void()>& read) {
  // Catches only what derives from std::exception; anything else passes through and fails the
  // test.
  try {
    read();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

// The reader's error, or "(read)" followed by its warning when it has one.
std::string ReadDistances(const std::string& file) {
  // Declared outside the lambda because the reader is gone when the lambda ends. If the read
  // throws, the copy is not reached, the warning stays empty and the bare error is returned.
  std::string warning;
  const std::string outcome = MessageOf([&] {
    TLexDist r;
    r.OpenFile(file);
    r.ReadHeader();
    r.Read();
    warning = r.Warning;
  });
  return warning.empty() ? outcome : outcome + " " + warning;
}

std::string LoadRawFasta(const std::string& file) {
  // Uses the same gap, identical and missing symbols as ParseFasta, so both readers can be run on
  // one damaged file. This loader reports failure by its return value, which is why MessageOf is
  // not used.
  TRawFastaLoader loader(file, '-', '.', '?');
  if (loader.Load()) return "(read)";
  // A refused file hands out no sequences.
  if (loader.Sequences()) return "(sequences kept)";
  // Trimmed because the tests compare the text exactly, and blanks or line ends around it are not
  // part of the message.
  return Trim(loader.GetMessagesText());
}

std::string ParseFasta(const std::string& file) {
  // FASTA text declares neither its data type nor its special symbols, so they are set before the
  // parser is made.
  TDataFileInfo info(file);
  info.SetDataType(snNucleotide);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym('?');
  return MessageOf([&] {
    TFastaParser parser(file, info);
    parser.Parse();
  });
}

std::string LoadCalibrations(const std::string& file) {
  // Lives outside the try block so that it can still be counted after the load has thrown.
  TCalibrations list;
  try {
    list.LoadFromFile(file);
  } catch (const std::exception& e) {
    // The first, sound command must not stay behind either.
    return list.Count() == 0 ? e.what() : "(calibrations kept)";
  }
  return "(read)";
}

TEST(ReadErrors, DamagedFilesAreRefusedWithTheirFileAndLine) {
  const struct {
    const char* File;
    TRead Read;
    std::string Message;  // after "<file>, "
  } rows[] = {
      {"nul-byte.fas", LoadRawFasta,
       ", line 4: Fasta parse error.  A NUL byte was found: the file is damaged or is not a text file."},
      {"nul-byte.fas", ParseFasta,
       ": Fasta parse error.  A NUL byte was found: the file is damaged or is not a text file. On line: 4"},
      {"calibration-cut.txt", LoadCalibrations,
       ", line 2: The file ends inside this calibration command: it has neither its closing ';' nor a line "
       "end."},
  };
  for (const auto& r : rows) {
    const std::string file = ReadErrorsFixture(r.File);
    EXPECT_EQ(r.Read(file), file + r.Message) << r.File;
  }
}

// A matrix whose last value has no line end after it (as some editors save) is read, with a warning that
// names that value: a file cut inside its last number ends the same way.
TEST(ReadErrors, DistancesWithoutAFinalLineEndAreReadWithAWarning) {
  // The leading "(read)" shows that nothing was thrown. The last value, 0, is a complete number by
  // itself, so only the absent line end hints at a cut.
  EXPECT_EQ(
      ReadDistances(ReadErrorsFixture("dist-cut-before-point.kst")),
      "(read) The file ends right after its last distance, 0, with no line end. If the file was cut short, "
      "that value may be incomplete: please check it.");
}

std::string ReadSequences(const std::string& file) {
  return MessageOf([&] {
    TLexSeq r;
    r.OpenFile(file);
    r.ReadHeader();
    r.Read();
  });
}

std::string ReadAlleleFrequencies(const std::string& file) {
  return MessageOf([&] {
    // ReadAlleleFreqAsking supplies the reader and the lambda carries out the steps on it. An
    // error has to leave both as an exception for MessageOf to see it.
    ReadAlleleFreqAsking([&](TLexAlleleFreq& r) {
      r.OpenFile(file);
      r.ReadHeader();
      r.ReadData();
    });
  });
}

std::string ParseNexus(const std::string& file) {
  // Expects a damaged file to make Parse return false. An exception from Parse is not turned into
  // a message here and would fail the test.
  TNexusFile nexus(false);
  nexus.SetFileName(file);
  return nexus.Parse() ? "(read)" : nexus.ErrorText();
}

std::string ReadNewick(const std::string& file) {
  TTreeList trees;
  // The error text is read only after a failed import, so a tree that was taken gives "(read)".
  return trees.ImportFromNewickFile(file, nullptr) ? "(read)" : trees.LastNewickError;
}

std::string ConvertPhylip(const std::string& file) {
  TFormatConvertToKest converter(file);
  // Detection comes before the conversion and stands outside MessageOf, so only errors of the
  // conversion itself are returned as the message.
  converter.DetectFormat(true);
  return MessageOf([&] { converter.ConvertOrRaise(); });
}

std::string ReadSession(const std::string& file) {
  return MessageOf([&] { ReadDataSessionFile(file, true); });
}

TEST(ReadErrors, EveryReaderNamesTheFile) {
  const struct {
    const char* Name;
    const char* Text;
    TRead Read;
    std::string Message;  // after "<file>"
  } rows[] = {
      {"seq.kst", "#kest\n!Format DataType=Nucleotide;\n#a ACGT\n#b ACXT\n", ReadSequences,
       ": Invalid base found: X (in line 4)"},
      {"dist.kst", "#kest\n!Format DataType=distance;\n#a\n#b\n#c\n0.1\n0.2 x\n", ReadDistances,
       ": Expecting a distance value, but found :x (in line 7)"},
      {"freq.txt",
       "#KEST\n#Title t\n#Format DataType=AlleleFreq;\n#Command LocusName=L1 NAlleles=2;\nA B #\n"
       "P NChr=2 1 x\n",
       ReadAlleleFrequencies, ": Error while parsing data or file: Number Expected - Line 6"},
      {"data.nex", "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=4;\n", ParseNexus,
       ": Line 3, Column 28 - the file ends inside the block begun at line 2, before its END; (the last text "
       "read is at line 3)"},
      {"tree.nwk", "(a);\n", ReadNewick, ": the tree has fewer than two taxa"},
      {"data.phylip", "x y\n", ConvertPhylip, ", line 1: Expected number of sequences, no number found."},
      {"raw.fas", ">a\nACGT\n>b\n\n>c\nACGT\n", LoadRawFasta,
       ", line 3: Fasta data parsing error.  Expected a sequence, but none found."},
      {"calibrations.txt", "!MRCA='ab' TaxonA='a' TaxonB='b' Time=10;\n!MRCA='cd' TaxonA='c' foo=1;\n",
       LoadCalibrations, ", line 2: Invalid calibration key(foo).  Error on line# 2. Parameter # 3"},
      {"data.kdsx", "#KAS", ReadSession,
       ": The file selected does not appear to be a Kest Session File, it may be corrupt"},
  };
  const std::filesystem::path folder = test::MakeTempDir("readerrors");
  for (const auto& r : rows) {
    const std::string file = (folder / r.Name).string();
    test::WriteFileBytes(file, r.Text);
    // The folder is new on each run, so the expected text is put together from the actual path
    // instead of being written out in the table.
    EXPECT_EQ(r.Read(file), file + r.Message) << r.Name;
  }
}

}  // namespace
}  // namespace kest
