/*
 * Builds a data set from what a reader found, then swaps it in as the active data.
 * BuildSequenceData checks the source, empties it into new objects, and settles the coding
 * question, genetic code and explorer capacity without closing the active data.
 * ActivateNewSequenceData and ActivateNewDistanceData then close the previous data, give the new
 * objects to the active data with matching deleters, set the program-wide pointers and install
 * hooks that work on the new data. The file also keeps the flag for a disabled sequence explorer
 * and the registered opener of the distance explorer.
 */
#include "formats/DataActivation.h"

#include <utility>

#include "core/AnalysisCodes.h"
#include "core/AppFlags.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "formats/InputDataPrompts.h"
#include "shell/ActiveData.h"
#include "shell/ActiveDataShell.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

bool FExplorerDisabled = false;
// Null until an explorer registers itself; distance data are then activated without opening one.
TDistExplorerOpener FDistExplorerOpener = nullptr;

void Status(TRuntimeProgress* progress, const std::string& text) {
  if (progress) progress->UpdateRunStatusInfo("Status", text);
}

void Percent(TRuntimeProgress* progress, int percent) {
  if (progress) progress->UpdatePercentProgress(percent);
}

// The data set's routines read the explorer's view state through the program-wide pointer: while the new
// data are completed they must see the new view state, not the one of the data still active.
class TViewStateScope {
 public:
  // Swaps the pointer in and keeps the previous one. The destructor puts it back even when an
  // exception leaves the scope.
  explicit TViewStateScope(TVS_SeqDataExplorer* view) : FPrevious(SetVS_SeqDataExplorer(view)) {}
  ~TViewStateScope() { SetVS_SeqDataExplorer(FPrevious); }
  TViewStateScope(const TViewStateScope&) = delete;
  TViewStateScope& operator=(const TViewStateScope&) = delete;

 private:
  TVS_SeqDataExplorer* FPrevious;
};

// Clears the program-wide pointer only if it still refers to this view, so freeing an old view
// cannot wipe out the pointer to a newer one.
void FreeSeqView(void* p) {
  auto* view = static_cast<TVS_SeqDataExplorer*>(p);
  if (VS_SeqDataExplorer() == view) SetVS_SeqDataExplorer(nullptr);
  delete view;
}

void FreeDistView(void* p) {
  auto* view = static_cast<TVS_DistDataExplorer*>(p);
  if (VS_DistDataExplorer() == view) SetVS_DistDataExplorer(nullptr);
  delete view;
}

void FreeSeqData(void* p) {
  delete static_cast<TD_InputSeqData*>(p);
}

void FreeDistData(void* p) {
  delete static_cast<TD_InputDistdata*>(p);
}

// The names of the taxa in use, in list order; empty for a null list. The hooks call this at each
// request, so the answer follows the current selection.
std::vector<std::string> SelectedNames(const TAllOtuInfo* taxa) {
  std::vector<std::string> names;
  if (!taxa) return names;
  for (const auto& o : taxa->OtuList)
    if (o && o->IsUsed) names.push_back(o->Name);
  return names;
}

// Requires source.Domains to be set. A domain with a negative FromSite is passed over; the others
// must lie within the sites. With 120 sites the last valid ToSite is 119.
void CheckDomains(const TSequenceSource& source) {
  if (!source.SiteMarks)
    throw EKestError("Application Error: the genes and domains come without their sites");
  if (source.SiteMarks->NoOfSites != source.NoOfSites)
    throw EKestError("Application Error: the site table does not fit the " + IntToStr(source.NoOfSites) +
                     " sites read");
  for (const auto& d : source.Domains->Items)
    if (d && d->FromSite >= 0 && (d->ToSite >= source.NoOfSites || d->FromSite > d->ToSite))
      throw EKestError("The gene or domain \"" + d->Name + "\" does not fit the " +
                       IntToStr(source.NoOfSites) + " sites of the data");
}

// Replaces the site table as well, even one the reader supplied, because its marks must point at
// the new domain's record.
void MakeSingleDataDomain(TSequenceSource& source) {
  source.Domains = std::make_unique<TAllDomainInfo>();
  auto domain = std::make_unique<TDomainInfo>();
  domain->Name = "Data";
  domain->FromSite = 0;
  domain->ToSite = source.NoOfSites - 1;
  domain->IsUsed = true;
  // Taken before the move: domain is null afterwards, while the record itself stays where it is,
  // owned by the list.
  TDomainInfo* record = domain.get();
  source.Domains->Add(std::move(domain));
  source.SiteMarks = std::make_unique<TAllSiteDomainMark>();
  source.SiteMarks->SetNoOfSites(source.NoOfSites);
  for (int32_t s = 0; s < source.NoOfSites; ++s) source.SiteMarks->SetDomainMark(s, record);
}

// The genetic code of data with coding sites; false when none was chosen.
bool ChooseGeneticCode(const std::string& fileCodeName, TGeneticCodeChoice& chosen) {
  // A blank name goes straight to the question. An unknown name is reported first and then leads
  // to the same question.
  if (!Trim(fileCodeName).empty()) {
    const int index = FindCodeTable(fileCodeName);
    if (index >= 0) {
      chosen.Name = CodeTableNameAt(index);
      chosen.Table = CodeTableAt(index);
      return true;
    }
    UI().ShowErrorMessage("The genetic code \"" + Trim(fileCodeName) +
                          "\" named in the data file is not known. Please select a genetic code.");
  }
  chosen = TGeneticCodeChoice();
  // A table needs one amino acid for each of the 4 x 4 x 4 = 64 codons; another length counts as
  // no choice.
  return AskGeneticCode(chosen) && chosen.Table.size() == 64;
}

// Without the explorer's save dialog a session is only written back over the session it came from.
void CheckDirectSessionSave(bool throughExplorer, const std::string& fileName) {
  if (throughExplorer || !SameText(ExtractFileExt(fileName), ".kdsx"))
    throw EKestError("Saving a data session needs the data explorer, which is not available in this build.");
}

}  // namespace

bool ExplorerCapacityExceeded(int64_t taxa, int64_t sites, bool prototyperMode, bool developerMode) {
  // The division rounds down, which keeps the test exact. For 3,000,000 sites it gives 666: 666
  // taxa make 1,998,000,000 cells and pass, 667 make 2,001,000,000 and exceed the capacity. Above
  // 2,000,000,000 sites it gives 0, so a single taxon is too many.
  if (prototyperMode || developerMode || taxa <= 0 || sites <= 0) return false;
  // taxa * sites > capacity, without forming a product that could overflow.
  return taxa > kExplorerCellCapacity / sites;
}

std::string ExplorerCapacityMessage(const std::string& dataTypeText, int64_t sites, int64_t taxa) {
  const std::vector<std::string> lines = {
      Format(
          "    The Sequence Data Explorer is disabled because the size of the active dataset exceeds it%ss "
          "capacity.",
          std::string("'")),
      "",
      Format("    No. of Taxa:  %.0n", static_cast<double>(taxa)),
      Format("    No. of Sites: %.0n", static_cast<double>(sites)),
      Format("    Data Type:    %s", dataTypeText),
      "",
      Format(
          "    The active data is currently stored in memory and analyses can still be run using the active "
          "%s data.",
          dataTypeText)};
  // The line breaks go between the lines, with none after the last.
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

// Coding replaces the data type in the text, whatever the type is.
std::string CapacityDataTypeText(TSnTokenCode dataType, bool firstSiteCoding) {
  return DataTypeToDisplayString(firstSiteCoding ? snCoding : dataType);
}

bool DataExplorerDisabled() {
  // The flag counts only while sequence data are active.
  return FExplorerDisabled && ActiveData().HasActiveSequenceData();
}

// Uses up the source: sequences, domains and site table are emptied or moved out, so a source
// cannot be built from twice. The checks at the top run before anything is taken from it.
TNewSequenceData BuildSequenceData(TSequenceSource& source, TRuntimeProgress* progress) {
  if (source.DataType != snNucleotide && source.DataType != snProtein)
    throw EKestError("Application Error: sequence data of an unknown data type");
  const int32_t nTaxa = static_cast<int32_t>(source.Taxa.size());
  if (nTaxa < 1) throw EKestError("The data file holds no sequences.");
  if (source.NoOfSites < 1) throw EKestError("The data file holds no sites.");
  for (const auto& t : source.Taxa)
    if (static_cast<int64_t>(t.Sequence.size()) != source.NoOfSites)
      throw EKestError("The sequence of " + t.Name + " has " +
                       IntToStr(static_cast<int64_t>(t.Sequence.size())) + " sites, but the data have " +
                       IntToStr(source.NoOfSites) + ".");

  TNewSequenceData result;
  result.RegisteredName = source.RegisteredName;
  result.Title = source.Title;
  result.Description = source.Description;
  result.Kind = source.DataType;
  result.Data = std::make_unique<TD_InputSeqData>();
  TD_InputSeqData& data = *result.Data;
  data.DataFileName = source.DataFileName;
  data.RuntimeProgress = progress;

  Status(progress, "Setting up Sequence/group names");
  auto taxa = std::make_unique<TAllOtuInfo>();
  taxa->SetNoOfOtus(nTaxa);
  for (int32_t i = 0; i < nTaxa; ++i) {
    TSequenceTaxon& t = source.Taxa[static_cast<std::size_t>(i)];
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i;
    o->Name = t.Name;
    o->Title = t.Title;
    // Copied first, so that the taxon's own group, species and population then replace those in
    // the copied information, even when they are empty.
    if (t.GeoInfo) o->AssignGeographicalInfo(*t.GeoInfo);
    o->GeoInfo->Group = t.Group;
    o->GeoInfo->Species = t.Species;
    o->GeoInfo->Population = t.Population;
    o->IsOutgroup = t.IsOutgroup;
    o->IsUsed = true;
    o->SetSequenceData(t.Sequence);
    // The swap gives the buffer back at once, which clear() need not do. Otherwise the source
    // would hold the text of every taxon until the end of the build.
    std::string().swap(t.Sequence);
    taxa->SetInfo(i, std::move(o));
    // Widened because (i + 1) * 100 would overflow 32 bits from 21,474,837 taxa on. With 8 taxa
    // the first step shows 12 and the last 100.
    Percent(progress, static_cast<int>((static_cast<int64_t>(i) + 1) * 100 / nTaxa));
  }

  Status(progress, "Setting up genes/domains information");
  if (!source.Domains || source.Domains->NoOfDomains() == 0) MakeSingleDataDomain(source);
  // Must precede the next line, which dereferences SiteMarks: domains that came without a table
  // raise here.
  CheckDomains(source);
  TAllSiteDomainMark& marks = *source.SiteMarks;

  if (source.DataType == snNucleotide && source.AskCodingQuestion &&
      (source.Domains->NoOfDomains() < 2 || source.CodingAnswerForAllDomains)) {
    // The progress window makes way for the question and is not shown again in this function.
    if (progress) progress->Hide();
    if (AskCodingData()) {
      if (source.CodingAnswerForAllDomains) {
        for (const auto& d : source.Domains->Items) {
          d->IsCoding = true;
          d->CodonStart = 0;
        }
      } else if (TDomainInfo* first = marks.GetDomainMark(0)) {
        first->IsCoding = true;
        first->CodonStart = 0;
      }
    }
  }

  Status(progress, "Organizing sequence information");
  result.View = std::make_unique<TVS_SeqDataExplorer>();

  // Looked up after the coding question, so that a Yes shows in the data type of the capacity
  // message.
  const TDomainInfo* firstDomain = marks.GetDomainMark(0);
  result.ExplorerDisabled =
      ExplorerCapacityExceeded(nTaxa, source.NoOfSites, IsPrototyperMode(), IsDeveloper());
  if (result.ExplorerDisabled)
    result.CapacityMessage = ExplorerCapacityMessage(
        CapacityDataTypeText(source.DataType, firstDomain && firstDomain->IsCoding), source.NoOfSites, nTaxa);

  data.IsNuc = source.DataType == snNucleotide;
  data.IsAmino = source.DataType == snProtein;
  data.IsCoding = false;
  // The code is needed for nucleotide data with at least one coding site; otherwise the user is
  // not asked.
  if (data.IsNuc && marks.HasCodingSites()) {
    TGeneticCodeChoice code;
    const bool chosen = ChooseGeneticCode(source.CodeTableName, code);
    // Declining takes the coding mark off the first site's domain, unless the file stated its
    // format. The standard code stands in for data that remain coding.
    if (!chosen) {
      if (!source.HadFormatStatement) {
        if (TDomainInfo* first = marks.GetDomainMark(0)) {
          first->IsCoding = false;
          first->CodonStart = -1;
        }
      }
      code.Name = "Standard";
      code.Table = StandardCodeTable();
    }
    // Asked again because the step above may have removed the last coding site. The data then
    // count as non-coding and no code table is stored.
    if (marks.HasCodingSites()) {
      data.IsCoding = true;
      data.CodeTableName = code.Name;
      data.SetCodeTable(code.Table);
    }
  }

  data.GapSym = source.GapSym;
  data.MissSym = source.MissingSym;
  data.IdenSym = source.IdenticalSym;
  data.NoOfTaxa = nTaxa;
  data.NoOfSites = source.NoOfSites;
  // From here on the data set owns taxa, marks and domains. The domain records do not move, so the
  // pointers in the marks stay valid.
  data.OtuInfos = std::move(taxa);
  data.DomainMarks = std::move(source.SiteMarks);
  data.AllDomainInfo = std::move(source.Domains);
  {
    // The block ends right after Initialize, so the view state of the data still active is back in
    // place before this function returns.
    TViewStateScope scope(result.View.get());
    data.Initialize();
  }
  Percent(progress, 80);
  // Cleared after Initialize, so the finished data start as unchanged whatever the steps above did
  // to the flags.
  data.DomainMarks->IsDirty = false;
  data.OtuInfos->IsDirty = false;
  return result;
}

// Owns d until the releases below, so an exception while the previous data are closed still frees
// the new objects.
void ActivateNewSequenceData(TNewSequenceData d) {
  TActiveData& active = ActiveData();
  active.CloseActiveData();
  // Fetched before the releases, which leave d's pointers null. The hooks capture these plain
  // pointers and must not be called once the active data have freed the objects.
  TD_InputSeqData* data = d.Data.get();
  TVS_SeqDataExplorer* view = d.View.get();
  active.SetObject(adoSeqDataExplorerViewState,
                   TActiveDataObject(d.View.release(), TActiveDataObjectDeleter{&FreeSeqView}));
  active.SetObject(adoSeqData, TActiveDataObject(d.Data.release(), TActiveDataObjectDeleter{&FreeSeqData}));
  SetVS_SeqDataExplorer(view);
  SetD_InputSeqData(data);
  // The progress window served the building, while the data set lives on and must not keep a
  // pointer to it.
  data->RuntimeProgress = nullptr;
  active.Hooks.SelectedTaxonNames = [data] { return SelectedNames(data->OtuInfos.get()); };
  active.Hooks.HasCodingRegions = [data] { return data->DomainMarks && data->DomainMarks->HasCodingSites(); };
  active.Hooks.DataCodeTable = [data] { return std::make_pair(data->CodeTableName, data->CodeTable); };
  active.Hooks.ChangeCodeTable = [data, view](const std::string& name, const std::string& table) {
    // The table is changed first, so the translation that follows works with the new code.
    data->ChangeCodeTable(name, table);
    if (view->IsTranslated) data->Translate();
  };
  active.Hooks.ToggleTranslation = [data] { data->Translate(); };
  active.Hooks.SaveSession = [data](bool throughExplorer, const std::string& fileName) {
    CheckDirectSessionSave(throughExplorer, fileName);
    return data->SaveSession(fileName);
  };
  active.SetActiveDataInfo(d.RegisteredName, d.Title, d.Description, d.Kind);
  // Closing the previous data cleared the flag that completing these data set.
  FExplorerDisabled = d.ExplorerDisabled;
  ActiveDataShell().SetCompositionStatsRunning(d.ExplorerDisabled);
  if (d.ExplorerDisabled) UI().ShowMessage(d.CapacityMessage);
  CreateDataWindow(adoTaxaGpsDlg);
  CreateDataWindow(adoGeneDomainDlg);
  // Prototyper mode needs its own test: it lifts the capacity limit, so ExplorerDisabled is false
  // there.
  if (!d.ExplorerDisabled && !IsPrototyperMode()) CreateDataWindow(adoSeqDataExplorer);
}

// Follows the same order as for sequences: close, install the objects, set the pointers, then the
// hooks that use them.
void ActivateNewDistanceData(TNewDistanceData d) {
  TActiveData& active = ActiveData();
  active.CloseActiveData();
  TD_InputDistdata* data = d.Data.get();
  TVS_DistDataExplorer* view = d.View.get();
  active.SetObject(adoDistDataExplorerViewState,
                   TActiveDataObject(d.View.release(), TActiveDataObjectDeleter{&FreeDistView}));
  active.SetObject(adoDistData, TActiveDataObject(d.Data.release(), TActiveDataObjectDeleter{&FreeDistData}));
  SetVS_DistDataExplorer(view);
  SetD_InputDistData(data);
  active.Hooks.SelectedTaxonNames = [data] { return SelectedNames(data->OtuInfos.get()); };
  active.Hooks.DistanceOverallMean = [data] { return data->AverageDistance(); };
  active.Hooks.SaveSession = [data](bool throughExplorer, const std::string& fileName) {
    CheckDirectSessionSave(throughExplorer, fileName);
    return data->SaveSession(fileName);
  };
  active.SetActiveDataInfo(d.RegisteredName, d.Title, d.Description, snDistance);
  // The capacity limit concerns sequence data, so a flag left by an earlier data set is dropped.
  FExplorerDisabled = false;
  CreateDataWindow(adoTaxaGpsDlg);
  if (FDistExplorerOpener) FDistExplorerOpener(d.FromSession);
}

TDistExplorerOpener RegisterDistExplorerOpener(TDistExplorerOpener opener) {
  // After the swap the parameter holds the previous opener, which the caller can register again
  // later.
  std::swap(FDistExplorerOpener, opener);
  return opener;
}

}  // namespace kest
