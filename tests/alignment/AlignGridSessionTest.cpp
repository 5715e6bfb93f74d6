/*
 * Saves alignment grids to session files and restores them, checking that grid, font and ClustalW
 * settings survive and that unusable files are refused. One group of tests fills these three with
 * unusual values, saves them and compares field by field after the restore. Another builds files
 * byte by byte in older layouts, or damages good ones at chosen or random places. A failed
 * checksum raises a question, so tests that want the reader to go further must queue Yes in the
 * shared RecordingUI first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "alignment/AlignGridCore.h"
#include "alignment/AlignGridSession.h"
#include "alignment/AlignGridTestRows.h"
#include "alignment/clustalw/ClustalW.h"
#include "core/BinaryStream.h"
#include "core/Crc32.h"
#include "support/TestSupport.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace align_grid_session_test {

using test::RecordingUI;

std::string Repeat(const std::string& unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// A grid with every stored field away from its default, scrolled and with a block selected.
void FillGrid(TAlignGridCore& g) {
  test::SetUpLabelColumns(g);
  TSequenceList list;
  list.IsDNA = true;
  list.IsProteinCoding = true;
  list.Title = "Session title";
  // The optional texts are set on different rows, so a reader that mixes up two fields is noticed.
  // Row lengths also differ, from 4 * 50 = 200 residues to 4 * 89 = 356.
  for (int i = 0; i < 40; ++i) {
    auto s = test::MakeSeq("row " + std::to_string(i), Repeat(i % 2 ? "ACGT" : "TTGA", 50 + i));
    s->Description = i == 3 ? "note of row 3" : "";
    s->SeqId = i == 4 ? "label4" : "";
    s->Accession = i == 5 ? "AB000005" : "";
    s->SourceFile = i == 6 ? "/data/trace6.ab1" : "";
    s->MarkedSite = i == 7 ? 12 : 0;
    s->GroupName = i % 3 == 0 ? "group " + std::to_string(i % 2) : "";
    list.Add(std::move(s));
  }
  g.AssignSequences(list);
  // The settings below are assigned after the sequences are in place, and the scroll position and
  // selection come last because they refer to existing rows and columns.
  g.CodeTableName = "Vertebrate Mitochondrial";
  g.CodeTable = std::string(64, 'F');
  g.SearchMotif = "ACGTAC";
  g.HighlightSearchBox = true;
  g.EditEnabled = false;
  g.AlignEnabled = false;
  g.ForceAlignment = true;
  g.ShowColor = false;
  g.ShowBGColor = true;
  g.HighlightConserved = true;
  g.ConservedLevel = 70;
  g.SetLeftCol(30);
  g.SetTopRow(12);
  // The order is left, top, right, bottom: columns 35 to 40 of rows 14 to 16.
  g.SetSelection({35, 14, 40, 16});
}

// The nine floating-point values all differ, so two swapped fields show up. Each is a sum of
// powers of two, such as 0.375 = 1/4 + 1/8, so it is stored exactly and can be compared with plain
// equality.
void FillClustal(TCustomClustalW& c) {
  c.DNAMatrix = clustalw;
  c.ProteinMatrix = gonnet;
  c.DNAPWGapOpenPenalty = 11.5;
  c.DNAPWGapExtendPenalty = 0.25;
  c.DNAGapOpenPenalty = 9.75;
  c.DNAGapExtendPenalty = 0.125;
  c.ProteinPWGapOpenPenalty = 8.5;
  c.ProteinPWGapExtendPenalty = 0.0625;
  c.ProteinGapOpenPenalty = 7.25;
  c.ProteinGapExtendPenalty = 0.03125;
  c.DivergentCutoff = 42;
  c.TransitionWeight = 0.375;
  c.UseNegativeMatrix = true;
  c.ResidueSpecificPenalty = false;
  c.HydrophilicPenalty = false;
  c.EndGapSeparation = true;
  c.GapSeparationDistance = 6;
  c.ResetGaps = true;
}

const TGridFont kFont{"DejaVu Sans Mono", 0x00FF8000, 11, 1 | 4};

std::string SessionFile(const std::string& name) {
  return (test::MakeTempDir("session") / name).string();
}

void ExpectSameGrid(const TAlignGridCore& a, const TAlignGridCore& b) {
  // A differing row count ends this helper at once, since the loop would otherwise index rows that
  // b does not have. It ends the helper alone; the calling test goes on.
  ASSERT_EQ(a.NoOfSeqs(), b.NoOfSeqs());
  for (int32_t i = 0; i < a.NoOfSeqs(); ++i) {
    const TSequence& x = *a.SequenceAt(i);
    const TSequence& y = *b.SequenceAt(i);
    SCOPED_TRACE(x.SeqName);
    EXPECT_EQ(x.SeqName, y.SeqName);
    EXPECT_EQ(x.Description, y.Description);
    EXPECT_EQ(x.SeqId, y.SeqId);
    EXPECT_EQ(x.Accession, y.Accession);
    EXPECT_EQ(x.GetSeqData(), y.GetSeqData());
    EXPECT_EQ(x.MarkedSite, y.MarkedSite);
    EXPECT_EQ(x.SourceFile, y.SourceFile);
    EXPECT_EQ(x.GroupName, y.GroupName);
  }
  EXPECT_EQ(a.DataTitle(), b.DataTitle());
  EXPECT_EQ(a.IsDNA(), b.IsDNA());
  EXPECT_EQ(a.IsCoding(), b.IsCoding());
  EXPECT_EQ(a.CodeTableName, b.CodeTableName);
  EXPECT_EQ(a.CodeTable, b.CodeTable);
  EXPECT_EQ(a.SearchMotif, b.SearchMotif);
  EXPECT_EQ(a.HighlightSearchBox, b.HighlightSearchBox);
  EXPECT_EQ(a.EditEnabled, b.EditEnabled);
  EXPECT_EQ(a.AlignEnabled, b.AlignEnabled);
  EXPECT_EQ(a.ForceAlignment, b.ForceAlignment);
  EXPECT_EQ(a.ShowColor, b.ShowColor);
  EXPECT_EQ(a.ShowBGColor, b.ShowBGColor);
  EXPECT_EQ(a.HighlightConserved, b.HighlightConserved);
  EXPECT_EQ(a.ConservedLevel, b.ConservedLevel);
  EXPECT_EQ(a.LeftCol(), b.LeftCol());
  EXPECT_EQ(a.TopRow(), b.TopRow());
  EXPECT_EQ(a.Selection(), b.Selection());
}

void ExpectSameClustal(const TCustomClustalW& a, const TCustomClustalW& b) {
  EXPECT_EQ(a.DNAMatrix, b.DNAMatrix);
  EXPECT_EQ(a.ProteinMatrix, b.ProteinMatrix);
  // Both arrays must list the fields in the same order and agree with the bound 9 below. A failure
  // prints the index, which is the position in this list.
  const double x[] = {a.DNAPWGapOpenPenalty,   a.DNAPWGapExtendPenalty,   a.DNAGapOpenPenalty,
                      a.DNAGapExtendPenalty,   a.ProteinPWGapOpenPenalty, a.ProteinPWGapExtendPenalty,
                      a.ProteinGapOpenPenalty, a.ProteinGapExtendPenalty, a.TransitionWeight};
  const double y[] = {b.DNAPWGapOpenPenalty,   b.DNAPWGapExtendPenalty,   b.DNAGapOpenPenalty,
                      b.DNAGapExtendPenalty,   b.ProteinPWGapOpenPenalty, b.ProteinPWGapExtendPenalty,
                      b.ProteinGapOpenPenalty, b.ProteinGapExtendPenalty, b.TransitionWeight};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(x[i], y[i]) << i;
  EXPECT_EQ(a.DivergentCutoff, b.DivergentCutoff);
  EXPECT_EQ(a.UseNegativeMatrix, b.UseNegativeMatrix);
  EXPECT_EQ(a.ResidueSpecificPenalty, b.ResidueSpecificPenalty);
  EXPECT_EQ(a.HydrophilicPenalty, b.HydrophilicPenalty);
  EXPECT_EQ(a.EndGapSeparation, b.EndGapSeparation);
  EXPECT_EQ(a.GapSeparationDistance, b.GapSeparationDistance);
  EXPECT_EQ(a.ResetGaps, b.ResetGaps);
}

// Keeps the source objects alive beside the file's path, so that a restored grid can be compared
// with what was saved.
struct TSaved {
  TAlignGridCore Grid;
  TClustalW Clustal;
  std::string File;
};

void SaveFilled(TSaved& s, const std::string& name) {
  FillGrid(s.Grid);
  FillClustal(s.Clustal);
  s.File = SessionFile(name);
  // The flag is raised first so that the check after the save can see it being cleared.
  s.Grid.Modified = true;
  ASSERT_TRUE(SaveAlignmentSession(s.Grid, kFont, s.Clustal, s.File));
  EXPECT_FALSE(s.Grid.Modified);
}

// Label columns are set up before the restore, as FillGrid did for the saved grid, so that column
// numbers in the scroll position and the selection mean the same in both.
bool Restore(const std::string& file, TAlignGridCore& g, TClustalW& c, TGridFont& font) {
  test::SetUpLabelColumns(g);
  return RestoreAlignmentSession(g, font, c, file);
}

// Searches the whole log and not just the last entry, because the CRC question may be followed by
// an error message.
bool Shown(const std::string& part) {
  for (const auto& s : RecordingUI().Log())
    if (s.Text.find(part) != std::string::npos) return true;
  return false;
}

TEST(AlignGridSession, SaveAndRestoreGiveBackEveryField) {
  TSaved saved;
  SaveFilled(saved, "all.kas");
  const std::string bytes = test::ReadFileBytes(saved.File);
  // Ensures that the size minus 4 used below cannot wrap around and that the four-byte magic can
  // be cut out.
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 4), "#KAS");
  // The last four bytes are the CRC-32 of all before them.
  uint32_t stored = 0;
  // The checksum is stored low byte first. The cast to uint8_t matters where char is signed: a
  // byte such as 0x90 would otherwise widen to 0xFFFFFF90 and spoil the upper bits.
  for (int k = 0; k < 4; ++k)
    stored |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[bytes.size() - 4 + k])) << (8 * k);
  EXPECT_EQ(stored, Crc32Of(bytes.data(), bytes.size() - 4));
  // No temporary stays beside the file.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(std::filesystem::path(saved.File).parent_path()),
                    std::filesystem::directory_iterator()),
      1);

  RecordingUI().Clear();
  TAlignGridCore g;
  TClustalW c;
  TGridFont font;
  ASSERT_TRUE(Restore(saved.File, g, c, font));
  EXPECT_TRUE(RecordingUI().Log().empty()) << RecordingUI().LastText();
  ExpectSameGrid(saved.Grid, g);
  ExpectSameClustal(saved.Clustal, c);
  EXPECT_EQ(font, kFont);
}

TEST(AlignGridSession, AnEmptyGridRestoresEmpty) {
  TAlignGridCore empty;
  TClustalW c;
  const std::string file = SessionFile("empty.kas");
  ASSERT_TRUE(SaveAlignmentSession(empty, kFont, c, file));
  TAlignGridCore g;
  // The target starts with two rows, so the count of 0 shows that a restore replaces the old
  // content and does not add to it.
  test::LoadRows(g, {"ACGT", "ACGA"});
  TClustalW c2;
  TGridFont font;
  ASSERT_TRUE(RestoreAlignmentSession(g, font, c2, file));
  EXPECT_EQ(g.NoOfSeqs(), 0);
}

// A changed checksum asks; Yes restores the whole session, No leaves the grid empty.
TEST(AlignGridSession, AChangedChecksumAsksTheUser) {
  TSaved saved;
  SaveFilled(saved, "crc.kas");
  std::string bytes = test::ReadFileBytes(saved.File);
  // This alters the stored checksum and leaves the content intact, which is why Yes must give back
  // the complete grid.
  bytes[bytes.size() - 1] ^= 0x5A;
  test::WriteFileBytes(saved.File, bytes);
  for (int answer : {mrYes, mrNo}) {
    SCOPED_TRACE(answer);
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(answer);
    TAlignGridCore g;
    TClustalW c;
    TGridFont font;
    const bool restored = Restore(saved.File, g, c, font);
    EXPECT_TRUE(
        Shown("Cyclic Redundancy Check (CRC) has failed for this alignment session file.\r\nThis means the "
              "file is likely corrupt!\r\n\r\nWould you like to try to restore the file anyway?"));
    EXPECT_EQ(restored, answer == mrYes);
    if (answer == mrYes)
      ExpectSameGrid(saved.Grid, g);
    else
      EXPECT_EQ(g.NoOfSeqs(), 0);
  }
}

// Hand-made files of older layouts.
struct TRow {
  std::string Name, Residues, Accession, Group;
};

// FileVersion controls the header and BodyVersion the fields after it, so a case can vary one
// while the other stays fixed.
struct THandMade {
  int32_t FileVersion = 1200;
  int32_t BodyVersion = 1200;
  std::vector<TRow> Rows;
  int32_t FontStyle = 3 | 16;  // a higher bit that is ignored
};

// Writes the fields one after another without tags, so a reader has to know from the versions
// which are present. One field too many or too few would shift all that follow. The thresholds are
// 1001 for the header word, 1011 for accessions, 1201 for groups, 113 for the four-byte font style
// and 110 for the conserved-site settings.
std::string MakeFile(const THandMade& m) {
  std::ostringstream out;
  TBinaryWriter w(out);
  w.WriteInt32(kSessionMagic);
  w.WriteInt32(m.FileVersion);
  if (m.FileVersion >= 1001) w.WriteInt32(1);
  w.WriteInt32(m.BodyVersion);
  w.WriteString("hand made");
  w.WriteBool(true);
  w.WriteBool(false);
  w.WriteString("");
  w.WriteString("");
  w.WriteInt32(0);
  w.WriteInt32(0);
  w.WriteInt32(static_cast<int32_t>(m.Rows.size()));
  for (const TRow& r : m.Rows) {
    w.WriteString(r.Name);
    w.WriteString("");
    w.WriteString("");
    if (m.BodyVersion >= 1011) w.WriteString(r.Accession);
    w.WriteString(r.Residues);
    w.WriteInt32(0);
    w.WriteString("");
    w.WriteInt32(0);
    if (m.BodyVersion >= 1201) w.WriteString(r.Group);
  }
  for (int k = 0; k < 4; ++k) w.WriteInt32(0);
  w.WriteString("");
  for (int k = 0; k < 6; ++k) w.WriteBool(k % 2 == 0);
  w.WriteString("Courier");
  w.WriteInt32(255);
  w.WriteInt32(10);
  if (m.BodyVersion >= 113)
    w.WriteInt32(m.FontStyle);
  else
    w.WriteByte(static_cast<uint8_t>(m.FontStyle));
  w.WriteInt32(1);
  w.WriteInt32(1);
  for (int k = 0; k < 4; ++k) w.WriteInt32(1);
  if (m.BodyVersion >= 110) {
    w.WriteBool(true);
    w.WriteInt32(55);
  }
  auto name = [&](const std::string& n) {
    // The length of a matrix name includes its closing zero byte, so "iub" is written as 4, three
    // letters and 0. The other texts go through WriteString.
    w.WriteInt32(static_cast<int32_t>(n.size() + 1));
    w.WriteBytes(n.data(), n.size());
    w.WriteByte(0);
  };
  name("iub");
  name("pam");
  for (int k = 0; k < 8; ++k) w.WriteDouble(k + 0.5);
  w.WriteInt32(30);
  w.WriteDouble(0.5);
  for (int k = 0; k < 4; ++k) w.WriteBool(true);
  w.WriteInt32(4);
  w.WriteBool(false);
  std::string bytes = out.str();
  // The checksum covers everything written so far and is then appended low byte first, as the save
  // does it.
  const uint32_t crc = Crc32Of(bytes.data(), bytes.size());
  for (int k = 0; k < 4; ++k) bytes += static_cast<char>((crc >> (8 * k)) & 0xFF);
  return bytes;
}

TEST(AlignGridSession, OlderLayoutsAreReadByTheirVersions) {
  struct Case {
    const char* Name;
    THandMade File;
    bool Accession;      // the accession is read
    // Four low bits survive: 3 | 16 comes back as 3, while 3 | 8 | 256 and 3 | 8 | 64 both come
    // back as 11.
    int32_t FontStyle;   // as restored
    bool ConservedRead;  // HighlightConserved and ConservedLevel come from the file
  };
  const std::vector<TRow> rows = {{"a", "ACGT", "X1", "g1"}, {"a", "ACGA", "X2", "g2"}};
  const Case cases[] = {
      {"body 1201 with group names", {1201, 1201, rows}, true, 3, true},
      {"body 1200 without group names", {1200, 1200, rows}, true, 3, true},
      {"file 1000 without the header word", {1000, 1200, rows}, true, 3, true},
      {"body 1011 with accessions", {1200, 1011, rows}, true, 3, true},
      {"body 1010 without accessions", {1200, 1010, rows}, false, 3, true},
      {"body 113 with a four-byte style", {1200, 113, rows, 3 | 8 | 256}, false, 11, true},
      {"body 112 with a one-byte style", {1200, 112, rows, 3 | 8 | 64}, false, 11, true},
      {"body 109 ends after the selection", {1200, 109, rows}, false, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = SessionFile("old.kas");
    test::WriteFileBytes(file, MakeFile(c.File));
    RecordingUI().Clear();
    TAlignGridCore g;
    // These starting values differ from the file's true and 55, so finding them unchanged proves
    // that a body of version 109 did not supply them.
    g.HighlightConserved = false;
    g.ConservedLevel = 90;
    TClustalW cw;
    TGridFont font;
    ASSERT_TRUE(Restore(file, g, cw, font)) << RecordingUI().LastText();
    EXPECT_TRUE(RecordingUI().Log().empty()) << RecordingUI().LastText();
    // Two rows named a come back as a and a(2).
    EXPECT_EQ(test::RowNames(g), (std::vector<std::string>{"a", "a(2)"}));
    EXPECT_EQ(test::RowTexts(g), (std::vector<std::string>{"ACGT", "ACGA"}));
    // Row 1 is checked because its accession X2 lies behind a complete first row; a field wrongly
    // read or skipped in row 0 would have shifted it.
    EXPECT_EQ(g.SequenceAt(1)->Accession, c.Accession ? "X2" : "");
    EXPECT_EQ(g.SequenceAt(1)->GroupName, c.File.BodyVersion >= 1201 ? "g2" : "");
    EXPECT_EQ(g.DataTitle(), "hand made");
    EXPECT_EQ(font.Name, "Courier");
    EXPECT_EQ(font.Style, c.FontStyle);
    EXPECT_EQ(g.HighlightConserved, c.ConservedRead);
    EXPECT_EQ(g.ConservedLevel, c.ConservedRead ? 55 : 90);
    // The ClustalW settings lie at the end of the file, behind the fields that depend on the
    // version, so right values here show that the reader stayed in step.
    EXPECT_EQ(cw.ProteinMatrix, pam);
    EXPECT_EQ(cw.DivergentCutoff, 30);
  }
}

TEST(AlignGridSession, OldVersionsAndForeignFilesAreRefused) {
  const std::string file = SessionFile("refused.kas");
  // The refusal depends on the header version, 111 here; the body version is one that is accepted
  // elsewhere.
  test::WriteFileBytes(file, MakeFile({111, 1200, {{"a", "ACGT", ""}}}));
  RecordingUI().Clear();
  TAlignGridCore g;
  TClustalW c;
  TGridFont font;
  EXPECT_FALSE(Restore(file, g, c, font));
  EXPECT_TRUE(
      Shown("The active alignment session file was made with an older version of Kest and cannot be "
            "opened in this version of Kest. However, you can open the session file in the version of "
            "Kest that was used to create it and export it to either a FASTA or .kst file which can "
            "both be opened in this version of Kest"));
  EXPECT_EQ(g.NoOfSeqs(), 0);

  // A file that does not start with the session magic is turned down without any message, so a
  // false result alone does not mean that the user was told.
  test::WriteFileBytes(file, ">a\nACGT\n");
  RecordingUI().Clear();
  EXPECT_FALSE(Restore(file, g, c, font));
  EXPECT_TRUE(RecordingUI().Log().empty());
}

// A font-name length above the limit and counts beyond the file's end are refused as damage.
TEST(AlignGridSession, ImpossibleLengthsAreRefused) {
  THandMade m{1200, 1200, {{"a", "ACGT", ""}}};
  std::string bytes = MakeFile(m);
  // The row count (after magic, version, word, body version, title, two flags, two empty texts, two
  // reserved integers).
  const std::size_t countAt = 4 * 4 + 4 + 9 + 2 + 8 + 8;
  // Four integers take 16 bytes, the title 4 + 9, the flags 2, the two empty texts 8 and the
  // reserved integers 8, so the count is at offset 47. Its low byte comes first and must be 1 for
  // the one row; a change in MakeFile's header would be noticed here.
  ASSERT_EQ(bytes[countAt], 1);
  struct Case {
    const char* Name;
    std::size_t At;
    int32_t Value;
  };
  // The four-byte length stands directly before the letters of the font name.
  const std::size_t fontAt = bytes.find("Courier") - 4;
  const Case cases[] = {{"row count beyond the file", countAt, 1 << 28},
                        {"negative row count", countAt, -5},
                        {"font name above 4095 bytes", fontAt, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string damaged = bytes;
    // Overwrites the integer low byte first: 5000 is 0x1388 and becomes 88 13 00 00.
    for (int k = 0; k < 4; ++k)
      damaged[c.At + k] = static_cast<char>((static_cast<uint32_t>(c.Value) >> (8 * k)) & 0xFF);
    const std::string file = SessionFile("damaged.kas");
    test::WriteFileBytes(file, damaged);
    RecordingUI().Clear();
    // The changed bytes no longer fit the checksum; answering Yes lets the reader go on to the
    // impossible length itself.
    RecordingUI().QueueAnswer(mrYes);
    TAlignGridCore g;
    TClustalW cw;
    TGridFont font;
    EXPECT_FALSE(Restore(file, g, cw, font));
    EXPECT_TRUE(Shown("Kest Encountered an error while attempting to read the supplied KAS file."));
    EXPECT_EQ(g.NoOfSeqs(), 0);
  }
}

// Seeded truncations and byte flips: each file is restored or refused with a message, never half-read.
TEST(AlignGridSession, DamagedFilesAreRefusedOrRestored) {
  TSaved saved;
  SaveFilled(saved, "source.kas");
  const std::string bytes = test::ReadFileBytes(saved.File);
  // A fixed seed makes a failing index i repeatable with the same standard library.
  std::mt19937 rng(90);
  const std::string file = SessionFile("damaged.kas");
  int refused = 0, restored = 0;
  for (int i = 0; i < 200; ++i) {
    std::string damaged = bytes;
    if (i % 2 == 0) {
      // The new length is at most one less than the old, so at least one byte is lost.
      damaged.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng));
    } else {
      // One to four bytes are changed. The value they are combined with lies between 1 and 255,
      // never 0, so a single flip always alters its byte.
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < flips; ++k)
        damaged[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng)] ^=
            static_cast<char>(1 + rng() % 255);
    }
    test::WriteFileBytes(file, damaged);
    RecordingUI().Clear();
    // Restore anyway, so that the reader itself meets the damage.
    for (int k = 0; k < 3; ++k) RecordingUI().QueueAnswer(mrYes);
    TAlignGridCore g;
    TClustalW cw;
    TGridFont font;
    if (Restore(file, g, cw, font)) {
      ++restored;
    } else {
      ++refused;
      // Files without the magic, or too short to hold magic and version, may be refused silently.
      // Any other refusal has to leave a message.
      const bool foreign = damaged.size() < 8 || damaged.compare(0, 4, "#KAS") != 0;
      EXPECT_TRUE(foreign || !RecordingUI().Log().empty()) << i;
      EXPECT_EQ(g.NoOfSeqs(), 0) << i;
    }
  }
  // Both outcomes must occur among the 200 files; otherwise the loop would say nothing about one
  // of its two branches.
  EXPECT_GT(refused, 50);
  EXPECT_GT(restored, 0);
}

TEST(AlignGridSession, AFailedSaveKeepsThePreviousFile) {
  TSaved saved;
  SaveFilled(saved, "keep.kas");
  const std::string before = test::ReadFileBytes(saved.File);
  // A folder where the file should be: the write fails, nothing is replaced.
  const std::string blocked = SessionFile("blocked.kas");
  std::filesystem::create_directory(blocked);
  // A failed save answers false and throws nothing, unlike the grid's FASTA writer, so callers
  // have to look at the result.
  EXPECT_FALSE(SaveAlignmentSession(saved.Grid, kFont, saved.Clustal, blocked));
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  // Here the folder "no" does not exist, a second way to fail, this time right beside the file
  // that must stay as it was.
  EXPECT_FALSE(
      SaveAlignmentSession(saved.Grid, kFont, saved.Clustal,
                           (std::filesystem::path(saved.File).parent_path() / "no" / "x.kas").string()));
  EXPECT_EQ(test::ReadFileBytes(saved.File), before);
}

}  // namespace align_grid_session_test
}  // namespace kest
