#pragma once
// What the benchmarks of menu commands share: UI services without modal boxes, and a FASTA file copied as
// native data (read untimed before the measured command).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/UIServicesQt.h"

namespace kest::bench {

// Messages go to stderr, questions take their default.
class TQuietUI : public TQtUIServices {
 public:
  void ShowMessage(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
  void ShowErrorMessage(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
  void ShowWarning(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
  int MessageDlg(const std::string&, const std::string& m, TMsgDlgType, const TMsgDlgButtons&,
                 TMsgDlgBtn defaultButton, int = 0) override {
    std::fprintf(stderr, "%s\n", m.c_str());
    return defaultButton == mbYes ? mrYes : mrNo;
  }
};

// The alignment as a native nucleotide file of that name in the temporary folder.
inline std::filesystem::path NativeCopy(const std::string& fasta, const std::string& name) {
  std::ifstream in(fasta);
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '>')
      rows.push_back({line.substr(1), ""});
    else if (!rows.empty())
      rows.back().second += line;
  const auto path = std::filesystem::temp_directory_path() / name;
  std::ofstream out(path);
  out << "#kest\n!Format DataType=Nucleotide NSeqs=" << rows.size() << " NSites=" << rows[0].second.size()
      << " Missing=? Indel=-;\n";
  for (const auto& [taxon, text] : rows) out << "#" << taxon << " " << text << "\n";
  return path;
}

}  // namespace kest::bench
