// Every message of the native-format readers, each shown by its own small file in
// tests/data/formats/native/errors (see the README there for the messages no file can reach).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/UIServices.h"
#include "formats/LexDist.h"
#include "formats/LexSeq.h"
#include "formats/NativeFileRead.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Every message follows the file's name.
std::string ErrorsPath(const std::string& file) {
  // The same function gives both the path a reader opens and the prefix the tests expect, so the
  // comparison holds wherever the data directory lies. A reader that put only the bare file name
  // in front of its message would fail every row.
  return test::DataPath("formats/native/errors/" + file).string();
}

// Turns one read into a string to compare: the text of the exception that stopped it, or "(read)"
// if nothing was thrown. That marker cannot pass for an expected message, because each of those
// starts with the file's path, so a file that is wrongly accepted shows up as a plain mismatch.
std::string SeqError(const std::string& file) {
  try {
    // The helper is given the read in two parts: a factory that returns a new reader already
    // opened on the file, and a step that takes the reader through it. Nothing is kept between
    // calls, so one file's reader cannot affect the next row.
    ReadNativeSequenceAsking(
        [&] {
          auto r = std::make_unique<TLexSeq>();
          r->OpenFile(ErrorsPath(file));
          return r;
        },
        [](TLexSeq& r) {
          r.ReadHeader();
          r.Read();
          // Fetching the first sequence belongs to the guarded read too: an exception thrown here
          // is returned as the file's message, just like one from the header or the data.
          r.GetSequence(0);
        });
  } catch (const std::exception& e) {
    // The return type is std::string, so the text is copied before the exception object is
    // destroyed; returning the pointer from what() would leave it dangling.
    return e.what();
  }
  return "(read)";
}

// The counterpart of SeqError for distance files, with the same "(read)" marker. It drives the
// reader directly, without the asking helper, so its test queues no answer.
std::string DistError(const std::string& file) {
  try {
    TLexDist r;
    // Opening sits inside the try with the two reads, so a failure at any of these steps comes
    // back as text and the remaining rows still run.
    r.OpenFile(ErrorsPath(file));
    r.ReadHeader();
    r.Read();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

TEST(NativeFormatErrors, EverySequenceFileMessageWithItsLine) {
  const struct {
    const char* File;
    const char* Message;
  } rows[] = {
      {"header-kestrel.kst", "Symbol Expected (in line 1)"},
      {"header-no-title.kst", "The data file must contain a Title command following the #kest (in line 2)"},
      {"title-twice.kst", "Duplicate Title found (in line 3)"},
      {"description-twice.kst", "Duplicate Descripton found (in line 4)"},
      {"title-reserved-char.kst",
       "Do not use # or ! in the Description because they are reserved characters. (in line 2)"},
      {"title-unterminated.kst", "Unable to find the command terminator ';' (in line 4)"},
      {"format-twice.kst", "Duplicate Format command found (in line 4)"},
      {"format-unknown-name.kst", "Error while parsing data or file (in line 4)"},
      {"format-hash.kst", "Unexpected end of Format statement or invalid # sign. (in line 3)"},
      {"format-unhandled-keyword.kst", "Invalid statement in the Format command. (in line 3)"},
      {"format-invalid-property.kst", "Invalid Property (in line 2)"},
      {"format-not-an-integer.kst", "\"?\" is an invalid integer (in line 3)"},
      {"symbols-not-different.kst",
       "Gap, missing, and Identical site symbols must be different. (in line 2)"},
      {"otu-incomplete.kst", "Incomplete OTU command statement (in line 5)"},
      {"group-incomplete.kst", "Incomplete group Definition (in line 5)"},
      {"otu-invalid.kst", "Invalid OTU command statement (in line 4)"},
      {"group-invalid.kst", "Invalid group definition (in line 6)"},
      {"otu-bad-date.kst",
       "Failed to parse otu name command statement(b{group=G1|month=Smarch}) - failed to parse month "
       "(Smarch). "
       "It should be something like January, jan, 1, or 01 (in line 5)"},
      {"unexpected-symbol.kst", "Unexpected symbol : ; (in line 5)"},
      {"invalid-base.kst", "Invalid base found: X (in line 5)"},
      {"unequal-lengths.kst", "Aligned sequences must be equal lengths. (in line 5)"},
      {"identical-in-first.kst", "Cannot use identical symbol in the first sequence (in line 5)"},
      {"duplicate-name.kst",
       "Kest has detected two sequences with the same name, but the data does not appear to be in proper "
       "interleaved format.  Check for duplicate names. (in line 6)"},
      {"case-twins-sequential.kst",
       "Kest has detected two sequences whose names, \"Ab\" and \"aB\", differ only in letter case, in data "
       "declared non-interleaved.  Check for duplicate names. (in line 5)"},
      {"block-order.kst", "Expecting Sequence b, but found c. (in line 9)"},
      {"conflicting-group.kst", "Conflicting Group designations [G1,G2 for Sequence a. (in line 6)"},
      {"blocks-differ.kst", "Different blocks appear to have different number of sequences (in line 8)"},
      {"last-block-short.kst", "Expecting : 3, but found only : 2 sequences in the last block. (in line 9)"},
      {"command-unknown.kst",
       "All command statements in sequence data files must begin with gene, domain or mark keywords. (in "
       "line "
       "5)"},
      {"gene-block-short.kst", "Previous block did not contain enough sequences. (in line 7)"},
      {"gene-statement-hash.kst", "Error while parsing data or file (in line 5)"},
      {"label-too-many.kst", "Mark statements contains too many labels (in line 6)"},
      {"label-invalid-mark.kst", "Invalid site mark found. (in line 6)"},
      {"label-unterminated.kst", "All mark statements must end with a semicolon (in line 7)"},
      {"label-before-data.kst",
       "No sequence data in the current block, so Mark statement is invalid. (in line 4)"},
      {"no-sequences.kst", "No sequences found (in line 5)"},
      {"zero-length.kst", "All Sequences are of length zero (in line 6)"},
      // The declared counts are about the whole file: no line (the user answered No).
      {"declared-taxa.kst",
       "The specified number of sequences in the format statement (4) does not match the number of sequences "
       "found by Kest (3)."},
      {"declared-sites.kst",
       "The specified number of sites in the format statement (100) does not match the number of sites found "
       "by "
       "Kest (4)."},
  };
  for (const auto& r : rows) {
    test::RecordingUI().Clear();
    // The answer has to be waiting before SeqError runs, since a question about declared counts
    // comes up in the middle of the read. It is queued for every row, so the order of the rows
    // does not matter.
    test::RecordingUI().QueueAnswer(mrNo);
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every row
    // that differs, each labelled with its file.
    EXPECT_EQ(SeqError(r.File), ErrorsPath(r.File) + ": " + r.Message) << r.File;
  }
  // The recorder outlives this test, so what the last row left in it is cleared before another
  // test uses it.
  test::RecordingUI().Clear();
}

TEST(NativeFormatErrors, EveryDistanceFileMessageWithItsLine) {
  // Same layout as the sequence table: the path is left out of Message and added in the
  // comparison. A row whose message carries no line number is matched as it stands, so a line
  // number added by the reader would fail it.
  const struct {
    const char* File;
    const char* Message;
  } rows[] = {
      {"dist-command.kst", "Command statements are not allowed in the distance data files. (in line 6)"},
      {"dist-duplicate.kst", "Kest has detected duplicate taxa labels. (in line 6)"},
      {"dist-eof-in-taxa.kst", "Unexpected end of file while reading taxa names. (in line 7)"},
      {"dist-declared-taxa.kst",
       "Number of declared taxa (4 in !Format section) doens't match the number Kest read (3).  Check for "
       "invalid "
       "characters in taxa names; Taxa which are missing or added but not declared in the !Format section. "
       "(in "
       "line 6)"},
      // The only message of the readers that has no line by design.
      {"dist-two-taxa.kst", "Pairwise distance for at least 3 taxa should be included in the file."},
      {"dist-bad-value.kst", "Expecting a distance value, but found :1e-3 (in line 8)"},
      {"dist-eof-in-row.kst",
       "End of file seen prematurely while reading the distance pair 4,2 (in line 11)"},
      {"dist-eof-between-rows.kst", "End of file seen prematurely at the distance pair 4,3 (in line 10)"},
      {"dist-unhandled-keyword.kst", "Invalid statement in format (in line 2)"},
      {"dist-invalid-property.kst", "Invalid Property (in line 3)"},
      {"dist-two-commands.kst", "Two consecutive Command statements are not allowed (in line 5)"},
  };
  for (const auto& r : rows) EXPECT_EQ(DistError(r.File), ErrorsPath(r.File) + ": " + r.Message) << r.File;
}

}  // namespace
}  // namespace kest
