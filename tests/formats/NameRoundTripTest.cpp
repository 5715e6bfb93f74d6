// Twenty awkward names through every sequence, spreadsheet and tree writer, read back by our readers and by
// Biopython, DendroPy, ape and IQ-TREE 2 (tests/data/names/read_peers.py stored what they read): every name
// comes back exactly, or the writer's message names it because the format cannot hold it, and every residue
// comes back as written. The test fails when a writer's output is not the file the peers read;
// KEST_NAME_FIXTURE_DIR rewrites the files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "alignment/AlignGridTestRows.h"
#include "core/PascalRtl.h"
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
  std::vector<std::string> Residues = {};   // of each taxon; none for a tree
};

std::vector<std::string> Residues() {
  std::vector<std::string> out;
  const std::string bases = "ACGT";
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::string seq;
    for (size_t k = 0; k < 24; ++k) seq += bases[(i * 7 + k * (i % 3 + 1)) % 4];
    seq[(i * 5) % 24] = '-';
    out.push_back(seq);
  }
  return out;
}

std::string ShownWarnings() {
  std::string message;
  for (const auto& shown : RecordingUI().Log())
    if (shown.Kind == "warning") message += shown.Text;
  return message;
}

std::vector<TWritten> WriteAll() {
  std::vector<test::TTaxonSpec> taxa;
  const std::vector<std::string> rows = Residues();
  for (size_t i = 0; i < kNames.size(); ++i) taxa.push_back({kNames[i], rows[i], "", true});
  // The explorer's identical-symbol view does not reach an export.
  test::TScopedSeqExplorerState vs;
  vs.State.UseIdenticalSymbol = true;
  auto d = test::BuildSeqData(taxa, true, false);
  const auto dir = test::MakeTempDir("names");
  std::vector<TWritten> out;
  const std::pair<const char*, uint8_t> formats[] = {
      {"names.kst", sefKest},   {"names_paup4.nex", sefNexusPaup4}, {"names_paup3.nex", sefNexusPaup3},
      {"names.phy", sefPhylip}, {"names_seq.phy", sefPhylip},       {"names.fas", sefFasta},
      {"names.csv", sefCsv}};
  for (const auto& [file, format] : formats) {
    TSeqExportOptions o;
    o.SetExportFormat(format);
    o.SitesPerLine = format == sefCsv ? 80 : 12;
    o.Interleaved = format != sefFasta && std::string(file) != "names_seq.phy";
    o.Title = "names";
    RecordingUI().Clear();
    const std::string path = (dir / file).string();
    EXPECT_TRUE(d->WriteExportToFile(o, path, nullptr, nullptr)) << file;
    out.push_back({file, test::ReadFileBytes(path), ShownWarnings(), kNames, rows});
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
    out.push_back({"names_editor.fas", test::ReadFileBytes(path), ShownWarnings(), held, rows});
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
    if (w.File == "names.phy") RecordingUI().QueueAnswer(mrYes);  // interleaved
    TFormatConvertToKest c(path);
    c.LoadIfEmpty();
    c.ImportFormat = w.File.ends_with(".phy") ? gm_PHYLIP : gm_FASTA;
    c.ConvertOrRaise();
    for (const std::string& entry : c.Sequences) names.push_back(entry.substr(0, entry.rfind('=')));
  }
  return names;
}

// IQ-TREE renames, with its own warning, every name holding a character other than a letter, a digit or
// one of "_-./|": each such character becomes "_".
std::string IqtreeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out += (std::isalnum(u) && u < 0x80) || std::string_view("_-./|").find(c) != std::string_view::npos ? c
                                                                                                        : '_';
  }
  return out;
}

// Each name read back is the name written, or the writer's message says how it was written; the residues
// are those of the taxon.
void ExpectExactOrNamed(const TWritten& w, const std::vector<std::string>& read, const std::string& who,
                        const std::vector<std::string>& residues = {}) {
  ASSERT_EQ(read.size(), w.Names.size()) << who;
  std::set<std::string> distinct(read.begin(), read.end());
  EXPECT_EQ(distinct.size(), read.size()) << who << ": two names were read alike";
  for (size_t i = 0; i < w.Names.size(); ++i) {
    if (!w.Residues.empty() && !residues.empty())
      EXPECT_EQ(UpperCase(residues[i]), w.Residues[i]) << who << " reads other residues for " << w.Names[i];
    if (read[i] == w.Names[i]) continue;
    const std::string named = "\"" + w.Names[i] + "\" is written as \"";
    const size_t at = w.Message.find(named);
    const std::string written =
        at == std::string::npos
            ? w.Names[i]
            : w.Message.substr(at + named.size(), w.Message.find('"', at + named.size()) - at - named.size());
    if (who == "iqtree" && read[i] == IqtreeName(written)) continue;
    EXPECT_NE(at, std::string::npos) << who << " reads \"" << read[i] << "\" for \"" << w.Names[i]
                                     << "\" and the writer does not say so";
    EXPECT_EQ(read[i], written) << who;
  }
}

// Peers that read a file but cannot give such names back, whatever the writer does; their lines stay in
// peers.txt for the record.
bool PeerLimit(const std::string& reader, const std::string& file) {
  static const std::set<std::pair<std::string, std::string>> limits = {
      // read.tree and read.nexus keep the quotes of a quoted label and drop or split a doubled quote.
      {"ape", "names.nwk"},
      {"ape", "names_tree.nex"},
      // Bio.Phylo keeps the quotes of a quoted label.
      {"biopython", "names.nwk"},
      {"biopython", "names_tree.nex"},
  };
  return limits.count({reader, file}) > 0;
}

TEST(NameRoundTrip, EveryWriterGivesTheNamesBackOrSaysWhy) {
  const std::vector<TWritten> written = WriteAll();
  const char* out = std::getenv("KEST_NAME_FIXTURE_DIR");
  struct TRead {
    std::vector<std::string> Names, Residues;
  };
  std::map<std::string, std::map<std::string, TRead>> peers;  // file -> reader -> what it read
  if (!out) {
    std::ifstream in(test::DataPath("names/peers.txt"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string file, reader, name, residues;
      std::getline(ls, file, '\t');
      std::getline(ls, reader, '\t');
      std::getline(ls, name, '\t');
      std::getline(ls, residues);
      peers[file][reader].Names.push_back(name);
      if (residues != "-") peers[file][reader].Residues.push_back(residues);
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
    // The spreadsheet is read by spreadsheet programs alone.
    if (w.File != "names.csv") ExpectExactOrNamed(w, OurNames(w), "our reader");
    // The native format is ours alone; every other file is read exactly by one peer at least (DendroPy
    // alone gives back every one of these names from NEXUS and trees; the others' refusals are noted in
    // peers.txt).
    int exact = 0;
    for (const auto& [reader, read] : peers[w.File]) {
      if (PeerLimit(reader, w.File)) continue;
      ExpectExactOrNamed(w, read.Names, reader, read.Residues);
      ++exact;
    }
    const bool dendropyAlone = w.File.ends_with(".nex") || w.File == "names.nwk";
    if (w.File != "names.kst") EXPECT_GE(exact, dendropyAlone ? 1 : 2) << "peers that read " << w.File;
  }
}

}  // namespace
}  // namespace kest
