/*
 * Checks how a map turns its taxa, bounds and type into a calibration line, and how its records
 * survive removal, assignment and cloning. The lines are fed back through the calibration reader,
 * so writer and reader must agree on the format. Taxa are added by address and remain the test's
 * own objects, so they have to outlive the use of the map. Studies are handed over by unique
 * pointer and get duplicated in a copy, which is why the clone is examined after its source is
 * gone.
 */
#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "external/QuarvestMap.h"
#include "tree/CalibrationReader.h"

namespace kest {
namespace {

TQuarvestTaxonData Taxon(int32_t otu, const std::string& name, int32_t ncbi, bool first) {
  TQuarvestTaxonData t;
  t.OtuIndex = otu;
  t.OtuName = name;
  t.NcbiId = ncbi;
  t.InFirstLineage = first;
  return t;
}

TEST(QuarvestMap, CalibrationLines) {
  const TQuarvestTaxonData pan = Taxon(0, "Pan troglodytes", 9598, true),
                           gorilla = Taxon(1, "Gorilla gorilla", 9593, false);
  struct Case {
    uint8_t type;
    std::string line;
  };
  // Spaces in taxon names become underscores in the line, and the reader has to turn them back.
  const std::string head =
      "!MRCA='Pan_troglodytes-Gorilla_gorilla-split' TaxonA=Pan_troglodytes TaxonB=Gorilla_gorilla";
  const Case cases[] = {{qcUniform, head + " Distribution=uniform minTime=7.50000000 maxTime=9.30000000"},
                        {qcMinTime, head + " minTime=8.25000000"},
                        {qcMaxTime, head + " maxTime=8.25000000"},
                        {qcFixedTime, head + " Time=8.25000000"},
                        {qcNone, ""}};
  for (const Case& c : cases) {
    TQuarvestMap map(12);
    map.AddTaxon(&pan);
    map.AddTaxon(&gorilla);
    // All three values are set for each case, so the line shows which ones the type selects: the
    // interval ends for uniform, and Age for the minimum, maximum and fixed types.
    map.CiLow = 7.5;
    map.CiHigh = 9.3;
    map.Age = 8.25;
    map.CalibrationType = c.type;
    EXPECT_EQ(map.CalibrationText(), c.line);
    if (c.line.empty()) continue;
    TStringList lines;
    lines.Add(c.line);
    const TCalibrationArray read = TCalibrationReader(4).ParseLines(lines);
    ASSERT_EQ(read.size(), 1u) << c.line;
    EXPECT_EQ(read[0]->TaxonA, "Pan troglodytes");
  }
  TQuarvestMap single(3);
  single.AddTaxon(&pan);
  single.CalibrationType = qcMinTime;
  // With one taxon the name stands on both sides of the pair. The 40 characters are 7 up to the
  // quote, 15 for each name, and 3 for the two hyphens and the s.
  EXPECT_EQ(single.CalibrationText().substr(0, 40), "!MRCA='Pan_troglodytes-Pan_troglodytes-s");
}

TEST(QuarvestMap, RecordsAndCopies) {
  const TQuarvestTaxonData a = Taxon(0, "a", 9606, true), b = Taxon(1, "b", 9606, true),
                           c = Taxon(2, "c", 9598, true);
  TQuarvestMap map(5);
  for (const auto* t : {&a, &b, &c}) map.AddTaxon(t);
  // Counted by NcbiId: a and b share 9606 and c has 9598, so three records give two taxa.
  EXPECT_EQ(map.DistinctTaxonCount(), 2);
  EXPECT_FALSE(map.HasTaxaInBothLineages());
  const TQuarvestTaxonData otherB = Taxon(1, "not b", 1, false);
  // Only OtuIndex agrees with b here, so removal goes by that index and not by address, name or
  // id.
  map.RemoveTaxon(otherB);
  ASSERT_EQ(map.TaxaCount(), 2);
  EXPECT_EQ(map.GetTaxon(1), &c);
  EXPECT_EQ(map.GetTaxon(2), nullptr);
  const TQuarvestTaxonData d = Taxon(3, "d", 1, false);
  map.AddTaxon(&d);
  EXPECT_TRUE(map.HasTaxaInBothLineages());
  for (int i = 0; i < 2; ++i) {
    auto s = std::make_unique<TQuarvestStudyData>();
    s->Title = "study " + std::to_string(i);
    map.AddStudy(std::move(s));
  }
  EXPECT_THROW(map.Assign(map), EKestError);

  std::unique_ptr<TCalibrationOrigin> clone;
  {
    // The source starts with node id 0 and dies with this scope, so the 5 checked below must have
    // come through Assign and then Clone.
    auto source = std::make_unique<TQuarvestMap>(0);
    source->Assign(map);
    clone = source->Clone();
  }
  auto& copy = dynamic_cast<TQuarvestMap&>(*clone);
  EXPECT_EQ(copy.NodeId, 5);
  ASSERT_EQ(copy.StudyCount(), 2);
  EXPECT_EQ(copy.GetStudy(1)->Title, "study 1");
  EXPECT_NE(copy.GetStudy(0), map.GetStudy(0));
  ASSERT_EQ(copy.TaxaCount(), 3);
  EXPECT_EQ(copy.GetTaxon(2)->OtuName, "d");

  // A calibration made from the map keeps its own copy.
  TCalibrationTime record(false);
  record.QuarvestMap = map.Clone();
  const auto recordCopy = record.Clone();
  EXPECT_EQ(dynamic_cast<TQuarvestMap&>(*recordCopy->QuarvestMap).StudyCount(), 2);
  EXPECT_NE(recordCopy->QuarvestMap.get(), record.QuarvestMap.get());

  TQuarvestTaxonData named;
  named.OtuName = "tip";
  named.ScientificName = "Homo sapiens";
  // The scientific name is already set, yet the OTU name is shown; a synonym, once given, takes
  // precedence over it.
  EXPECT_EQ(named.DisplayName(), "tip");
  named.Synonym = "human";
  EXPECT_EQ(named.DisplayName(), "human");
  EXPECT_EQ(named.BracketedName(), "<Homo sapiens>");
  EXPECT_EQ(named.Rank, "unknown");
}

}  // namespace
}  // namespace kest
