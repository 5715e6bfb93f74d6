/*
 * Checks the records that tie sites to domains, genes and labels. TDomainInfo describes one range,
 * TAllDomainInfo holds a list of them, and TAllSiteDomainMark links each site to a domain and a
 * label and decides from both whether the site is used. The number of sites is set before anything
 * is marked. Sites count from 0 in calls, but from 1 in texts that people read or type.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "data/DomainInfo.h"

namespace kest {

namespace {

// Both ends are inclusive and counted from 0, and so is codonStart.
std::unique_ptr<TDomainInfo> Range(const std::string& name, int32_t from, int32_t to, bool coding = true,
                                   int32_t codonStart = 0) {
  auto d = std::make_unique<TDomainInfo>();
  d->Name = name;
  d->FromSite = from;
  d->ToSite = to;
  d->IsCoding = coding;
  d->CodonStart = codonStart;
  return d;
}

// Writes the low byte first: 2 gives the bytes 02 00 00 00. The cast to unsigned keeps the shift
// well defined for negative values.
std::string Int32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace

TEST(DomainInfo, CodonPositionOfASite) {
  auto start0 = Range("d", 10, 20, true, 0);
  EXPECT_EQ(start0->GetCodonPositionAttr(10), SiteAttrBit(saFirstPos));
  EXPECT_EQ(start0->GetCodonPositionAttr(11), SiteAttrBit(saSecondPos));
  EXPECT_EQ(start0->GetCodonPositionAttr(12), SiteAttrBit(saThirdPos));
  EXPECT_EQ(start0->GetCodonPositionAttr(13), SiteAttrBit(saFirstPos));
  // The start is the offset of the first site that begins a codon. With 1, site 10 is the last
  // base of a codon begun earlier and site 11 opens a new one.
  auto start1 = Range("d", 10, 20, true, 1);
  EXPECT_EQ(start1->GetCodonPositionAttr(10), SiteAttrBit(saThirdPos));
  EXPECT_EQ(start1->GetCodonPositionAttr(11), SiteAttrBit(saFirstPos));
  auto nc = Range("d", 10, 20, false);
  for (int32_t s : {10, 11, 12}) EXPECT_EQ(nc->GetCodonPositionAttr(s), SiteAttrBit(saNonCoding));
}

TEST(DomainInfo, TextsAndCounts) {
  TDomainInfo fresh;
  // An unset range gives -1, so it cannot be taken for an empty one.
  EXPECT_EQ(fresh.NoOfSites(), -1);
  EXPECT_EQ(fresh.RangeText(), "(Undefined)");
  auto d = Range("exon1", 0, 9, true, 1);
  EXPECT_EQ(d->NoOfSites(), 10);
  EXPECT_EQ(d->RangeText(), "(1 - 10)");
  // The text counts from 1, so a codon start of 1 reads as 2. A non-coding domain shows none.
  EXPECT_EQ(d->StatusText(), "active Coding; CodonStart = 2;");
  d->IsUsed = false;
  d->IsCoding = false;
  EXPECT_EQ(d->StatusText(), "inactive ");
  // The name is filled up to 20 characters, here 5 letters and 15 blanks.
  EXPECT_EQ(d->SummaryLine(),
            "Domain:  exon1" + std::string(15, ' ') + " " + std::string(12, ' ') + "(1 - 10) inactive ");
  // A gene goes by its gene name.
  auto gene = Range("", 0, 9, false);
  gene->IsGene = true;
  gene->GeneName = "geneA";
  EXPECT_EQ(gene->SummaryLine(),
            "Gene:    geneA" + std::string(15, ' ') + " " + std::string(12, ' ') + "(1 - 10) active ");
}

TEST(DomainInfo, GenesAndChildren) {
  auto gene = Range("g", 5, 6);
  gene->IsGene = true;
  auto a = Range("a", 2, 4), b = Range("b", 8, 12);
  gene->Children = {a.get(), b.get()};
  // Only a is given the link up. ParentHasChild goes through the caller's own ParentGene, so a
  // finds its sibling b, but b does not find a although the gene lists both.
  a->ParentGene = gene.get();
  // The range 5 to 6 grows to the lowest start and the highest end among the children.
  gene->ExtendToChildren();
  EXPECT_EQ(gene->FromSite, 2);
  EXPECT_EQ(gene->ToSite, 12);
  a->IsUsed = false;
  // 2 means that some children are used, 1 that none is and 0 that all are.
  EXPECT_EQ(gene->ChildrenUsedState(), 2);
  b->IsUsed = false;
  EXPECT_EQ(gene->ChildrenUsedState(), 1);
  a->IsUsed = b->IsUsed = true;
  EXPECT_EQ(gene->ChildrenUsedState(), 0);
  EXPECT_TRUE(a->ParentHasChild(b.get()));
  EXPECT_TRUE(a->IsParent(gene.get()));
  EXPECT_FALSE(b->ParentHasChild(a.get()));
}

TEST(AllDomainInfo, NextDefaultDomainNameCountsDomainsOnly) {
  TAllDomainInfo all;
  all.Add(Range("Domain-1", 0, 1));
  all.Add(Range("domain-2", 2, 3));
  auto gene = Range("Domain-3", 4, 5);
  gene->IsGene = true;
  all.Add(std::move(gene));
  // Case is ignored, so domain-2 makes 2 a taken number. The gene's name does not count, which
  // leaves 3 free.
  EXPECT_EQ(all.NextDefaultDomainName(), "Domain-3");
  EXPECT_TRUE(all.HasDomainNamed("DOMAIN-1"));
  EXPECT_FALSE(all.HasDomainNamed("Domain-3"));
  EXPECT_EQ(all.IndexOf(all.GetItem(1)), 1);
  all.MarkAllUnused();
  EXPECT_FALSE(all.GetItem(0)->IsUsed);
  // An empty slot must not stop the summary. It gets a line of its own, numbered from 1, so index
  // 3 reads #4.
  all.Items.push_back(nullptr);
  EXPECT_EQ(all.SummaryLines()[3], "domain info #4 is nil");
}

TEST(SiteDomainMark, ParsingASiteList) {
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(10);
  std::string errors;
  // Empty items are skipped and blanks around a number ignored. The call returns false because of
  // x and 99, yet sites 3 and 5 are labelled, so false does not mean that nothing changed.
  EXPECT_FALSE(marks.ParseSiteLabels('a', ",,3, 5,x,99,", errors));
  EXPECT_TRUE(marks.HasSiteLabelObject(2));
  EXPECT_TRUE(marks.HasSiteLabelObject(4));
  EXPECT_EQ(marks.LabelledCount, 2);
  EXPECT_EQ(errors, "\nx is not a valid integer\n99 is not a valid site number");
  EXPECT_EQ(marks.GetSiteLabelChar(2), 'a');
  EXPECT_EQ(marks.GetSiteLabelChar(3), '_');
  errors.clear();
  EXPECT_TRUE(marks.ParseSiteLabels('b', "3", errors));  // replaces the object; the count stays
  EXPECT_EQ(marks.GetSiteLabelChar(2), 'b');
  EXPECT_EQ(marks.LabelledCount, 2);
  EXPECT_THROW(marks.ParseSiteLabels('#', "1", errors), EKestError);
  marks.ClearSiteLabels();
  EXPECT_FALSE(marks.HasSiteLabels());
  EXPECT_FALSE(marks.HasSiteLabelObject(2));
}

TEST(SiteDomainMark, LabelsAndSymbols) {
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(4);
  marks.SetSiteLabel(1, 'A');
  marks.SetSiteLabel(1, 'B');
  EXPECT_EQ(marks.LabelledCount, 1);
  marks.SetSiteLabel(2, 'a');
  // A blank takes the label away, which leaves only the one on site 2 in the count.
  marks.SetSiteLabel(1, ' ');
  EXPECT_EQ(marks.LabelledCount, 1);
  marks.SetSiteLabel(2, ' ');
  EXPECT_EQ(marks.LabelledCount, 0);
  ASSERT_EQ(marks.NoOfLabelSymbols(), 3);  // symbols stay, told apart by case
  EXPECT_EQ(marks.GetLabelSymbol(2), 'a');
  EXPECT_TRUE(marks.IsLabelSymbolUsed('B'));
  TStringList only{"a"};
  marks.SetUsedLabelSymbols(&only);
  EXPECT_FALSE(marks.IsLabelSymbolUsed('A'));
  EXPECT_TRUE(marks.IsLabelSymbolUsed('a'));
  marks.SetUsedLabelSymbols(nullptr);
  // A null list takes a out of use as well, rather than leaving the earlier choice in force.
  EXPECT_FALSE(marks.IsLabelSymbolUsed('a'));
  EXPECT_THROW(marks.SetNoOfSites(5), std::exception);
}

TEST(SiteDomainMark, UseOfSites) {
  TAllDomainInfo all;
  TDomainInfo* on = all.GetItem(all.Add(Range("on", 0, 1)));
  TDomainInfo* off = all.GetItem(all.Add(Range("off", 2, 2)));
  off->IsUsed = false;
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(4);
  marks.SetDomainMark(0, on);
  marks.SetDomainMark(1, on);
  marks.SetDomainMark(2, off);
  EXPECT_TRUE(marks.IsSiteUsed(0));
  EXPECT_FALSE(marks.IsSiteUsed(2));
  EXPECT_TRUE(marks.IsSiteUsed(3));
  // Site 4 is past the end: the answer is false, not an exception.
  EXPECT_FALSE(marks.IsSiteUsed(4));
  marks.UnassignedSitesUsed = false;
  EXPECT_FALSE(marks.IsSiteUsed(3));
  marks.SetSiteLabel(1, 'x');
  // A used domain is now not enough: site 0 has no label and falls out, while site 1 has x and
  // stays.
  marks.UseUnlabelledSites = false;
  EXPECT_FALSE(marks.IsSiteUsed(0));
  EXPECT_TRUE(marks.IsSiteUsed(1));
  EXPECT_TRUE(marks.IsSiteUsedWithSymbol(1, true));
  marks.SetLabelSymbolUsed('x', false);
  // With true the label's symbol must be in use too; with false that is ignored.
  EXPECT_FALSE(marks.IsSiteUsedWithSymbol(1, true));
  EXPECT_TRUE(marks.IsSiteUsedWithSymbol(1, false));
  EXPECT_FALSE(marks.IsSiteUsedAndUnlabelled(1));
  EXPECT_EQ(marks.NoOfSitesWithoutDomain(), 1);
  // A run is a stretch of sites with the same domain, even one that is off: sites 0-1 and site 2.
  // Site 3 has no domain and adds none.
  EXPECT_EQ(marks.NoOfDomainRuns(), 2);
  EXPECT_TRUE(marks.HasCodingSites());
  marks.SetDomainMark(3, on);  // the cached count follows the change
  EXPECT_EQ(marks.NoOfSitesWithoutDomain(), 0);
  EXPECT_EQ(marks.NoOfDomainRuns(), 3);
  EXPECT_EQ(marks.GetDomainMark(-1), nullptr);
}

TEST(SiteDomainMark, SessionRecordLayout) {
  TAllDomainInfo all;
  TDomainInfo* gene = all.GetItem(all.Add(Range("ex", 0, 0, true, 2)));
  gene->GeneName = "g";
  TAllSiteDomainMark marks;
  marks.SetNoOfSites(3);
  marks.SetDomainMark(0, gene);
  marks.SetDomainMark(2, gene);  // one record, two runs: written twice
  marks.SetSiteLabel(1, 'q');
  marks.IsDirty = false;
  std::ostringstream out;
  TBinaryWriter w(out);
  marks.WriteSessionRecord(w);
  // Texts carry their length first. The 2 after the pair of single bytes is the codon start, and
  // the zeros that follow are the range. Both copies keep the range 0 to 0, although the second
  // run is at site 2.
  const std::string record = Int32(2) + "ex" + Int32(1) + "g" + std::string("\0\1", 2) + Int32(2) + Int32(0) +
                             Int32(0) + std::string(1, '\1');
  // After the 2 runs come the 3 sites with one label character each, a blank where there is none.
  // The symbols close the record as text, 3 characters long with the line end.
  const std::string expected =
      Int32(2) + record + record + Int32(3) + " q " + std::string("\0\1", 2) + Int32(1) + Int32(3) + "q\r\n";
  EXPECT_EQ(out.str(), expected);
}

}  // namespace kest
