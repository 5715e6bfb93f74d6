/*
 * Checks the tree explorer's export helpers through plain calls, with no window involved. Most
 * tests run a table of inputs and expected results, and SCOPED_TRACE names the row that failed.
 * The picture tests tie one table of save codes to the dialog filter, so the code, the filter
 * position, the extension and the format must change together. Only the taxon picture test touches
 * the disk, in a temporary folder that it fills before asking for files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestSupport.h"
#include "treeexplorer/TreeExplorerExports.h"

// The explorer's rules for searches, exports and pictures.
namespace kest {
namespace {

namespace fs = std::filesystem;

TEST(ExplorerExportRules, NewickOptionsOfferWhatTheBoxHolds) {
  using F = TNewickExportFacts;
  // Starts from a default F and lets the row turn on only the flags it is about, so a row's other
  // flags stay at their defaults.
  auto facts = [](auto set) {
    F f;
    set(f);
    return f;
  };
  const struct {
    const char* what;
    F facts;
    bool lengths, stats, labels, relative, divergence;
  } cases[] = {
      {"plain tree with lengths", facts([](F& f) { f.NonZeroBranchLength = true; }), true, false, false,
       false, false},
      {"lengths all zero", facts([](F&) {}), false, false, false, false, false},
      {"bootstrap box", facts([](F& f) { f.NonZeroBranchLength = f.IsBootBox = f.HasStats = true; }), false,
       true, false, false, false},
      {"time tree without calibrations", facts([](F& f) { f.NonZeroBranchLength = f.IsVaduzazeBox = true; }),
       false, false, false, true, false},
      {"time tree with calibrations",
       facts([](F& f) { f.IsVaduzazeBox = f.CalibrationsExist = f.HasNodeLabels = true; }), false, false,
       true, true, true},
      {"calibrations on an ordinary tree",
       facts([](F& f) { f.NonZeroBranchLength = f.CalibrationsExist = true; }), true, false, false, false,
       false},
      {"divergence-time box", facts([](F& f) { f.IsCustomVaduzazeBox = f.CalibrationsExist = true; }), false,
       false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lengths need a non-zero length and an ordinary box: the bootstrap and time tree rows set
    // NonZeroBranchLength and still expect false. Calibrations alone do not bring divergence times
    // either, as the ordinary tree row shows.
    const TNewickExportOptions o = NewickExportAvailability(c.facts);
    EXPECT_EQ(o.WithBLen, c.lengths);
    EXPECT_EQ(o.WithStats, c.stats);
    EXPECT_EQ(o.WithNodeLabels, c.labels);
    EXPECT_EQ(o.RelativeTimes, c.relative);
    EXPECT_EQ(o.DivergenceTimes, c.divergence);
    EXPECT_FALSE(o.QuoteNodeLabels);
  }
}

TEST(ExplorerExportRules, ImageCodesFiltersAndProposedNames) {
  // Filter positions count from 1 and follow another order than the save codes: code 0 is png at
  // position 3, code 1 is bmp at position 1.
  const struct {
    int code;
    const char* ext;
    int index;
    TTreeImageFormat format;
  } codes[] = {{0, "png", 3, tifPng}, {1, "bmp", 1, tifBmp}, {2, "tif", 5, tifTiff},
               {4, "pdf", 2, tifPdf}, {5, "emf", 6, tifEmf}, {6, "svg", 4, tifSvg}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    const TImageSaveCode s = ImageSaveCode(c.code);
    EXPECT_EQ(s.DefaultExt, c.ext);
    EXPECT_EQ(s.FilterIndex, c.index);
    EXPECT_EQ(ImageFormatOfFilterIndex(c.index), c.format);
    // The pattern of the preselected filter is the default extension.
    EXPECT_EQ(FilterDefaultExt(kTreeImageFilter, c.index), c.ext);
  }
  // Code 3 has no picture format. It gives position 0 and an empty extension, and position 0 maps
  // to tifNone, just as 7 does past the six filters.
  EXPECT_EQ(ImageSaveCode(3).FilterIndex, 0);
  EXPECT_TRUE(ImageSaveCode(3).DefaultExt.empty());
  EXPECT_EQ(ImageFormatOfFilterIndex(0), tifNone);
  EXPECT_EQ(ImageFormatOfFilterIndex(7), tifNone);
  EXPECT_EQ(FilterDefaultExt(kTreeImageFilter, 7), "");
  EXPECT_EQ(SplitDialogFilter(kTreeImageFilter).size(), 6u);

  // The first non-empty path in the list wins, and only its base name is kept. The fixed name is
  // used when all four are empty.
  EXPECT_EQ(ProposedImageFileName({"", "", "", ""}, "pdf"), "Kest_tree_image.pdf");
  EXPECT_EQ(ProposedImageFileName({"", "/data/run/primates.nex", "/x/other.fas", ""}, "png"), "primates.png");
  EXPECT_EQ(ProposedImageFileName({"/s/saved.ktsx", "/data/primates.nex", "", ""}, "svg"), "saved.svg");
  EXPECT_EQ(ProposedImageFileName({"", "", "", "C:\\trees\\user.nwk"}, "tif"), "user.tif");
}

TEST(ExplorerExportRules, NodeNumbersAndMrcaNames) {
  const struct {
    const char* text;
    bool ok;
    int node;
  } cases[] = {{"7", true, 7},   {" 13 ", true, 13}, {"1", true, 1}, {"0", false, 0}, {"14", false, 0},
               {"-3", false, 0}, {"abc", false, 0},  {"", false, 0}, {"5x", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int node = 0;
    // The upper bound 13 is itself a valid node, and blanks around the number are ignored, while
    // trailing letters as in "5x" refuse it.
    EXPECT_EQ(ParseNodeNumber(c.text, 13, node), c.ok);
    if (c.ok) EXPECT_EQ(node, c.node);
  }
  EXPECT_EQ(NodeNumberRefusal(13), "Node ID value must be between 1 and 13.");
  EXPECT_EQ(MrcaQueryNames("  Homo sapiens ,Pan  troglodytes,, Gorilla "),
            (std::vector<std::string>{"Homo sapiens", "Pan troglodytes", "Gorilla"}));
}

TEST(ExplorerExportRules, GroupNameLinesRoundTrip) {
  // The repeated Homo sapiens pair is written once, so three pairs give two lines.
  const TStringList lines =
      GroupNameLines({{"Homo sapiens", "Great apes"}, {"Pan", "Great apes"}, {"Homo sapiens", "Great apes"}});
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], "Homo_sapiens=Great_apes");
  EXPECT_EQ(lines[1], "Pan=Great_apes");
  TStringList read = lines;
  read.Add("a line without a pair");
  read.Add(" Mus_musculus = Rodents ");
  // Reading back turns underscores into blanks, trims both sides of the "=" and drops the line
  // without a pair: four lines in, three out.
  const TStringList clean = CleanGroupNameLines(read);
  ASSERT_EQ(clean.Count(), 3);
  EXPECT_EQ(clean[0], "Homo sapiens=Great apes");
  EXPECT_EQ(clean[2], "Mus musculus=Rodents");
  EXPECT_NE(NoNamesReplacedMessage().find("\r\n\told_name=new_name"), std::string::npos);
}

TEST(ExplorerExportRules, TaxonPicturesStayInsideTheirFolder) {
  const fs::path dir = test::MakeTempDir("taxon_pictures");
  const fs::path pics = dir / "pics";
  fs::create_directories(pics / "sub");
  for (const char* f : {"pics/Homo_sapiens.bmp", "pics/Pan.bmp", "pics/Pan.jpg", "pics/sub/Deep.bmp",
                        "outside.bmp", "pics/Gorilla gorilla.bmp", "pics/Gorilla_gorilla.bmp"})
    std::ofstream(dir / f) << "x";
  fs::create_symlink(dir / "outside.bmp", pics / "Linked.bmp");
  const std::string folder = pics.string();
  EXPECT_EQ(TaxonPictureFile(folder, "Homo sapiens", "bmp"), (pics / "Homo_sapiens.bmp").string());
  // Both spellings exist on disk, and the exact name is taken before the one with underscores.
  EXPECT_EQ(TaxonPictureFile(folder, "Gorilla gorilla", "bmp"), (pics / "Gorilla gorilla.bmp").string());
  EXPECT_EQ(TaxonPictureFile(folder, "Pan", "jpg"), (pics / "Pan.jpg").string());
  EXPECT_EQ(TaxonPictureFile(folder, "Mus", "bmp"), "");
  // "../outside", "sub/Deep" and "Linked" all lead to files that exist, so their empty result is a
  // refusal and not a missing file like "Mus".
  for (const char* refused : {"../outside", "sub/Deep", "sub\\Deep", "Linked", ""}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(TaxonPictureFile(folder, refused, "bmp"), "");
  }
}

}  // namespace
}  // namespace kest
