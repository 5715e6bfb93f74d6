#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "alignment/AlignGridCore.h"
#include "alignment/AlignGridFiles.h"
#include "alignment/AlignGridTestRows.h"
#include "core/StringList.h"
#include "formats/DataFileInfo.h"
#include "formats/KestAlignmentFileLoader.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using TNamedRows = std::vector<std::pair<std::string, std::string>>;

struct TRowSpec {
  std::string Name, Residues, Info, Group;
};

std::string Repeat(const std::string& unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// 120 residues with an N that the data file writes as "?" and NEXUS as it is.
const std::string k120 = Repeat("ACGT", 14) + "ACGN" + Repeat("TGCA", 15);

struct TGridSpec {
  const char* Name;
  bool Dna = true;
  bool Coding = false;
  bool Force = false;
  std::string CodeTableName;
  std::vector<TRowSpec> Rows;
};

const TGridSpec kGrids[] = {
    {"dna",
     true,
     false,
     true,
     "",
     {{"my seq", "acgn", "from lab", "g 1"}, {"long", k120, "", ""}, {"short", "AC-GT", "", "  "}}},
    {"names", true, false, true, "", {{"a", "ACGN", "", ""}, {"abc", "AC", "", ""}}},
    {"coding",
     true,
     true,
     false,
     "Vertebrate Mitochondrial",
     {{"c1", "ATGAAA", "", ""}, {"c2", "ATGAAG", "", ""}}},
    {"coding_unnamed", true, true, false, "", {{"c1", "ATGAAA", "", ""}, {"c2", "ATGAAG", "", ""}}},
    {"duplicates",
     true,
     false,
     false,
     "",
     {{"a", "ACGT", "", ""}, {"a", "ACGA", "", ""}, {"it's", "AAAA", "", ""}, {"A", "ACCA", "", ""}}},
    {"protein", false, false, true, "", {{"p1", "MKXW*", "", ""}, {"p 2", "MKx", "", ""}}},
};

void Build(TAlignGridCore& g, const TGridSpec& spec) {
  TSequenceList list;
  list.IsDNA = spec.Dna;
  list.IsProteinCoding = spec.Coding;
  list.Title = std::string("Writer ") + spec.Name;
  for (const TRowSpec& r : spec.Rows) {
    auto s = test::MakeSeq(r.Name, r.Residues);
    s->Description = r.Info;
    s->GroupName = r.Group;
    list.Add(std::move(s));
  }
  g.AssignSequences(list);
  for (std::size_t i = 0; i < spec.Rows.size(); ++i)
    g.SequenceAt(static_cast<int32_t>(i))->GroupName = spec.Rows[i].Group;
  g.ForceAlignment = spec.Force;
  g.CodeTableName = spec.CodeTableName;
}

struct TWriter {
  const char* Extension;
  void (TAlignGridCore::*Write)(const std::string&);
};
const TWriter kWriters[] = {{".kst", &TAlignGridCore::WriteDataFile},
                            {".nexus", &TAlignGridCore::WriteNexusFile},
                            {".fas", &TAlignGridCore::WriteFastaFile}};

std::filesystem::path Golden(const std::string& name) {
  return test::DataPath("alignment/writers/" + name);
}

// Every grid through every writer: the file equals the golden file, the grid is no longer modified.
TEST(AlignGridFiles, WritersGiveTheGoldenFiles) {
  const auto dir = test::MakeTempDir("writers");
  for (const TGridSpec& spec : kGrids) {
    for (const TWriter& w : kWriters) {
      const std::string name = std::string(spec.Name) + w.Extension;
      SCOPED_TRACE(name);
      TAlignGridCore g;
      test::SetUpLabelColumns(g);
      Build(g, spec);
      g.Modified = true;
      const std::string file = (dir / name).string();
      (g.*w.Write)(file);
      EXPECT_FALSE(g.Modified);
      // KEST_WRITER_GOLDEN_DIR names a folder to write the golden files afresh.
      if (const char* out = std::getenv("KEST_WRITER_GOLDEN_DIR")) {
        test::WriteFileBytes(std::filesystem::path(out) / name, test::ReadFileBytes(file));
        continue;
      }
      ASSERT_TRUE(std::filesystem::exists(Golden(name))) << name;
      EXPECT_EQ(test::ReadFileBytes(file), test::ReadFileBytes(Golden(name)));
    }
  }
}

// A row read from ">Homo sapiens" is named "Homo" with "sapiens" kept as the rest of its title: renamed to
// the whole title, the FASTA line is that title alone, not ">Homo_sapiens sapiens"; an undo brings both back.
TEST(AlignGridFiles, ARenameToTheWholeTitleReplacesTheTitle) {
  TAlignGridCore g;
  test::SetUpLabelColumns(g);
  TSequenceList list;
  list.IsDNA = true;
  auto s = test::MakeSeq("Homo", "ACGT");
  s->Description = "sapiens";
  list.Add(std::move(s));
  list.Add(test::MakeSeq("Pan", "ACGA"));
  g.AssignSequences(list);
  g.RenameSequence(0, "Homo sapiens");
  EXPECT_EQ(g.FastaFileText().substr(0, g.FastaFileText().find('\n')), ">Homo_sapiens");
  g.RenameSequence(1, "Pan troglodytes");
  g.Undo();
  EXPECT_EQ(g.SequenceAt(1)->SeqName, "Pan");
  g.Undo();
  EXPECT_EQ(g.SequenceAt(0)->SeqName, "Homo");
  EXPECT_EQ(g.SequenceAt(0)->Description, "sapiens");
}

TEST(AlignGridFiles, AnEmptyGridWritesNoFile) {
  const auto dir = test::MakeTempDir("empty");
  TAlignGridCore g;
  for (const TWriter& w : kWriters) {
    const auto file = dir / (std::string("empty") + w.Extension);
    (g.*w.Write)(file.string());
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  }
}

TEST(AlignGridFiles, AFailedWriteRaisesAndKeepsTheOldFile) {
  const auto dir = test::MakeTempDir("fail");
  TAlignGridCore g;
  test::LoadRows(g, {"ACGT"});
  const auto file = dir / "missing" / "x.fas";
  g.Modified = true;
  EXPECT_THROW(g.WriteFastaFile(file.string()), std::exception);
  EXPECT_TRUE(g.Modified);
}

// "file<TAB>name<TAB>residues" lines: what Biopython read from the golden files (make_writer_readback.py).
std::map<std::string, TNamedRows> PeerRows() {
  std::map<std::string, TNamedRows> out;
  TStringList lines;
  lines.LoadFromFile(Golden("readback.txt").string());
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    const auto a = line.find('\t'), b = line.find('\t', a + 1);
    out[line.substr(0, a)].emplace_back(line.substr(a + 1, b - a - 1), line.substr(b + 1));
  }
  return out;
}

TNamedRows NativeRows(const std::string& file) {
  TKestAlignmentFileLoader loader(file, false);
  EXPECT_TRUE(loader.LoadFile()) << loader.GetMessagesText();
  TNamedRows rows;
  if (!loader.GetSequences()) return rows;
  for (int32_t i = 0; i < loader.GetSequences()->Count(); ++i) {
    const TSequence* s = loader.GetSequences()->GetItems(i);
    rows.emplace_back(s->SeqName, s->SeqData);
  }
  return rows;
}

TNamedRows NexusRows(const std::string& file) {
  TNexusFile f(false);
  f.SetFileName(file);
  EXPECT_TRUE(f.Parse()) << file;
  TNamedRows rows;
  TCharactersBlock* b = f.ActiveCharactersBlock();
  if (!b) return rows;
  for (int32_t i = 0; i < b->SequenceCount(); ++i) rows.emplace_back(b->TaxonNames[i], b->Sequences[i]);
  return rows;
}

// The peer's rows with N (nucleotides) or X (amino acids) as "?", as the data file writes them.
TNamedRows MarkedMissing(TNamedRows rows, bool dna) {
  for (auto& row : rows)
    for (char& c : row.second)
      if (std::toupper(static_cast<unsigned char>(c)) == (dna ? 'N' : 'X')) c = '?';
  return rows;
}

// Each grid's golden files read by the program's own readers give the names and residues that Biopython
// read: NEXUS those of the peer's NEXUS reading (N and X kept), the data file the same with N or X as
// missing data, the FASTA file, imported into a grid, those of the peer's FASTA reading.
TEST(AlignGridFiles, GoldenFilesReadBackToThePeersRows) {
  const auto peer = PeerRows();
  for (const TGridSpec& spec : kGrids) {
    const std::string stem = spec.Name;
    SCOPED_TRACE(stem);
    ASSERT_TRUE(peer.count(stem + ".nexus") && peer.count(stem + ".fas"));
    const TNamedRows& nexusRows = peer.at(stem + ".nexus");
    EXPECT_EQ(NexusRows(Golden(stem + ".nexus").string()), nexusRows);
    // Both keep a name's blanks; the native file marks N and X as missing.
    EXPECT_EQ(NativeRows(Golden(stem + ".kst").string()), MarkedMissing(nexusRows, spec.Dna));

    TAlignGridCore g;
    test::SetUpLabelColumns(g);
    g.SetIsDNA(spec.Dna);
    ASSERT_TRUE(g.ImportFastaFile(Golden(stem + ".fas").string()));
    TNamedRows imported;
    for (int32_t i = 0; i < g.NoOfSeqs(); ++i) {
      std::string n = g.SequenceAt(i)->SeqName;
      std::replace(n.begin(), n.end(), ' ', '_');
      imported.emplace_back(n, g.SequenceAt(i)->GetSeqData());
    }
    EXPECT_EQ(imported, peer.at(stem + ".fas"));
  }
}

}  // namespace
}  // namespace kest
