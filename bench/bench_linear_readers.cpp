// Readers whose cost once grew faster than their input: the allele-frequency reader over many populations,
// the settings store over many sections, the Newick reader over a deep caterpillar and over redundant
// parentheses. Writes one generated file to --dir (a private temporary folder by default), reads it once in
// this process and prints the reading's wall time and the process's peak resident memory, so that
// bench/linear_readers.sh can run each size in a fresh process and time a peer on the same file (--keep).
//   bench_linear_readers --kind=allele|ini|caterpillar|parens --size=N [--dir=DIR] [--keep]
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/CustomIniFile.h"
#include "data/LexAlleleFreq.h"
#include "tree/TreeList.h"

namespace {

namespace fs = std::filesystem;

// Two loci of three alleles; every population's frequencies sum to 1, so the reader asks nothing.
void WriteAlleles(const fs::path& file, int populations) {
  std::mt19937_64 rng(20261229);
  std::ofstream out(file, std::ios::binary);
  out << "#KEST\n#Title generated\n#Format DataType=AlleleFreq NLoci=2;\n";
  for (int locus = 1; locus <= 2; ++locus) {
    out << "#Command LocusName=L" << locus << " NAlleles=3;\nA B C #\n";
    for (int p = 0; p < populations; ++p) {
      const int a = static_cast<int>(rng() % 50), b = static_cast<int>(rng() % 50);
      out << "Pop_" << p << " NChr=100 " << a << " " << b << " " << 100 - a - b << " #\n";
    }
  }
}

// Sections of three keys each, as a settings file of many saved option sets.
void WriteIni(const fs::path& file, int sections) {
  std::ofstream out(file, std::ios::binary);
  for (int s = 0; s < sections; ++s)
    out << "[Section" << s << "]\r\nName=value " << s << "\r\nCount=" << s << "\r\nOn=1\r\n\r\n";
}

// (((T0,T1),T2),...): each taxon one level deeper.
void WriteCaterpillar(const fs::path& file, int taxa) {
  std::ofstream out(file, std::ios::binary);
  out << std::string(static_cast<size_t>(taxa - 1), '(') << "T0";
  for (int t = 1; t < taxa; ++t) out << ",T" << t << ":0.1)";
  out << ";\n";
}

// A four-taxon tree whose first taxon sits inside N redundant pairs of parentheses.
void WriteParentheses(const fs::path& file, int pairs) {
  std::ofstream out(file, std::ios::binary);
  out << "((" << std::string(static_cast<size_t>(pairs), '(') << "A"
      << std::string(static_cast<size_t>(pairs), ')') << ",B),(C,D));\n";
}

std::string Read(const std::string& kind, const fs::path& file) {
  if (kind == "allele") {
    const auto lex = kest::ReadAlleleFreqAsking([&](kest::TLexAlleleFreq& r) {
      r.OpenFile(file.string());
      r.ReadHeader();
      r.ReadData();
    });
    return std::to_string(lex->PopulationCount) + " populations";
  }
  if (kind == "ini") {
    kest::TKestMemIniFile ini(file.string());
    // Every section read once and one key added to each, as a store of option sets is used.
    int found = 0;
    for (int s = 0;; ++s) {
      const std::string section = "Section" + std::to_string(s);
      if (!ini.SectionExists(section)) break;
      found += ini.ReadInteger(section, "Count", -1) == s;
      ini.WriteString(section, "Seen", "1");
    }
    ini.DeferWrites = false;
    ini.UpdateFile();
    return std::to_string(found) + " sections";
  }
  kest::TTreeList list;
  if (!list.ImportFromNewickFile(file, nullptr)) return "refused: " + list.LastNewickError;
  return std::to_string(list.GetNoOfOTUs()) + " taxa, " + std::to_string(list.Warnings.Count()) + " warnings";
}

}  // namespace

int main(int argc, char** argv) {
  std::string kind, dirArg;
  long size = 0;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--kind=", 0) == 0) kind = a.substr(7);
    if (a.rfind("--size=", 0) == 0) size = std::stol(a.substr(7));
    if (a.rfind("--dir=", 0) == 0) dirArg = a.substr(6);
    if (a == "--keep") keep = true;
  }
  if (size < 2 || (kind != "allele" && kind != "ini" && kind != "caterpillar" && kind != "parens")) {
    std::fprintf(stderr,
                 "bench_linear_readers --kind=allele|ini|caterpillar|parens --size=N [--dir=DIR] [--keep]\n");
    return 2;
  }
  fs::path dir = dirArg;
  if (dir.empty()) {
    std::string pattern = (fs::temp_directory_path() / "kest-linear-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    dir = pattern;
  } else {
    fs::create_directories(dir);
  }
  const fs::path file = dir / (kind + (kind == "ini" ? ".ini" : ".txt"));
  const int n = static_cast<int>(size);
  if (kind == "allele") WriteAlleles(file, n);
  if (kind == "ini") WriteIni(file, n);
  if (kind == "caterpillar") WriteCaterpillar(file, n);
  if (kind == "parens") WriteParentheses(file, n);
  const auto bytes = fs::file_size(file);
  const auto start = std::chrono::steady_clock::now();
  const std::string what = Read(kind, file);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s size=%ld file=%.1f MB read=%.3f s peak=%.0f MB (%s)\n", kind.c_str(), size, bytes / 1e6,
              seconds, usage.ru_maxrss / 1024.0, what.c_str());
  if (!keep && dirArg.empty()) fs::remove_all(dir);
  return 0;
}
