#pragma once
// The group names of an analysis's taxa (lines name=group) and its outgroup, kept in step over the taxa
// records and the outgroup marks of a tree list. The group "outgroup", in any case, marks outgroup taxa.
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest {

class TOtuInfo;
class TTreeList;

class TGroupInfo {
 public:
  explicit TGroupInfo(TTreeList* treeList = nullptr);
  ~TGroupInfo();
  TGroupInfo(const TGroupInfo&) = delete;
  TGroupInfo& operator=(const TGroupInfo&) = delete;

  // Copies the tree list's trees (into this info's list, or a new one that this info keeps), the lines,
  // and takes the source's taxa list (the same list).
  void Assign(const TGroupInfo& source);
  void SetTreeList(TTreeList* list);
  void SetOtuInfos(std::vector<TOtuInfo*>* otus) { OtuInfos = otus; }
  TTreeList* GetTreeList() const { return TreeList; }
  std::vector<TOtuInfo*>* GetOtuInfos() const { return OtuInfos; }

  // The tree list's taxa when it holds trees, else the taxa records, else 0.
  int Count() const;
  bool IsOutgroupMember(int index) const;
  std::vector<bool> GetOutgroupFlags() const;
  void SplitIngroupOutgroup(TStringList& ingroup, TStringList& outgroup) const;
  // A taxon that leaves the outgroup also loses its "=outgroup" line.
  void SetOutgroupMember(int index, bool flag);
  // The lines after the outgroup lines are refreshed.
  const TStringList& GetGroupNames();
  // Raises "Cannot set group names from empty list"; a name the tree list lacks raises "otu name not found
  // in tree list".
  void SetGroupNames(const TStringList& list);
  void SetOutgroupByNames(const TStringList& names);
  void ClearOutgroup();
  void ApplyOutgroupToTreeList();
  // Lines name=group; a name the tree list lacks raises "invalid taxon name in groups file".
  void LoadFromFile(const std::string& fileName);

  // The lines as they stand, without the refresh.
  TStringList GroupNames;

 private:
  bool TreeListHasTaxa() const;
  int TaxaCount() const;
  std::string TaxonName(int index) const;
  void RefreshOutgroupLines();
  void MarkTreeOutgroup(const TStringList& names);
  // The first taxon whose name equals the normalised text, without regard to case; null when none.
  TOtuInfo* FindTaxon(const std::string& name) const;
  int FindLine(const std::string& name) const;

  TTreeList* TreeList = nullptr;               // not owned unless it is FOwnedTreeList
  std::vector<TOtuInfo*>* OtuInfos = nullptr;  // not owned
  std::unique_ptr<TTreeList> FOwnedTreeList;
};

// "outgroup" without regard to case, after trimming.
bool IsOutgroupGroupName(const std::string& group);

}  // namespace kest
