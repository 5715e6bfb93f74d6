#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formats/LexSeq.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// The native-format export of the sequence data set (tests/data/distdata/export.kest) read back with our own
// reader gives the residues of the FASTA export of the same data.
TEST(NativeExportReadBack, NativeExportReadsToTheSameResiduesAsTheFastaExport) {
  std::ifstream fasta(test::DataPath("distdata/export.fas"));
  std::vector<std::string> names, seqs;
  for (std::string line; std::getline(fasta, line);) {
    if (line.empty()) continue;
    if (line[0] == '>') {
      names.push_back(line.substr(1));
      seqs.emplace_back();
    } else {
      seqs.back() += line;
    }
  }
  ASSERT_EQ(seqs.size(), 4u);
  TLexSeq r;
  r.OpenFile(test::DataPath("distdata/export.kest").string());
  r.ReadHeader();
  r.Read();
  ASSERT_EQ(r.NoOfTaxa, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.GetSequence(i), seqs[static_cast<size_t>(i)]) << names[static_cast<size_t>(i)];
    std::string name = names[static_cast<size_t>(i)];
    for (char& c : name)
      if (c == '_') c = ' ';
    EXPECT_EQ(r.GetOtuName(i), name);
  }
}

}  // namespace
}  // namespace kest
