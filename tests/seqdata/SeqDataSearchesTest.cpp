/*
 * Exercises motif search and its stored results, and the allele frequency methods that select
 * sites and group taxa. A search takes a zero-based taxon index, a flag for storing the hit, the
 * number of mismatches allowed and a zero-based start site. ComputeAlleleFreqs fills
 * AlleleFreqSites with the sites whose minor allele frequency lies in the given range, and the
 * grouping, labelling and domain calls that follow work from that selection. Taxa and domains
 * marked as unused are kept out through their IsUsed flags.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SeqDataBuilder.h"
#include "core/ExportType.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "data/D_InputSeqData.h"
#include "support/TestSupport.h"

namespace kest {

using test::BuildSeqData;
using test::TTaxonSpec;

namespace {

// Names count from 1 while the indices used in the calls count from 0, so "t3" is taxon 2.
std::vector<TTaxonSpec> Taxa(const std::vector<std::string>& seqs) {
  std::vector<TTaxonSpec> taxa;
  for (std::size_t i = 0; i < seqs.size(); ++i) taxa.push_back({"t" + std::to_string(i + 1), seqs[i], ""});
  return taxa;
}

std::vector<std::string> GroupsOf(const TD_InputSeqData& d) {
  std::vector<std::string> out;
  for (const auto& o : d.OtuInfos->OtuList) out.push_back(o->GetGpName());
  return out;
}

}  // namespace

TEST(SeqDataMotifs, MatchesSkipGapsAndCountMismatches) {
  auto d = BuildSeqData(Taxa({"A-CGTT", "ATGAAA", "AACGTA"}), true, false);
  ASSERT_TRUE(d->SearchForMotif("ACG", 0, true, 0, 0));
  const TSearchResult* r = d->GetSearchResult(0);
  EXPECT_EQ(r->SearchedMotif, "ACG");
  // The gap at site 1 is stepped over but kept in the covered text. EndSite is one past the last
  // matched site: sites 0 to 3 give 4.
  EXPECT_EQ(r->CoveredText, "A-CG");
  EXPECT_EQ(r->EndSite, 4);
  EXPECT_EQ(r->StartSite, 0);
  EXPECT_FALSE(d->SearchForMotif("ACG", 1, false, 0, 0));
  // At site 0 the taxon reads ATG. The one allowed mismatch is shown as "?" in the stored motif.
  ASSERT_TRUE(d->SearchForMotif("ACG", 1, true, 1, 0));
  EXPECT_EQ(d->GetSearchResult(1)->SearchedMotif, "A?G");
  // Past the last site nothing matches, whatever the mismatches.
  EXPECT_FALSE(d->SearchForMotif("TAN", 2, false, 3, 4));
  // Sites 4 and 5 hold "TA", so two letters fit; the three-letter motif above would need a site 6.
  EXPECT_TRUE(d->SearchForMotif("TA", 2, false, 0, 4));
  EXPECT_TRUE(d->SearchForMotif("rCgW", 2, false, 0, 1));  // IUPAC letters, either case
  // Only the two successful searches that asked for storage were recorded; the others report true
  // or false and leave the list alone.
  EXPECT_EQ(d->NoOfSearchResults(), 2);
  try {
    d->GetSearchResult(2);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Out of Bounds error, accessing invalid index of FSearchResults");
  }
  // "AA" stands at sites 0 and 1 of this taxon, so the false result comes from the cleared flag.
  d->OtuInfos->GetInfo(2)->IsUsed = false;
  EXPECT_FALSE(d->SearchForMotif("AA", 2, false, 0, 0));
}

TEST(SeqDataMotifs, SiteOfAnUnusedDomainEndsTheSearch) {
  auto d = BuildSeqData(Taxa({"ACGTAC"}), true, false, {{"d", "", 2, 3, false, 0}});
  d->AllDomainInfo->GetItem(0)->IsUsed = false;
  // Four mismatches would excuse every letter of the motif, yet the match fails because it runs
  // into site 2 of the unused domain. Started behind the domain, at site 4, the second search
  // succeeds.
  EXPECT_FALSE(d->SearchForMotif("ACGT", 0, false, 4, 0));
  EXPECT_TRUE(d->SearchForMotif("AC", 0, false, 0, 4));
}

TEST(SeqDataMotifs, IupacLetters) {
  auto d = BuildSeqData(Taxa({"A"}), true, false);
  // Matching has a direction: motif R accepts A, but motif A does not accept R. A code also
  // accepts the codes whose bases it covers, so B (C, G, T) accepts S (C, G) but not M (A, C).
  const struct {
    char Motif;
    const char* Accepts;
  } table[] = {{'-', "-"},
               {'A', "A"},
               {'C', "C"},
               {'G', "G"},
               {'T', "TU"},
               {'U', "TU"},
               {'R', "RAG"},
               {'Y', "YCTU"},
               {'M', "MAC"},
               {'K', "KGTU"},
               {'S', "SCG"},
               {'W', "WATU"},
               {'B', "BCGKSTUY"},
               {'D', "DAGKRTUW"},
               {'H', "HACMTUWY"},
               {'V', "VACGMRS"},
               {'N', "-ACGTUNRYMKSWBDHV?"},
               {'X', "X"}};  // a letter without a code matches itself
  const std::string all = "-ACGTUNRYMKSWBDHV?X";
  for (const auto& row : table)
    for (char c : all) {
      // N has to match every letter tried, including X, which its own row does not list.
      const bool expected = std::string(row.Accepts).find(c) != std::string::npos || row.Motif == 'N';
      EXPECT_EQ(d->MotifCharMatches(row.Motif, c), expected) << row.Motif << " " << c;
      EXPECT_EQ(
          d->MotifCharMatches(static_cast<char>(std::tolower(row.Motif)), static_cast<char>(std::tolower(c))),
          expected);
    }
  // Built as protein data, where N is an amino acid and not a wildcard, so it does not match D.
  // Case is still ignored.
  auto p = BuildSeqData(Taxa({"A"}), false, false);
  EXPECT_TRUE(p->MotifCharMatches('l', 'L'));
  EXPECT_FALSE(p->MotifCharMatches('N', 'D'));
}

TEST(SeqDataMotifs, ResultsFollowMovedRowsSortAndExport) {
  auto d = BuildSeqData(Taxa({"ACGT", "ACGT", "ACGT", "ACGT"}), true, false);
  // The list keeps the order of the searches, so the taxon indices start as 3, 0, 1, 2, and the
  // next search appends another 0.
  for (int row : {3, 0, 1, 2}) d->SearchForMotif("CG", row, true, 0, 1);
  d->SearchForMotif("A", 0, true, 0, 0);
  // Takes rows counted from 1 and renumbers the stored taxon indices in place; the order of the
  // list stays. Old 0 becomes 2, 1 becomes 0, 2 becomes 1 and 3 is untouched.
  d->MoveSearchResultRows(1, 3);  // row 0 moved down to row 2: rows 1 and 2 move up
  std::vector<int> rows;
  for (const auto& r : d->SearchResults) rows.push_back(r->TaxonIndex);
  EXPECT_EQ(rows, (std::vector<int>{3, 2, 0, 1, 2}));
  d->MoveSearchResultRows(4, 1);  // row 3 moved up to row 0: rows 0 to 2 move down
  rows.clear();
  for (const auto& r : d->SearchResults) rows.push_back(r->TaxonIndex);
  EXPECT_EQ(rows, (std::vector<int>{0, 3, 1, 2, 3}));
  const auto sorted = d->SortedSearchResults();
  std::vector<std::pair<int, int>> order;
  for (const TSearchResult* r : sorted) order.emplace_back(r->TaxonIndex, r->StartSite);
  // Ordered by taxon, then by start site: the "A" hit at site 0 of taxon 3 precedes the "CG" hit
  // at site 1.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 0}, {3, 1}}));

  TStringList text;
  d->ExportSearchResults(text, "", EXText);
  // Title, column header and five results; the CSV form has no title. Start locations are written
  // from 1, so site 1 appears as 2.
  ASSERT_EQ(text.Count(), 7);
  EXPECT_EQ(text[0], "Search Results:");
  EXPECT_EQ(text[1], "Sequence Name  User Motif  K (ambig)  Searched Motif  Curr Seq Start Location");
  EXPECT_EQ(text[2], "t1, CG        , 0        , CG              , CG      , 2");
  TStringList csv;
  d->ExportSearchResults(csv, "", EXCsvDisp);
  ASSERT_EQ(csv.Count(), 6);
  EXPECT_EQ(csv[0], "Sequence Name,User Motif,K (ambig),Searched Motif,Curr Seq,Start Location");
  // The last row is the CG hit although the A search was stored last, so the export follows the
  // sorted order.
  EXPECT_EQ(csv[5], "t4,CG,0,CG,CG,2");
  EXPECT_EQ(d->NoOfCells(), 16);
}

TEST(SeqDataAlleles, SitesInRangeReportAndGroups) {
  // Site 0 is constant, site 1 has a minor allele in 1 of 4 taxa, site 2 in 2 of 4.
  auto d = BuildSeqData(Taxa({"AAA", "AAA", "ACG", "AAG"}), true, false);
  // The minor allele frequencies are 1/4 at site 1 and 2/4 at site 2, and the upper bound of 0.5
  // is inclusive. AlleleFreqs has an entry for each of the three sites, selected or not.
  EXPECT_EQ(d->ComputeAlleleFreqs(false, true, 0.2, 0.5), 2);
  EXPECT_EQ(d->AlleleFreqSites, (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(d->AlleleFreqs.size(), 3u);
  EXPECT_EQ(d->ComputeAlleleFreqs(false, true, 0.3, 0.5), 1);
  EXPECT_EQ(d->AlleleFreqSites, (std::vector<int32_t>{2}));
  // t1/t2 and t3/t4 agree at site 2; nothing outside the selected sites matters.
  EXPECT_EQ(d->GroupIdenticalSequences(0.3, 0.5), 2);
  EXPECT_EQ(GroupsOf(*d), (std::vector<std::string>{"Group-1", "Group-1", "Group-2", "Group-2"}));
  // t3 and t4 differ at site 1, but with a lower bound of 0.3 that site is not selected.
  EXPECT_TRUE(d->SequencesIdentical(2, 3));
  EXPECT_FALSE(d->SequencesIdentical(1, 2));
  ASSERT_TRUE(d->SiteEntropies);
  EXPECT_EQ(d->SiteEntropies->size(), 4u);

  // The report makes its own selection for the flags and range passed here: it lists site 2, while
  // the last selection above held index 2, which is site 3.
  const auto report = d->WriteAlleleFreqReport(true, false, 0.2, 0.5);
  ASSERT_EQ(report->Count(), 6);
  EXPECT_EQ((*report)[0],
            "Shown below are major and minor allele frequencies for all 1 sites whose minor allele is");
  EXPECT_EQ((*report)[1], "in the specified range (20.0000% to 50.0000%)");
  EXPECT_EQ((*report)[3], "Major alleles are assumed to be the reference sequence (t1) alleles");
  EXPECT_EQ((*report)[4], "");
  // Without the reference's own count: at site 3 the reference's A is the major allele although G is more
  // frequent, so its minor frequency (2 of 3) is out of range; site 2 has C in 1 of 3.
  EXPECT_EQ((*report)[5].substr(0, 44), "site=    2  Major=A(66.67%)  Minor=C(33.33%)");

  // A taxon without a partner keeps an empty group name.
  auto e = BuildSeqData(Taxa({"AC", "AC", "GT", "AT"}), true, false);
  e->ComputeAlleleFreqs(false, true, 0.2, 0.5);
  // Both sites are in range, with minor frequencies of 1/4 and 2/4. AC occurs twice and forms the
  // one group; GT and AT occur once.
  EXPECT_EQ(e->GroupIdenticalSequences(0.2, 0.5), 1);
  EXPECT_EQ(GroupsOf(*e), (std::vector<std::string>{"Group-1", "Group-1", "", ""}));

  auto none = BuildSeqData(Taxa({"AC", "AC"}), true, false);
  none->OtuInfos->GetInfo(0)->IsUsed = false;
  none->OtuInfos->GetInfo(1)->IsUsed = false;
  try {
    none->ComputeAlleleFreqs(false, true, 0, 1);
    FAIL();
  } catch (const EKestError& err) {
    EXPECT_STREQ(err.what(), "cannot compute allele frequencies because no sequences are used");
  }
}

TEST(SeqDataAlleles, TwoThousandSequencesGroupAsAnIndependentGrouping) {
  std::ifstream seqs(test::DataPath("reports/identical_groups_seqs.txt"));
  std::vector<TTaxonSpec> taxa;
  std::string name, seq;
  int used = 0;
  while (seqs >> name >> used >> seq) taxa.push_back({name, seq, "", used == 1});
  ASSERT_EQ(taxa.size(), 2000u);
  std::ifstream expected(test::DataPath("reports/identical_groups_expected.txt"));
  std::string line, word;
  std::getline(expected, line);
  std::istringstream sitesLine(line);
  sitesLine >> word;
  std::vector<int32_t> sites;
  for (int32_t s; sitesLine >> s;) sites.push_back(s);
  int groups = 0;
  expected >> word >> groups;
  // Consumes the rest of the count line. Otherwise the loop below would read that remainder as a
  // first, empty name and end with one entry too many.
  std::getline(expected, line);
  std::vector<std::string> names;
  while (std::getline(expected, line)) {
    const auto tab = line.find('\t');
    // The group name follows the tab and is empty for a taxon without a group, so there is one
    // entry per taxon.
    names.push_back(line.substr(tab + 1));
  }
  ASSERT_EQ(names.size(), 2000u);

  auto d = BuildSeqData(taxa, true, false);
  d->ComputeAlleleFreqs(false, true, 0.05, 0.5);
  EXPECT_EQ(d->AlleleFreqSites, sites);
  EXPECT_EQ(d->GroupIdenticalSequences(0.05, 0.5), groups);
  EXPECT_EQ(GroupsOf(*d), names);
}

TEST(SeqDataAlleles, LabellingAndDomainsForSelectedSites) {
  auto d = BuildSeqData(Taxa({"AAAA", "ACAT", "ACAA"}), true, false);
  d->ComputeAlleleFreqs(false, true, 0.3, 0.5);
  // Sites 1 and 3 each have one deviating taxon of three, 0.33; sites 0 and 2 are constant.
  ASSERT_EQ(d->AlleleFreqSites, (std::vector<int32_t>{1, 3}));
  d->LabelAlleleFreqSites('m');
  EXPECT_EQ(d->DomainMarks->GetLabel(1), 'm');
  EXPECT_EQ(d->DomainMarks->GetLabel(2), ' ');
  d->AddDomainsForAlleleFreqSites();
  // The selected sites are not adjacent, and each gets a domain of its own with equal first and
  // last site and a distinct name.
  ASSERT_EQ(d->NoOfDomains(), 2);
  const TDomainInfo* first = d->AllDomainInfo->GetItem(0);
  EXPECT_EQ(first->FromSite, 1);
  EXPECT_EQ(first->ToSite, 1);
  EXPECT_TRUE(first->IsDomain());
  EXPECT_EQ(d->GetDomainMark(3), d->AllDomainInfo->GetItem(1));
  EXPECT_NE(first->Name, d->AllDomainInfo->GetItem(1)->Name);

  // The attribute is set by hand, so the label c depends on this bit alone and not on a computed
  // conservation.
  d->SiteAttrs[2] |= SiteAttrBit(saConserved);
  d->AutoLabelSites(saConserved);
  EXPECT_EQ(d->DomainMarks->GetLabel(2), 'c');
  try {
    d->AutoLabelSites(saLabelled);
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "unexpected site attribute");
  }
  // Nothing is deselected at this point, so the first call has nothing to change; the second has
  // to restore taxon 1.
  d->MarkAllTaxaUsed();
  d->OtuInfos->GetInfo(1)->IsUsed = false;
  d->MarkAllTaxaUsed();
  EXPECT_TRUE(d->OtuInfos->GetInfo(1)->IsUsed);
}

}  // namespace kest
