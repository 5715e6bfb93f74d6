#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/DataFileFormats.h"

namespace kest {
namespace {

TEST(DataFileFormats, KindsByWholeExtensionIgnoringCase) {
  const struct {
    const char* File;
    TDataFileFormat Want;
  } rows[] = {
      {"x.FAS", dffFasta},
      {"x.fa", dffFasta},
      {"x.FaSta", dffFasta},
      {"x.faa", dffFasta},
      {"x.KST", dffKest},
      {"x.kest", dffKest},
      {"x.kdsx", dffDataSession},
      {"x.NWK", dffNewick},
      {"x.PH", dffNewick},
      {"x.newick", dffNewick},
      {"x.tree", dffNewick},
      {"x.treefile", dffNewick},
      {"x.CONTREE", dffNewick},
      {"x.phy", dffPhylip},
      {"x.phylip", dffPhylip},
      {"x.phylip2", dffPhylip},
      {"x.nex", dffNexus},
      {"x.nexorg", dffNexus},
      {"x.nxs", dffNexus},
      {"x.kas", dffAlignmentSession},
      {"x.KASX", dffAlignmentSession},
      {"x.kts", dffTreeSession},
      {"x.ktsx", dffTreeSession},
      {"x.aln", dffClustal},
      {"x.gcg", dffGcg},
      {"x.pir", dffPir},
      {"x.nbrf", dffNbrf},
      {"x.nbr", dffNbrf},
      {"x.msf", dffMsf},
      {"x.ig", dffIg},
      {"x.txt", dffText},
      {"x.seq", dffText},
      {"x.abi", dffAbi},
      {"x.ab1", dffAbi},
      {"x.scf", dffScf},
      {"x.xml", dffXml},
      {"x.blast", dffBlast},
      {"x.kao", dffAnalysisOptions},
      // Parts of an extension name nothing: the table compares whole extensions.
      {"x.ne", dffUnknown},
      {"x.p", dffUnknown},
      {"x.f", dffUnknown},
      {"x.kd", dffUnknown},
      {"x.nexusx", dffUnknown},
      {"x.fass", dffUnknown},
      // No extension, a dot alone, or a dot in a folder name only.
      {"x", dffUnknown},
      {"x.", dffUnknown},
      {"dir.fas/x", dffUnknown},
      {"/a/b.c/data.Nexus", dffNexus},
  };
  for (const auto& r : rows) EXPECT_EQ(DataFileFormatOfFile(r.File), r.Want) << r.File;
}

TEST(DataFileFormats, ExtensionsWithOrWithoutDotAndEmpty) {
  EXPECT_EQ(DataFileFormatOfExtension("FAS"), dffFasta);
  EXPECT_EQ(DataFileFormatOfExtension(".fas"), dffFasta);
  EXPECT_EQ(DataFileFormatOfExtension(""), dffUnknown);
  EXPECT_EQ(DataFileFormatOfExtension("."), dffUnknown);
}

TEST(DataFileFormats, EveryListedExtensionMapsBackToItsKind) {
  for (const TDataFileFormat format : DataFileFormats()) {
    EXPECT_FALSE(DataFileFormatExtensions(format).empty()) << format;
    for (const auto& ext : DataFileFormatExtensions(format))
      EXPECT_EQ(DataFileFormatOfExtension(ext), format) << ext;
  }
  EXPECT_TRUE(DataFileFormatExtensions(dffUnknown).empty());
  EXPECT_TRUE(DataFileFormatExtensions(static_cast<TDataFileFormat>(15)).empty());
}

// The patterns of a filter, "*.fas" ..., from its "label|patterns|label|patterns" text.
std::set<std::string> FilterPatterns(const std::string& filter) {
  std::set<std::string> patterns;
  std::stringstream parts(filter);
  std::string part;
  for (int k = 0; std::getline(parts, part, '|'); ++k) {
    if (k % 2 == 0) continue;
    std::stringstream list(part);
    std::string one;
    while (std::getline(list, one, ';')) patterns.insert(one.substr(one.find_first_not_of(' ')));
  }
  return patterns;
}

// Each row's extensions are offered by exactly the filters its flags name, and the Newick filter offers
// every tree extension.
TEST(DataFileFormats, EveryRowIsOfferedByTheFiltersItsFlagsName) {
  const std::set<std::string> open = FilterPatterns(DataFileFilter(fkAlignmentOpen));
  const std::set<std::string> insert = FilterPatterns(DataFileFilter(fkAlignmentInsert));
  const std::set<std::string> trees = FilterPatterns(NewickFileFilter());
  for (const TDataFileFormat format : DataFileFormats())
    for (const std::string& ext : DataFileFormatExtensions(format)) {
      SCOPED_TRACE(ext);
      EXPECT_EQ(open.count("*" + ext), HasDataFileFormatFlag(format, fkAlignmentOpen) ? 1u : 0u);
      EXPECT_EQ(insert.count("*" + ext), HasDataFileFormatFlag(format, fkAlignmentInsert) ? 1u : 0u);
      EXPECT_EQ(trees.count("*" + ext), format == dffNewick ? 1u : 0u);
    }
  EXPECT_EQ(trees.count("*.*"), 1u);
  // Rows of one label share an entry; the kinds given build theirs in the rows' order.
  EXPECT_NE(DataFileFilter(fkAlignmentOpen).find("|Kest (*.kst;*.kest;*.kdsx)|*.kst;*.kest;*.kdsx|"),
            std::string::npos);
  EXPECT_EQ(DataFileFilter({dffAlignmentSession}), "Aln Session (*.kas;*.kasx)|*.kas;*.kasx");
  EXPECT_EQ(DataFileFilterEntry("Fasta file", {dffFasta}),
            "Fasta file|*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa;*.fa");
  EXPECT_EQ(DataFilePatterns({dffTreeSession, dffAlignmentSession}, " "), "*.kts *.ktsx *.kas *.kasx");
}

// A sample of every kind whose first bytes tell it: each sniffs to its own row and to no other, and every
// row whose content may decide its kind has one (plain text, which shows no kind of its own, aside).
TEST(DataFileFormats, EveryRowsSampleSniffsToIt) {
  const std::map<TDataFileFormat, std::string> samples = {
      {dffFasta, ">a title\nACGT\n"},
      {dffNewick, "(a:1,b:2);\n"},
      {dffNexus, "#NEXUS\nbegin data;\n"},
      {dffKest, "#kest\n!Title t;\n"},
      {dffClustal, "CLUSTAL W (1.83) multiple sequence alignment\n"},
      {dffPhylip, " 2 4\nalpha ACGT\nbeta  ACGA\n"},
  };
  for (const TDataFileFormat format : DataFileFormats()) {
    const auto sample = samples.find(format);
    EXPECT_EQ(sample != samples.end(), HasDataFileFormatFlag(format, fkByContent) && format != dffText)
        << format;
    if (sample == samples.end()) continue;
    EXPECT_EQ(DataFileFormatOfText(sample->second), format) << sample->second;
    EXPECT_EQ(DataFileFormatOfText("\xEF\xBB\xBF \r\n" + sample->second), format) << "after a BOM";
    EXPECT_TRUE(ContentMayDecideKind(format)) << format;
  }
  // Texts that show no kind, and kinds that keep their name whatever they begin with.
  for (const TDataFileFormat format : DataFileFormats()) {
    if (samples.count(format)) continue;
    for (const auto& [kind, text] : samples) EXPECT_NE(DataFileFormatOfText(text), format);
  }
  for (const TDataFileFormat kept : {dffPir, dffNbrf, dffAbi, dffScf, dffXml, dffDataSession, dffTreeSession})
    EXPECT_FALSE(ContentMayDecideKind(kept)) << kept;
  EXPECT_TRUE(ContentMayDecideKind(dffText));
  EXPECT_TRUE(ContentMayDecideKind(dffUnknown));
}

TEST(DataFileFormats, OpeningGroupsKeepEveryEditorFormat) {
  // Each extension of the editor's list keeps its own road to the text editor.
  for (const char* ext : {".nexus", ".nex", ".nexorg", ".aln", ".phylip", ".phylip2", ".gcg", ".pir", ".nbrf",
                          ".nbr", ".msf", ".ig", ".txt", ".seq"})
    EXPECT_TRUE(IsEditorTextFormat(DataFileFormatOfExtension(ext))) << ext;
  for (const char* ext : {".fas", ".kst", ".nwk", ".kasx", ".abi", ".xml", ".scf"})
    EXPECT_FALSE(IsEditorTextFormat(DataFileFormatOfExtension(ext))) << ext;
  EXPECT_TRUE(IsNativeDataFormat(dffKest));
  EXPECT_TRUE(IsNativeDataFormat(dffDataSession));
  EXPECT_FALSE(IsNativeDataFormat(dffFasta));
  EXPECT_TRUE(IsTraceFileFormat(DataFileFormatOfExtension(".AB1")));
  EXPECT_FALSE(IsTraceFileFormat(dffScf));
  // The main window opens these as data; a folder's concatenation takes these alignments.
  const std::set<TDataFileFormat> asData = {dffKest, dffDataSession, dffNexus, dffPhylip, dffClustal};
  const std::set<TDataFileFormat> concatenated = {dffKest, dffFasta};
  for (const TDataFileFormat format : DataFileFormats()) {
    EXPECT_EQ(HasDataFileFormatFlag(format, fkOpensAsData), asData.count(format) == 1) << format;
    EXPECT_EQ(HasDataFileFormatFlag(format, fkConcatenated), concatenated.count(format) == 1) << format;
  }
}

}  // namespace
}  // namespace kest
