/*
 * Feeds raw bytes to the program's readers and sums up each outcome in a string that starts with
 * "read: " or "refused: ". An EKestError is an accepted answer to bad input, while a broken
 * promise is raised as EFuzzBroken through Require. Where a result can be reached in two ways, by
 * pieces or whole, or by writing and reading back, the bodies require both to agree. FuzzReaders
 * is the table of names and bodies, and FindFuzzReader looks one up. PrepareFuzzProcess belongs
 * before the first input, since it decides where scratch files go and silences messages.
 */
#include "FuzzReaders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "alignment/trace/TraceData.h"
#include "core/CustomIniFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "data/DataSessionFile.h"
#include "data/LexAlleleFreq.h"
#include "data/RawFastaLoader.h"
#include "data/SequenceFactory.h"
#include "formats/DataFileInfo.h"
#include "formats/FastaParser.h"
#include "formats/FormatConvertToKest.h"
#include "formats/NativeFileRead.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"
#include "tree/TreeList.h"

namespace kest::fuzz {

namespace fs = std::filesystem;

namespace {

// The bodies call this outside the try blocks that catch EKestError, so a broken promise cannot be
// reported as a mere refusal. Keep new checks outside them too.
void Require(bool ok, const std::string& what) {
  if (!ok) throw EFuzzBroken(what);
}

// The length comes from size and not from a terminator, so zero bytes inside the input are kept.
std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The readers of files take a path: one scratch file per process, rewritten for every input.
std::string ScratchFile(const uint8_t* data, size_t size, const char* extension) {
  // The process id keeps processes running side by side from overwriting each other's file.
  const fs::path p = fs::temp_directory_path() / ("kest-fuzz-" + std::to_string(getpid()) + extension);
  // The stream is a temporary that closes at the end of this statement, so all bytes are in the
  // file before a reader gets the path. Truncation matters when an input is shorter than the one
  // before it.
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return p.string();
}

// One line, and the same in every process: the scratch file is named "<input>".
std::string Refused(std::string message) {
  // Built without the extension, so one search serves every kind of scratch file:
  // "/tmp/kest-fuzz-12.nex" turns into "<input>.nex".
  const std::string scratch =
      (fs::temp_directory_path() / ("kest-fuzz-" + std::to_string(getpid()))).string();
  // Ends because the replacement does not contain the text searched for.
  for (size_t at; (at = message.find(scratch)) != std::string::npos;)
    message.replace(at, scratch.size(), "<input>");
  for (char& c : message)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  // Runs of blanks shrink to one: "a", CR, LF, "b" has become "a", two blanks, "b" and leaves as
  // "a b". The test for empty guards the call of back().
  std::string oneBlank;
  for (char c : Trim(message))
    if (c != ' ' || oneBlank.empty() || oneBlank.back() != ' ') oneBlank += c;
  return "refused: " + oneBlank;
}

std::string TaxaBySites(int64_t taxa, int64_t sites) {
  return "read: " + std::to_string(taxa) + " taxa x " + std::to_string(sites) + " sites";
}

TStringList Lines(const uint8_t* data, size_t size) {
  TStringList lines;
  lines.SetText(Bytes(data, size));
  return lines;
}

std::string NativeSequence(const uint8_t* data, size_t size) {
  TNativeReadRequest request;
  request.FileName = ScratchFile(data, size, ".kst");
  try {
    auto lex = ReadNativeSequenceFile(request);
    // The results are dropped on purpose. Fetching each sequence brings out errors that show only
    // on access, inside the try.
    for (int32_t i = 0; i < lex->NoOfOtus(); ++i) lex->GetSequence(i);
    lex->BuildSiteDomainMarks();
    return TaxaBySites(lex->NoOfOtus(), lex->NoOfSites);
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
}

std::string NativeDistance(const uint8_t* data, size_t size) {
  TNativeReadRequest request;
  request.FileName = ScratchFile(data, size, ".kst");
  try {
    auto lex = ReadNativeDistanceFile(request);
    const int32_t n = lex->NoOfOtus();
    // Visits each pair once, below the diagonal: for three taxa (1,0), (2,0) and (2,1). With fewer
    // than two taxa there is no pair.
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j) lex->GetDistance(i, j);
    lex->BuildDistData();
    return "read: " + std::to_string(n) + " taxa";
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
}

std::string Nexus(const uint8_t* data, size_t size) {
  TNexusFile file(false);
  file.SetFileName(ScratchFile(data, size, ".nex"));
  try {
    // A refusal can come in two ways, as false with an error text or as an exception, and both end
    // in the same form.
    if (!file.Parse()) return Refused(file.ErrorText());
    std::string outcome = "read: " + std::to_string(file.CharactersBlockCount()) + " characters blocks";
    for (int32_t i = 0; i < file.CharactersBlockCount(); ++i) {
      TCharactersBlock* block = file.GetCharactersBlock(i);
      // Called for its work alone; a block that parsed may still be refused when it is converted.
      block->ToKestText("fuzz");
      outcome += ", " + std::to_string(block->TaxonNames.Count()) + " taxa";
    }
    return outcome;
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
}

// threads and pieceBytes as TRawFastaLoader takes them; the whole outcome, every sequence's texts included.
std::string FastaLoading(const std::string& file, int threads, int64_t pieceBytes) {
  TRawFastaLoader loader(file, '-', '.', '?');
  loader.ReadThreads = threads;
  loader.PieceBytes = pieceBytes;
  // A refusal is returned like any other outcome, so the comparison in FastaLoader covers the
  // messages as well as the sequences.
  if (!loader.Load()) return Refused(loader.GetMessagesText());
  loader.CheckNames();
  TSequenceList taken;
  loader.TakeSequences(taken);
  // Count is asked after the handover, so the loader must still know how many sequences it loaded.
  Require(taken.Count() == loader.Count(), "every loaded sequence is handed over");
  std::string outcome = "read: " + std::to_string(taken.Count()) + " sequences of " +
                        std::to_string(taken.MinSeqLength()) + " to " + std::to_string(taken.MaxSeqLength()) +
                        " sites";
  // The details follow the summary on lines of their own. FastaLoader compares the whole string
  // and then keeps only the first line.
  std::string texts = loader.IsNucleotide ? "nucleotide" : "protein";
  for (int32_t i = 0; i < taken.Count(); ++i) {
    const TSequence& s = *taken.GetItems(i);
    texts += "\n" + s.SeqName + "\t" + s.Description + "\t" + s.SeqData;
  }
  return outcome + "\n" + texts;
}

std::string FastaLoader(const uint8_t* data, size_t size) {
  const std::string file = ScratchFile(data, size, ".fas");
  // A piece size of 2 to the 40th bytes is far above any input, so this run reads the file in one
  // piece on one thread and serves as the reference.
  const std::string whole = FastaLoading(file, 1, int64_t{1} << 40);
  // Read in pieces of a byte on several threads, a piece at every record, the file gives the same.
  Require(FastaLoading(file, 3, 1) == whole, "the file read in pieces gives what it gives read in one");
  // A refusal holds no line break, since Refused has replaced them; find then gives npos and
  // substr keeps the whole text.
  return whole.substr(0, whole.find('\n'));
}

std::string FastaParser(const uint8_t* data, size_t size) {
  TDataFileInfo info(ScratchFile(data, size, ".fas"));
  // The type follows from the input alone, so an input repeats its outcome: 5 bytes are read as
  // protein, 6 as nucleotide.
  info.SetDataType(size % 2 ? snProtein : snNucleotide);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym('?');
  TFastaParser parser(info.FileName, info);
  try {
    if (!parser.Parse()) return "refused: no sequence";
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
  // Sequences of unequal length must be refused by Parse; accepting them would break this check.
  for (int32_t i = 0; i < parser.SequenceCount(); ++i)
    Require(parser.GetSequence(i)->GetSeqData().size() == static_cast<size_t>(parser.SiteCount()),
            "every sequence is as long as the first");
  return TaxaBySites(parser.SequenceCount(), parser.SiteCount());
}

// What a conversion read: the taxa are the native text's "#name" lines.
template <TImportFormatType Format>
std::string Conversion(const uint8_t* data, size_t size) {
  auto converter = TFormatConvertToKest::CreateFromLines(Lines(data, size), Format);
  try {
    const TStringList& out = converter->ConvertOrRaise();
    int taxa = 0;
    // Starts at 1 because the first line of the native text is not a taxon line. The test for an
    // empty line comes before its first character is read.
    for (int i = 1; i < out.Count(); ++i)
      if (!out[i].empty() && out[i][0] == '#') ++taxa;
    return "read: " + std::to_string(taxa) + " taxa";
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
}

// The file read on one thread and in pieces of a byte on several (a piece at every block) gives the
// same entries or the same fault.
std::string ClustalConversion(const uint8_t* data, size_t size) {
  const std::string file = ScratchFile(data, size, ".aln");
  // Both runs get the same piece size and differ only in the number of threads.
  auto fromFile = [&](int threads) {
    TFormatConvertToKest converter(file);
    converter.LoadIfEmpty();
    converter.ImportFormat = gm_ALN;
    converter.ReadThreads = threads;
    converter.PieceBytes = 1;
    try {
      converter.ConvertOrRaise();
    } catch (const EKestError& e) {
      // The message is compared as it is: both runs read the same path, so it needs no cleaning by
      // Refused.
      return std::string("fault: ") + e.what();
    }
    return converter.Sequences.Text();
  };
  Require(fromFile(3) == fromFile(1), "the file read in pieces gives what it gives read on one thread");
  // The outcome reported comes from a further conversion, made from lines in memory like those of
  // the other formats.
  return Conversion<gm_ALN>(data, size);
}

// A tree that reads is written and read back as the same number of taxa.
std::string Newick(const uint8_t* data, size_t size) {
  TTreeList list;
  try {
    if (!list.ImportFromNewick(Bytes(data, size), nullptr)) return Refused(list.LastNewickError);
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
  // Each tree is written and read back by itself into a fresh list, and must bring back the taxon
  // count of the whole list.
  for (int i = 0; i < list.GetCount(); ++i) {
    std::string text;
    list.OutputNewickTree(i, true, true, 0, text);
    Require(!text.empty(), "a tree that was read can be written");
    // A written tree may stop at a question of its own (equal tip lengths ask whether the internal values
    // are supports): it reads back with each question's default answer.
    TTreeList again;
    TReadAnswers answers;
    bool read = again.ImportFromNewick(text, nullptr);
    // Each round answers the question that stopped the reading, then starts over with all answers
    // so far. With two questions the first import stops at one, the second at the other and the
    // third reads. Four rounds are the limit, so a reader that keeps asking ends in the check
    // below and not in an endless loop. A failure without a question ends there at once.
    for (int asked = 0; !read && again.NewickQuestion && asked < 4; ++asked) {
      answers[again.NewickQuestion->Text] = again.NewickQuestion->DefaultButton == mbYes;
      read = again.ImportFromNewick(text, nullptr, answers);
    }
    Require(read, "a written tree reads back: " + text);
    Require(again.NoOfOTUs() == list.NoOfOTUs(), "the written tree keeps every taxon: " + text);
  }
  // The reader repairs what it can, and says so.
  return "read: " + std::to_string(list.GetCount()) + " trees of " + std::to_string(list.NoOfOTUs()) +
         " tips, " + std::to_string(list.Warnings.Count()) + " warnings";
}

std::string DataSession(const uint8_t* data, size_t size) {
  // Two readers get the same bytes, each in its own try, so the second runs even when the first
  // refuses. The outcome can then be a refusal followed by "; read: its sequences".
  std::string outcome;
  try {
    ReadDataSessionBytes(Bytes(data, size), true);
    outcome = "read: a session";
  } catch (const EKestError& e) {
    outcome = Refused(e.what());
  }
  try {
    ReadSessionSequencesBytes(Bytes(data, size));
    outcome += "; read: its sequences";
  } catch (const EKestError& e) {
    outcome += "; " + Refused(e.what());
  }
  return outcome;
}

// The session version is the first four bytes (little endian), the record the rest.
std::string TreeListRecord(const uint8_t* data, size_t size) {
  // Must come first: the version takes four bytes, and size - 4 would wrap around for a shorter
  // input.
  if (size < 4) return "refused: no version";
  // The top byte is shifted as unsigned, since a value of 128 or more would reach the sign bit of
  // an int. Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513; four bytes of 255 give -1, so the reader also
  // meets negative versions.
  const int32_t version =
      static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
  std::istringstream in(Bytes(data + 4, size - 4));
  TTreeList list;
  try {
    list.ReadFromFile(in, version);
  } catch (const EKestError& e) {
    // A record may break off after some trees were read, and the list must not keep those.
    Require(list.GetCount() == 0 && list.OTUNames.Count() == 0, "a refused record leaves the list empty");
    return Refused(e.what());
  }
  std::ostringstream out;
  // The written text is not compared; the call shows that a list which was read can also be
  // written.
  list.WriteToFile(out);
  return "read: " + std::to_string(list.GetCount()) + " trees";
}

std::string AlleleFrequencies(const uint8_t* data, size_t size) {
  try {
    const std::string file = ScratchFile(data, size, ".txt");
    // Carries a refusal out of the callback. A failed header also keeps ReadData from running on a
    // file whose layout is unknown.
    std::string refused;
    // The questions of the reading take their default answer, Yes.
    const auto lex = ReadAlleleFreqAsking([&](TLexAlleleFreq& lex) {
      lex.OpenFile(file);
      if (!lex.ReadHeader()) refused = "refused: no header";
      if (refused.empty() && !lex.ReadData()) refused = "refused: no data";
    });
    if (!refused.empty()) return refused;
    const size_t loci = lex->TakeLoci().size();
    // Taken only for the work it does; its errors land in the same catch as those of the reading.
    lex->TakePopulationFrequencies();
    return "read: " + std::to_string(loci) + " loci";
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
}

std::string GenBank(const uint8_t* data, size_t size) {
  TSequenceFactory factory;
  const TStringList lines = Lines(data, size);
  try {
    // May be null, which is reported as -1 sites and so stays distinct from a sequence of length
    // 0. The coding regions are read from the same lines in either case.
    const std::unique_ptr<TSequence> sequence = factory.CreateSequence(lines);
    TCDSArray cds;
    factory.GetCDSList(lines, cds);
    const bool complete = factory.IsCompleteRecord(lines);
    return "read: " + std::to_string(sequence ? sequence->GetSeqLength() : -1) + " sites, " +
           std::to_string(cds.size()) + " coding regions" + (complete ? ", complete" : "");
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
}

// What the store holds survives its own write and read back.
std::string Ini(const uint8_t* data, size_t size) {
  // Declared before the store, so it outlives it.
  std::stringstream stream(Bytes(data, size));
  std::unique_ptr<TKestIniFile> ini;
  try {
    ini = TKestIniFile::CreateFromStream(stream);
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
  // Gathers the section names and then each section's pairs into one text. The order counts, so a
  // section or pair that merely moved is a difference too.
  auto snapshot = [](const TKestIniFile& store) {
    TStringList names;
    store.ReadSectionNames(names);
    std::string all = names.Text();
    for (int i = 0; i < names.Count(); ++i) {
      TStringList pairs;
      store.ReadSectionPairs(names[i], pairs);
      all += "[" + names[i] + "]" + pairs.Text();
    }
    return all;
  };
  // A copy made before UpdateFile, as the store itself offers nothing to compare with afterwards.
  const std::string before = snapshot(*ini);
  ini->UpdateFile();
  Require(snapshot(*ini) == before, "the store reads back as it was written");
  TStringList names;
  ini->ReadSectionNames(names);
  return "read: " + std::to_string(names.Count()) + " sections";
}

// A trace read keeps its masked ends and peaks inside itself, and its SCF writing reads back the same.
std::string Trace(const uint8_t* data, size_t size) {
  TTraceData t;
  bool loaded = false;
  try {
    // The name is only passed along with the bytes; no file is written for a trace.
    loaded = t.LoadFromBytes(Bytes(data, size), "fuzz.ab1");
  } catch (const EKestError& e) {
    return Refused(e.what());
  }
  if (!loaded) {
    // A load that fails midway must not leave bases or points behind in the object.
    Require(t.NoOfBases == 0 && t.Bases.empty() && t.NoOfPoints == 0, "a refused trace keeps nothing");
    return "refused: no trace or a damaged one";
  }
  // RightClip lies one past the end of the kept part, hence the - 1. With 10 bases a RightClip of
  // 11 passes and 12 does not; with no bases only 0 and 1 pass.
  Require(0 <= t.LeftClip && t.LeftClip <= t.RightClip - 1 && t.RightClip - 1 <= t.NoOfBases,
          "the masked ends lie within the bases");
  Require(t.Bases.size() == static_cast<size_t>(t.NoOfBases) && t.PeakPos.size() == t.Bases.size(),
          "one peak per base");
  for (const TTrace& c : t.Traces)
    Require(c.size() == static_cast<size_t>(t.NoOfPoints), "four curves of the trace's length");
  // The second test for 0 matters for a trace without points: p < 0 cannot hold there, and a peak
  // at 0 is accepted.
  for (int32_t p : t.PeakPos) Require(p >= 0 && (p < t.NoOfPoints || p == 0), "peaks lie on the trace");
  t.GetSequence();
  // A fresh object, so that nothing of the first reading can hide a loss in the SCF bytes.
  TTraceData back;
  Require(back.LoadFromBytes(t.SCFBytes(), "back.scf"), "the written SCF is read");
  Require(back.Bases == t.Bases && back.PeakPos == t.PeakPos && back.Traces == t.Traces &&
              back.LeftClip == t.LeftClip && back.RightClip == t.RightClip,
          "the written SCF reads back as it was");
  return "read: " + std::to_string(t.NoOfBases) + " bases, " + std::to_string(t.NoOfPoints) + " points";
}

// Drops the three kinds of message and leaves the rest to the headless services, so no output
// piles up over many inputs.
class TQuietUI : public THeadlessUIServices {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowErrorMessage(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
};

}  // namespace

// The table is built at the first call and lives as long as the process, so the reference and the
// entries stay valid. "convert_aln" names ClustalConversion, which ends by running the plain
// conversion itself.
const std::vector<TFuzzReader>& FuzzReaders() {
  static const std::vector<TFuzzReader> readers = {
      {"native_sequence", NativeSequence},
      {"native_distance", NativeDistance},
      {"nexus", Nexus},
      {"fasta_loader", FastaLoader},
      {"fasta_parser", FastaParser},
      {"convert_aln", ClustalConversion},
      {"convert_nexus", Conversion<gm_NEXUS>},
      {"convert_phylip", Conversion<gm_PHYLIP>},
      {"convert_gcg", Conversion<gm_GCG>},
      {"convert_fasta", Conversion<gm_FASTA>},
      {"convert_pir", Conversion<gm_PIR>},
      {"convert_nbrf", Conversion<gm_NBRF>},
      {"convert_msf", Conversion<gm_MSF>},
      {"convert_ig", Conversion<gm_IG>},
      {"convert_xml", Conversion<gm_XML>},
      {"newick", Newick},
      {"data_session", DataSession},
      {"tree_list_record", TreeListRecord},
      {"allele_frequencies", AlleleFrequencies},
      {"genbank", GenBank},
      {"ini", Ini},
      {"trace", Trace},
  };
  return readers;
}

// The name must match exactly. An unknown one gives nullptr, which the caller has to test before
// calling.
TFuzzBody FindFuzzReader(const std::string& name) {
  for (const TFuzzReader& r : FuzzReaders())
    if (name == r.Name) return r.Body;
  return nullptr;
}

void PrepareFuzzProcess() {
  // mkdtemp replaces the X characters in place, so root holds the real folder name only after the
  // next line.
  std::string root = (fs::temp_directory_path() / "kest-fuzz-XXXXXX").string();
  if (!mkdtemp(root.data())) throw std::runtime_error("mkdtemp failed");
  // Home and the XDG folders point into the new folder, so settings kept by the user neither
  // influence the readers nor get changed by them.
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/.cache").c_str(), 1);
  // temp_directory_path follows this variable, so ScratchFile writes below root from now on.
  // Refused works the path out again for each message, so a change between writing a file and
  // cleaning its message would leave the path in the text.
  setenv("TMPDIR", root.c_str(), 1);
  // Static because SetUIServices is given its address, which must stay valid after this function
  // returns.
  static TQuietUI ui;
  SetUIServices(&ui);
}

}  // namespace kest::fuzz
