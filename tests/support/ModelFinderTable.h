#pragma once
// The peer's model-test tables of tests/data/modeltest (run_peers.sh): model -> converged log likelihood and
// criteria, and our model names as the peer writes them.
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/TestSupport.h"

namespace kest::test {

struct TModelFinderRow {
  double LnL = 0, AICc = 0, BIC = 0;
  int K = 0;
};

// Comment lines skipped; with a fit_lnL column the log likelihood is that of the model's own converged fit
// and the criteria move with it.
inline std::map<std::string, TModelFinderRow> ModelFinderTable(const std::string& file) {
  std::ifstream in(DataPath("modeltest/" + file));
  std::map<std::string, TModelFinderRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream s(line);
    std::string f[6];
    for (auto& x : f) std::getline(s, x, '\t');
    TModelFinderRow r;
    r.LnL = std::stod(f[1]);
    r.K = std::stoi(f[2]);
    r.AICc = std::stod(f[3]);
    r.BIC = std::stod(f[4]);
    if (!f[5].empty()) {
      const double fit = std::stod(f[5]);
      r.AICc -= 2 * (fit - r.LnL);
      r.BIC -= 2 * (fit - r.LnL);
      r.LnL = fit;
    }
    rows[f[0]] = r;
  }
  if (rows.empty()) throw std::runtime_error("missing peer table " + file);
  return rows;
}

// "GTR+G+I" -> "GTR+F+I+G4", "WAG+G+I+F" -> "WAG+F+I+G4", "mtREV24" -> "mtREV".
inline std::string ModelFinderName(const std::string& ours) {
  const size_t plus = ours.find('+');
  std::string base = ours.substr(0, plus);
  const std::string rest = plus == std::string::npos ? "" : ours.substr(plus);
  const bool g = rest.find("+G") != std::string::npos, i = rest.find("+I") != std::string::npos;
  bool f = rest.find("+F") != std::string::npos;
  static const std::map<std::string, std::string> names = {
      {"TN93", "TN"}, {"K2", "K2P"}, {"mtREV24", "mtREV"}};
  if (names.count(base)) base = names.at(base);
  if (base == "GTR" || base == "TN" || base == "HKY") f = true;
  return base + (f ? "+F" : "") + (i ? "+I" : "") + (g ? "+G4" : "");
}

}  // namespace kest::test
