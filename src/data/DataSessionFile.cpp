/*
 * Turns sequence or distance data, together with its explorer's settings, into one block of
 * session bytes and back again. Saving builds the whole image in memory, from WriteHeader to
 * Finish, and only then hands it to the file writer. Reading runs through ReadHeader, picks a
 * restore routine by the stored kind and fills a TDataSessionContent. Most fields have no tag, so
 * each restore routine must read them in the order and under the version tests with which they
 * were written. ReadSessionSequencesBytes shares ReadSeqHead and stops after the sequences.
 */
#include "data/DataSessionFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/AnalysisCodes.h"
#include "core/AtomicFile.h"
#include "core/BinaryStream.h"
#include "core/ErrorReporting.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "shell/ActiveDataShell.h"

namespace kest {

namespace {

// Stands in for a blank information text. The reader compares the whole text with it and then
// leaves the taxon as the name and group lists made it.
constexpr const char* kNoGeoInfo = "NO_GEOGRAPHICAL_INFO";
// Both markers are four bytes, written without a terminator. The good one stands at the start and
// again at the end of a finished image.
constexpr const char* kGoodMarker = "#KDS";
constexpr const char* kBadMarker = "#BAD";
// The file also stores this number ahead of the counts, and the writer then puts out the whole
// NoOfSitesOfAttr array. The two must agree, or the reader loses its place.
constexpr int32_t kSiteKindCounts = 36;

// Every piece kept as it is; an empty text is no item at all.
std::vector<std::string> SplitItems(const std::string& text, bool emptyIsNone) {
  // An empty text is ambiguous: it may mean no items or one empty item. The caller settles which,
  // because only it knows how many items to expect.
  if (text.empty() && emptyIsNone) return {};
  return SplitSessionList(text);
}

// A taxon's information (group, species, population ...) is also stored as one command text, which cannot
// carry a comma: refuse before anything is written.
void CheckInfoItem(const std::string& what, const std::string& item, const std::string& taxon) {
  if (item.find(',') == std::string::npos) return;
  throw EKestError("The " + what + " \"" + item + "\" of taxon \"" + taxon +
                   "\" contains a comma, which a data session file cannot store. Please change it and save "
                   "the session again.");
}

// Gives the taxon's information as command text, or kNoGeoInfo when that text is blank, so that
// the reader need not parse an empty command.
std::string MetadataText(const TOtuInfo& o) {
  const std::string text = o.GeoInfo->ToCommandString();
  return Trim(text).empty() ? std::string(kNoGeoInfo) : text;
}

// Begins the image with the bad marker, which stays until Finish replaces it. Versions above 1000
// carry one more number before the kind; ReadHeader makes the same test and drops that number.
void WriteHeader(TBinaryWriter& out, int32_t version, int32_t kind, const std::string& title,
                 const std::string& description) {
  out.WriteBytes(kBadMarker, 4);
  out.WriteInt32(version);
  if (version > 1000) out.WriteInt32(GetSessionVersionPair().Target);
  out.WriteInt32(kind);
  out.WriteString(title);
  out.WriteString(description);
}

// Completes an image begun by WriteHeader: appends the good marker, takes the bytes and overwrites
// the first four with the good marker too. The buffer must start with the header, since the
// overwrite goes by position alone.
std::string Finish(std::ostringstream& buffer) {
  TBinaryWriter out(buffer);
  out.WriteBytes(kGoodMarker, 4);
  std::string bytes = buffer.str();
  std::memcpy(bytes.data(), kGoodMarker, 4);
  return bytes;
}

// The whole FASTA title of every taxon, a text each; nothing when no taxon has one, so that other data
// write the bytes they always did.
std::string TitlesBytes(const TAllOtuInfo& taxa) {
  // One title is enough to write the block for all taxa. The texts carry no taxon number and are
  // matched by position, so taxa without a title must contribute an empty text.
  bool any = false;
  for (const auto& o : taxa.OtuList) any = any || !o->Title.empty();
  if (!any) return {};
  std::ostringstream buffer;
  TBinaryWriter out(buffer);
  for (const auto& o : taxa.OtuList) out.WriteString(o->Title);
  return buffer.str();
}

// Reads one title for each taxon and refuses bytes left over. The titles are gathered first and
// assigned only once the block has proved to fit, so a mismatch changes no taxon.
void ReadTitles(const std::string& bytes, TAllOtuInfo& taxa) {
  std::istringstream stream(bytes);
  TBinaryReader in(stream);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < taxa.OtuList.size(); ++i) titles.push_back(in.ReadString());
  if (in.Remaining() != 0) throw EKestError("Damaged session data: the FASTA titles do not match the taxa");
  for (std::size_t i = 0; i < titles.size(); ++i) taxa.OtuList[i]->Title = std::move(titles[i]);
}

// A null list is written as a count of 0, so it reads back as an empty list.
void WriteIntList(TBinaryWriter& out, const TLongintList* list) {
  const int32_t n = list ? list->Count() : 0;
  out.WriteInt32(n);
  for (int32_t i = 0; i < n; ++i) out.WriteInt32(list->GetValue(i));
}

// Sequence sessions store the full form, distance sessions the short one without colour and the
// four separate flags. Nothing in the file tells which form was used, so ReadFont must be called
// with the same choice.
void WriteFont(TBinaryWriter& out, const TVS_Font& f, bool full) {
  out.WriteString(f.Name);
  out.WriteInt32(f.Style & 0xFF);
  if (full) out.WriteInt32(static_cast<int32_t>(f.Color));
  out.WriteInt32(f.Size);
  if (!full) return;
  out.WriteBool(f.Bold);
  out.WriteBool(f.Italic);
  out.WriteBool(f.Underline);
  out.WriteBool(f.StrikeThrough);
}

// One record per run of sites with the same mark; each record carries its run's bounds, so that a domain
// split into runs does not cover the sites between them when it is read back, and a codon start that
// keeps the run's reading frame.
void WriteDomainBlock(TBinaryWriter& out, const TAllSiteDomainMark* marks, int32_t sites) {
  // Both bounds are 0-based and inclusive. The domain pointer is borrowed from the marks and is
  // used only within this call.
  struct TRun {
    const TDomainInfo* D;
    int32_t From, To;
  };
  std::vector<TRun> runs;
  const TDomainInfo* previous = nullptr;
  for (int32_t s = 0; s < sites; ++s) {
    const TDomainInfo* d = marks ? marks->GetDomainMark(s) : nullptr;
    // A run starts wherever the mark differs from that of the site before. The marks A, A, none, A
    // give two runs, 0 to 1 and 3 to 3, both naming A.
    if (d && d != previous) runs.push_back({d, s, s});
    if (d) runs.back().To = s;
    // Stored for unmarked sites too. Without the null from a gap, the A after it would extend the
    // first run across the gap.
    previous = d;
  }
  out.WriteInt32(static_cast<int32_t>(runs.size()));
  for (const TRun& r : runs) {
    out.WriteString(r.D->Name);
    out.WriteString(r.D->GeneName);
    out.WriteBool(r.D->IsGene);
    out.WriteBool(r.D->IsCoding);
    // The shift is how far into a codon the run begins. With FromSite 10, CodonStart 0 and a run
    // from 14, the shift is 4 % 3 = 1 and the stored start is 2, so the next codon begins at 16,
    // which is 10 + 6. Adding 3 before the last remainder is needed because -1 % 3 is -1 in C++.
    const int32_t shift = r.D->FromSite >= 0 ? (r.From - r.D->FromSite) % 3 : 0;
    out.WriteInt32(((r.D->CodonStart - shift) % 3 + 3) % 3);
    out.WriteInt32(r.From);
    out.WriteInt32(r.To);
    out.WriteBool(r.D->IsUsed);
  }
  std::string labels = marks ? marks->Labels : std::string();
  // Pads with blanks or cuts to exactly one label per site; the reader refuses any other number.
  labels.resize(static_cast<std::size_t>(sites), ' ');
  out.WriteInt32(sites);
  if (sites > 0) out.WriteBytes(labels.data(), labels.size());
  // Without marks the block keeps its full shape: no runs, blank labels, both flags true, a count
  // of 0 and an empty symbol text.
  out.WriteBool(marks ? marks->UnassignedSitesUsed : true);
  out.WriteBool(marks ? marks->UseUnlabelledSites : true);
  out.WriteInt32(marks ? marks->LabelledCount : 0);
  out.WriteString(marks && marks->LabelSymbols ? marks->LabelSymbols->Text() : std::string());
}

// Only the value 1 counts as true; any other byte reads as false.
bool ReadFlag(TBinaryReader& in) {
  return in.ReadByte() == 1;
}

// RestoreDistanceSession recognises the opening words of this message to avoid adding them twice,
// so a change of wording must be made in both places.
[[noreturn]] void Damaged(const std::string& what) {
  throw EKestError("Damaged session data: " + what);
}

// Counterpart of WriteIntList. The count goes through CheckCount, at four bytes an entry, before
// the vector is sized by it. The values themselves are not checked here; callers test them against
// their own range.
std::vector<int32_t> ReadIntList(TBinaryReader& in, const char* what) {
  const int32_t n = in.ReadInt32();
  in.CheckCount(n, 4, what);
  std::vector<int32_t> values(static_cast<std::size_t>(n));
  for (int32_t& v : values) v = in.ReadInt32();
  return values;
}

// In the short form the colour and the four flags keep the values the font already had.
void ReadFont(TBinaryReader& in, TVS_Font& f, bool full) {
  f.Name = in.ReadString();
  f.Style = in.ReadInt32() & 0xFF;
  if (full) f.Color = static_cast<uint32_t>(in.ReadInt32());
  f.Size = in.ReadInt32();
  if (!full) return;
  f.Bold = ReadFlag(in);
  f.Italic = ReadFlag(in);
  f.Underline = ReadFlag(in);
  f.StrikeThrough = ReadFlag(in);
}

// The message is shown to the user whether or not the caller passed a string to receive it; a null
// errorMsg is allowed.
void ShowSaveFailure(const std::string& message, std::string* errorMsg) {
  if (errorMsg) *errorMsg = message;
  ShowErrorMessage(message, -1);
}

}  // namespace

// The checks come first, so unsuitable data raise before a byte is written. The view is not const
// because the last-match fields are raised to their minimum in the caller's object. A new field
// needs a version test here and the same test in RestoreSequenceSession.
std::string SequenceSessionBytes(const TD_InputSeqData& data, TVS_SeqDataExplorer& view,
                                 const std::string& title, const std::string& description, int32_t version) {
  // The taxon count has no field of its own: readers take it from the name list and expect that
  // many sequences and flags. A negative NoOfTaxa is treated as 0.
  if (!data.OtuInfos || data.OtuInfos->Count() != std::max(data.NoOfTaxa, 0))
    throw EKestError("Application Error: the sequence data have no taxa to save");
  // Protein data have no nucleotide sites: their stored length is their site count.
  const int32_t sites = std::max(data.IsNuc ? data.NoOfNucSites : data.NoOfSites, 0);
  // One taxon without a name would read back as no taxa at all.
  if (data.OtuInfos->Count() == 1 && data.OtuInfos->GetInfo(0)->Name.empty())
    throw EKestError("The only taxon of the data has no name; please name it before saving the session.");
  std::vector<std::string> names, groups;
  for (const auto& o : data.OtuInfos->OtuList) {
    if (!o) throw EKestError("Application Error: a taxon record is missing");
    CheckInfoItem("group name", o->GetGpName(), o->Name);
    const char* seq = o->Sequence();
    // The sequences are written below as exactly this many bytes from a raw pointer, so a shorter
    // text would be read past its end. A zero character counts as the end of the text here.
    if (sites > 0 && (!seq || std::strlen(seq) < static_cast<std::size_t>(sites)))
      throw EKestError("Application Error: the sequence of taxon \"" + o->Name +
                       "\" is shorter than the data");
    names.push_back(o->Name);
    groups.push_back(o->GetGpName());
  }

  std::ostringstream buffer;
  TBinaryWriter out(buffer);
  WriteHeader(out, version, kSequenceSession, title, description);
  // Size of a reserved block, empty here. ReadSeqHead skips as many bytes as this number says.
  out.WriteInt32(0);
  out.WriteBool(data.IsNuc);
  out.WriteBool(data.IsCoding);
  out.WriteBool(data.IsAmino);
  out.WriteBool(view.IsTranslated);
  out.WriteString(JoinSessionList(names));
  out.WriteString(JoinSessionList(groups));
  // The first two are counts kept for the data set; the third is the number of characters stored
  // for each sequence and sizes the sequences, attributes and labels that follow. For nucleotide
  // data it comes from NoOfNucSites and so may differ from NoOfSites.
  out.WriteInt32(data.NoOfSites);
  out.WriteInt32(data.NoOfUsedSites);
  out.WriteInt32(sites);
  out.WriteInt32(kSiteKindCounts);
  for (int32_t v : data.NoOfSitesOfAttr) out.WriteInt32(v);
  for (const auto& o : data.OtuInfos->OtuList)
    if (sites > 0) out.WriteBytes(o->Sequence(), static_cast<std::size_t>(sites));
  out.WriteByte(static_cast<uint8_t>(data.GapSym));
  out.WriteByte(static_cast<uint8_t>(data.MissSym));
  out.WriteByte(static_cast<uint8_t>(data.IdenSym));
  // The three lists are present only for coding nucleotide data. The reader decides by the two
  // flags stored earlier, as nothing else marks their absence.
  if (data.IsNuc && data.IsCoding) {
    WriteIntList(out, data.CodonSites1.get());
    WriteIntList(out, data.CodonSites2.get());
    WriteIntList(out, data.CodonSites3.get());
  }
  // Display order as indexes into the taxon list, which the reader checks against the number of
  // taxa.
  WriteIntList(out, data.DispTaxaList.get());
  for (const auto& o : data.OtuInfos->OtuList) out.WriteBool(o->IsUsed);
  for (const auto& o : data.OtuInfos->OtuList) out.WriteBool(o->IsHidden);
  if (version > 1011)
    for (const auto& o : data.OtuInfos->OtuList) out.WriteString(MetadataText(*o));
  // Only the low 32 bits of a mask are kept. The cut to uint32_t and then int32_t preserves the
  // bit pattern, including bit 31. A site beyond the end of SiteAttrs is written as 0, so that
  // there is one entry per site.
  for (int32_t s = 0; s < sites; ++s) {
    const auto k = static_cast<std::size_t>(s);
    const TSiteAttrMask mask = k < data.SiteAttrs.size() ? data.SiteAttrs[k] : 0;
    out.WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(mask & 0xFFFFFFFFu)));
  }
  out.WriteInt32(data.NoOfUsedCodingSites);
  WriteDomainBlock(out, data.DomainMarks.get(), sites);
  out.WriteString(data.CodeTableName);
  out.WriteString(data.CodeTable);
  // The explorer's current site where it lies in the current gene or domain, so that the current cell
  // comes back; else the first site of that record.
  int32_t current = 0;
  // With no current domain, any last site inside the data will do. Otherwise the site must carry
  // the current domain's mark, because the reader finds the current domain again from this one
  // number.
  const bool currentInDomain =
      data.DomainMarks && view.LastSite >= 0 && view.LastSite < sites &&
      (!data.CurDomain || data.DomainMarks->GetDomainMark(view.LastSite) == data.CurDomain);
  if (currentInDomain)
    current = view.LastSite;
  else if (data.CurDomain && data.DomainMarks)
    for (int32_t s = 0; s < sites; ++s)
      if (data.DomainMarks->GetDomainMark(s) == data.CurDomain) {
        // The first site of the domain is enough. If the domain marks no site, the stored value
        // remains 0.
        current = s;
        break;
      }
  out.WriteInt32(current);

  out.WriteInt32(static_cast<int32_t>(view.HighlightColor));
  const bool flags[] = {view.DispTaxaNames,     view.ShowOnlySelected,    view.UseIdenticalSymbol,
                        view.DispGroupNames,    view.ColorCells,          view.HighlightConserved,
                        view.HighlightVariable, view.HighlightParsimInfo, view.HighlightSingleton};
  for (bool f : flags) out.WriteBool(f);
  // Versions up to 1012 have no byte for this flag. It sits between the two groups, which is why
  // the flags are not one array.
  if (version > 1012) out.WriteBool(view.HighlightLabelledSites);
  const bool more[] = {view.HighlightZeroFold,       view.HighlightTwoFold,
                       view.HighlightFourFold,       view.StatsOnHighlightedSites,
                       view.StatsOnAllSelectedSites, view.StatDispInXls,
                       view.StatDispInCsv,           view.StatDispInText,
                       view.RestrictToUsedTaxa,      view.Reserved1,
                       view.HideMotifResults,        view.Reserved2};
  for (bool f : more) out.WriteBool(f);
  WriteFont(out, view.GridFont, true);
  out.WriteInt32(static_cast<int32_t>(data.SearchResults.size()));
  // The count must equal the records that follow, as nothing separates them. Each record holds
  // three numbers and then three texts.
  for (const auto& r : data.SearchResults) {
    out.WriteInt32(r->StartSite);
    out.WriteInt32(r->TaxonIndex);
    out.WriteInt32(r->EndSite);
    out.WriteString(r->Motif);
    out.WriteString(r->SearchedMotif);
    out.WriteString(r->CoveredText);
  }
  out.WriteString(view.MotifText);
  out.WriteString(view.FindSeqName);
  // Both values are at least 1 in the file. The view itself is changed as well, so the explorer
  // goes on with the raised values.
  view.LastMatchLength = std::max(view.LastMatchLength, 1);
  view.LastMatchSite = std::max(view.LastMatchSite, 1);
  out.WriteInt32(view.LastMatchLength);
  out.WriteInt32(view.LastMatchSite);
  // A second byte carries the statistics' unhighlighted-sites choice and the bytes after it the FASTA
  // titles, which have no slot of their own; readers take the first byte and pass over the rest.
  const std::string titles = TitlesBytes(*data.OtuInfos);
  // The size covers both single bytes and the titles, so without titles it is 2. It lets a reader
  // step over whatever it does not know.
  out.WriteInt32(static_cast<int32_t>(2 + titles.size()));
  // The pending updates are a set of eight flags and fit in one byte.
  out.WriteByte(static_cast<uint8_t>(data.PendingUpdates.to_ulong()));
  out.WriteByte(view.StatsOnUnhighlightedSites ? 1 : 0);
  out.WriteBytes(titles.data(), titles.size());
  return Finish(buffer);
}

// Writes one of two layouts for the taxa and distances. Above version 1011 the taxon list writes
// its own record; older versions get separate lists, flags and a distance matrix. What follows the
// taxa is the same in both.
std::string DistanceSessionBytes(const TD_InputDistdata& data, const TVS_DistDataExplorer& view,
                                 const std::string& title, const std::string& description, int32_t version) {
  if (!data.OtuInfos) throw EKestError("Application Error: the distance data have no taxa to save");
  const int32_t n = data.OtuInfos->Count();
  for (const auto& o : data.OtuInfos->OtuList) {
    // Tests the record and its distances for all taxa before any output, as the matrix loop below
    // uses the pointers without a further test.
    if (!o || !o->Distances()) throw EKestError("Application Error: a taxon record is missing");
    CheckInfoItem("group name", o->GetGpName(), o->Name);
    CheckInfoItem("species name", o->GetSpecies(), o->Name);
    CheckInfoItem("population name", o->GetPopulation(), o->Name);
  }
  std::ostringstream buffer;
  TBinaryWriter out(buffer);
  WriteHeader(out, version, kDistanceSession, title, description);
  if (version > 1011) {
    data.OtuInfos->WriteSessionRecord(out);
  } else {
    std::vector<std::string> names, groups, species, populations;
    for (const auto& o : data.OtuInfos->OtuList) {
      names.push_back(o->Name);
      groups.push_back(o->GetGpName());
      species.push_back(o->GetSpecies());
      populations.push_back(o->GetPopulation());
    }
    out.WriteString(JoinSessionList(names));
    out.WriteString(JoinSessionList(groups));
    // Version 1000 has no species and population lists, so they are left out for it.
    if (version >= 1001) {
      out.WriteString(JoinSessionList(species));
      out.WriteString(JoinSessionList(populations));
    }
    for (const auto& o : data.OtuInfos->OtuList) out.WriteInt32(o->Id);
    for (const auto& o : data.OtuInfos->OtuList) out.WriteBool(o->IsUsed);
    // Writes the full square matrix, a row per taxon and n values in each row, with no count of
    // its own. Three taxa give nine numbers.
    for (const auto& o : data.OtuInfos->OtuList)
      for (int32_t j = 0; j < n; ++j) out.WriteDouble(o->Distances()[j]);
  }
  WriteIntList(out, data.DispTaxaList.get());
  out.WriteBool(view.ShowOnlySelected);
  out.WriteBool(view.DispGroupNames);
  out.WriteInt32(view.Precision);
  out.WriteInt32(view.DigitWidth);
  WriteFont(out, view.GridFont, false);
  // A closing number that the reader takes and drops; it has to stay so that the end marker is
  // found in its place.
  out.WriteInt32(0);
  return Finish(buffer);
}

// Two steps with a message each: a failure while building the bytes leaves the file untouched, and
// a failure while writing is reported with the writer's own cause. Either way the user sees the
// message and the result is false.
bool SaveSequenceSession(const TD_InputSeqData& data, TVS_SeqDataExplorer& view, const std::string& fileName,
                         std::string* errorMsg) {
  std::string bytes;
  try {
    bytes = SequenceSessionBytes(data, view, ActiveDataShell().GetActiveDataTitle(),
                                 ActiveDataShell().GetActiveDataDescription());
  } catch (const std::exception& e) {
    ShowSaveFailure(std::string("Unable to write file, please try again : ") + e.what(), errorMsg);
    return false;
  }
  try {
    WriteFileAtomically(fileName, bytes);
  } catch (const std::exception& e) {
    // The writer names the file and the cause (no room, no permission, a folder in the way...).
    ShowSaveFailure(std::string("Unable to save the data session: ") + e.what(), errorMsg);
    return false;
  }
  return true;
}

// Building and writing share one try here, so both kinds of failure give the same opening words.
// The bytes are complete before the writer is called.
bool SaveDistanceSession(const TD_InputDistdata& data, const TVS_DistDataExplorer& view,
                         const std::string& fileName, std::string* errorMsg) {
  try {
    WriteFileAtomically(fileName, DistanceSessionBytes(data, view, ActiveDataShell().GetActiveDataTitle(),
                                                       ActiveDataShell().GetActiveDataDescription()));
  } catch (const std::exception& e) {
    ShowSaveFailure(std::string("Unable to save Distance Data Input Session: ") + e.what(), errorMsg);
    return false;
  }
  return true;
}

// Without an open explorer a default view is saved in its place. Only its translated state is
// taken from the data, so the session still reopens with the same display of codons or amino
// acids.
bool TD_InputSeqData::SaveSession(const std::string& fileName) {
  TVS_SeqDataExplorer fallback;
  TVS_SeqDataExplorer* view = VS_SeqDataExplorer();
  if (!view) fallback.IsTranslated = IsTranslatedDisplay();
  return SaveSequenceSession(*this, view ? *view : fallback, fileName);
}

// Without an open explorer the default view settings are stored; unlike sequence data, nothing has
// to be copied into them.
bool TD_InputDistdata::SaveSession(const std::string& fileName) const {
  const TVS_DistDataExplorer fallback;
  const TVS_DistDataExplorer* view = VS_DistDataExplorer();
  return SaveDistanceSession(*this, view ? *view : fallback, fileName);
}

namespace {

// What stands before the data proper. Version decides which optional fields follow, and Kind which
// restore routine may read them.
struct THeader {
  int32_t Version = 0;
  int32_t Kind = 0;
  std::string Title, Description;
};

THeader ReadHeader(TBinaryReader& in) {
  char tag[4] = {0, 0, 0, 0};
  // Input shorter than four bytes leaves the tag at zeros, which matches neither marker and ends
  // in the second error below.
  if (in.Remaining() >= 4) in.ReadBytes(tag, 4);
  // The bad marker is tested first so that an incompletely saved session gets a message of its own
  // instead of being called corrupt.
  if (std::memcmp(tag, kBadMarker, 4) == 0)
    throw EKestError(
        "The file selected is a Kest session file, but appears to have been not fully saved when it was "
        "created");
  if (std::memcmp(tag, kGoodMarker, 4) != 0)
    throw EKestError("The file selected does not appear to be a Kest Session File, it may be corrupt");
  THeader h;
  h.Version = in.ReadInt32();
  // The second number that WriteHeader adds above version 1000. It is read only to reach the kind.
  if (h.Version > 1000) in.ReadInt32();
  h.Kind = in.ReadInt32();
  h.Title = in.ReadString();
  h.Description = in.ReadString();
  return h;
}

// Parallel lists: after ReadTaxaLists, entry i of both belongs to taxon i.
struct TTaxaLists {
  std::vector<std::string> Names, Groups;
};

TTaxaLists ReadTaxaLists(TBinaryReader& in) {
  TTaxaLists t;
  t.Names = SplitItems(in.ReadString(), true);
  const std::string groups = in.ReadString();
  // An empty group text means no groups only when there are no names. A single taxon without a
  // group also stores an empty text, and it must give one empty group to match the one name.
  t.Groups = SplitItems(groups, t.Names.empty());
  if (t.Groups.size() != t.Names.size())
    Damaged(Format("%d taxon names but %d group names", static_cast<int64_t>(t.Names.size()),
                   static_cast<int64_t>(t.Groups.size())));
  return t;
}

// The part of a sequence session up to the sequences.
struct TSeqHead {
  // Sites is the stored length of each sequence, whereas NoOfSites is the count saved beside it.
  // Site kinds absent from the file stay 0.
  bool IsNuc = false, IsCoding = false, IsAmino = false, Translated = false;
  TTaxaLists Taxa;
  int32_t NoOfSites = 0, NoOfUsedSites = 0, Sites = 0;
  std::array<int32_t, kSiteKindCounts> SiteKinds{};
  std::vector<std::string> Sequences;
};

// Leaves the stream just behind the last sequence, where RestoreSequenceSession goes on with the
// gap symbol.
TSeqHead ReadSeqHead(TBinaryReader& in) {
  TSeqHead h;
  const int32_t reserved = in.ReadInt32();
  in.CheckCount(reserved, 1, "reserved block size");
  for (int32_t i = 0; i < reserved; ++i) in.ReadByte();
  h.IsNuc = ReadFlag(in);
  h.IsCoding = ReadFlag(in);
  h.IsAmino = ReadFlag(in);
  h.Translated = ReadFlag(in);
  h.Taxa = ReadTaxaLists(in);
  h.NoOfSites = in.ReadInt32();
  h.NoOfUsedSites = in.ReadInt32();
  h.Sites = in.ReadInt32();
  // Must come before the strings are sized: cast to an unsigned size, a negative length would
  // become enormous.
  if (h.NoOfSites < 0 || h.Sites < 0) Damaged("a negative number of sites");
  const int32_t kinds = in.ReadInt32();
  in.CheckCount(kinds, 4, "number of site-kind counts");
  // All stored counts are read, whatever their number, to keep the position in the stream. With 40
  // in the file the last 4 are dropped; with 30 the last 6 entries remain 0.
  for (int32_t k = 0; k < kinds; ++k) {
    const int32_t v = in.ReadInt32();
    if (k < kSiteKindCounts) h.SiteKinds[static_cast<std::size_t>(k)] = v;
  }
  const auto n = static_cast<int64_t>(h.Taxa.Names.size());
  // Tests the total size, n sequences of Sites bytes, before memory is taken for them. With no
  // sites each sequence is simply an empty string.
  if (h.Sites > 0 && n > 0) in.CheckCount(n, h.Sites, "number of sequences");
  h.Sequences.resize(static_cast<std::size_t>(n));
  for (std::string& s : h.Sequences) {
    s.assign(static_cast<std::size_t>(h.Sites), '\0');
    if (h.Sites > 0) in.ReadBytes(s.data(), s.size());
  }
  return h;
}

// Four wrong bytes here mean that the file was cut short or that the fields were not read as they
// were written. Bytes after the marker are not looked at.
void CheckEndMarker(TBinaryReader& in) {
  char tag[4] = {0, 0, 0, 0};
  if (in.Remaining() >= 4) in.ReadBytes(tag, 4);
  if (std::memcmp(tag, kGoodMarker, 4) != 0)
    throw EKestError("Data integrity marker at the end of the file was not found");
}

// Works in three stages: read and check the fields, rebuild the derived data, then put the saved
// state over it. The results go into c only at the very end, so an exception leaves its sequence
// data and view unset.
void RestoreSequenceSession(TBinaryReader& in, int32_t version, TDataSessionContent& c) {
  TSeqHead h = ReadSeqHead(in);
  const auto n = static_cast<int32_t>(h.Taxa.Names.size());
  const int32_t sites = h.Sites;
  auto data = TD_InputSeqData::CreateWithoutWindow();
  auto view = std::make_unique<TVS_SeqDataExplorer>();
  view->IsTranslated = h.Translated;
  data->IsNuc = h.IsNuc;
  data->IsCoding = h.IsCoding;
  data->IsAmino = h.IsAmino;
  data->NoOfTaxa = n;
  // The stored sequence length is used here, not the saved NoOfSites, because the taxa are given
  // sequences of that length before Initialize runs.
  data->NoOfSites = sites;
  data->OtuInfos = std::make_unique<TAllOtuInfo>();
  data->OtuInfos->SetNoOfOtus(n);
  for (int32_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i;
    o->Name = h.Taxa.Names[k];
    o->GeoInfo->Group = h.Taxa.Groups[k];
    // The file has no outgroup flag. It is derived from the group name, here and again after the
    // information text has been parsed.
    o->IsOutgroup = SameText(o->GeoInfo->Group, "outgroup");
    o->IsUsed = true;
    o->SetSequenceData(h.Sequences[k]);
    data->OtuInfos->SetInfo(i, std::move(o));
  }
  h.Sequences.clear();
  data->GapSym = static_cast<char>(in.ReadByte());
  data->MissSym = static_cast<char>(in.ReadByte());
  data->IdenSym = static_cast<char>(in.ReadByte());
  // One list per codon position, filled only for coding nucleotide data and otherwise empty. Entry
  // k of the three lists together describes codon k, hence the test for equal lengths below.
  std::vector<int32_t> codons[3];
  if (h.IsNuc && h.IsCoding)
    for (auto& list : codons) {
      list = ReadIntList(in, "number of codons");
      for (int32_t s : list)
        if (s < 0 || s >= sites) Damaged("a codon position outside the sites");
    }
  if (codons[0].size() != codons[1].size() || codons[0].size() != codons[2].size())
    Damaged("codon position lists of different lengths");
  const std::vector<int32_t> order = ReadIntList(in, "number of displayed taxa");
  for (int32_t t : order)
    if (t < 0 || t >= n) Damaged("a displayed taxon outside the taxa");
  // Two flags of one byte each follow for every taxon.
  in.CheckCount(n, 2, "number of taxa");
  for (auto& o : data->OtuInfos->OtuList) o->IsUsed = ReadFlag(in);
  for (auto& o : data->OtuInfos->OtuList) o->IsHidden = ReadFlag(in);
  if (version > 1011)
    for (auto& o : data->OtuInfos->OtuList) {
      const std::string text = in.ReadString();
      // Nothing to parse: the group set from the group list stays in force.
      if (text == kNoGeoInfo) continue;
      try {
        o->GeoInfo->ParseFromCommand(text);
      } catch (const std::exception& e) {
        // Puts the taxon's name before the parser's message, so that the user can tell which
        // record is at fault.
        Damaged(std::string("taxon information of \"") + o->Name + "\": " + e.what());
      }
      // Parsing may have set another group, so the outgroup flag has to be worked out anew.
      o->IsOutgroup = SameText(o->GeoInfo->Group, "outgroup");
    }
  in.CheckCount(sites, 4, "number of site attributes");
  std::vector<TSiteAttrMask> attrs(static_cast<std::size_t>(sites));
  // Passing through uint32_t keeps bit 31 from spreading into the upper half of the wider mask. A
  // stored -2147483648 becomes 0x80000000, with no higher bit set.
  for (auto& a : attrs) a = static_cast<uint32_t>(in.ReadInt32());
  const int32_t usedCodingSites = in.ReadInt32();

  data->AllDomainInfo = std::make_unique<TAllDomainInfo>();
  data->DomainMarks = std::make_unique<TAllSiteDomainMark>();
  data->DomainMarks->SetNoOfSites(sites);
  const int32_t runs = in.ReadInt32();
  // 23 is the least size of a record: three numbers take 12 bytes and three flags 3, which leaves
  // 4 for each of the two texts.
  in.CheckCount(runs, 23, "number of gene and domain records");
  for (int32_t r = 0; r < runs; ++r) {
    auto d = std::make_unique<TDomainInfo>();
    d->Name = in.ReadString();
    d->GeneName = in.ReadString();
    d->IsGene = ReadFlag(in);
    d->IsCoding = ReadFlag(in);
    d->CodonStart = in.ReadInt32();
    d->FromSite = in.ReadInt32();
    d->ToSite = in.ReadInt32();
    d->IsUsed = ReadFlag(in);
    if (d->CodonStart < 0 || d->CodonStart > 2) Damaged("a codon start other than 0, 1 or 2");
    // A record whose end lies before its start is accepted. It marks no site, and the pass below
    // then drops it.
    if (d->ToSite >= d->FromSite && (d->FromSite < 0 || d->ToSite >= sites))
      Damaged("a gene or domain outside the sites");
    // Where two records cover the same site, the later one takes the mark. This must precede the
    // move in the next statement, which empties d; the object keeps its address, so the marks stay
    // valid.
    for (int32_t s = d->FromSite; s <= d->ToSite; ++s) data->DomainMarks->SetDomainMark(s, d.get());
    data->AllDomainInfo->Add(std::move(d));
  }
  // Each domain once, in site order, and only those that still mark a site.
  {
    // Takes the owners out of the list so that it can be refilled in site order. Those not put
    // back are destroyed at the end of this block, which is harmless because no site refers to
    // them.
    std::vector<std::unique_ptr<TDomainInfo>> all = std::move(data->AllDomainInfo->Items);
    data->AllDomainInfo->Items.clear();
    const TDomainInfo* previous = nullptr;
    for (int32_t s = 0; s < sites; ++s) {
      TDomainInfo* d = data->DomainMarks->GetDomainMark(s);
      // Skips unmarked sites and the remainder of a run, so the search below is made once per run,
      // not once per site.
      if (!d || d == previous) {
        previous = d;
        continue;
      }
      previous = d;
      // A moved entry is null and can no longer match. With the marks A, A, B, A the list gets A,
      // then B, and the return to A at the last site adds nothing.
      for (auto& p : all)
        if (p.get() == d) data->AllDomainInfo->Add(std::move(p));
    }
  }
  const int32_t labelCount = in.ReadInt32();
  if (labelCount != sites) Damaged("site labels for another number of sites");
  // Fills the label text in place, so it needs the length that SetNoOfSites gave it above.
  if (sites > 0) in.ReadBytes(data->DomainMarks->Labels.data(), static_cast<std::size_t>(sites));
  data->DomainMarks->UnassignedSitesUsed = ReadFlag(in);
  data->DomainMarks->UseUnlabelledSites = ReadFlag(in);
  data->DomainMarks->LabelledCount = in.ReadInt32();
  data->DomainMarks->LabelSymbols->SetText(in.ReadString());
  data->DomainMarks->IsDirty = false;

  data->CodeTableName = in.ReadString();
  std::string table = in.ReadString();
  // An empty table is allowed, since the name alone may identify the code.
  if (!table.empty() && table.size() != 64) Damaged("a genetic code without 64 codons");
  // A code of the list, its name written either way, reads as the list names it; a name without its table
  // takes the list's table instead of the standard code.
  const int known = FindCodeTable(data->CodeTableName);
  // A table that differs from the list's under the same name is kept as stored, along with its
  // name. Only an absent or identical table is replaced.
  if (known >= 0 && (table.empty() || table == CodeTableAt(known))) {
    data->CodeTableName = CodeTableNameAt(known);
    table = CodeTableAt(known);
  }
  data->CodeTable = table;
  const int32_t currentSite = in.ReadInt32();

  // The flags are told apart by position alone. This sequence must follow the two arrays in
  // SequenceSessionBytes, including the version test between them.
  view->HighlightColor = static_cast<uint32_t>(in.ReadInt32());
  view->DispTaxaNames = ReadFlag(in);
  view->ShowOnlySelected = ReadFlag(in);
  view->UseIdenticalSymbol = ReadFlag(in);
  view->DispGroupNames = ReadFlag(in);
  view->ColorCells = ReadFlag(in);
  view->HighlightConserved = ReadFlag(in);
  view->HighlightVariable = ReadFlag(in);
  view->HighlightParsimInfo = ReadFlag(in);
  view->HighlightSingleton = ReadFlag(in);
  if (version > 1012) view->HighlightLabelledSites = ReadFlag(in);
  view->HighlightZeroFold = ReadFlag(in);
  view->HighlightTwoFold = ReadFlag(in);
  view->HighlightFourFold = ReadFlag(in);
  view->StatsOnHighlightedSites = ReadFlag(in);
  view->StatsOnAllSelectedSites = ReadFlag(in);
  view->StatDispInXls = ReadFlag(in);
  view->StatDispInCsv = ReadFlag(in);
  view->StatDispInText = ReadFlag(in);
  view->RestrictToUsedTaxa = ReadFlag(in);
  view->Reserved1 = ReadFlag(in);
  view->HideMotifResults = ReadFlag(in);
  view->Reserved2 = ReadFlag(in);
  ReadFont(in, view->GridFont, true);

  const int32_t hits = in.ReadInt32();
  // Three numbers take 12 bytes and the three texts at least 4 each, which makes 24.
  in.CheckCount(hits, 24, "number of search results");
  for (int32_t k = 0; k < hits; ++k) {
    auto r = std::make_unique<TSearchResult>();
    r->StartSite = in.ReadInt32();
    r->TaxonIndex = in.ReadInt32();
    r->EndSite = in.ReadInt32();
    r->Motif = in.ReadString();
    r->SearchedMotif = in.ReadString();
    r->CoveredText = in.ReadString();
    // A hit of one site, with equal start and end, is valid. The end is measured against the
    // larger of the two counts: with 300 stored characters and a NoOfSites of 100, an end of 300
    // passes and 301 does not.
    if (r->TaxonIndex < 0 || r->TaxonIndex >= n || r->StartSite < 0 || r->EndSite < r->StartSite ||
        r->EndSite > std::max(sites, h.NoOfSites))
      Damaged("a search result outside the data");
    data->SearchResults.push_back(std::move(r));
  }
  view->MotifText = in.ReadString();
  view->FindSeqName = in.ReadString();
  view->LastMatchLength = in.ReadInt32();
  view->LastMatchSite = in.ReadInt32();
  const int32_t refresh = in.ReadInt32();
  in.CheckCount(refresh, 1, "size of the refresh flags");
  std::string flags(static_cast<std::size_t>(refresh), '\0');
  in.ReadBytes(flags.data(), flags.size());
  // The block may have any size. An empty one means no pending updates, a single byte gives only
  // those, and the choice for unhighlighted sites and the titles need the bytes after it.
  const uint8_t pending = refresh > 0 ? static_cast<uint8_t>(flags[0]) : 0;
  // Only the lowest bit counts, and the choice gives way when statistics on highlighted sites are
  // on, so the two are not both set after loading.
  view->StatsOnUnhighlightedSites = refresh > 1 && (flags[1] & 1) != 0 && !view->StatsOnHighlightedSites;
  if (refresh > 2) ReadTitles(flags.substr(2), *data->OtuInfos);
  CheckEndMarker(in);

  // Rebuild the data set as a reader does, then put back what the session kept.
  data->Initialize();
  // Translate runs with the session's own view as the current explorer. The previous one is put
  // back on both ways out: after an exception the local view is destroyed, and the global pointer
  // must not go on referring to it.
  if (h.Translated && h.IsNuc && h.IsCoding) {
    TVS_SeqDataExplorer* previous = SetVS_SeqDataExplorer(view.get());
    try {
      data->Translate();
    } catch (...) {
      SetVS_SeqDataExplorer(previous);
      throw;
    }
    SetVS_SeqDataExplorer(previous);
  }
  // These assignments follow Initialize and Translate so that the saved counts and attributes are
  // the ones that remain.
  data->NoOfUsedSites = h.NoOfUsedSites;
  data->NoOfUsedCodingSites = usedCodingSites;
  data->NoOfSitesOfAttr = h.SiteKinds;
  data->SiteAttrs = std::move(attrs);
  if (h.IsNuc && h.IsCoding) {
    // The lists are emptied before refilling; otherwise entries left by the rebuild would stand in
    // front of the saved ones.
    TLongintList* lists[3] = {data->CodonSites1.get(), data->CodonSites2.get(), data->CodonSites3.get()};
    for (int p = 0; p < 3; ++p) {
      lists[p]->Clear();
      for (int32_t s : codons[p]) lists[p]->Add(s);
    }
    // Fills in only where Translate left no buffer. 100 codons ask for 101 elements, and with no
    // codons the request is still 1.
    for (auto& o : data->OtuInfos->OtuList)
      if (!o->TranslatedData) o->AllocTranslatedData(codons[0].size() + 1);
  }
  data->DispTaxaList->Clear();
  for (int32_t t : order) data->DispTaxaList->Add(t);
  // Taken after the display list is refilled, since the first displayed taxon depends on it. An
  // empty list gives null.
  data->FirstDispSeq = data->DispTaxaList->Count() > 0 ? data->GetSequence(0) : nullptr;
  // The writer chose a site inside the current domain where there was one, so its mark leads back
  // to the same record.
  data->CurDomain = data->DomainMarks->GetDomainMark(currentSite);
  // Replaces the whole set of flags. It has to come before the two SetPending calls below, which
  // would otherwise be lost.
  data->PendingUpdates = std::bitset<8>(pending);
  // Attributes above 31 are not kept in the file: the codon-degeneracy pass must run again.
  if (h.IsNuc && h.IsCoding) {
    data->SetPending(puCodonDegeneracy);
    data->SetPending(puRecount);
  }
  // The identical symbol stays as the user saved it.
  view->DispTaxaNames = true;
  // The same stored number restores both the current domain and the explorer's current site.
  view->LastSite = currentSite;
  view->FromSession = true;
  view->DispTaxaCount = data->DispTaxaList->Count();
  // Ownership passes to the caller only now, when nothing is left to read or check.
  c.SeqData = std::move(data);
  c.SeqView = std::move(view);
}

// Reads the taxa with their distances, the display order and the view settings, and checks the end
// marker before the data set is completed. As with sequences, c receives the results last.
void RestoreDistanceSession(TBinaryReader& in, int32_t version, TDataSessionContent& c) {
  auto data = std::make_unique<TD_InputDistdata>();
  auto view = std::make_unique<TVS_DistDataExplorer>();
  data->OtuInfos = std::make_unique<TAllOtuInfo>();
  try {
    data->OtuInfos->ReadSessionRecord(in, version);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // Messages that already have the common opening pass unchanged; others get it through Damaged,
    // so that the user reads it once.
    if (what.rfind("Damaged session data", 0) == 0) throw;
    Damaged(what);
  }
  const int32_t n = data->OtuInfos->Count();
  // Both the ids and the display entries must lie from 0 to n - 1; with three taxa, 3 is refused.
  for (const auto& o : data->OtuInfos->OtuList)
    if (o->Id < 0 || o->Id >= n) Damaged("a taxon id outside the taxa");
  const std::vector<int32_t> order = ReadIntList(in, "number of displayed taxa");
  for (int32_t t : order)
    if (t < 0 || t >= n) Damaged("a displayed taxon outside the taxa");
  view->ShowOnlySelected = ReadFlag(in);
  view->DispGroupNames = ReadFlag(in);
  view->Precision = in.ReadInt32();
  view->DigitWidth = in.ReadInt32();
  ReadFont(in, view->GridFont, false);
  // The closing number the writer stores as 0; its value is not used.
  in.ReadInt32();
  CheckEndMarker(in);

  data->NoOfTaxa = n;
  data->DispTaxaList = std::make_unique<TLongintList>();
  for (int32_t t : order) data->DispTaxaList->Add(t);
  // The largest distance is not in the file and is worked out from the restored distances.
  data->ComputeMaxD();
  data->OtuInfos->IsDirty = false;
  // The number of selected taxa is not stored either; it follows from the display list.
  view->NoOfSelTaxa = data->DispTaxaList->Count();
  c.DistData = std::move(data);
  c.DistView = std::move(view);
}

}  // namespace

// Kind decides which half of the result is filled, the sequence or the distance members; an
// unknown kind raises. The warning about an older version comes before the data are read, so it
// can be followed by an error. With quiet it is left out, but errors are still raised.
TDataSessionContent ReadDataSessionBytes(const std::string& bytes, bool quiet) {
  std::istringstream stream(bytes);
  TBinaryReader in(stream);
  const THeader h = ReadHeader(in);
  TDataSessionContent c;
  c.Version = h.Version;
  c.Kind = h.Kind;
  c.Title = h.Title;
  c.Description = h.Description;
  if (h.Version < kDataSessionVersion && !quiet)
    UI().ShowWarning(
        "This Kest Session file was created with an older version of Kest; only settings that are compatable "
        "with this version of Kest will be restored");
  if (h.Kind == kSequenceSession)
    RestoreSequenceSession(in, h.Version, c);
  else if (h.Kind == kDistanceSession)
    RestoreDistanceSession(in, h.Version, c);
  else
    throw EKestError(
        "Can not identify Type of Kest Session, please upgrade to the newest version of Kest to open this "
        "file");
  return c;
}

// Adds the file name to the errors of ReadDataSessionBytes and keeps their help context.
// Exceptions other than EKestError leave as they are.
TDataSessionContent ReadDataSessionFile(const std::string& fileName, bool quiet) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    throw EKestError(ReadErrorText(
        fileName, 0, "Unable to open Kest Session file for reading : " + std::string(std::strerror(errno))));
  std::ostringstream all;
  // Loads the whole file at once. An empty file yields an empty text, which ReadHeader then
  // refuses for its missing marker.
  all << file.rdbuf();
  try {
    return ReadDataSessionBytes(all.str(), quiet);
  } catch (const EAbort&) {
    // A cancelled operation is passed on as it is, without being turned into a read error for this
    // file.
    throw;
  } catch (const EKestError& e) {
    throw EKestError(ReadErrorText(fileName, 0, e.what()), e.HelpContext());
  }
}

// Gives the alignment side just the names, groups and sequences. Reading ends behind the last
// sequence, so later fields and the end marker are not examined, and no version warning appears.
TSessionSequences ReadSessionSequencesBytes(const std::string& bytes) {
  std::istringstream stream(bytes);
  TBinaryReader in(stream);
  const THeader h = ReadHeader(in);
  if (h.Kind != kSequenceSession)
    throw EKestError("This is a distance file, it contains no sequences and can not be open for alignment.");
  TSeqHead head = ReadSeqHead(in);
  TSessionSequences s;
  s.IsNuc = head.IsNuc;
  s.IsCoding = head.IsCoding;
  s.IsAmino = head.IsAmino;
  // Names, groups and sequences are moved out of the head, which is not used again, so long
  // alignments are not held twice.
  s.Names = std::move(head.Taxa.Names);
  s.Groups = std::move(head.Taxa.Groups);
  s.Sequences = std::move(head.Sequences);
  return s;
}

}  // namespace kest
