// Twenty awkward names through every sequence and tree writer, read back by our readers and by Biopython and
// DendroPy (tests/data/names/read_peers.py stored what they read): every name comes back exactly, or the
// writer's message names it because the format cannot hold it. KEST_NAME_FIXTURE_DIR rewrites the files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "alignment/AlignGridTestRows.h"
#include "data/SeqExportOptions.h"
#include "formats/FormatConvertToKest.h"
#include "formats/LexSeq.h"
#include "formats/NexusBlock.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"
#include "seqdata/SeqDataBuilder.h"
#include "support/TestSupport.h"
#include "tree/NexusWriter.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

using test::RecordingUI;

const std::vector<std::string> kNames = {"O'Brien's strain",
                                         "Homo sapiens",
                                         "Homo_sapiens",
                                         "under_score and blank",
                                         "colon:name",
                                         "semi;colon",
                                         "comma,name",
                                         "paren(s)",
                                         "[bracketed]",
                                         "{braced}",
                                         "double\"quote",
                                         "equals=sign",
                                         "hash#tag",
                                         "star*name",
                                         "slash/back\\slash",
                                         "Ñandú común",
                                         "Müller",
                                         "two  blanks",
                                         "12345",
                                         "a name of sixty characters that goes on and on and on to 60"};

struct TWritten {
  std::string File;
  std::string Text;
  std::string Message;                      // the writer's warning, empty when it has none
  std::vector<std::string> Names = kNames;  // the names the writer was given
};

std::string ShownWarnings() {
  std::string message;
  for (const auto& shown : RecordingUI().Log())
    if (shown.Kind == "warning") message += shown.Text;
  return message;
}

std::vector<TWritten> WriteAll() {
  std::vector<test::TTaxonSpec> taxa;
  std::vector<std::string> rows;
  const std::string bases = "ACGT";
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::string seq;
    for (size_t k = 0; k < 24; ++k) seq += bases[(i * 7 + k * (i % 3 + 1)) % 4];
    taxa.push_back({kNames[i], seq, "", true});
    rows.push_back(seq);
  }
  test::TScopedSeqExplorerState vs;
  auto d = test::BuildSeqData(taxa, true, false);
  const auto dir = test::MakeTempDir("names");
  std::vector<TWritten> out;
  const std::pair<const char*, uint8_t> formats[] = {{"names.kst", sefKest},
                                                     {"names_paup4.nex", sefNexusPaup4},
                                                     {"names_paup3.nex", sefNexusPaup3},
                                                     {"names.phy", sefPhylip},
                                                     {"names.fas", sefFasta}};
  for (const auto& [file, format] : formats) {
    TSeqExportOptions o;
    o.SetExportFormat(format);
    o.SitesPerLine = 12;
    o.Interleaved = format != sefFasta;
    o.Title = "names";
    RecordingUI().Clear();
    const std::string path = (dir / file).string();
    EXPECT_TRUE(d->WriteExportToFile(o, path, nullptr, nullptr)) << file;
    out.push_back({file, test::ReadFileBytes(path), ShownWarnings()});
  }
  {
    TAlignGridCore grid;
    test::SetUpLabelColumns(grid);
    test::LoadRows(grid, rows, true, kNames);
    RecordingUI().Clear();
    const std::string path = (dir / "names_editor.fas").string();
    grid.WriteFastaFile(path);
    // The grid drops the characters its name rules refuse (the alignment tests' NameRepair): the writer
    // is given the names the grid holds.
    std::vector<std::string> held;
    for (int32_t i = 0; i < grid.NoOfSeqs(); ++i) held.push_back(grid.SequenceAt(i)->SeqName);
    out.push_back({"names_editor.fas", test::ReadFileBytes(path), ShownWarnings(), held});
  }
  {
    // The time-tree writer leaves the outgroup out: a caterpillar over the twenty names, then the outgroup.
    const auto n = static_cast<int32_t>(kNames.size());
    std::vector<TNexusTimeNode> nodes(static_cast<size_t>(2 * n + 1));
    auto join = [&](int32_t parent, int32_t a, int32_t b) {
      nodes[parent].Des1 = a;
      nodes[parent].Des2 = b;
      nodes[a].Anc = nodes[b].Anc = parent;
      nodes[parent].height = std::max(nodes[a].height, nodes[b].height) + 1;
    };
    join(n + 1, 0, 1);
    for (int32_t k = 2; k < n; ++k) join(n + k, n + k - 1, k);
    join(2 * n, 2 * n - 1, n);
    nodes[n].IsOutgroup = true;
    std::vector<std::string> names = kNames;
    names.push_back("outgroup");
    TNexusWriter writer;
    writer.Initialize(2 * n, nodes, names, n + 1);
    out.push_back({"names_tree.nex", writer.BuildNexusStrings()->Text(), ""});
  }
  // A caterpillar tree over the twenty names.
  std::string newick = "t0";
  for (size_t i = 1; i < kNames.size(); ++i) newick = "(" + newick + ",t" + std::to_string(i) + ")";
  TTreeList trees;
  EXPECT_TRUE(trees.ImportFromNewick(newick + ";", nullptr));
  for (size_t i = 0; i < kNames.size(); ++i) trees.SetOTUName(static_cast<int>(i), kNames[i]);
  std::string tree;
  trees.OutputNewickTree(0, false, false, 0, tree);
  out.push_back({"names.nwk", tree + "\n", ""});
  return out;
}

// What our own reader takes as the names of a file.
std::vector<std::string> OurNames(const TWritten& w) {
  std::vector<std::string> names;
  const auto dir = test::MakeTempDir("read");
  const std::string path = (dir / w.File).string();
  test::WriteFileBytes(path, w.Text);
  if (w.File == "names.kst") {
    TLexSeq r;
    r.OpenText(w.Text);
    r.ReadHeader();
    r.Read();
    for (int i = 0; i < r.NoOfTaxa; ++i) names.push_back(r.GetOtuName(i));
  } else if (w.File == "names_tree.nex") {
    TNexusFile f(false);
    f.SetFileName(path);
    EXPECT_TRUE(f.Parse()) << f.ErrorText();
    if (!f.TaxaBlocks.empty())
      for (const std::string& n : static_cast<TTaxaBlock*>(f.TaxaBlocks[0])->TaxonLabels) names.push_back(n);
  } else if (w.File.find(".nex") != std::string::npos) {
    TNexusFile f(false);
    f.SetFileName(path);
    EXPECT_TRUE(f.Parse()) << f.ErrorText();
    if (TCharactersBlock* b = f.ActiveCharactersBlock())
      for (const std::string& n : b->TaxonNames) names.push_back(n);
  } else if (w.File == "names.nwk") {
    TTreeList trees;
    EXPECT_TRUE(trees.ImportFromNewick(w.Text, nullptr));
    for (int i = 0; i < trees.NoOfOTUs(); ++i) names.push_back(trees.GetOTUName(i));
  } else {
    RecordingUI().QueueAnswer(mrYes);  // interleaved
    TFormatConvertToKest c(path);
    c.LoadIfEmpty();
    c.ImportFormat = w.File == "names.phy" ? gm_PHYLIP : gm_FASTA;
    c.ConvertOrRaise();
    for (const std::string& entry : c.Sequences) names.push_back(entry.substr(0, entry.rfind('=')));
  }
  return names;
}

// Each name read back is the name written, or the writer's message says how it was written.
void ExpectExactOrNamed(const TWritten& w, const std::vector<std::string>& read, const std::string& who) {
  ASSERT_EQ(read.size(), w.Names.size()) << who;
  std::set<std::string> distinct(read.begin(), read.end());
  EXPECT_EQ(distinct.size(), read.size()) << who << ": two names were read alike";
  for (size_t i = 0; i < w.Names.size(); ++i) {
    if (read[i] == w.Names[i]) continue;
    EXPECT_NE(w.Message.find("\"" + w.Names[i] + "\" is written as \"" + read[i] + "\""), std::string::npos)
        << who << " reads \"" << read[i] << "\" for \"" << w.Names[i] << "\" and the writer does not say so";
  }
}

TEST(NameRoundTrip, EveryWriterGivesTheNamesBackOrSaysWhy) {
  const std::vector<TWritten> written = WriteAll();
  const char* out = std::getenv("KEST_NAME_FIXTURE_DIR");
  std::map<std::string, std::map<std::string, std::vector<std::string>>> peers;  // file -> reader -> names
  if (!out) {
    std::ifstream in(test::DataPath("names/peers.txt"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string file, reader, name;
      std::getline(ls, file, '\t');
      std::getline(ls, reader, '\t');
      std::getline(ls, name);
      peers[file][reader].push_back(name);
    }
  }
  for (const TWritten& w : written) {
    SCOPED_TRACE(w.File);
    if (out) {
      test::WriteFileBytes(std::filesystem::path(out) / w.File, w.Text);
      continue;
    }
    EXPECT_EQ(w.Text, test::ReadFileBytes(test::DataPath("names/" + w.File)))
        << "the writer changed: rewrite the files with KEST_NAME_FIXTURE_DIR and run read_peers.py";
    ExpectExactOrNamed(w, OurNames(w), "our reader");
    // The native format is ours alone.
    if (w.File != "names.kst") ASSERT_FALSE(peers[w.File].empty()) << "no peer read " << w.File;
    for (const auto& [reader, names] : peers[w.File]) ExpectExactOrNamed(w, names, reader);
  }
}

}  // namespace
}  // namespace kest
