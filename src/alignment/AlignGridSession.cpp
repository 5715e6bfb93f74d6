/*
 * Saves an alignment grid with its font and ClustalW settings to a binary session file, and
 * restores them. Saving writes a header, the body and the aligner settings to a temporary file,
 * then reads that file back and appends a CRC as its last four bytes. Restoring tests the CRC
 * first, then goes back to the body and reads the same fields in the same order. The fields carry
 * no tags, so each writer and its reader have to change together, and fields added later are read
 * behind version tests.
 */
#include "alignment/AlignGridSession.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "alignment/AlignGridCore.h"
#include "alignment/clustalw/ClustalW.h"
#include "core/AtomicFile.h"
#include "core/BinaryStream.h"
#include "core/Crc32.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"

namespace kest {

namespace {

// The position is the enum value and the text is what goes into the file. The order must follow
// the enums, and a changed spelling would make existing files unreadable.
const char* const kDnaMatrixNames[] = {"iub", "clustalw"};
const char* const kProteinMatrixNames[] = {"blosum", "pam", "gonnet", "identity"};

// The save was stopped from the progress window: the temporary goes, the old file stays.
struct TSaveCancelled {};

// A value name followed by one zero byte, counted together.
void WriteNameText(TBinaryWriter& w, const std::string& name) {
  // The count includes the zero byte: "pam" is written as 4, then the three letters, then 0.
  w.WriteInt32(static_cast<int32_t>(name.size() + 1));
  w.WriteBytes(name.data(), name.size());
  w.WriteByte(0);
}

// N comes from the table itself, so a table can grow without a change here. One closing zero byte
// is dropped before the comparison, and a text not in the table throws.
template <std::size_t N>
int32_t ReadNameText(TBinaryReader& r, const char* const (&names)[N], const char* what) {
  std::string s = r.ReadString(64);
  if (!s.empty() && s.back() == '\0') s.pop_back();
  for (std::size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<int32_t>(i);
  throw EKestError(std::string("Damaged session data: unknown ") + what + " \"" + s + "\"");
}

// The order of the fields is the file format; ReadClustalSettings relies on it.
void WriteClustalSettings(TBinaryWriter& w, const TCustomClustalW& c) {
  WriteNameText(w, kDnaMatrixNames[c.DNAMatrix]);
  WriteNameText(w, kProteinMatrixNames[c.ProteinMatrix]);
  for (double d : {c.DNAPWGapOpenPenalty, c.DNAPWGapExtendPenalty, c.DNAGapOpenPenalty, c.DNAGapExtendPenalty,
                   c.ProteinPWGapOpenPenalty, c.ProteinPWGapExtendPenalty, c.ProteinGapOpenPenalty,
                   c.ProteinGapExtendPenalty})
    w.WriteDouble(d);
  w.WriteInt32(c.DivergentCutoff);
  w.WriteDouble(c.TransitionWeight);
  w.WriteBool(c.UseNegativeMatrix);
  w.WriteBool(c.ResidueSpecificPenalty);
  w.WriteBool(c.HydrophilicPenalty);
  w.WriteBool(c.EndGapSeparation);
  w.WriteInt32(c.GapSeparationDistance);
  w.WriteBool(c.ResetGaps);
}

// Read into a copy first so that a damaged tail leaves the component's settings alone.
struct TClustalFields {
  TDNAMatrix DNAMatrix{};
  TProteinMatrix ProteinMatrix{};
  // In the order WriteClustalSettings uses: four DNA values, then four protein values, each pair
  // with the opening penalty first.
  double Penalties[8]{};
  int32_t DivergentCutoff = 0;
  double TransitionWeight = 0;
  // Negative matrix, residue-specific, hydrophilic and end gap separation, in this order.
  bool Switches[4]{};
  int32_t GapSeparationDistance = 0;
  bool ResetGaps = false;
};

// Touches nothing but its own copy, so an exception halfway leaves no mixture of old and new
// settings.
TClustalFields ReadClustalSettings(TBinaryReader& r) {
  TClustalFields f;
  f.DNAMatrix = static_cast<TDNAMatrix>(ReadNameText(r, kDnaMatrixNames, "DNA matrix"));
  f.ProteinMatrix = static_cast<TProteinMatrix>(ReadNameText(r, kProteinMatrixNames, "protein matrix"));
  for (double& d : f.Penalties) d = r.ReadDouble();
  f.DivergentCutoff = r.ReadInt32();
  f.TransitionWeight = r.ReadDouble();
  for (bool& b : f.Switches) b = r.ReadBool();
  f.GapSeparationDistance = r.ReadInt32();
  f.ResetGaps = r.ReadBool();
  return f;
}

void ApplyClustalSettings(const TClustalFields& f, TCustomClustalW& c) {
  c.DNAMatrix = f.DNAMatrix;
  c.ProteinMatrix = f.ProteinMatrix;
  // Pairs the array's places with the component's fields; the order must match the list in
  // WriteClustalSettings, or penalties would change places silently.
  double* targets[] = {&c.DNAPWGapOpenPenalty,   &c.DNAPWGapExtendPenalty,   &c.DNAGapOpenPenalty,
                       &c.DNAGapExtendPenalty,   &c.ProteinPWGapOpenPenalty, &c.ProteinPWGapExtendPenalty,
                       &c.ProteinGapOpenPenalty, &c.ProteinGapExtendPenalty};
  for (int i = 0; i < 8; ++i) *targets[i] = f.Penalties[i];
  c.DivergentCutoff = f.DivergentCutoff;
  c.TransitionWeight = f.TransitionWeight;
  c.UseNegativeMatrix = f.Switches[0];
  c.ResidueSpecificPenalty = f.Switches[1];
  c.HydrophilicPenalty = f.Switches[2];
  c.EndGapSeparation = f.Switches[3];
  c.GapSeparationDistance = f.GapSeparationDistance;
  c.ResetGaps = f.ResetGaps;
}

void ShowError(const std::string& msg) {
  UI().MessageDlg("Error", msg, mtError, {mbOK}, mbOK);
}

// No is the default button, so a careless confirmation does not go on with a doubtful file.
bool AskErrorYesNo(const std::string& msg) {
  return UI().MessageDlg("Error", msg, mtError, {mbYes, mbNo}, mbNo) == mrYes;
}

// Folds the file's bytes from its start into a CRC; returns the count read (short when the file ends
// early or cannot be read).
int64_t CrcOfFileStart(std::istream& in, int64_t count, uint32_t& crc) {
  // Works in pieces of 1 MiB, so a large file is not held in memory whole; 2.5 MiB take three
  // rounds.
  std::vector<uint8_t> buffer(1 << 20);
  // Starting with all bits set and inverting at the end is the usual CRC-32 form. For a count of 0
  // the result is 0.
  crc = 0xFFFFFFFFu;
  int64_t done = 0;
  while (done < count) {
    const auto want = static_cast<std::streamsize>(std::min<int64_t>(count - done, buffer.size()));
    in.read(reinterpret_cast<char*>(buffer.data()), want);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    CrcUpdate(buffer.data(), static_cast<size_t>(got), crc);
    done += got;
    // A short piece means the end or a read error, and the caller sees it from the returned count.
    if (got < want) break;
  }
  crc = ~crc;
  return done;
}

// The CRC of the whole written file appended to it, as the file was read back from the disk.
void AppendCrc(const std::filesystem::path& file) {
  std::fstream io;
  try {
    io.exceptions(std::ios::badbit);
    // A failed open sets failbit, which is not among the bits that throw here, so the next line
    // tests the stream itself.
    io.open(file, std::ios::in | std::ios::out | std::ios::binary);
    if (!io) throw EKestError("cannot open " + file.string());
  } catch (const std::exception& e) {
    ShowError(std::string("Kest has encountered an error.\n\rWhile opening the KAS file to append a CRC we "
                          "could not open it.\n\rTechnical Info: ") +
              e.what());
    // The user has been told already. This type makes SaveAlignmentSession return false without a
    // second message.
    throw TSaveCancelled{};
  }
  try {
    // Taken before the append, so the CRC covers what comes before it and not itself.
    const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
    uint32_t crc = 0;
    const int64_t read = CrcOfFileStart(io, size, crc);
    if (read != size) {
      // The bytes on the disk are not the bytes written: the checksum would guard a wrong file.
      ShowError("Kest has encountered an error.\n\rLocation mismatch: FilePos:" + std::to_string(read) +
                "; FileLength:" + std::to_string(size));
      throw EKestError("the file could not be read back whole");
    }
    // The stream was just used for reading; clearing its state and seeking are needed before it
    // can write.
    io.clear();
    io.seekp(0, std::ios::end);
    // The cast keeps the bits: 0xFFFFFFFF is stored as -1, and the restore casts it back before
    // comparing.
    TBinaryWriter(io).WriteInt32(static_cast<int32_t>(crc));
    // Closing flushes the buffer, so a full disk may show up here first.
    io.close();
    if (io.fail()) throw EKestError("cannot close " + file.string());
  } catch (const TSaveCancelled&) {
    throw;
  } catch (const std::exception& e) {
    ShowError(std::string("Kest Encountered an error while attempting to write the CRC for this session "
                          "file.  The file saved is incomplete.\n\rTechnical Info: ") +
              e.what());
    throw TSaveCancelled{};
  }
}

struct TRowRecord {
  std::string Name, Info, Label, Accession, Residues, TraceFile;
  int32_t MarkedSite = 0;
};

}  // namespace

// The result is false in each case, so that the caller can return it directly.
bool RefuseOldSession() {
  UI().ShowMessage(
      "The active alignment session file was made with an older version of Kest and cannot be opened in this "
      "version of Kest. However, you can open the session file in the version of Kest that was used to "
      "create "
      "it and export it to either a FASTA or .kst file which can both be opened in this version of Kest");
  return false;
}

// False means the user stopped it: cancelled is set and what was written ends in the middle of the
// rows, so the caller must discard it. Without a progress object it cannot be stopped.
bool WriteSessionBody(TAlignGridCore& g, const TGridFont& font, TBinaryWriter& w, bool& cancelled,
                      TRuntimeProgress* progress) {
  using Clock = std::chrono::steady_clock;
  cancelled = false;
  if (progress) {
    progress->UpdateRunStatusInfo("Status", "Saving Sequence Data");
    progress->UpdatePercentProgress(0);
  }
  // The body has its own version number besides the one in the file header; ReadSessionBody goes
  // by this one.
  w.WriteInt32(kSessionVersion);
  w.WriteString(g.DataTitle());
  w.WriteBool(g.IsDNA());
  w.WriteBool(g.IsCoding());
  w.WriteString(g.CodeTableName);
  w.WriteString(g.CodeTable);
  // Two fixed zeros that the reader reads and drops. They hold their place in the format, as do
  // the zero in each row and the four after the rows.
  w.WriteInt32(0);
  w.WriteInt32(0);
  const int32_t n = g.NoOfSeqs();
  w.WriteInt32(n);
  auto last = Clock::now();
  for (int32_t i = 0; i < n; ++i) {
    const TSequence& s = *g.SequenceAt(i);
    w.WriteString(s.SeqName);
    w.WriteString(s.Description);
    w.WriteString(s.SeqId);
    w.WriteString(s.Accession);
    w.WriteString(s.GetSeqData());
    w.WriteInt32(s.MarkedSite);
    w.WriteString(s.SourceFile);
    w.WriteInt32(0);
    w.WriteString(s.GroupName);
    // At most one update every 500 ms, so that the window's messages do not slow the loop. At row
    // 50 of 200 it shows 25 percent.
    if (progress && Clock::now() - last >= std::chrono::milliseconds(500)) {
      progress->UpdatePercentProgress(static_cast<int>(std::lround(100.0 * i / n)));
      last = Clock::now();
      g.Host().ProcessMessages();
      if (progress->StopRequested()) {
        cancelled = true;
        return false;
      }
    }
  }
  for (int k = 0; k < 4; ++k) w.WriteInt32(0);
  w.WriteString(g.SearchMotif);
  w.WriteBool(g.HighlightSearchBox);
  w.WriteBool(g.EditEnabled);
  w.WriteBool(g.AlignEnabled);
  w.WriteBool(g.ForceAlignment);
  w.WriteBool(g.ShowColor);
  w.WriteBool(g.ShowBGColor);
  // Cut to the same limit that ReadSessionBody sets for this string.
  w.WriteString(font.Name.substr(0, kSessionFontNameLimit));
  w.WriteInt32(font.Color);
  w.WriteInt32(font.Size);
  w.WriteInt32(font.Style & 0xF);
  w.WriteInt32(g.LeftCol());
  w.WriteInt32(g.TopRow());
  const TGridRect sel = g.Selection();
  // Left, Right, Top, Bottom: not the order in which the rectangle itself is filled elsewhere.
  w.WriteInt32(sel.Left);
  w.WriteInt32(sel.Right);
  w.WriteInt32(sel.Top);
  w.WriteInt32(sel.Bottom);
  w.WriteBool(g.HighlightConserved);
  w.WriteInt32(g.ConservedLevel);
  g.Modified = false;
  return true;
}

// Reads into local values first, so an exception on damaged data comes before the grid is changed.
// It reports failure by throwing; its only return value is true.
bool ReadSessionBody(TAlignGridCore& g, TGridFont& font, TBinaryReader& r) {
  const int32_t v = r.ReadInt32();
  TSequenceList list;
  list.Title = r.ReadString();
  list.IsDNA = r.ReadBool();
  list.IsProteinCoding = r.ReadBool();
  std::string codeTableName = r.ReadString();
  std::string codeTable = r.ReadString();
  r.ReadInt32();
  r.ReadInt32();
  const int32_t n = r.ReadInt32();
  // Each row record holds at least five counts and two integers.
  r.CheckCount(n, 28, "row count");
  for (int32_t i = 0; i < n; ++i) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = r.ReadString();
    s->Description = r.ReadString();
    s->SeqId = r.ReadString();
    // Bodies before version 1011 have no such field; reading one would take the next string and
    // shift the rest.
    if (v >= 1011) s->Accession = r.ReadString();
    s->SetSeqData(r.ReadString());
    s->MarkedSite = r.ReadInt32();
    s->SourceFile = r.ReadString();
    r.ReadInt32();
    if (v >= kSessionGroupNamesVersion) s->GroupName = r.ReadString();
    list.Add(std::move(s));
  }
  for (int k = 0; k < 4; ++k) r.ReadInt32();
  const std::string motif = r.ReadString();
  // In file order: search box highlight, edit, align, force alignment, colour and background
  // colour.
  bool switches[6];
  for (bool& b : switches) b = r.ReadBool();
  // Starts as the caller's font, so an empty name in the file keeps the present one.
  TGridFont f = font;
  std::string fontName = r.ReadString(kSessionFontNameLimit);
  if (!fontName.empty()) f.Name = std::move(fontName);
  f.Color = r.ReadInt32();
  f.Size = r.ReadInt32();
  // The style takes one byte before version 113 and four from then on; the wrong width would
  // misplace the fields after it.
  f.Style = (v >= 113 ? r.ReadInt32() : r.ReadByte()) & 0xF;
  const int32_t leftCol = r.ReadInt32();
  const int32_t topRow = r.ReadInt32();
  TGridRect sel;
  sel.Left = r.ReadInt32();
  sel.Right = r.ReadInt32();
  sel.Top = r.ReadInt32();
  sel.Bottom = r.ReadInt32();
  // The grid's present values stand in when the body is older than version 110 and does not have
  // these two.
  bool highlight = g.HighlightConserved;
  int32_t level = g.ConservedLevel;
  if (v >= 110) {
    highlight = r.ReadBool();
    level = r.ReadInt32();
  }

  // Everything was read: only now does the grid change.
  if (!codeTableName.empty()) g.CodeTableName = std::move(codeTableName);
  if (!codeTable.empty()) g.CodeTable = std::move(codeTable);
  g.Clear();
  g.AssignSequences(list);
  g.SetDataTitle(list.Title);
  g.SetIsDNA(list.IsDNA);
  g.SetIsCoding(list.IsProteinCoding);
  g.SearchMotif = motif;
  g.HighlightSearchBox = switches[0];
  g.EditEnabled = switches[1];
  g.AlignEnabled = switches[2];
  g.ForceAlignment = switches[3];
  g.ShowColor = switches[4];
  g.ShowBGColor = switches[5];
  font = f;
  // View and selection refer to rows and columns, so they are set after the new rows are in.
  g.SetLeftCol(leftCol);
  g.SetTopRow(topRow);
  g.SetSelection(sel);
  g.HighlightConserved = highlight;
  g.ConservedLevel = level;
  g.Host().GridRepaint();
  return true;
}

bool SaveAlignmentSession(TAlignGridCore& grid, const TGridFont& font, const TCustomClustalW& clustal,
                          const std::string& fileName) {
  try {
    SaveReplacing(fileName, [&](const std::filesystem::path& temp) {
      {
        // The inner block closes the stream and ends the progress object before AppendCrc opens
        // the same file again.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw TSaveCancelled{};
        TRuntimeProgress progress;
        progress.AddRunStatusInfo("Status", "Saving Alignment Session");
        progress.UpdatePercentProgress(0);
        progress.Show();
        TBinaryWriter w(out);
        // The header is three integers; the restore reads the third from version 1001 on.
        w.WriteInt32(kSessionMagic);
        w.WriteInt32(kSessionVersion);
        w.WriteInt32(1);
        bool cancelled = false;
        WriteSessionBody(grid, font, w, cancelled, &progress);
        // Leaves the callback by exception, so that the half-written file is not treated as a
        // finished one.
        if (cancelled) throw TSaveCancelled{};
        WriteClustalSettings(w, clustal);
        // Closed by hand because the destructor would hide a failed last write.
        out.close();
        if (out.fail()) throw EKestError("Unable to write file \"" + fileName + "\"");
      }
      AppendCrc(temp);
    });
    return true;
  } catch (const TSaveCancelled&) {
    return false;
  } catch (const std::exception& e) {
    // Said, naming the file: a save the user believes done would let the edits go with the window.
    UI().ShowErrorMessage(e.what());
    return false;
  }
}

bool RestoreAlignmentSession(TAlignGridCore& grid, TGridFont& font, TCustomClustalW& clustal,
                             const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  try {
    TBinaryReader head(in);
    // The length is tested first, so a file under 8 bytes is turned down without a read error.
    if (!head.Has(8) || head.ReadInt32() != kSessionMagic) return false;
    const int32_t version = head.ReadInt32();
    if (version <= 111) return RefuseOldSession();
    if (version >= 1001) head.ReadInt32();
    // The body starts at byte 12, or at byte 8 for versions below 1001, which lack the third
    // header integer.
    const auto bodyStart = in.tellg();

    // The integrity test: the stored CRC against the bytes before it.
    bool goOn = true;
    try {
      in.seekg(0, std::ios::end);
      const int64_t size = static_cast<int64_t>(in.tellg());
      in.seekg(0);
      // The last four bytes are the CRC. In a file of 1004 bytes, the first 1000 are summed and
      // the stored value is read at 1000.
      const int64_t expected = size - 4;
      uint32_t crc = 0;
      const int64_t read = CrcOfFileStart(in, expected, crc);
      if (read < expected)
        ShowError(
            "Kest has encountered an error.\n\rWe were not able to read the entire session file to be "
            "restored.  Read: " +
            std::to_string(read) + "; Should have read: " + std::to_string(expected));
      // A short read leaves the stream in a failed state, in which seeking would do nothing.
      in.clear();
      in.seekg(expected);
      TBinaryReader tail(in);
      if (!tail.Has(4) || static_cast<uint32_t>(tail.ReadInt32()) != crc)
        goOn = AskErrorYesNo(
            "Cyclic Redundancy Check (CRC) has failed for this alignment session file.\r\nThis means the "
            "file "
            "is likely corrupt!\r\n\r\nWould you like to try to restore the file anyway?");
    } catch (const std::exception&) {
      // A failed test is not final: the user may still go on, as with a wrong CRC.
      goOn = AskErrorYesNo(
          "Kest Encountered an error while checking the integrity of this file.  This could mean that it is "
          "corrupt or Kest has a bug.\r\nPlease send us a bug report with the file and instructions on what "
          "happened before the error.\r\n\r\nWould you like to attempt to open the file regardless?");
    }
    if (!goOn) return false;
    in.clear();
    in.seekg(bodyStart);

    TBinaryReader body(in);
    // A copy, so that the caller's font changes only after body and settings were both read.
    TGridFont f = font;
    try {
      if (!ReadSessionBody(grid, f, body)) return false;
      // The settings are read completely before the first one is applied, so a damaged tail leaves
      // clustal as it was.
      ApplyClustalSettings(ReadClustalSettings(body), clustal);
    } catch (const std::exception& e) {
      // A damaged body or settings tail: nothing of the file stays in the grid.
      grid.Clear();
      ShowError(std::string("Kest Encountered an error while attempting to read the supplied KAS file.\n\r"
                            "Technical Info: ") +
                e.what());
      return false;
    }
    font = f;
    return true;
  } catch (const std::exception& e) {
    ShowError(std::string("Kest Encountered an error while attempting to read the supplied KAS file.\n\r"
                          "Technical Info: ") +
              e.what());
    return false;
  }
}

}  // namespace kest
