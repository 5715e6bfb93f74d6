// Reading speed of the alignment readers on one generated alignment written in every layout they read:
// FASTA (lines of 60), interleaved NEXUS (blocks of 60), native text sequential and interleaved (blocks of
// 60), relaxed PHYLIP (one line per taxon) and CLUSTAL (blocks of 60), each converted, its rows then taken
// from the conversion as the opening road does, or converted to native text and that read back by the
// native reader. The files go to
// --dir (a private temporary folder by default, removed at exit) so that bench/readers_vs_biopython.sh can
// time Biopython and cat on the same files.
//   bench_readers --taxa=2000 --sites=10000 --reps=3 [--dir=DIR] [--keep] [--read-threads=N]
// --read-threads sets the threads of the conversions' reading in pieces (1: one thread), not the program's.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "core/KestErrors.h"
#include "data/RawFastaLoader.h"
#include "formats/DataFileInfo.h"
#include "formats/FastaDataFile.h"
#include "formats/FastaParser.h"
#include "formats/FormatConvertToKest.h"
#include "formats/LexSeq.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLine = 60;

struct TArgs {
  int Taxa = 2000;
  int Sites = 10000;
  int Reps = 3;
  std::string Dir;
  bool Keep = false;
  std::string Only;
  int ReadThreads = 0;  // the conversions' own (0) unless set
};

std::string Name(int t) {
  char b[32];
  std::snprintf(b, sizeof b, "taxon_%06d", t);
  return b;
}

void WriteFiles(const TArgs& a, const fs::path& dir) {
  std::mt19937_64 rng(20261216);
  const char bases[] = "ACGT-";
  std::string root(static_cast<size_t>(a.Sites), 'A');
  for (char& c : root) c = bases[rng() % 4];
  std::vector<std::string> rows(static_cast<size_t>(a.Taxa), root);
  for (auto& r : rows)
    for (int k = 0; k < a.Sites / 20; ++k) r[rng() % a.Sites] = bases[rng() % 5];
  auto open = [&](const char* name) { return std::fopen((dir / name).c_str(), "wb"); };
  std::FILE* f = open("big.fasta");
  for (int t = 0; t < a.Taxa; ++t) {
    std::fprintf(f, ">%s\n", Name(t).c_str());
    for (int p = 0; p < a.Sites; p += kLine)
      std::fprintf(f, "%.*s\n", std::min(kLine, a.Sites - p), rows[t].data() + p);
  }
  std::fclose(f);
  f = open("big.nex");
  std::fprintf(f,
               "#NEXUS\nbegin data;\ndimensions ntax=%d nchar=%d;\nformat datatype=DNA missing=? gap=- "
               "interleave;\nmatrix\n",
               a.Taxa, a.Sites);
  for (int p = 0; p < a.Sites; p += kLine) {
    for (int t = 0; t < a.Taxa; ++t)
      std::fprintf(f, "%s %.*s\n", Name(t).c_str(), std::min(kLine, a.Sites - p), rows[t].data() + p);
    std::fputc('\n', f);
  }
  std::fprintf(f, ";\nend;\n");
  std::fclose(f);
  for (const bool interleaved : {false, true}) {
    f = open(interleaved ? "big_interleaved.kst" : "big_sequential.kst");
    std::fprintf(f, "#kest\n!Title bench;\n!Format DataType=DNA NSeqs=%d NSites=%d DataFormat=%s;\n", a.Taxa,
                 a.Sites, interleaved ? "Interleaved" : "Noninterleaved");
    if (interleaved) {
      for (int p = 0; p < a.Sites; p += kLine) {
        for (int t = 0; t < a.Taxa; ++t)
          std::fprintf(f, "#%s  %.*s\n", Name(t).c_str(), std::min(kLine, a.Sites - p), rows[t].data() + p);
        std::fputc('\n', f);
      }
    } else {
      for (int t = 0; t < a.Taxa; ++t) {
        std::fprintf(f, "#%s\n", Name(t).c_str());
        for (int p = 0; p < a.Sites; p += kLine)
          std::fprintf(f, "%.*s\n", std::min(kLine, a.Sites - p), rows[t].data() + p);
      }
    }
    std::fclose(f);
  }
  f = open("big.phy");
  std::fprintf(f, "%d %d\n", a.Taxa, a.Sites);
  for (int t = 0; t < a.Taxa; ++t) std::fprintf(f, "%s %s\n", Name(t).c_str(), rows[t].c_str());
  std::fclose(f);
  // CLUSTAL: every block names its rows, as the aligners write it.
  f = open("big.aln");
  std::fprintf(f, "CLUSTAL W multiple sequence alignment\n\n");
  for (int p = 0; p < a.Sites; p += kLine) {
    std::fputc('\n', f);
    for (int t = 0; t < a.Taxa; ++t)
      std::fprintf(f, "%-16s%.*s\n", Name(t).c_str(), std::min(kLine, a.Sites - p), rows[t].data() + p);
  }
  std::fclose(f);
  // The interleaved layout for the peer's interleaved reading: names in the first block only.
  f = open("big_interleaved.phy");
  std::fprintf(f, "%d %d\n", a.Taxa, a.Sites);
  for (int p = 0; p < a.Sites; p += kLine) {
    if (p > 0) std::fputc('\n', f);
    for (int t = 0; t < a.Taxa; ++t)
      std::fprintf(f, "%s%s%.*s\n", p == 0 ? Name(t).c_str() : "", p == 0 ? " " : "",
                   std::min(kLine, a.Sites - p), rows[t].data() + p);
  }
  std::fclose(f);
}

kest::TDataFileInfo FastaInfo(const std::string& path) {
  kest::TDataFileInfo info(path);
  info.SetDataType(kest::snNucleotide);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym('?');
  return info;
}

void Check(bool ok, const char* what) {
  if (!ok) throw kest::EKestError(std::string("bad read: ") + what);
}

size_t ReadNative(const std::string& path, int taxa) {
  kest::TLexSeq reader;
  reader.SetDefaultKeywordFile();
  reader.OpenFile(path);
  reader.ReadHeader();
  reader.Read();
  Check(reader.NoOfTaxa == taxa, "native");
  size_t total = 0;
  for (int k = 0; k < reader.NoOfTaxa; ++k) total += reader.GetSequence(k).size();
  return total;
}

// The opening road of a PHYLIP or CLUSTAL file: conversion to entries and the header alone, then the rows
// taken from the entries (takeRows), or the whole converted text read back.
void ReadConverted(const fs::path& file, int n, kest::TImportFormatType format, bool takeRows,
                   int readThreads) {
  kest::TFormatConvertToKest converter(file.string());
  converter.LoadIfEmpty();
  converter.ImportFormat = format;
  converter.EntriesOnly = takeRows;
  if (readThreads > 0) converter.ReadThreads = readThreads;
  kest::TLexSeq reader;
  reader.SetDefaultKeywordFile();
  reader.OpenLines(converter.ConvertOrRaise());
  reader.ReadHeader();
  reader.DataType = kest::snNucleotide;
  reader.GapSym = '-';
  reader.IdenticalSym = '.';
  reader.MissingSym = '?';
  if (!takeRows || !reader.TakeRows(converter.Sequences)) {
    Check(!takeRows, "rows taken");
    reader.Read();
  }
  Check(reader.NoOfTaxa == n, "converted");
}

}  // namespace

int main(int argc, char** argv) {
  kest::bench::StartWithProgramHeap(argc, argv);
  TArgs a;
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    auto value = [&](const char* key) { return s.substr(std::strlen(key)); };
    if (s.rfind("--taxa=", 0) == 0)
      a.Taxa = std::stoi(value("--taxa="));
    else if (s.rfind("--sites=", 0) == 0)
      a.Sites = std::stoi(value("--sites="));
    else if (s.rfind("--reps=", 0) == 0)
      a.Reps = std::stoi(value("--reps="));
    else if (s.rfind("--dir=", 0) == 0)
      a.Dir = value("--dir=");
    else if (s.rfind("--read-threads=", 0) == 0)
      a.ReadThreads = std::stoi(value("--read-threads="));
    else if (s.rfind("--only=", 0) == 0)
      a.Only = value("--only=");
    else if (s == "--keep")
      a.Keep = true;
  }
  fs::path dir = a.Dir;
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "kest-readers-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    dir = pattern;
  } else {
    fs::create_directories(dir);
  }
  if (!fs::exists(dir / "big_interleaved.phy") || !fs::exists(dir / "big.aln")) WriteFiles(a, dir);
  const std::string fasta = (dir / "big.fasta").string();
  const std::string nexus = (dir / "big.nex").string();
  const kest::TDataFileInfo info = FastaInfo(fasta);
  struct TCase {
    const char* Name;
    std::string File;
    std::function<void()> Run;
  };
  const int n = a.Taxa;
  const std::vector<TCase> cases = {
      {"cat > /dev/null", fasta,
       [&] { Check(std::system(("cat '" + fasta + "' > /dev/null").c_str()) == 0, "cat"); }},
      // What any reader that keeps the residues pays at least: the first write of as much fresh memory as
      // the file holds, from the heap as the program sets it up.
      {"fresh memory: the file's size written once", fasta,
       [&] {
         const auto size = static_cast<size_t>(fs::file_size(fasta));
         std::unique_ptr<char[]> block(new char[size]);
         std::memset(block.get(), 'A', size);
         Check(block[size / 2] == 'A', "memory");
       }},
      {"FASTA: raw loader (TRawFastaLoader::Load)", fasta,
       [&] {
         kest::TRawFastaLoader loader(fasta, '-', '.', '?');
         Check(loader.Load() && loader.Count() == n, "raw");
       }},
      // The road the alignment explorer takes: the loader in its own thread, names checked, blank header.
      {"FASTA: loader thread (TRawFastaLoaderThread)", fasta,
       [&] {
         kest::TRawFastaLoaderThread thread(fasta, nullptr, true, '-', '.', '?');
         Check(thread.Start(), "loader thread");
         thread.WaitFor();
         Check(thread.Success() && thread.LoadedSequences()->Count() == n, "loader thread");
       }},
      {"FASTA: alignment parser (TFastaParser)", fasta,
       [&] {
         kest::TFastaParser parser(fasta, info);
         Check(parser.Parse() && parser.SequenceCount() == n, "fasta parser");
       }},
      {"FASTA: opening reader (ReadFastaFile)", fasta,
       [&] {
         Check(static_cast<int>(kest::ReadFastaFile(info, nullptr).Names.size()) == n, "fasta opening");
       }},
      {"NEXUS interleaved (TNexusFile::Parse)", nexus,
       [&] {
         kest::TNexusFile file(false);
         file.SetFileName(nexus);
         Check(file.Parse() && file.ActiveCharactersBlock()->SequenceCount() == n, "nexus");
       }},
      {"native sequential (TLexSeq)", (dir / "big_sequential.kst").string(),
       [&] { ReadNative((dir / "big_sequential.kst").string(), n); }},
      {"native interleaved (TLexSeq)", (dir / "big_interleaved.kst").string(),
       [&] { ReadNative((dir / "big_interleaved.kst").string(), n); }},
      {"PHYLIP: conversion, rows taken", (dir / "big.phy").string(),
       [&] { ReadConverted(dir / "big.phy", n, kest::gm_PHYLIP, true, a.ReadThreads); }},
      // The road before the rows were taken: the converted text read back.
      {"PHYLIP: text read back", (dir / "big.phy").string(),
       [&] { ReadConverted(dir / "big.phy", n, kest::gm_PHYLIP, false, a.ReadThreads); }},
      {"CLUSTAL: conversion, rows taken", (dir / "big.aln").string(),
       [&] { ReadConverted(dir / "big.aln", n, kest::gm_ALN, true, a.ReadThreads); }},
      {"CLUSTAL: text read back", (dir / "big.aln").string(),
       [&] { ReadConverted(dir / "big.aln", n, kest::gm_ALN, false, a.ReadThreads); }},
  };
  std::printf("%d taxa x %d sites, nproc %ld, best of %d\n", a.Taxa, a.Sites, sysconf(_SC_NPROCESSORS_ONLN),
              a.Reps);
  for (const TCase& c : cases) {
    if (!a.Only.empty() && std::string(c.Name).find(a.Only) == std::string::npos) continue;
    double best = 1e300;
    for (int r = 0; r < a.Reps; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      c.Run();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const double mb = static_cast<double>(fs::file_size(c.File)) / 1e6;
    std::printf("%-45s %10.1f ms %9.1f MB/s  (%s, %.0f MB)\n", c.Name, best * 1000, mb / best,
                fs::path(c.File).filename().c_str(), mb);
    std::fflush(stdout);
  }
  if (a.Dir.empty() && !a.Keep) fs::remove_all(dir);
  return 0;
}
