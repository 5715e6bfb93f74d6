// Alignment session save and restore and the FASTA export of a 10,000 x 100,000 alignment, with peak memory,
// and then Biopython's SeqIO.parse and SeqIO.write of the same exported rows in the same run
// (bench/peer_seqio.py, Debian python3-biopython). Run: build/bin/bench_align_session [rows sites [folder]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "BenchClock.h"
#include "alignment/AlignGridCore.h"
#include "alignment/AlignGridSession.h"
#include "alignment/clustalw/ClustalW.h"

namespace {

using namespace kest;

using bench::Seconds;

long PeakMB() {
  const long kb = bench::PeakKB();
  // A missing reading stays -1, since integer division would turn -1 / 1024 into 0 and pass for a
  // real figure.
  return kb < 0 ? -1 : kb / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  // Sizes are taken only as a pair: with one argument argc is 2 and both defaults hold.
  const int rows = argc > 2 ? std::atoi(argv[1]) : 10000;
  const int sites = argc > 2 ? std::atoi(argv[2]) : 100000;
  const std::filesystem::path dir = argc > 3 ? argv[3] : std::filesystem::temp_directory_path();
  const std::string session = (dir / "bench_session.kas").string();
  const std::string fasta = (dir / "bench_session.fas").string();
  std::printf("alignment %d x %d\n\n| job | time | peak memory after |\n|---|---|---|\n", rows, sites);

  auto grid = std::make_unique<TAlignGridCore>();
  {
    TSequenceList list;
    list.IsDNA = true;
    // The fixed start value gives the same residues on every run, so timings compare like with
    // like.
    uint64_t x = 90;
    for (int i = 0; i < rows; ++i) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = "taxon " + std::to_string(i + 1);
      std::string d(static_cast<std::size_t>(sites), 'A');
      for (char& c : d) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        // Bits 33 and 34 choose the base; the lowest bits of a generator modulo 2^64 repeat after
        // a few steps.
        c = "ACGT"[(x >> 33) & 3];
      }
      s->SetSeqData(std::move(d));
      list.Add(std::move(s));
    }
    grid->AdoptSequences(list);
  }
  // The figure is a high-water mark that never falls, so a stage needing less than an earlier one
  // repeats the earlier number.
  std::printf("| rows built | | %ld MB |\n", PeakMB());
  TClustalW clustal;
  const TGridFont font;
  const double fas = Seconds([&] { grid->WriteFastaFile(fasta); });
  std::printf("| `WriteFastaFile` | %.2f s | %ld MB |\n", fas, PeakMB());
  bool saved = false;
  const double save = Seconds([&] { saved = SaveAlignmentSession(*grid, font, clustal, session); });
  std::printf("| `SaveAlignmentSession` (%s, %.0f MB) | %.2f s | %ld MB |\n", saved ? "ok" : "FAILED",
              std::filesystem::file_size(session) / 1e6, save, PeakMB());
  // Freed before the restore, or the peak would count two whole alignments at once.
  grid.reset();
  auto back = std::make_unique<TAlignGridCore>();
  TGridFont f;
  bool restored = false;
  const double restore = Seconds([&] { restored = RestoreAlignmentSession(*back, f, clustal, session); });
  std::printf("| `RestoreAlignmentSession` (%s, %d rows) | %.2f s | %ld MB |\n", restored ? "ok" : "FAILED",
              back->NoOfSeqs(), restore, PeakMB());
  back.reset();
  std::filesystem::remove(session);

  // The peer, on the exported rows.
  const std::string peer =
      "/usr/bin/python3 " +
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "../../bench/peer_seqio.py").string() +
      " " + fasta;
  // The child process writes to the same stdout; rows still buffered here would otherwise come out
  // after its own when output goes to a file or pipe.
  std::fflush(stdout);
  const int rc = std::system(peer.c_str());
  // The export can go only now, as the peer reads it during the call above.
  std::filesystem::remove(fasta);
  return rc == 0 && saved && restored ? 0 : 1;
}
