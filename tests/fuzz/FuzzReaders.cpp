#include "FuzzReaders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "alignment/trace/TraceData.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/custominifile.h"
#include "data/D_Sequences.h"
#include "data/DataSessionFile.h"
#include "data/SequenceFactory.h"
#include "data/lexallelefreq.h"
#include "data/raw_fasta_loader.h"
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

void Require(bool ok, const std::string& what) {
  if (!ok) throw EFuzzBroken(what);
}

std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The readers of files take a path: one scratch file per process, rewritten for every input.
std::string ScratchFile(const uint8_t* data, size_t size, const char* extension) {
  const fs::path p = fs::temp_directory_path() / ("kest-fuzz-" + std::to_string(getpid()) + extension);
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return p.string();
}

TStringList Lines(const uint8_t* data, size_t size) {
  TStringList lines;
  lines.SetText(Bytes(data, size));
  return lines;
}

void NativeSequence(const uint8_t* data, size_t size) {
  TNativeReadRequest request;
  request.FileName = ScratchFile(data, size, ".kst");
  try {
    auto lex = ReadNativeSequenceFile(request);
    for (int32_t i = 0; i < lex->NoOfOtus(); ++i) lex->GetSequence(i);
    lex->BuildSiteDomainMarks();
  } catch (const EKestError&) {
  }
}

void NativeDistance(const uint8_t* data, size_t size) {
  TNativeReadRequest request;
  request.FileName = ScratchFile(data, size, ".kst");
  try {
    auto lex = ReadNativeDistanceFile(request);
    const int32_t n = lex->NoOfOtus();
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j) lex->GetDistance(i, j);
    lex->BuildDistData();
  } catch (const EKestError&) {
  }
}

void Nexus(const uint8_t* data, size_t size) {
  TNexusFile file(false);
  file.SetFileName(ScratchFile(data, size, ".nex"));
  try {
    if (!file.Parse()) return;
    for (int32_t i = 0; i < file.CharactersBlockCount(); ++i) file.GetCharactersBlock(i)->ToKestText("fuzz");
  } catch (const EKestError&) {
  }
}

void FastaLoader(const uint8_t* data, size_t size) {
  TRawFastaLoader loader(ScratchFile(data, size, ".fas"), '-', '.', '?');
  if (!loader.Load()) return;
  loader.CheckNames();
  TSequenceList taken;
  loader.TakeSequences(taken);
  Require(taken.Count() == loader.Count(), "every loaded sequence is handed over");
}

void FastaParser(const uint8_t* data, size_t size) {
  TDataFileInfo info(ScratchFile(data, size, ".fas"));
  info.SetDataType(size % 2 ? snProtein : snNucleotide);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym('?');
  TFastaParser parser(info.FileName, info);
  try {
    if (!parser.Parse()) return;
  } catch (const EKestError&) {
    return;
  }
  for (int32_t i = 0; i < parser.SequenceCount(); ++i)
    Require(parser.GetSequence(i)->GetSeqData().size() == static_cast<size_t>(parser.SiteCount()),
            "every sequence is as long as the first");
}

template <TImportFormatType Format>
void Conversion(const uint8_t* data, size_t size) {
  auto converter = TFormatConvertToKest::CreateFromLines(Lines(data, size), Format);
  try {
    converter->ConvertOrRaise();
  } catch (const EKestError&) {
  }
}

// A tree that reads is written and read back as the same number of taxa.
void Newick(const uint8_t* data, size_t size) {
  TTreeList list;
  try {
    if (!list.ImportFromNewick(Bytes(data, size), nullptr)) return;
  } catch (const EKestError&) {
    return;
  }
  for (int i = 0; i < list.GetCount(); ++i) {
    std::string text;
    list.OutputNewickTree(i, true, true, 0, text);
    Require(!text.empty(), "a tree that was read can be written");
    TTreeList again;
    Require(again.ImportFromNewick(text, nullptr), "a written tree reads back: " + text);
    Require(again.NoOfOTUs() == list.NoOfOTUs(), "the written tree keeps every taxon: " + text);
  }
}

void DataSession(const uint8_t* data, size_t size) {
  try {
    ReadDataSessionBytes(Bytes(data, size), true);
  } catch (const EKestError&) {
  }
  try {
    ReadSessionSequencesBytes(Bytes(data, size));
  } catch (const EKestError&) {
  }
}

// The session version is the first four bytes (little endian), the record the rest.
void TreeListRecord(const uint8_t* data, size_t size) {
  if (size < 4) return;
  const int32_t version =
      static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
  std::istringstream in(Bytes(data + 4, size - 4));
  TTreeList list;
  try {
    list.ReadFromFile(in, version);
  } catch (const EKestError&) {
    Require(list.GetCount() == 0 && list.OTUNames.Count() == 0, "a refused record leaves the list empty");
    return;
  }
  std::ostringstream out;
  list.WriteToFile(out);
}

void AlleleFrequencies(const uint8_t* data, size_t size) {
  TLexAlleleFreq lex;
  try {
    lex.OpenFile(ScratchFile(data, size, ".txt"));
    if (!lex.ReadHeader() || !lex.ReadData()) return;
    lex.TakeLoci();
    lex.TakePopulationFrequencies();
  } catch (const EKestError&) {
  }
}

void GenBank(const uint8_t* data, size_t size) {
  TSequenceFactory factory;
  const TStringList lines = Lines(data, size);
  try {
    factory.CreateSequence(lines);
    TCDSArray cds;
    factory.GetCDSList(lines, cds);
    factory.IsCompleteRecord(lines);
  } catch (const EKestError&) {
  }
}

// What the store holds survives its own write and read back.
void Ini(const uint8_t* data, size_t size) {
  std::stringstream stream(Bytes(data, size));
  std::unique_ptr<TKestIniFile> ini;
  try {
    ini = TKestIniFile::CreateFromStream(stream);
  } catch (const EKestError&) {
    return;
  }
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
  const std::string before = snapshot(*ini);
  ini->UpdateFile();
  Require(snapshot(*ini) == before, "the store reads back as it was written");
}

// A trace read keeps its masked ends and peaks inside itself, and its SCF writing reads back the same.
void Trace(const uint8_t* data, size_t size) {
  TTraceData t;
  if (!t.LoadFromBytes(Bytes(data, size), "fuzz.ab1")) {
    Require(t.NoOfBases == 0 && t.Bases.empty() && t.NoOfPoints == 0, "a refused trace keeps nothing");
    return;
  }
  Require(0 <= t.LeftClip && t.LeftClip <= t.RightClip - 1 && t.RightClip - 1 <= t.NoOfBases,
          "the masked ends lie within the bases");
  Require(t.Bases.size() == static_cast<size_t>(t.NoOfBases) && t.PeakPos.size() == t.Bases.size(),
          "one peak per base");
  for (const TTrace& c : t.Traces)
    Require(c.size() == static_cast<size_t>(t.NoOfPoints), "four curves of the trace's length");
  for (int32_t p : t.PeakPos) Require(p >= 0 && (p < t.NoOfPoints || p == 0), "peaks lie on the trace");
  t.GetSequence();
  TTraceData back;
  Require(back.LoadFromBytes(t.SCFBytes(), "back.scf"), "the written SCF is read");
  Require(back.Bases == t.Bases && back.PeakPos == t.PeakPos && back.Traces == t.Traces &&
              back.LeftClip == t.LeftClip && back.RightClip == t.RightClip,
          "the written SCF reads back as it was");
}

class TQuietUI : public THeadlessUIServices {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowErrorMessage(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
};

}  // namespace

const std::vector<TFuzzReader>& FuzzReaders() {
  static const std::vector<TFuzzReader> readers = {
      {"native_sequence", NativeSequence},
      {"native_distance", NativeDistance},
      {"nexus", Nexus},
      {"fasta_loader", FastaLoader},
      {"fasta_parser", FastaParser},
      {"convert_aln", Conversion<gm_ALN>},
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

TFuzzBody FindFuzzReader(const std::string& name) {
  for (const TFuzzReader& r : FuzzReaders())
    if (name == r.Name) return r.Body;
  return nullptr;
}

void PrepareFuzzProcess() {
  std::string root = (fs::temp_directory_path() / "kest-fuzz-XXXXXX").string();
  if (!mkdtemp(root.data())) throw std::runtime_error("mkdtemp failed");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/.cache").c_str(), 1);
  setenv("TMPDIR", root.c_str(), 1);
  static TQuietUI ui;
  SetUIServices(&ui);
}

}  // namespace kest::fuzz
