#pragma once
// What the genes and domains dialog and the sequence data explorer do to the data set's genes, domains and
// site marks: the dialog's rows (each gene followed by its domains), the count of independent sites, new
// names, additions, insertions, edits, deletions, use and coding states, and the site-labels page's texts.
// The records stay the data set's; the rows only point at them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TD_InputSeqData;
class TDomainInfo;

// Check states of the dialog's images.
enum TCheckState : int32_t { csChecked = 0, csUnchecked = 1, csPartlyChecked = 2 };

// Checked when used without children; with children by how many of them are used; unchecked when unused.
TCheckState DomainUseState(const TDomainInfo& record);
// A record without children by its flag; a gene with children checked only when it and all are coding.
TCheckState DomainCodingState(const TDomainInfo& record);
// "1st Site", "2nd Site", "3rd Site" for a coding domain row, else empty.
std::string CodonStartText(const TDomainInfo& record);

constexpr const char* kNoSitesForGeneMessage = "Cannot add a new gene because there are no independent sites";
constexpr const char* kNoSitesForDomainMessage =
    "Cannot add a new domain because there are no independent sites";
constexpr const char* kSelectGeneFirstMessage = "To add a domain to a gene, please select a gene first";
constexpr const char* kCannotUnselectAllMessage = "Cannot unselect all data. Please resolve this issue";
constexpr const char* kGeneInGeneMessage = "cannot add a gene to a gene";
constexpr const char* kDomainInDomainMessage = "cannot add a domain to another domain";

class TGeneDomainModel {
 public:
  explicit TGeneDomainModel(TD_InputSeqData* data) : Data(data) {}
  TGeneDomainModel(const TGeneDomainModel&) = delete;
  TGeneDomainModel& operator=(const TGeneDomainModel&) = delete;

  // Once: every record becomes a domain, domains naming a gene get that gene (made when missing) as their
  // parent, genes widen over their domains. The call-back runs after each record.
  void LoadGenesDomains(const std::function<void()>& eachRecord = {});
  // Places a record that is already in the data set's collection (a child after its gene's children).
  void AddDomainInfo(TDomainInfo* record);
  void RemoveDomainInfo(TDomainInfo* record);
  void CountIndependentSites();
  std::string NextGeneName() const;
  std::string NextDomainName() const;
  int32_t IndexOf(const TDomainInfo* record) const;
  TDomainInfo* Row(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(Rows.size()); }

  // Add New Gene At The End / Add Domain (insert false), Insert Gene / Insert Domain (insert true, before
  // the row at selected; past the rows appends). Null with the refusal in message.
  TDomainInfo* AddNewRecord(bool gene, bool insert, int32_t selected, std::string& message);
  int32_t InsertPosition(int32_t selected) const;
  // The domain that Add Domain To Gene offers the editor; null (message) unless gene is a gene.
  std::unique_ptr<TDomainInfo> NewDomainForGene(TDomainInfo* gene, std::string& message) const;
  // The editor accepted the new child: it joins its gene, the collection and the rows.
  TDomainInfo* AddDomainToGene(std::unique_ptr<TDomainInfo> domain,
                               const std::function<void(TDomainInfo*)>& write);
  // Moves the record's marks to its new values (write puts them in), re-marks and widens its gene.
  void ApplyEdit(TDomainInfo* record, const std::function<void(TDomainInfo*)>& write);
  // The use toggle of a row's image: the record and its children.
  void ToggleUse(TDomainInfo* record);
  void ToggleIndependentsUsed();
  void ToggleIndependentCoding();
  // A record and its children leave the marks, the collection and the rows, and are freed.
  void DeleteRecord(TDomainInfo* record);
  // At least one row or the independent sites are used.
  bool CanClose() const;
  std::string CountText() const;

  // The explorer's commands at a site (0-based): the new record, or null with the refusal in message.
  std::unique_ptr<TDomainInfo> NewGeneAt(int32_t site, std::string& message) const;
  std::unique_ptr<TDomainInfo> NewDomainAt(int32_t site, std::string& message) const;
  // A new record the editor accepted (values written by write): its gene, marks, collection and rows.
  TDomainInfo* CommitNew(std::unique_ptr<TDomainInfo> record, const std::function<void(TDomainInfo*)>& write);
  // Sets the gene's range to first..last widened over its children; false when last is before first.
  static bool FitGeneToDomains(TDomainInfo* gene, int32_t first, int32_t last);

  // The site-labels page: "G(D)", "D", "G" or empty for a site; the label a key sets (false: not taken).
  std::string SiteGeneDomainText(int32_t site) const;
  static bool LabelForKey(char key, char& label);
  // True when the label of the site changed.
  bool TypeLabel(int32_t site, char key);

  TD_InputSeqData* Data;
  std::vector<TDomainInfo*> Rows;  // not owned
  int32_t NoOfIndependentSites = 0;
  int32_t IndependentCodingState = 0;
  bool Initialized = false;

 private:
  void MarkRange(TDomainInfo* record, TDomainInfo* mark);
  void MarkWithChildren(TDomainInfo* record);
  void SetChanged();
  bool HasGeneNamed(const std::string& name) const;
  bool HasDomainNamed(const std::string& name) const;
  TDomainInfo* Own(std::unique_ptr<TDomainInfo> record);
  void Forget(TDomainInfo* record);
};

}  // namespace kest
