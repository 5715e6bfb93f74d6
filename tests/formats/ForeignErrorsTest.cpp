// Every failure of the foreign-format converters, each shown by a small file in
// tests/data/formats/<format>/errors (written by tests/data/formats/make_foreign_errors.py).
#include <gtest/gtest.h>

#include <string>

#include "core/UIServices.h"
#include "formats/FormatConvertToKest.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

std::string ForeignErrorFile(const std::string& file) {
  return test::DataPath("formats/" + file).string();
}

// The converter's message; "(read)" when the file converted. Every question is answered No.
std::string ForeignError(const std::string& file) {
  test::RecordingUI().Clear();
  for (int i = 0; i < 4; ++i) test::RecordingUI().QueueAnswer(mrNo);
  TFormatConvertToKest converter(file);
  converter.DetectFormat(true);
  try {
    converter.ConvertOrRaise();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

TEST(ForeignFormatErrors, EveryMessageNamesTheFileAndItsLine) {
  const struct {
    const char* File;
    const char* Message;  // after the file's name
  } rows[] = {
      {"fasta/errors/no-name.fasta",
       ": Fasta parse error.  Expected a aName to follow '>', but none found (line 3)"},
      // The title lines that PIR and NBRF headers carry are lines of the file too.
      {"pir/errors/no-name.pir",
       ": Fasta parse error.  Expected a aName to follow '>', but none found (line 5)"},
      {"nbrf/errors/no-name.nbrf",
       ": Fasta parse error.  Expected a aName to follow '>', but none found (line 4)"},
      {"clustal/errors/block-count.aln",
       ": The block ending at line 6 holds 1 sequences but the first block holds 2"},
      {"clustal/errors/row-name.aln", ": Line 7 names \"gamma\" where the block's row 2 belongs to \"beta\""},
      {"clustal/errors/last-block.aln",
       ", line 6: The last block holds 1 sequences but the first block holds 2"},
      {"msf/errors/no-slashes.msf", ", line 4: the MSF alignment has no \"//\" line ending its header"},
      {"msf/errors/cut-short.msf", ": the MSF sequence beta holds 4 residues but its Len: in line 3 is 12"},
      {"msf/errors/same-name.msf",
       ": The names on lines 2 and 3 are both \"alpha\": every row of the alignment needs a name of its own"},
      {"gcg/errors/cut-short.gcg", ": the MSF sequence beta holds 4 residues but its Len: in line 3 is 12"},
      {"nexus/errors/unterminated.nex",
       ": Line 3, Column 28 - the file ends inside the block begun at line 2, before its END; (the last text "
       "read is at line 3)"},
      // Both spellings as the file writes them (from make_case_twins.py).
      {"nexus/errors/case-twins.nex",
       ": Line 7, Column 3 - The names on lines 6 and 7, \"Ab\" and \"aB\", differ only in letter case, "
       "which NEXUS does not tell apart: every row of the matrix needs a name of its own"},
      // The two messages about the file as a whole name no line by design.
      {"nexus/errors/no-data.nex", ": alignment data not found in NEXUS file"},
      {"nexus/errors/two-blocks.nex",
       ": multiple sequence data blocks are not supported but 2 CHARACTER/DATA blocks were found"},
      {"phylip/errors/no-count.phylip", ", line 1: Expected number of sequences, no number found."},
      {"phylip/errors/no-sites.phylip", ", line 1: Expected number of sites, no number found."},
      {"phylip/errors/first-line.phylip",
       ", line 1: The first line should ONLY contain the number of sequences, and the number of sites.  eg. "
       "2 "
       "150 would mean 2 sequences, 150 sites."},
      // The taxa run out after the file's last line of text.
      {"phylip/errors/taxa-beyond.phylip",
       ", line 4: Number of taxa specified does not match the data found in this file."},
      {"phylip/errors/taxa-missing.phylip",
       ", line 3: Number of taxa specified does not match the data found in this file."},
      {"phylip/errors/short-row.phylip",
       ", line 3: Sequence #2 (\"beta\") has 11 sites, but the first line gives 12 sites and sequence #1 has "
       "them all. Please complete its row or correct the number of sites."},
      {"phylip/errors/rows-beyond.phylip",
       ", line 3: Number of taxa specified does not match the data found in this file. Maybe it is "
       "interleaved?"},
      {"phylip/errors/quoted-name.phylip", ": Invalid name found at line 2"},
  };
  for (const auto& r : rows) {
    const std::string file = ForeignErrorFile(r.File);
    EXPECT_EQ(ForeignError(file), file + r.Message) << r.File;
  }
  test::RecordingUI().Clear();
}

}  // namespace
}  // namespace kest
