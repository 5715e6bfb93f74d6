// The grid's text writers (native data file, NEXUS, FASTA) and the import of sequence files into it.
#include "alignment/AlignGridFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "alignment/AlignGridCore.h"
#include "alignment/trace/TraceFormats.h"
#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/UniqueNames.h"
#include "data/NativeTaxonName.h"
#include "tree/NexusWriter.h"

namespace kest {

namespace {

// The installed importer lives in a function-local static, so it exists from the first call on and
// SetTraceImporter can swap it through the returned reference. The default sends sfkAbi to
// ImportAbiFile and any other kind to ImportScfFile.
TTraceImporter& TraceImporter() {
  static TTraceImporter importer = [](TAlignGridCore& grid, const std::string& fileName, TSeqFileKind kind) {
    return kind == sfkAbi ? grid.ImportAbiFile(fileName) : grid.ImportScfFile(fileName);
  };
  return importer;
}

std::string Underscored(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

// N in nucleotide rows and X in protein rows are written as missing data.
std::string WithMissingMarks(std::string s, bool dna) {
  const char missing = dna ? 'N' : 'X';
  for (char& c : s)
    if (UpCase(c) == missing) c = '?';
  return s;
}

// Returns only the tail a row lacks, for the caller to append: with a longest row of 10 sites, a
// row of 7 gets "---". Without ForceAlignment rows keep their own lengths.
std::string GapFill(const TAlignGridCore& g, const TSequence& s) {
  if (!g.ForceAlignment) return {};
  const int32_t n = g.MaxSeqLength() - s.GetSeqLength();
  return n > 0 ? std::string(static_cast<std::size_t>(n), '-') : std::string();
}

enum class TNameRule { Fasta, Native, Nexus };

// The names as each writer writes them, told apart as its readers tell names apart: our FASTA readers take
// the title's first word, so a blank becomes "_"; the data-file and NEXUS readers take names alike but for
// letter case for one taxon. The message names every name written otherwise.
std::vector<std::string> WrittenNames(const TAlignGridCore& g, TNameRule rule,
                                      std::string* message = nullptr) {
  // Both vectors run parallel to the grid's rows, so writers index the result by row number. names
  // keeps the text before blanks are replaced and duplicates are resolved, for the comparison that
  // builds the message.
  std::vector<std::string> names, written;
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) {
    const std::string& name = g.SequenceAt(i)->SeqName;
    // A NEXUS name is quoted as it stands, blanks at its ends and all.
    names.push_back(rule == TNameRule::Nexus ? name : Trim(name));
    written.push_back(rule == TNameRule::Fasta ? SpacesToUnderscores(names.back()) : names.back());
  }
  // Names are made distinct only after blanks were replaced: "a b" and "a_b" differ in the grid
  // but become the same FASTA word.
  if (rule == TNameRule::Fasta)
    MakeNamesDistinct(written);
  else
    MakeNamesDistinctIgnoringCase(written);
  if (message) {
    const std::string changed = NamesWrittenOtherwise(names, written);
    *message = changed.empty()            ? std::string()
               : rule == TNameRule::Fasta ? kFastaNamesWarning + changed
                                          : kCaseAlikeNamesWarning + changed;
  }
  return written;
}

void WriteData(const TAlignGridCore& g, std::ostream& out) {
  const std::vector<std::string> names = WrittenNames(g, TNameRule::Native);
  out << "#kest\n!Title " << g.DataTitle() << ";\n";
  // A coding grid without a code table name falls through to the plain DNA line; its Domain line
  // below is written all the same.
  if (g.IsCoding() && !g.CodeTableName.empty())
    out << "!Format DataType=DNA indel=- CodeTable=" << Underscored(g.CodeTableName) << ";\n";
  else if (g.IsDNA())
    out << "!Format DataType=DNA indel=-;\n";
  else
    out << "!Format DataType=Protein indel=-;\n";
  out << "\n";
  if (g.IsCoding()) out << "!Domain=Data property=Coding CodonStart=1;\n";
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) {
    const TSequence& s = *g.SequenceAt(i);
    // The information text follows the group as a quoted note after a blank: the data-file reader ends the
    // name at a quote and would take a group behind the note for residues.
    std::string label = NativeTaxonToken(names[static_cast<std::size_t>(i)]);
    if (!Trim(s.GroupName).empty()) label += "_{" + Underscored(s.GroupName) + "}";
    if (!s.Description.empty()) label += " \"" + Underscored(s.Description) + "\"";
    out << "#" << label << "\n";
    const std::string residues = WithMissingMarks(s.GetSeqData(), g.IsDNA());
    // One line more than full lines: the last is empty when the length is a multiple of 60.
    for (std::size_t k = 0; k <= residues.size() / 60; ++k) out << residues.substr(k * 60, 60) << "\n";
    // The padding gets a line of its own and is not wrapped at 60. The line is written even when
    // there is nothing to pad.
    out << GapFill(g, s) << "\n";
  }
}

void WriteNexus(const TAlignGridCore& g, std::ostream& out) {
  std::vector<std::string> labels;
  std::size_t longestName = 0;
  for (const std::string& name : WrittenNames(g, TNameRule::Nexus)) {
    labels.push_back(NexusTaxonWord(name));
    // The width is measured on the finished label, quotes included, because that is what stands in
    // the matrix. As the maximum over all labels it also keeps the unsigned subtraction in the
    // matrix loop from wrapping: with a longest label of 10, one of 6 is followed by 8 blanks.
    longestName = std::max(longestName, labels.back().size());
  }
  out << "#NEXUS\n[ TITLE " << g.DataTitle() << "]\nBEGIN TAXA;\n       DIMENSIONS NTAX=" << g.NoOfSeqs()
      << ";\n       TAXLABELS\n";
  for (const std::string& label : labels) out << "             " << label << "\n";
  out << ";\nEND;\nBEGIN CHARACTERS;\n       DIMENSIONS NCHAR=" << g.MaxSeqLength()
      << ";\n       FORMAT MISSING=? GAP=- MATCHCHAR=. datatype=" << (g.IsDNA() ? "nucleotide" : "protein")
      << ";\nMATRIX\n\n";
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) {
    const TSequence& s = *g.SequenceAt(i);
    const std::string& label = labels[static_cast<std::size_t>(i)];
    // N and X are residues of NEXUS data (any base, any amino acid): written as "?" they would come back
    // as missing data.
    out << label << std::string(longestName - label.size() + 4, ' ') << s.GetSeqData() << GapFill(g, s)
        << "\n";
  }
  out << ";\nEND;\n";
}

void WriteFasta(const TAlignGridCore& g, std::ostream& out) {
  const std::vector<std::string> names = WrittenNames(g, TNameRule::Fasta);
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) {
    const TSequence& s = *g.SequenceAt(i);
    // The name must stay one word, since the description follows after a blank and a reader taking
    // the first word has to stop there. Residues and padding then go on a single unwrapped line.
    out << ">" << names[static_cast<std::size_t>(i)];
    if (!s.Description.empty()) out << " " << s.Description;
    out << "\n" << s.GetSeqData() << GapFill(g, s) << "\n";
  }
}

void WriteGridFile(TAlignGridCore& g, const std::string& fileName,
                   void (*write)(const TAlignGridCore&, std::ostream&)) {
  // An empty grid leaves both the target file and the Modified flag untouched.
  if (g.IsEmpty()) return;
  SaveReplacing(fileName, [&](const std::filesystem::path& temp) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw EKestError("Unable to create file \"" + fileName + "\"");
    write(g, out);
    // Buffered output may reach the disk only on closing, so the stream is closed first and tested
    // afterwards; a test before close() could miss a full disk.
    out.close();
    if (!out) throw EKestError("Unable to write file \"" + fileName + "\"");
  });
  // Reached only when nothing above threw, so a failed save leaves the grid marked as modified.
  g.Modified = false;
}

// Runs the same writer as the file save, into memory. It has no test for an empty grid, which
// yields just the header parts, and it leaves Modified alone.
std::string TextOf(const TAlignGridCore& g, void (*write)(const TAlignGridCore&, std::ostream&)) {
  std::ostringstream out;
  write(g, out);
  return out.str();
}

// Cancel is the default button, and any answer but Ignore counts as a refusal.
bool AskIgnore(const std::string& msg) {
  return UI().MessageDlg("Warning", msg, mtWarning, {mbCancel, mbIgnore}, mbCancel) == mrIgnore;
}

std::string FileStem(const std::string& fileName) {
  return std::filesystem::path(fileName).stem().string();
}

// The whole file, without a 128-byte Macintosh header in front of the signature.
std::string TraceBytes(const std::string& fileName, const char* signature) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EKestError("Cannot open file " + fileName + ".");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EKestError("Cannot read file " + fileName + ".");
  // Once the header is cut off, offsets count from the signature, which the fixed positions used
  // in ImportScfFile rely on.
  if (bytes.size() > 132 && bytes.compare(128, 4, signature) == 0) bytes.erase(0, 128);
  return bytes;
}

void RefuseTrace(const std::string& fileName) {
  UI().ShowErrorMessage("Invalid file format. '" + std::filesystem::path(fileName).filename().string() +
                        "' file could not be opened.");
}

// The trace imports insert a row only on Read. OtherKind makes them return true with the grid
// unchanged; Failed makes them return false after ReadTrace has shown a message.
enum class TTraceRead { Read, OtherKind, Failed };

// Runs read, which answers false for a file that is no trace of its kind; a malformed trace is refused by
// name and any other failure shown.
template <class TRead>
TTraceRead ReadTrace(const std::string& fileName, TRead&& read) {
  try {
    return read() ? TTraceRead::Read : TTraceRead::OtherKind;
  } catch (const ETraceFormatError&) {
    RefuseTrace(fileName);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred: ") + e.what());
  }
  return TTraceRead::Failed;
}

}  // namespace

TSeqFileKind DetectSequenceFileKind(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  char head[256] = {};
  in.read(head, sizeof head);
  // A file shorter than 256 bytes sets the stream's fail state, yet gcount still tells how many
  // bytes arrived, and only those are examined.
  const std::string bytes(head, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  auto at = [&](std::size_t offset, const char* tag) {
    return bytes.size() >= offset + 4 && bytes.compare(offset, 4, tag) == 0;
  };
  if (at(0, "ABIF") || at(128, "ABIF")) return sfkAbi;
  if (at(0, ".scf") || at(128, ".scf")) return sfkScf;
  // Tested after the trace signatures, because binary trace data may well contain a ">" byte.
  if (bytes.find('>') != std::string::npos) return sfkFasta;
  return sfkText;
}

TTraceImporter SetTraceImporter(TTraceImporter importer) {
  // The old importer is moved out before the new one takes its place, so a caller can keep it and
  // install it again later. Installing an empty function makes ImportSequenceFile refuse trace
  // files with a message.
  TTraceImporter previous = std::move(TraceImporter());
  TraceImporter() = std::move(importer);
  return previous;
}

namespace {

void WarnOfNamesWrittenOtherwise(const TAlignGridCore& g, TNameRule rule) {
  std::string message;
  // The names are computed again just for the message; the returned list is not needed. The grid's
  // own names stay as they are.
  WrittenNames(g, rule, &message);
  if (!message.empty()) UI().ShowWarning(message);
}

}  // namespace

void TAlignGridCore::WriteDataFile(const std::string& fileName) {
  // The warning comes after the save, so an exception while writing skips it.
  WriteGridFile(*this, fileName, WriteData);
  WarnOfNamesWrittenOtherwise(*this, TNameRule::Native);
}

void TAlignGridCore::WriteNexusFile(const std::string& fileName) {
  WriteGridFile(*this, fileName, WriteNexus);
  WarnOfNamesWrittenOtherwise(*this, TNameRule::Nexus);
}

void TAlignGridCore::WriteFastaFile(const std::string& fileName) {
  if (IsEmpty()) return;
  WriteGridFile(*this, fileName, WriteFasta);
  WarnOfNamesWrittenOtherwise(*this, TNameRule::Fasta);
}

std::string TAlignGridCore::DataFileText() const {
  return TextOf(*this, WriteData);
}

std::string TAlignGridCore::NexusFileText() const {
  return TextOf(*this, WriteNexus);
}

std::string TAlignGridCore::FastaFileText() const {
  return TextOf(*this, WriteFasta);
}

bool TAlignGridCore::ImportSequenceFile(const std::string& fileName) {
  const TSeqFileKind kind = DetectSequenceFileKind(fileName);
  bool done = false;
  switch (kind) {
    case sfkAbi:
    case sfkScf:
      if (!TraceImporter()) {
        UI().ShowErrorMessage("Trace files cannot be imported here: \"" + fileName + "\"");
        return false;
      }
      done = TraceImporter()(*this, fileName, kind);
      break;
    case sfkFasta:
      done = ImportFastaFile(fileName);
      break;
    case sfkText:
      done = ImportTextFile(fileName);
      break;
  }
  if (done) Host().GridRepaint();
  return done;
}

bool TAlignGridCore::ImportAbiFile(const std::string& fileName) {
  // The question comes up only for a protein grid that already has rows, and before the file is
  // opened.
  if (!IsDNA() && !IsEmpty() && !AskIgnore("You are inserting DNA data in protein data.")) return false;
  TPleaseWait wait;
  wait.SetShowCancel(false);
  wait.SetAction("Please Wait");
  wait.SetCaption("Loading sequence data file");
  wait.Show();
  // The new sequence stays outside the grid until reading has succeeded, so a trace that fails
  // halfway leaves no partial row.
  auto s = std::make_unique<TSequence>();
  const TTraceRead read = ReadTrace(fileName, [&] {
    const std::string bytes = TraceBytes(fileName, "ABIF");
    if (bytes.compare(0, 4, "ABIF") != 0) return false;
    std::string residues;
    for (const TAbifEntry& e : ReadAbifDirectory(bytes)) {
      const std::string_view data = AbifData(bytes, e);
      if (e.Name == "SMPL" && !data.empty()) {
        // The first byte holds the name's length, read as unsigned so that 128 and above do not
        // turn negative. A length of 5 needs an entry of at least 6 bytes; a shorter one is
        // refused as malformed.
        const std::size_t n = static_cast<unsigned char>(data[0]);
        if (n + 1 > data.size()) throw ETraceFormatError("sample name runs past its entry");
        // Appends, so several SMPL entries are joined in directory order.
        s->SeqName += std::string(data.substr(1, n));
      } else if (e.Name == "PBAS" && e.Number == 1) {
        residues = std::string(data);
      }
    }
    s->SetSeqData(std::move(residues));
    return true;
  });
  if (read != TTraceRead::Read) return read == TTraceRead::OtherKind;
  InsertSequence(std::move(s));
  return true;
}

bool TAlignGridCore::ImportScfFile(const std::string& fileName) {
  if (!IsDNA() && !IsEmpty() && !AskIgnore("You are inserting DNA data in protein data.")) return false;
  auto s = std::make_unique<TSequence>();
  const TTraceRead read = ReadTrace(fileName, [&] {
    const std::string bytes = TraceBytes(fileName, ".scf");
    if (bytes.compare(0, 4, ".scf") != 0) return false;
    // Byte 36 is the first character of the four-byte version text, hence the minimum of 40 bytes.
    // A major version below 3 is then treated as another kind, as the offsets below fit only the
    // version 3 layout.
    if (bytes.size() < 40 || !std::isdigit(static_cast<unsigned char>(bytes[36])))
      throw ETraceFormatError("SCF version is no number");
    if (bytes[36] < '3') return false;
    const TScfHeader h = ReadScfHeader(bytes);
    // The bases lie behind the samples, peaks and probabilities; the stored bases offset is not used.
    const int64_t first = 128 + int64_t{4} * h.Samples * h.SampleSize + int64_t{8} * h.Bases;
    // With 1000 samples of 2 bytes and 100 bases, the bases start at 128 + 8000 + 800 = 8928, so
    // the file needs at least 9028 bytes. The sums are made in 64 bits so that large header counts
    // do not overflow.
    if (first + h.Bases > static_cast<int64_t>(bytes.size()))
      throw ETraceFormatError("SCF bases run past the end");
    // Both clips are 1-based sites that are themselves cut off. With 100 bases, LeftClip 10 and
    // RightClip 91, start is 10 and end 91, which keeps 80 bases, sites 11 to 90. Clips of 0 give
    // start 0 and end 101, thus all 100.
    const int64_t end = h.RightClip >= 1 ? std::min<int64_t>(h.RightClip, int64_t{h.Bases} + 1) : h.Bases + 1;
    const int64_t start = h.LeftClip >= 1 ? std::min<int64_t>(h.LeftClip, h.Bases) : 0;
    // Clips that meet or cross leave no bases; the residues are then not set and substr is spared
    // a negative length.
    if (end - start - 1 > 0)
      s->SetSeqData(
          bytes.substr(static_cast<std::size_t>(first + start), static_cast<std::size_t>(end - start - 1)));
    return true;
  });
  if (read != TTraceRead::Read) return read == TTraceRead::OtherKind;
  // The row is named after the file, "reads.scf" giving "reads"; no name is read from the trace.
  s->SeqName = FileStem(fileName);
  InsertSequence(std::move(s));
  return true;
}

bool TAlignGridCore::ImportFastaFile(const std::string& fileName) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  TSequenceOwners list;
  ParseFastaLines(lines.ToVector(), list, true);
  // A file that yields no sequences returns false without a message from here.
  if (list.empty()) return false;
  InsertSequences(list);
  return true;
}

std::optional<std::string> PlainSequenceResidues(const std::vector<std::string>& lines,
                                                 const std::string& allowed, const TReadAnswers& answers) {
  std::string residues;
  for (const std::string& line : lines) {
    std::string t = Trim(line);
    // Trim handles only the ends of a line; this drops the blanks between blocks of residues. A
    // tab inside a line stays and is checked like any other character.
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    residues += t;
  }
  std::string invalid;
  // Each offending character is listed once, in order of first appearance: "AC1G21" lists "1" and
  // "2". Case is kept in the list, so "j" and "J" would count as two.
  for (char c : residues)
    if (c != '-' && allowed.find(UpCase(c)) == std::string::npos && invalid.find(c) == std::string::npos)
      invalid += c;
  if (invalid.empty()) return residues;
  std::string named;
  for (char c : invalid) named += std::string(named.empty() ? "" : ", ") + "\"" + c + "\"";
  const TReadQuestion question{
      "Warning",
      std::string(invalid.size() == 1 ? "Invalid character found: " : "Invalid characters found: ") + named +
          ". Continue?",
      mtWarning, mbNo};
  // The question's text is the key to its answer, so the same lines must produce the same wording
  // on each pass.
  const auto answer = answers.find(question.Text);
  if (answer == answers.end()) throw EReadQuestion{question};
  if (!answer->second) return std::nullopt;
  // After a yes the residues are returned with the questioned characters still in them.
  return residues;
}

bool TAlignGridCore::ImportTextFile(const std::string& fileName) {
  try {
    TStringList lines;
    lines.LoadFromFile(fileName);
    // A file without lines counts as done, though no row is inserted.
    if (lines.Count() == 0) return true;
    std::optional<std::string> residues;
    // The lambda hands an open question back to ReadAsking, and an empty result means the parse
    // has finished. The lines are loaded outside it, so another pass does not read the file again.
    ReadAsking([&](const TReadAnswers& answers) -> std::optional<TReadQuestion> {
      try {
        residues = PlainSequenceResidues(lines.ToVector(), IsDNA() ? DNAChars : ProteinChars, answers);
      } catch (const EReadQuestion& stop) {
        return stop.Question;
      }
      return std::nullopt;
    });
    // Empty here means the user declined the characters; the grid has not been touched yet.
    if (!residues) return false;
    auto s = std::make_unique<TSequence>();
    s->SeqName = FileStem(fileName);
    s->SetSeqData(std::move(*residues));
    InsertSequence(std::move(s));
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred: ") + e.what());
    return false;
  }
}

}  // namespace kest
