#pragma once
// Genes and domains (named site ranges that can be switched on and off, coding with a codon start, genes
// holding domains), their collection, and the per-site marks: each site's gene or domain and label.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "data/SiteAttributes.h"
#include "data/SiteLabel.h"

namespace kest {

class TBinaryWriter;

class TDomainInfo {
 public:
  TDomainInfo() = default;
  TDomainInfo(const TDomainInfo&) = delete;
  TDomainInfo& operator=(const TDomainInfo&) = delete;

  // Not Children or ParentGene.
  void Assign(const TDomainInfo& source);
  bool IsDomain() const { return !IsGene; }
  void SetIsDomain(bool on) { IsGene = !on; }
  // -1 while a bound is undefined.
  int32_t NoOfSites() const;
  // The one codon-position attribute of the site (non-coding, first, second or third position).
  TSiteAttrMask GetCodonPositionAttr(int32_t site) const;
  std::string StatusText() const;
  std::string RangeText() const;
  std::string SummaryLine() const;
  // Widens a gene over its children; never narrows it.
  void ExtendToChildren();
  // 1 not used (or no child used), 0 used with all children used, 2 some children used.
  int32_t ChildrenUsedState() const;
  bool HasChild(const TDomainInfo* record) const;
  bool ParentHasChild(const TDomainInfo* record) const;
  bool IsParent(const TDomainInfo* record) const { return record != nullptr && ParentGene == record; }
  void WriteSessionRecord(TBinaryWriter& out) const;

  std::string Name;
  std::string GeneName;
  bool IsGene = false;
  bool IsCoding = false;
  int32_t CodonStart = 0;  // 0, 1 or 2
  int32_t FromSite = -1;
  int32_t ToSite = -1;  // inclusive
  bool IsUsed = true;
  std::vector<TDomainInfo*> Children;  // not owned
  TDomainInfo* ParentGene = nullptr;   // not owned
};

class TAllDomainInfo {
 public:
  TAllDomainInfo() = default;
  TAllDomainInfo(const TAllDomainInfo&) = delete;
  TAllDomainInfo& operator=(const TAllDomainInfo&) = delete;

  void Clear() { Items.clear(); }
  int32_t Add(std::unique_ptr<TDomainInfo> record);
  TDomainInfo* GetItem(int32_t index) const;
  TDomainInfo* operator[](int32_t index) const { return GetItem(index); }
  int32_t IndexOf(const TDomainInfo* record) const;
  int32_t NoOfDomains() const { return static_cast<int32_t>(Items.size()); }
  // Domains only (genes do not count), ignoring case.
  bool HasDomainNamed(const std::string& name) const;
  std::string NextDefaultDomainName() const;
  void MarkAllUnused();
  TStringList SummaryLines() const;

  std::vector<std::unique_ptr<TDomainInfo>> Items;
};

class TAllSiteDomainMark {
 public:
  TAllSiteDomainMark() = default;
  TAllSiteDomainMark(const TAllSiteDomainMark&) = delete;
  TAllSiteDomainMark& operator=(const TAllSiteDomainMark&) = delete;

  // Once; reported (help context -1) when sites are already present.
  void SetNoOfSites(int32_t n);

  // Null for an unassigned site or one outside the sites.
  TDomainInfo* GetDomainMark(int32_t site) const;
  TDomainInfo* operator[](int32_t site) const { return GetDomainMark(site); }
  void SetDomainMark(int32_t site, TDomainInfo* record);
  void ClearDomainMarks();
  bool HasCodingSites() const;
  int32_t NoOfSitesWithoutDomain();
  int32_t NoOfDomainRuns() const;

  bool IsSiteUsed(int32_t site) const;
  bool IsSiteUsedWithSymbol(int32_t site, bool checkSymbol) const;
  bool IsSiteUsedAndUnlabelled(int32_t site) const;

  void SetSiteLabel(int32_t site, char label);
  // The label object's character when there is one, else the label with a blank shown as "_".
  char GetSiteLabelChar(int32_t site) const;
  // The raw label; a blank for none.
  char GetLabel(int32_t site) const;
  bool HasSiteLabels() const { return LabelledCount > 0; }
  bool HasSiteLabelObject(int32_t site) const;
  void ClearSiteLabels();
  // Parses the site-label editor's texts: raises for an invalid label character or an unsplittable text;
  // bad pieces go into errorText, one per line. False when a piece was not a number.
  bool ParseSiteLabels(char label, const std::string& siteList, std::string& errorText);
  // Labels the listed 1-based sites (comma-separated; leading and trailing commas ignored). Raises for an
  // invalid label character or an unsplittable list; every bad entry goes into errors, one per line, and
  // makes the result false while the valid entries are still labelled.
  bool AddLabelsFromList(char label, const std::string& siteList, std::string& errors);

  int32_t NoOfLabelSymbols() const { return LabelSymbols ? LabelSymbols->Count() : 0; }
  char GetLabelSymbol(int32_t index) const;
  bool IsLabelSymbolUsed(char symbol) const;
  void SetLabelSymbolUsed(char symbol, bool used);
  void SetUsedLabelSymbols(const TStringList* symbols);

  void WriteSessionRecord(TBinaryWriter& out) const;

  std::vector<std::unique_ptr<TSiteLabel>> SiteLabelObjects;
  std::vector<TDomainInfo*> Marks;  // not owned
  std::string Labels;               // one character per site; " " = none
  int32_t NoOfSites = 0;
  bool IsDirty = false;
  bool UnassignedSitesUsed = true;
  int32_t UnassignedCount = -1;
  int32_t LabelledCount = 0;
  // One-character entries in order of first use; each entry's object is its used flag (0 or 1).
  std::unique_ptr<TStringList> LabelSymbols;
  bool UseUnlabelledSites = true;

 private:
  bool ValidSite(int32_t site) const { return site >= 0 && site < NoOfSites; }
  // Hands each valid listed site (0-based) to take; each bad entry goes into errors after lineBreak. False
  // for an entry that is no number, and with rangeFails for one outside the sites.
  bool ForEachListedSite(char label, const std::string& siteList, const char* lineBreak, bool rangeFails,
                         std::string& errors, const std::function<void(int32_t)>& take) const;
};

}  // namespace kest
