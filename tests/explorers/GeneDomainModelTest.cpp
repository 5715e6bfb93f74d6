#include <gtest/gtest.h>

#include <algorithm>

#include "core/KestErrors.h"
#include "core/StringList.h"
#include "data/D_InputSeqData.h"
#include "explorers/GeneDomainModel.h"
#include "seqdata/SeqDataBuilder.h"

namespace kest {
namespace {

using test::TDomainSpec;

// Four taxa of 30 sites; every column differs from the next so that a lost or kept site shows.
std::unique_ptr<TD_InputSeqData> Data(const std::vector<TDomainSpec>& domains, bool coding = true) {
  const std::string a = "ACGTACGTACGTACGTACGTACGTACGTAC";
  std::string b = a, c = a, d = a;
  for (std::size_t i = 0; i < a.size(); i += 2) b[i] = 'G';
  for (std::size_t i = 1; i < a.size(); i += 3) c[i] = 'T';
  d[5] = 'A';
  return test::BuildSeqData({{"t1", a, ""}, {"t2", b, ""}, {"t3", c, ""}, {"t4", d, ""}}, true, coding,
                            domains);
}

std::vector<std::string> RowNames(const TGeneDomainModel& m) {
  std::vector<std::string> names;
  for (const TDomainInfo* r : m.Rows) names.push_back(r->IsGene ? "G:" + r->GeneName : r->Name);
  return names;
}

TEST(GeneDomainModel, NewNamesSkipTakenOnesIgnoringCase) {
  struct {
    std::vector<TDomainSpec> Domains;
    std::string Gene, Domain;
  } cases[] = {
      {{}, "Gene-1", "Domain-1"},
      {{{"d", "gene-1", 0, 3}}, "Gene-2", "Domain-1"},
      {{{"domain-1", "Gene-2", 0, 3}, {"x", "GENE-1", 4, 5}}, "Gene-3", "Domain-2"},
      {{{"Domain-2", "Gene-2", 0, 3}}, "Gene-1", "Domain-1"},
  };
  for (const auto& c : cases) {
    auto d = Data(c.Domains);
    TGeneDomainModel m(d.get());
    m.LoadGenesDomains();
    EXPECT_EQ(m.NextGeneName(), c.Gene);
    EXPECT_EQ(m.NextDomainName(), c.Domain);
  }
}

TEST(GeneDomainModel, LoadingMakesOneGenePerNameOverItsDomains) {
  auto d = Data({{"a1", "A", 0, 5}, {"free", "", 6, 8}, {"a2", "A", 20, 25}, {"b1", "a", 10, 12}});
  TGeneDomainModel m(d.get());
  int calls = 0;
  m.LoadGenesDomains([&] { ++calls; });
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(RowNames(m), (std::vector<std::string>{"G:A", "a1", "free", "a2", "G:a", "b1"}));
  const TDomainInfo* gene = m.Rows[0];
  EXPECT_EQ(gene->Children.size(), 2u);
  EXPECT_EQ(gene->FromSite, 0);
  EXPECT_EQ(gene->ToSite, 25);  // covers both of its domains
  EXPECT_EQ(m.Rows[2]->ParentGene, nullptr);
  EXPECT_EQ(m.Rows[3]->ParentGene, gene);
  EXPECT_EQ(m.NoOfIndependentSites, 30 - 6 - 3 - 6 - 3);
  EXPECT_TRUE(d->DomainMarks->IsDirty);
  // The genes join the data set's collection; loading again changes nothing.
  EXPECT_EQ(d->NoOfDomains(), 6);
  m.LoadGenesDomains();
  EXPECT_EQ(m.Count(), 6);
  EXPECT_EQ(m.CountText(), "6 genes/domains");
}

TEST(GeneDomainModel, AddsAreRefusedWithoutIndependentSites) {
  auto d = Data({{"a1", "A", 0, 14}, {"a2", "A", 15, 29}});
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();
  ASSERT_EQ(m.NoOfIndependentSites, 0);
  struct {
    bool Gene, Insert;
    const char* Message;
  } cases[] = {{true, false, kNoSitesForGeneMessage},
               {true, true, kNoSitesForGeneMessage},
               {false, false, kNoSitesForDomainMessage},
               {false, true, kNoSitesForDomainMessage}};
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(m.AddNewRecord(c.Gene, c.Insert, 0, message), nullptr);
    EXPECT_EQ(message, c.Message);
  }
  EXPECT_EQ(m.Count(), 3);
  // A domain for a gene is still offered (its sites come from the editor).
  std::string message;
  auto child = m.NewDomainForGene(m.Rows[0], message);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Name, "Domain-1");
  EXPECT_EQ(child->GeneName, "A");
  EXPECT_EQ(m.NewDomainForGene(m.Rows[1], message), nullptr);
  EXPECT_EQ(message, kSelectGeneFirstMessage);
}

TEST(GeneDomainModel, NewRecordsAndWhereInsertionsLand) {
  auto d = Data({{"a1", "A", 0, 3}, {"a2", "A", 4, 7}, {"free", "", 8, 9}});
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();  // rows: A, a1, a2, free
  struct {
    int Selected;
    int Position;
  } positions[] = {{0, 0}, {1, 0}, {2, 0}, {3, 3}, {4, 4}, {9, 4}};
  for (const auto& p : positions) EXPECT_EQ(m.InsertPosition(p.Selected), p.Position) << p.Selected;
  std::string message;
  TDomainInfo* g = m.AddNewRecord(true, true, 2, message);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(RowNames(m), (std::vector<std::string>{"G:Gene-1", "G:A", "a1", "a2", "free"}));
  EXPECT_TRUE(g->IsUsed);
  EXPECT_TRUE(g->IsCoding);
  EXPECT_EQ(g->NoOfSites(), -1);
  TDomainInfo* dom = m.AddNewRecord(false, false, 0, message);
  ASSERT_NE(dom, nullptr);
  EXPECT_EQ(m.Rows.back(), dom);
  EXPECT_EQ(dom->Name, "Domain-1");
  // With the Independents row selected the new record is appended.
  TDomainInfo* appended = m.AddNewRecord(true, true, m.Count(), message);
  EXPECT_EQ(appended, m.Rows.back());
  EXPECT_EQ(d->NoOfDomains(), 4 + 3);
}

TEST(GeneDomainModel, AChildNeedsItsGeneAmongTheRows) {
  auto d = Data({{"a1", "A", 0, 3}, {"free", "", 8, 9}});
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();
  TDomainInfo stray;
  TDomainInfo other;
  stray.ParentGene = &other;
  try {
    m.AddDomainInfo(&stray);
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "gene domain dialog missing parent domain info");
  }
  // A new child of a gene lands after the gene's other children, through the editor's values.
  std::string message;
  auto child = m.NewDomainForGene(m.Rows[0], message);
  TDomainInfo* c = m.AddDomainToGene(std::move(child), [](TDomainInfo* r) {
    r->FromSite = 4;
    r->ToSite = 6;
  });
  EXPECT_EQ(RowNames(m), (std::vector<std::string>{"G:A", "a1", "Domain-1", "free"}));
  EXPECT_EQ(d->DomainMarks->GetDomainMark(5), c);
  EXPECT_EQ(m.Rows[0]->ToSite, 6);
  EXPECT_EQ(m.NoOfIndependentSites, 30 - 7 - 2);
}

TEST(GeneDomainModel, UseAndCodingStatesOfGenes) {
  auto d = Data({{"a1", "A", 0, 3, true}, {"a2", "A", 4, 7, false}});
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();
  TDomainInfo* gene = m.Rows[0];
  TDomainInfo* a1 = m.Rows[1];
  TDomainInfo* a2 = m.Rows[2];
  EXPECT_EQ(DomainUseState(*gene), csChecked);
  EXPECT_EQ(DomainCodingState(*gene), csPartlyChecked);
  EXPECT_EQ(DomainCodingState(*a2), csUnchecked);
  EXPECT_EQ(CodonStartText(*a1), "1st Site");
  EXPECT_EQ(CodonStartText(*a2), "");
  m.ToggleUse(a2);
  EXPECT_EQ(DomainUseState(*gene), csPartlyChecked);
  m.ToggleUse(gene);  // off, with every domain
  EXPECT_FALSE(a1->IsUsed);
  EXPECT_FALSE(a2->IsUsed);
  EXPECT_EQ(DomainUseState(*gene), csUnchecked);
  // Nothing used: the independent sites must stay on for the dialog to close.
  EXPECT_TRUE(m.CanClose());
  m.ToggleIndependentsUsed();
  EXPECT_FALSE(m.CanClose());
  m.ToggleUse(a1);
  EXPECT_TRUE(m.CanClose());
  m.ToggleIndependentCoding();
  EXPECT_EQ(m.IndependentCodingState, 1);
  m.ToggleIndependentCoding();
  EXPECT_EQ(m.IndependentCodingState, 0);
}

TEST(GeneDomainModel, DeletingAGeneFreesItsDomainsSites) {
  auto d = Data({{"a1", "A", 0, 3}, {"a2", "A", 6, 9}, {"b", "", 12, 14}});
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();
  const int32_t before = m.NoOfIndependentSites;
  TDomainInfo* gene = m.Rows[0];
  d->CurDomain = m.Rows[1];
  m.DeleteRecord(gene);
  EXPECT_EQ(m.NoOfIndependentSites, before + 8);
  EXPECT_EQ(RowNames(m), (std::vector<std::string>{"b"}));
  EXPECT_EQ(d->NoOfDomains(), 1);
  EXPECT_EQ(d->CurDomain, nullptr);
  for (int32_t s = 0; s < 10; ++s) EXPECT_EQ(d->DomainMarks->GetDomainMark(s), nullptr);
  m.DeleteRecord(m.Rows[0]);
  EXPECT_EQ(m.CountText(), "0 genes/domains");
}

TEST(GeneDomainModel, SitePopupRecordsAndEditsThatWidenTheGene) {
  auto d = Data({{"a1", "A", 10, 12}});
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();
  TDomainInfo* geneA = m.Rows[0];
  std::string message;
  // A site of a gene's domain is the gene's too.
  EXPECT_EQ(m.NewGeneAt(11, message), nullptr);
  EXPECT_EQ(message, kGeneInGeneMessage);
  EXPECT_EQ(m.NewDomainAt(11, message), nullptr);
  EXPECT_EQ(message, kDomainInDomainMessage);

  auto gene = m.NewGeneAt(2, message);
  ASSERT_NE(gene, nullptr);
  EXPECT_EQ(gene->GeneName, "Gene-1");
  TDomainInfo* g = m.CommitNew(std::move(gene), [](TDomainInfo* r) {
    r->FromSite = 0;
    r->ToSite = 5;
  });
  EXPECT_EQ(m.Rows.back(), g);
  EXPECT_EQ(d->DomainMarks->GetDomainMark(5), g);
  EXPECT_EQ(m.NoOfIndependentSites, 30 - 3 - 6);

  auto domain = m.NewDomainAt(3, message);
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->ParentGene, g);
  EXPECT_EQ(domain->GeneName, "Gene-1");
  TDomainInfo* child = m.CommitNew(std::move(domain), [](TDomainInfo*) {});
  EXPECT_EQ(m.IndexOf(child), m.IndexOf(g) + 1);
  EXPECT_TRUE(g->HasChild(child));
  // The domain edited beyond its gene widens the gene.
  m.ApplyEdit(child, [](TDomainInfo* r) {
    r->FromSite = 3;
    r->ToSite = 8;
  });
  EXPECT_EQ(g->FromSite, 3);
  EXPECT_EQ(g->ToSite, 8);
  EXPECT_EQ(d->DomainMarks->GetDomainMark(8), child);
  EXPECT_EQ(geneA->ToSite, 12);
  EXPECT_TRUE(TGeneDomainModel::FitGeneToDomains(g, 3, 4));
  EXPECT_FALSE(TGeneDomainModel::FitGeneToDomains(g, 5, 4));
}

TEST(GeneDomainModel, SiteLabelsPageTextsAndKeys) {
  auto d = Data({{"D", "G", 0, 3}, {"lone", "", 4, 5}});
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();
  EXPECT_EQ(m.SiteGeneDomainText(1), "G(D)");
  EXPECT_EQ(m.SiteGeneDomainText(4), "lone");
  EXPECT_EQ(m.SiteGeneDomainText(9), "");
  struct {
    char Key;
    bool Changed;
    char Label;
  } keys[] = {{'x', true, 'x'}, {'x', false, 'x'}, {'#', false, 'x'}, {'7', true, '7'},
              {'_', true, ' '}, {'_', false, ' '}, {'*', true, '*'},  {' ', true, ' '}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.Key);
    EXPECT_EQ(m.TypeLabel(6, k.Key), k.Changed);
    EXPECT_EQ(d->DomainMarks->GetLabel(6), k.Label);
    EXPECT_EQ(d->DomainMarks->HasSiteLabels(), k.Label != ' ');
  }
}

TEST(GeneDomainModel, ChoicesReachTheDataSubsetOfAnAnalysis) {
  auto d = Data({{"a1", "A", 0, 8}, {"a2", "A", 9, 17}, {"b", "", 18, 23}}, false);
  TGeneDomainModel m(d.get());
  m.LoadGenesDomains();
  const auto prepare = [&] {
    TSeqBlockList seqs;
    std::vector<TOtuInfo*> taxa;
    for (auto& o : d->OtuInfos->OtuList) taxa.push_back(o.get());
    int32_t nTaxa = 0, nSites = 0;
    std::vector<int32_t> sites;
    d->PrepareSequencesForAnalysis(dsoUseNuc | dsoPairwiseDeletion, seqs, taxa, nTaxa, nSites, nullptr, "",
                                   -1, sites);
    EXPECT_EQ(static_cast<int32_t>(sites.size()), nSites);
    return sites;
  };
  const auto range = [](int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t s = from; s <= to; ++s) v.push_back(s + 1);
    return v;
  };
  EXPECT_EQ(prepare(), range(0, 29));
  m.ToggleUse(m.Row(2));  // a2 off
  std::vector<int32_t> expected = range(0, 8);
  for (int32_t s : range(18, 29)) expected.push_back(s);
  EXPECT_EQ(prepare(), expected);
  m.ToggleIndependentsUsed();  // the sites of no gene or domain (25..30) go too
  std::vector<int32_t> noIndependents = range(0, 8);
  for (int32_t s : range(18, 23)) noIndependents.push_back(s);
  EXPECT_EQ(prepare(), noIndependents);
  m.ToggleIndependentsUsed();
  m.ToggleUse(m.Row(2));
  // Unlabelled sites off: only the labelled ones remain, and the rest draw as unused.
  std::string errors;
  ASSERT_TRUE(d->DomainMarks->AddLabelsFromList('k', "2,20,30", errors));
  d->SetMarksHideUnlabelled(true);
  EXPECT_EQ(prepare(), (std::vector<int32_t>{2, 20, 30}));
  EXPECT_TRUE(d->IsDisplaySiteUsed(1));
  EXPECT_FALSE(d->IsDisplaySiteUsed(0));
  d->SetUseUnlabeledSites(true);
  EXPECT_TRUE(d->IsDisplaySiteUsed(0));
}

TEST(GeneDomainModel, LabelsFromASiteList) {
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(500);
  struct {
    const char* List;
    bool Ok;
    std::vector<int> Labelled;  // 1-based
    const char* Errors;
  } cases[] = {
      {",,3, 5,,", true, {3, 5}, ""},
      {"3,x,900", false, {3}, "\r\nx is not a valid integer\r\n900 is not a valid site number"},
      {" 0 , 500 ", false, {500}, "\r\n0 is not a valid site number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.List);
    marks.ClearSiteLabels();
    std::string errors;
    EXPECT_EQ(marks.AddLabelsFromList('q', c.List, errors), c.Ok);
    EXPECT_EQ(errors, c.Errors);
    std::vector<int> labelled;
    for (int s = 0; s < 500; ++s)
      if (marks.GetLabel(s) == 'q') labelled.push_back(s + 1);
    EXPECT_EQ(labelled, c.Labelled);
    EXPECT_EQ(marks.LabelledCount, static_cast<int32_t>(c.Labelled.size()));
  }
  std::string errors;
  try {
    marks.AddLabelsFromList('#', "1", errors);
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "site label must be one of A-z a-z 0-9 * + - _");
  }
}

}  // namespace
}  // namespace kest
