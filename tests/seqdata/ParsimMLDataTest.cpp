/*
 * Tests how sequence data is turned into input for parsimony and likelihood analyses. The helpers
 * build a small data set, then either collect the parsimony results in one struct or fill an
 * analysis record that the likelihood preparation reads and changes in place. That record and the
 * taxon pointers refer into the data set, so the data set has to outlive them. Taxa without data
 * lead to a question, whose answer is queued before the call.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "SeqDataBuilder.h"
#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "ml/MLSeqData.h"
#include "support/TestSupport.h"

namespace kest {

using test::BuildSeqData;
using test::TTaxonSpec;

namespace {

// Names count from t1 while indices count from 0, so t3 is the taxon at index 2.
std::vector<TTaxonSpec> Taxa(const std::vector<std::string>& seqs) {
  std::vector<TTaxonSpec> taxa;
  for (std::size_t i = 0; i < seqs.size(); ++i)
    taxa.push_back({"t" + std::to_string(i + 1), seqs[i], "", true});
  return taxa;
}

std::vector<TOtuInfo*> AllTaxa(TD_InputSeqData& d) {
  std::vector<TOtuInfo*> taxa;
  for (auto& o : d.OtuInfos->OtuList) taxa.push_back(o.get());
  return taxa;
}

// Gathers the output arguments of one call. Info counts the informative sites; Const sums the
// changes needed at the uninformative ones.
struct TParsim {
  TParsimRows Rows;
  int32_t Taxa = 0, Sites = 0, Info = 0, Const = 0;
  std::vector<int32_t> SiteNumbers;
};

TParsim Parsim(TD_InputSeqData& d, TDataSubsetOptions options) {
  TParsim p;
  d.PrepareDataForParsimAnalysis(options, p.Rows, AllTaxa(d), p.Taxa, p.Sites, p.Info, p.Const, nullptr, "",
                                 -1, p.SiteNumbers);
  return p;
}

// One column per case: the taxa's letters top to bottom.
std::unique_ptr<TD_InputSeqData> FromColumn(const std::string& column, bool nuc = true) {
  // Each letter becomes a sequence of one site, so "AACC" makes four taxa.
  std::vector<std::string> seqs;
  for (char c : column) seqs.emplace_back(1, c);
  return BuildSeqData(Taxa(seqs), nuc, false);
}

// MyUsedOtuInfos and MyOtuNames run in parallel and must be filled in the same order, since taxa
// removed later have to vanish from both.
std::unique_ptr<TAnalysisInfo> InfoFor(TD_InputSeqData& d, TDataSubsetOptions options) {
  auto info = std::make_unique<TAnalysisInfo>();
  info->MySubsetOpt = options;
  info->MyUsedOtuInfos = std::make_unique<std::vector<TOtuInfo*>>(AllTaxa(d));
  for (TOtuInfo* o : *info->MyUsedOtuInfos) info->MyOtuNames.Add(o->Name);
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  return info;
}

// Splits at the first tab and skips lines without one. A repeated key keeps its last value.
std::map<std::string, std::string> ReadKeyValues(const std::string& fileName) {
  std::istringstream in(test::ReadFileBytes(test::DataPath(fileName)));
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return values;
}

// A header must come before any residues, because residue lines are appended to the last taxon.
// The whole header after ">" becomes the name.
std::vector<TTaxonSpec> ReadFasta(const std::string& fileName) {
  std::istringstream in(test::ReadFileBytes(test::DataPath(fileName)));
  std::vector<TTaxonSpec> taxa;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '>')
      taxa.push_back({line.substr(1), "", "", true});
    else
      taxa.back().Seq += line;
  }
  return taxa;
}

}  // namespace

TEST(ParsimData, ColumnsAndTheirChanges) {
  struct TCase {
    std::string Column;
    bool Informative;
    int32_t Changes;
  };
  // A site is informative when at least two states occur in two or more taxa each; its changes
  // depend on the tree and are not counted here. Otherwise the count is the number of states less
  // one: "AACGT" has four states and needs 3. Gaps, N and the R in "AACCR" add no state, and case
  // is ignored.
  const TCase cases[] = {{"AACC", true, 0},   {"AAAAC", false, 1}, {"ACGT", false, 3}, {"AA-?N", false, 0},
                         {"AACGT", false, 3}, {"AACCR", true, 0},  {"aAc", false, 1}};
  for (const TCase& c : cases) {
    auto d = FromColumn(c.Column);
    const TParsim p = Parsim(*d, dsoUseNuc | dsoPairwiseDeletion);
    EXPECT_EQ(p.Info, c.Informative ? 1 : 0) << c.Column;
    EXPECT_EQ(p.Const, c.Changes) << c.Column;
  }
}

// On unambiguous data the changes of the uninformative sites are phangorn's parsimony score of those sites.
TEST(ParsimData, ConstantContributionEqualsPhangorn) {
  const auto expected = ReadKeyValues("subsets/parsimony_uninformative.tsv");
  auto d = BuildSeqData(ReadFasta("subsets/parsimony_alignment.fas"), true, false);
  const TParsim p = Parsim(*d, dsoUseNuc | dsoPairwiseDeletion);
  EXPECT_EQ(p.Taxa, std::stoi(expected.at("taxa")));
  EXPECT_EQ(p.Sites, std::stoi(expected.at("sites")));
  EXPECT_EQ(p.Info, std::stoi(expected.at("informative_sites")));
  EXPECT_EQ(p.Const, std::stoi(expected.at("uninformative_score")));
}

TEST(ParsimData, BitCodes) {
  auto d = BuildSeqData(Taxa({"AR-C", "ACGT", "nTGY"}), true, false);
  const TParsim p = Parsim(*d, dsoUseNuc | dsoPairwiseDeletion | dsoParsimBitCodes);
  ASSERT_EQ(p.Rows.size(), 3u);
  EXPECT_FALSE(p.Rows[0].IsWords());
  // A is 1 and C is 4. R stands for A or G and so combines two bits, 1 + 8 = 9. A gap sets every
  // bit, as it rules nothing out, and a 0 closes the row.
  EXPECT_EQ(p.Rows[0].Bytes, (std::vector<uint8_t>{1, 9, 255, 4, 0}));
  EXPECT_EQ(p.Rows[2].Bytes[0], 255);
  EXPECT_EQ(p.Rows[2].Bytes[3], IupacCharToNucBits('Y'));
  // Letters without bit codes.
  EXPECT_EQ(Parsim(*d, dsoUseNuc | dsoPairwiseDeletion).Rows[2].Bytes[0], 'N');

  auto a = BuildSeqData(Taxa({"AW", "CB"}), false, false);
  // Twenty amino acids do not fit the bits of a byte, so these rows use 32-bit words. W is the
  // nineteenth letter in alphabetical order and takes bit 18.
  const TParsim words = Parsim(*a, dsoUseAmino | dsoPairwiseDeletion | dsoParsimBitCodes);
  ASSERT_TRUE(words.Rows[0].IsWords());
  EXPECT_EQ(words.Rows[0].Words, (std::vector<uint32_t>{1u, 1u << 18, 0}));
  EXPECT_EQ(words.Rows[1].Words[1], kBitsAminoB);
}

TEST(MLData, TooFewSequencesOrTooLittleData) {
  std::string message;
  TStringList two;
  two.Add("ACGT");
  two.Add("ACGT");
  EXPECT_FALSE(TD_InputSeqData::CheckMLDataSufficient(two, message));
  EXPECT_EQ(message, "at least 3 sequences are needed for ML analysis");
  // Three sequences are enough, but each site has a residue in just one of them, so no two can be
  // compared.
  TStringList sparse;
  for (const char* s : {"A-?", "?A-", "-?A"}) sparse.Add(s);
  EXPECT_FALSE(TD_InputSeqData::CheckMLDataSufficient(sparse, message));
  EXPECT_EQ(message, "insufficient data available for ML analysis. Please validate your sequence data");
  // With these two rows the first and last sites have three residues each and the middle one has
  // two.
  sparse.Add("AAA");
  sparse.Add("A?A");
  EXPECT_TRUE(TD_InputSeqData::CheckMLDataSufficient(sparse, message));

  auto d = BuildSeqData(Taxa({"ACGT", "ACGA"}), true, false);
  auto info = InfoFor(*d, dsoUseNuc | dsoPairwiseDeletion);
  std::vector<int32_t> sites;
  try {
    d->PrepareDataForMLAnalysis(info.get(), sites);
    ADD_FAILURE() << "two taxa were accepted";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "at least 3 sequences are needed for ML analysis");
    // Too few taxa is an error the user should see, unlike the declined question further down,
    // which counts as a quiet stop.
    EXPECT_FALSE(IsQuietStop(e));
  }
  EXPECT_THROW(d->PrepareDataForMLAnalysis(nullptr, sites), EKestError);
}

TEST(MLData, PreparedTextsFeedTheLikelihoodData) {
  auto d = BuildSeqData(Taxa({"AC-GT", "ACNGT", "TCAGG"}), true, false);
  auto info = InfoFor(*d, dsoUseNuc | dsoPairwiseDeletion);
  std::vector<int32_t> sites;
  d->PrepareDataForMLAnalysisEx(info.get(), true, sites);
  EXPECT_EQ(info->NoOfSeqs, 3);
  EXPECT_EQ(info->NoOfSites, 5);
  // The pointer refers to a member of the same record, so it is valid only as long as info lives.
  ASSERT_EQ(info->MySeqStrings, &info->MyPreparedSeqStrings);
  EXPECT_EQ(info->MyPreparedSeqStrings[0], "AC-GT");
  // Just the "-" of the first taxon counts as a gap; the N of the second does not.
  EXPECT_EQ(d->TaxaGapCounts, (TIntArray{1, 0, 0}));
  TMLSeqData ml;
  ml.Names = info->MyOtuNames;
  ml.Seqs = *info->MySeqStrings;
  EXPECT_NO_THROW(ml.Check());
  EXPECT_EQ(ml.NoOfSites(), 5);
}

TEST(MLData, TransposedData) {
  auto d = BuildSeqData(Taxa({"ACGTA", "CCGTT", "GCGAA"}), true, false);
  auto info = InfoFor(*d, dsoUseNuc | dsoPairwiseDeletion);
  // Sites become rows: three taxa of five sites turn into five rows of three letters. Row 0 is the
  // first column, A, C, G, and row 4 the last, A, T, A. The taxon names no longer fit and are
  // replaced by site names.
  info->TransposeData = true;
  std::vector<int32_t> sites;
  d->PrepareDataForMLAnalysis(info.get(), sites);
  EXPECT_EQ(info->NoOfSeqs, 5);
  EXPECT_EQ(info->NoOfSites, 3);
  ASSERT_EQ(info->MyPreparedSeqStrings.Count(), 5);
  EXPECT_EQ(info->MyPreparedSeqStrings[0], "ACG");
  EXPECT_EQ(info->MyPreparedSeqStrings[4], "ATA");
  EXPECT_EQ(info->MyOtuNames[0], "site-1");
  EXPECT_EQ(info->MyOtuNames[4], "site-5");
}

TEST(MLData, EvolutionaryProbabilitiesKeepStopCodonsAsMissing) {
  auto d = BuildSeqData(Taxa({"ATGTAAGGG", "ATGAAAGGG", "ATGAAAGGC"}), true, true, {{"g", "", 0, 8}});
  auto info = InfoFor(*d, dsoUseCodon | dsoUseAmino | dsoPairwiseDeletion);
  std::vector<int32_t> sites;
  d->PrepareDataForMLAnalysis(info.get(), sites);
  // The first taxon reads ATG TAA GGG, that is M, stop, G. The site with the stop codon is left
  // out.
  EXPECT_EQ(info->MyPreparedSeqStrings[0], "MG");
  // A new record is needed, since the first run has already filled this one with its results.
  info = InfoFor(*d, dsoUseCodon | dsoUseAmino | dsoPairwiseDeletion);
  info->InitialUsrOperation = dtdoEpML;
  d->PrepareDataForMLAnalysis(info.get(), sites);
  EXPECT_EQ(info->MyPreparedSeqStrings[0], "M?G");
  // With the stop kept as "?", the three codon sites stay and are numbered from 1.
  EXPECT_EQ(sites, (std::vector<int32_t>{1, 2, 3}));
  std::vector<int32_t> stops;
  d->GetStopCodonSites(stops);
  EXPECT_EQ(stops, (std::vector<int32_t>{2}));
  // The preparation must not leave this setting switched on in the shared data, or a later
  // analysis would treat stops differently.
  EXPECT_FALSE(d->StopCodonsAsMissing);
}

TEST(MLData, EmptyTaxaMessageNamesNineAndCountsTheRest) {
  std::vector<std::string> seqs(14, "----");
  seqs[0] = seqs[1] = "ACGT";
  auto d = BuildSeqData(Taxa(seqs), true, false);
  std::vector<int32_t> empty;
  // Indices 2 to 13 are the twelve taxa t3 to t14. Nine are named, up to t11, and the other three
  // are counted.
  for (int32_t i = 2; i < 14; ++i) empty.push_back(i);
  std::string text;
  TD_InputSeqData::BuildEmptyTaxaMessage(empty, AllTaxa(*d), text);
  EXPECT_EQ(text,
            "The following taxa have no data available for the selected analysis:\n"
            "\t\tt3\n\t\tt4\n\t\tt5\n\t\tt6\n\t\tt7\n\t\tt8\n\t\tt9\n\t\tt10\n\t\tt11\n"
            "\t\t+3 more\n"
            "Remove these taxa to allow the analysis to continue?");
}

TEST(MLData, EmptyTaxaDeclinedOrRemovedFromDataListAndUserTree) {
  auto d = BuildSeqData(Taxa({"ACGTA", "-----", "ACGTT", "ACCTT", "-----"}), true, false);
  auto& ui = test::RecordingUI();
  // The recorder is shared, so earlier entries must go before the log size is checked.
  ui.Clear();
  ui.QueueAnswer(mrNo);
  auto info = InfoFor(*d, dsoUseNuc | dsoPairwiseDeletion);
  std::vector<int32_t> sites;
  try {
    d->PrepareDataForMLAnalysis(info.get(), sites);
    ADD_FAILURE() << "declining went on";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "User aborted the analysis");
    EXPECT_TRUE(IsQuietStop(e));
  }
  ASSERT_EQ(ui.Log().size(), 1u);
  EXPECT_EQ(ui.Log()[0].Caption, "Disable unusable sequences?");

  ui.Clear();
  ui.QueueAnswer(mrYes);
  info = InfoFor(*d, dsoUseNuc | dsoPairwiseDeletion);
  // The tree names t2 and t5 as well, and both must be pruned along with their data.
  info->MyUserNewickTree = "((t1:1,t2:1):1,(t3:1,(t4:1,t5:1):1):1);";
  d->PrepareDataForMLAnalysis(info.get(), sites);
  EXPECT_TRUE(info->DataWasRemoved);
  EXPECT_EQ(info->NoOfSeqs, 3);
  EXPECT_EQ(info->MyOtuNames.Text(), "t1\r\nt3\r\nt4\r\n");
  ASSERT_EQ(info->MyUsedOtuInfos->size(), 3u);
  // t4 moves from index 3 to 2 once t2 is gone.
  EXPECT_EQ((*info->MyUsedOtuInfos)[2]->Name, "t4");
  EXPECT_FALSE(d->OtuInfos->GetInfo(1)->IsUsed);
  EXPECT_FALSE(d->OtuInfos->GetInfo(4)->IsUsed);
  EXPECT_EQ(info->MyUserNewickTree.find("t2"), std::string::npos);
  EXPECT_EQ(info->MyUserNewickTree.find("t5"), std::string::npos);
  EXPECT_NE(info->MyUserNewickTree.find("t4"), std::string::npos);
  // t5 is reported before t2: removing from the end leaves the indices of the taxa still to be
  // removed unchanged. Further messages may follow these two.
  const auto& messages = info->AnalysisSummary->ImportantMessages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(
      messages[0],
      "Warning: \"t5\" was removed from the input tree because sequence data is missing for that taxon");
  EXPECT_EQ(messages[1].rfind("Warning: \"t2\"", 0), 0u);
}

}  // namespace kest
