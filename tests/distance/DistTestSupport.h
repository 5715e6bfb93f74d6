#pragma once
// Shared helpers of the distance tests: packs, computers over encoded sequences, fixture readers.
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/DistPack.h"
#include "core/DistanceMatrix.h"
#include "distance/DistSequences.h"
#include "distance/NucDist.h"
#include "support/TestSupport.h"

namespace kest::test {

inline TDistPack MakePack(std::initializer_list<TDistType> codes) {
  TDistPack pack;
  pack.Clear();
  pack.AddType(gdOneNuc);
  for (TDistType c : codes) pack.AddType(c);
  return pack;
}

// A nucleotide computer with its pack, sequences and pairwise targets.
struct TNucRun {
  TDistPack Pack;
  TDistSeqList Seqs;
  TNucDist Dist;
  std::unique_ptr<TDistMatrixGuard> D, V;

  TNucRun(std::initializer_list<TDistType> codes, const std::vector<std::string>& texts, double gamma = 0)
      : Pack(MakePack(codes)) {
    Pack.GammaParameter = gamma;
    for (const auto& t : texts) Seqs.push_back(EncodeNucleotides(t));
    Dist.SetDistPack(&Pack);
    Dist.SetSequences(&Seqs, Seqs.empty() ? 0 : static_cast<int>(Seqs[0].size()));
    D = std::make_unique<TDistMatrixGuard>(static_cast<int>(Seqs.size()), false);
    V = std::make_unique<TDistMatrixGuard>(static_cast<int>(Seqs.size()), false);
    Dist.D = D->Get();
    Dist.V = V->Get();
  }
  bool Run() { return Dist.ComputeDistances(); }
};

// Name and sequence text of each FASTA record; the text after the name on the header line is its group.
struct TFastaRecord {
  std::string Name, Group, Text;
};

inline std::vector<TFastaRecord> ReadFasta(const std::string& path) {
  std::ifstream in(path);
  std::vector<TFastaRecord> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      std::istringstream header(line.substr(1));
      TFastaRecord r;
      header >> r.Name >> r.Group;
      out.push_back(r);
    } else if (!out.empty()) {
      out.back().Text += line;
    }
  }
  return out;
}

// Lines of a whitespace-separated fixture, '#' lines left out.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<std::string> row;
    for (std::string w; s >> w;) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

inline double RelativeDifference(double a, double b) {
  const double scale = std::max({std::fabs(a), std::fabs(b), 1e-300});
  return std::fabs(a - b) / scale;
}

}  // namespace kest::test
