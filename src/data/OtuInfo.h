#pragma once
// One taxon of the active data (name, flags, data, sort key, sampling information) and the ordered
// collection of all taxa of a data set, with selection, grouping, sorting and its session record.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "data/GeographicalInfo.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;
class TLongintList;
class TTipDate;

// The comma-joined lists of names in session files; an item may hold commas.
constexpr char kSessionListComma = '\x1F';
std::string JoinSessionList(const std::vector<std::string>& items);
std::vector<std::string> SplitSessionList(const std::string& text);

// Attribute codes of the regrouping command.
enum TOtuGroupAttribute {
  gaGroup = 0,
  gaSpecies,
  gaPopulation,
  gaContinent,
  gaCountry,
  gaCity,
  gaYear,
  gaMonth,
  gaDay,
  gaTime
};
// "Group", "Species", ... "Time": the captions of the codes, in code order.
extern const char* const OtuGroupAttributeCaptions[10];

class TOtuInfo {
 public:
  TOtuInfo();
  TOtuInfo(const TOtuInfo&) = delete;
  TOtuInfo& operator=(const TOtuInfo&) = delete;

  // Copies the fields and the data pointers (the copy borrows the data); not SortKey.
  void Assign(const TOtuInfo& source);
  void AssignGeographicalInfo(const TGeographicalInfo& info) { GeoInfo->Assign(info); }

  const std::string& GetGpName() const { return GeoInfo->Group; }
  const std::string& GetSpecies() const { return GeoInfo->Species; }
  const std::string& GetPopulation() const { return GeoInfo->Population; }
  const std::string& GetContinent() const { return GeoInfo->Continent; }
  const std::string& GetCountry() const { return GeoInfo->Country; }
  const std::string& GetCity() const { return GeoInfo->City; }
  int16_t GetYear() const { return GeoInfo->Year; }
  uint8_t GetMonth() const { return GeoInfo->Month; }
  uint8_t GetDay() const { return GeoInfo->Day; }
  double GetSamplingTime() const { return GeoInfo->SamplingTime; }
  bool HasGeographicalInfo() const { return GeoInfo->HasAnyInfo(); }
  bool HasCompleteDate() const { return GeoInfo->HasCompleteDate(); }
  // Raise EKestError for a text that the metadata suffix cannot carry.
  void SetGpName(const std::string& name);
  void SetSpecies(const std::string& name);
  void SetPopulation(const std::string& name);

  // Raises when the tip date names another taxon.
  void SetTipDate(const TTipDate& tipDate);
  void SetGroupFromAttribute(int32_t code);

  // The data as sequence characters (0-terminated) or as a row of distances indexed by Id.
  char* Sequence() const { return static_cast<char*>(Data); }
  double* Distances() const { return static_cast<double*>(Data); }
  // This record keeps the data it is given and points Data at them.
  void SetSequenceData(const std::string& characters);
  void SetDistanceRow(std::vector<double> row);
  // The row at first of a square the taxa of a data set share; the square lives as long as any of its rows.
  void SetDistanceRow(std::shared_ptr<double[]> square, std::size_t first);
  // A zero-filled translated buffer of count characters, kept by this record; replaces any earlier one.
  void AllocTranslatedData(std::size_t count);
  void ReleaseTranslatedData();

  int32_t Id = -1;
  std::string Name;
  // The whole title of a FASTA record, whose first word is the name; empty for other files.
  std::string Title;
  Extended SortKey = 0;
  std::string InitialGroup;
  bool IsUsed = false;
  bool IsHidden = false;
  void* Data = nullptr;            // borrowed unless set through SetSequenceData / SetDistanceRow
  char* TranslatedData = nullptr;  // borrowed unless allocated here
  bool IsOutgroup = false;
  std::unique_ptr<TGeographicalInfo> GeoInfo;

 private:
  std::unique_ptr<char[]> FSequence;
  std::vector<double> FDistances;
  std::shared_ptr<double[]> FDistanceSquare;
  std::unique_ptr<char[]> FTranslated;
};

// The flags of FindAvailableAttributes, in its order.
struct TAvailableAttributes {
  bool Group = false, Species = false, Population = false, Continent = false, Country = false, City = false,
       CompleteDate = false, Month = false, Day = false, Year = false;
};

class TAllOtuInfo {
 public:
  TAllOtuInfo() = default;
  TAllOtuInfo(const TAllOtuInfo&) = delete;
  TAllOtuInfo& operator=(const TAllOtuInfo&) = delete;
  TAllOtuInfo(TAllOtuInfo&&) = default;
  TAllOtuInfo& operator=(TAllOtuInfo&&) = default;

  // N empty slots; reported (help context 4523) when taxa are already present.
  void SetNoOfOtus(int32_t n);
  // Raises "Out of Bounds." for an index outside the list.
  TOtuInfo* GetInfo(int32_t index) const;
  TOtuInfo* operator[](int32_t index) const { return GetInfo(index); }
  void SetInfo(int32_t index, std::unique_ptr<TOtuInfo> info);
  void Move(int32_t from, int32_t to);
  int32_t Count() const { return static_cast<int32_t>(OtuList.size()); }

  int32_t NoOfSelOtus() const;
  int32_t NoOfSelOutgroupOtus() const;
  int32_t NoOfSelGroups() const;
  bool HasGroupNames() const;
  bool HasOutgroup() const;
  bool HasUsedOutgroup() const;
  bool AllHaveCompleteDates() const;
  int32_t IndexOfId(int32_t id) const;
  TOtuInfo* FindByName(const std::string& name) const;
  std::string FirstNonEmptyName() const;
  TAvailableAttributes FindAvailableAttributes() const;

  void GetSelOtus(std::vector<TOtuInfo*>& target, bool onlyGrouped) const;
  int32_t FillDisplayList(TLongintList* list) const;
  void HideUnusedTaxa();
  void ShowAllTaxa();

  void SaveInitialGroups();
  void SetGroupsFromAttribute(int32_t code);
  // One slot per taxon in collection order; a null slot is skipped.
  void SetTipDates(const std::vector<const TTipDate*>& tipDates);

  void SortById();
  void SortByNameAsc();
  void SortByNameDesc();
  void SortByGroupAsc();
  void SortByGroupDesc();
  void SortBySortKey();
  void SortByTaxaOrder();
  void SetSimilaritySortKeys();
  void SetDistanceSortKeys();

  // The distance data set's taxa with their rows of distances.
  void WriteSessionRecord(TBinaryWriter& out) const;
  void ReadSessionRecord(TBinaryReader& in, int32_t version);

  std::vector<std::unique_ptr<TOtuInfo>> OtuList;  // display order; slots may be empty until filled
  bool InitialGroupsSaved = false;
  int32_t NoOfOtus = 0;
  bool IsDirty = true;

 private:
  template <class Less>
  void SortWith(Less less);
};

// The taxa of the active sequence data set, else of the active distance data set, else null.
TAllOtuInfo* CurrentAllOtuInfo();
// The distance data set registers its taxa while it is active (not owned; null when none).
void SetActiveDistDataOtuInfo(TAllOtuInfo* taxa);

// Distinct non-empty group names, compared ignoring case.
int32_t CountGroups(const std::vector<TOtuInfo*>& taxa);
// Group numbers 0, 1, 2 ... in order of first appearance (ignoring case); -1 from the first taxon without a
// group on.
void AssignGroupIndices(const std::vector<TOtuInfo*>& taxa, std::vector<int32_t>& indices);
// Earliest sampling date first; ties by name ignoring case. Negative, 0 or positive.
int CompareOtuByDate(const TOtuInfo* a, const TOtuInfo* b);

}  // namespace kest
