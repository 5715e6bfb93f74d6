/*
 * Writes the used rows and chosen sites of a sequence data set as text or into a workbook.
 * WriteSeqDataExport prepares the workbook for spreadsheet formats and hands the work to a
 * TSeqExporter, whose Run picks rows and sites, settles names and column widths, writes the head
 * and then goes through the sites block by block. Text gathers in FText and reaches the disk only
 * at the end, while cells go straight to the sheet. The progress hook can end the run by an
 * exception, which becomes a false result; other errors pass on to the caller.
 */
#include "data/SeqDataExport.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <vector>

#include "core/AtomicFile.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/UniqueNames.h"
#include "data/D_InputSeqData.h"
#include "data/NativeTaxonName.h"
#include "data/SeqExportOptions.h"
#include "data/VS_SeqDataExplorer.h"
#include "tree/NexusWriter.h"

namespace kest {

namespace {

constexpr TColor kWhite = 0xFFFFFF;

// The user stopped the export through the progress hook.
struct TExportCancelled {};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
char Up(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Serves one export: Run appends to FRows, FSeqs and FSites without clearing them, so a second Run
// on the same object would list every row twice. Data and options are held by reference and must
// outlive the exporter.
class TSeqExporter {
 public:
  TSeqExporter(TD_InputSeqData& data, const TSeqExportOptions& options, TExcelWrite* sheet)
      : D(data), O(options), VS(VS_SeqDataExplorer()), Sheet(sheet) {}

  bool Run(const std::string& fileName);

 private:
  bool Native() const { return O.IsKest; }
  bool Nexus() const { return O.IsNexus || O.IsNexusPaup3; }
  bool Phylip() const { return O.IsPhylip; }
  bool Fasta() const { return O.IsFasta; }
  bool Spreadsheet() const { return Sheet != nullptr; }

  void Line(const std::string& s) {
    FText += s;
    FText += '\n';
  }
  // False for every site when FHighlight is 0, that is, when no highlight is active. The range
  // test lets CodonChosen ask about codon positions beyond either end of the data.
  bool Highlighted(int32_t site) const {
    return FHighlight > 0 && site >= 0 && site < D.NoOfSites && D.SiteHasAttr(site, FHighlight);
  }
  // Here row is an index into FRows and FSeqs, not a displayed row number; FRows translates it to
  // the displayed row.
  char CharAt(int32_t row, int32_t site) const { return FSeqs[static_cast<std::size_t>(row)][site]; }
  // Null for a site outside any domain, which the block loop treats as one more value to compare.
  TDomainInfo* Domain(int32_t site) const { return D.GetDomainMark(site); }
  bool IsMissingChar(char c) const;
  bool SiteHasGap(int32_t site) const;
  bool SiteHasMissing(int32_t site) const;
  bool CodonChosen(int32_t site) const;
  bool Included(int32_t site) const;
  std::string NameOf(std::size_t rowIndex, bool withMetadata) const;
  std::string NameField(const std::string& name) const;
  // The names of the used rows as NEXUS, PHYLIP and FASTA write them; names the format cannot hold are
  // reported.
  void FormatNames();
  // The characters of sites[from, to) for one taxon, with the identical symbol and the spacing.
  std::string DataText(std::size_t rowIndex, std::size_t from, std::size_t to) const;
  std::string Spacing(int32_t site, int32_t written, bool last) const;
  void HeadLines();
  void DomainLines(TDomainInfo* domain, TDomainInfo*& open);
  void DigitLines(std::size_t from, std::size_t to);
  void LabelLine(std::size_t from, std::size_t to);
  void SheetRow(std::size_t rowIndex, std::size_t from, std::size_t to);
  void Progress(int percent);

  TD_InputSeqData& D;
  const TSeqExportOptions& O;
  const TVS_SeqDataExplorer* VS;
  TExcelWrite* Sheet;
  int32_t FHighlight = 0;
  bool FOnlyHighlighted = false;
  bool FOnlyUnhighlighted = false;
  bool FInterleaved = false;
  bool FBreakAtDomains = false;
  bool FIdentical = false;
  int32_t FBlockWidth = 10;
  int32_t FSitesPerLine = 80;
  int32_t FNameWidth = 10;
  int32_t FDigits = 1;
  std::vector<int32_t> FSites;  // included sites
  std::vector<int32_t> FRows;   // used displayed rows
  // Borrowed pointers into the data set, parallel to FRows. Run rejects null ones before any
  // residue is read.
  std::vector<const char*> FSeqs;
  std::vector<std::string> FNames;        // per used row
  std::vector<std::string> FNativeNames;  // per used row: told apart as the native reader compares them
  std::string FText;
};

// Ambiguity codes count as missing too: N or R in a nucleotide view, X or B in a protein view. A
// gap is not missing, and a stop "*" is a proper protein character. Translated nucleotide data are
// judged by the protein letters, since those are what is shown.
bool TSeqExporter::IsMissingChar(char c) const {
  if (c == D.GapSym) return false;
  if (c == D.MissSym) return true;
  const char u = Up(c);
  const bool nucView = D.IsNuc && !D.IsTranslatedDisplay();
  if (nucView) return u != 'A' && u != 'C' && u != 'G' && u != 'T' && u != 'U';
  return u != '*' && std::string_view("ACDEFGHIKLMNPQRSTVWY").find(u) == std::string_view::npos;
}

// Looks at the used rows only, so a gap in a taxon that is switched off does not drop the site.
bool TSeqExporter::SiteHasGap(int32_t site) const {
  for (std::size_t r = 0; r < FRows.size(); ++r)
    if (CharAt(static_cast<int32_t>(r), site) == D.GapSym) return true;
  return false;
}

bool TSeqExporter::SiteHasMissing(int32_t site) const {
  for (std::size_t r = 0; r < FRows.size(); ++r)
    if (IsMissingChar(CharAt(static_cast<int32_t>(r), site))) return true;
  return false;
}

// Decides for a codon as a whole, so its three sites get the same answer. With one of three sites
// highlighted, lit is 1: the highlighted-only choice keeps the codon (1 > 0), and so does the
// unhighlighted-only choice (1 < 3). A site without a codon position passes only when no highlight
// filter is on.
bool TSeqExporter::CodonChosen(int32_t site) const {
  int32_t first = site;
  if (D.SiteHasAttr(site, saSecondPos))
    first = site - 1;
  else if (D.SiteHasAttr(site, saThirdPos))
    first = site - 2;
  else if (!D.SiteHasAttr(site, saFirstPos))
    return !(FOnlyHighlighted || FOnlyUnhighlighted);
  int32_t lit = 0;
  for (int32_t s = first; s < first + 3; ++s)
    if (Highlighted(s)) ++lit;
  if (FOnlyHighlighted) return lit > 0;
  if (FOnlyUnhighlighted) return lit < 3;
  return true;
}

bool TSeqExporter::Included(int32_t site) const {
  // Whole codons are chosen by highlighting alone. Returning before the position, gap and missing
  // tests keeps those from removing single sites out of a codon.
  if (O.KeepFullCodons && O.IsCoding) return CodonChosen(site);
  // Codon position attributes count only for data exported as coding; otherwise the position
  // choices have no effect.
  if (O.IsCoding) {
    if (O.Exclude1stPos && D.SiteHasAttr(site, saFirstPos)) return false;
    if (O.Exclude2ndPos && D.SiteHasAttr(site, saSecondPos)) return false;
    if (O.Exclude3rdPos && D.SiteHasAttr(site, saThirdPos)) return false;
    if (O.ExcludeNoncoding && D.SiteHasAttr(site, saNonCoding)) return false;
  }
  if (O.ExcludeGaps && SiteHasGap(site)) return false;
  if (O.ExcludeMissing && SiteHasMissing(site)) return false;
  if (FOnlyHighlighted) return Highlighted(site);
  if (FOnlyUnhighlighted) return !Highlighted(site);
  return true;
}

// For the native format FormatNames must have run, as the name comes from FNativeNames. A
// spreadsheet skips FormatNames and takes the name straight from the data.
std::string TSeqExporter::NameOf(std::size_t rowIndex, bool withMetadata) const {
  const int32_t row = FRows[rowIndex];
  std::string name = D.GetTaxonName(row);
  const TGeographicalInfo* geo = D.GetGeographicalInfo(row);
  const std::string metadata = withMetadata && geo && geo->HasInfoToWrite() ? geo->ToCommandString() : "";
  // The native reader gives a quoted name back as written, blanks and underscores alike.
  if (Native()) return NativeTaxonToken(FNativeNames[rowIndex]) + SpacesToUnderscores(metadata);
  // A cell holds any text: the name is written as given.
  if (Spreadsheet()) return name + metadata;
  return SpacesToUnderscores(Trim(name + metadata));
}

// Fills FNames, or FNativeNames for the native format, and shows one warning listing the names
// that a reader would get back changed. Run calls it before measuring the name column, because
// making names distinct can lengthen them.
void TSeqExporter::FormatNames() {
  FNames.clear();
  FNativeNames.clear();
  std::vector<std::string> given;
  std::vector<std::string> readBack;  // what a reader of the file gets for each name
  for (int32_t row : FRows) {
    given.push_back(D.GetTaxonName(row));
    const std::string name = Trim(given.back());
    if (Nexus()) {
      FNames.push_back(NexusTaxonWord(name));
      std::string read = name;
      // Control characters such as tabs count as blanks in the name a reader gets back, so a name
      // holding one shows up in the warning.
      for (char& c : read)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
      readBack.push_back(read);
    } else if (Native()) {
      FNativeNames.push_back(name);
    } else {
      FNames.push_back(SpacesToUnderscores(name));
    }
  }
  // Names are made distinct only after blanks have become underscores, since "a b" and "a_b"
  // differ in the data but are the same word in the file.
  if (Phylip() || Fasta()) {
    MakeNamesDistinct(FNames);
    readBack = FNames;
  }
  if (Native()) {
    MakeNamesDistinctIgnoringCase(FNativeNames);
    readBack = FNativeNames;
  }
  // The NEXUS readers, ours too, take names alike but for letter case for one taxon.
  if (Nexus())
    for (std::size_t k : MakeNamesDistinctIgnoringCase(readBack)) FNames[k] = NexusTaxonWord(readBack[k]);
  // Compares with the names as given, before trimming, so lost blanks at the ends are reported as
  // well.
  const std::string changed = NamesWrittenOtherwise(given, readBack);
  if (changed.empty()) return;
  const std::string message =
      (Phylip()  ? std::string("A PHYLIP name holds no blank, so these names are written otherwise:")
       : Fasta() ? std::string(kFastaNamesWarning)
                 : std::string("Blanks at the ends of a name and tabs are not kept, and names alike but for "
                               "letter case are told apart, so these names are written otherwise:")) +
      changed;
  if (UI().IsGuiThread())
    UI().ShowWarning(message);
  else
    // The worker waits: a queued warning would open under the completion's own question.
    UI().RunOnGuiThread([message] { UI().ShowWarning(message); }, true);
}

// Pads to FNameWidth so that residues start in one column. A name of exactly that width gets no
// blank here; callers that need a separator add it. With a width of 32, a NEXUS name of 40
// characters is written whole and followed by one blank.
std::string TSeqExporter::NameField(const std::string& name) const {
  const auto w = static_cast<std::size_t>(FNameWidth);
  if (name.size() < w) return name + std::string(w - name.size(), ' ');
  if (name.size() == w) return name;
  // A NEXUS name is never cut: the column only aligns the shorter ones.
  if (Nexus()) return name + " ";
  return name.substr(0, w) + " ";
}

// Gives the blank, if any, that follows a residue. `written` counts the residues of the line
// including this one, and the last gets none, so lines have no trailing blank: 25 PHYLIP residues
// have blanks after the 10th and 20th, 20 residues only after the 10th. Residue, number and label
// lines all use this method, which keeps their columns aligned.
std::string TSeqExporter::Spacing(int32_t site, int32_t written, bool last) const {
  if (last) return {};
  if (Phylip()) return written % 10 == 0 ? " " : "";
  if (O.CodonBlocks) return (!Nexus() && D.SiteHasAttr(site, saThirdPos)) ? " " : "";
  if (Native() && written % FBlockWidth == 0) return " ";
  return {};
}

// The first used row is always written in full because the others refer to it. With "." as the
// identical symbol, a first row "ACG-" turns "aCT-" into "..T-": letter case is ignored, and a gap
// or missing symbol in the first row is never replaced.
std::string TSeqExporter::DataText(std::size_t rowIndex, std::size_t from, std::size_t to) const {
  std::string out;
  int32_t written = 0;
  const auto r = static_cast<int32_t>(rowIndex);
  for (std::size_t k = from; k < to; ++k) {
    const int32_t site = FSites[k];
    char c = CharAt(r, site);
    if (FIdentical && rowIndex > 0) {
      const char first = CharAt(0, site);
      if (Up(c) == Up(first) && Up(first) != Up(D.GapSym) && Up(first) != Up(D.MissSym)) c = D.IdenSym;
    }
    out += c;
    ++written;
    out += Spacing(site, written, k + 1 == to);
  }
  return out;
}

// A true answer from the hook means stop. The exception leaves all the loops of Run at once and is
// caught in WriteSeqDataExport.
void TSeqExporter::Progress(int percent) {
  if (D.OnProgress && D.OnProgress(percent, "Exporting...")) throw TExportCancelled{};
}

// Needs the final FSites, FInterleaved and FIdentical, and for the NEXUS taxon labels also FNames
// and FNameWidth, so Run calls it after setting them. FASTA gets no head.
void TSeqExporter::HeadLines() {
  const std::string nSeqs = IntToStr(static_cast<int64_t>(FRows.size()));
  // Counts the sites that are written, not those of the data set; the blanks put in by Spacing are
  // not part of it.
  const std::string nSites = IntToStr(static_cast<int64_t>(FSites.size()));
  const std::string dataType = D.IsNuc && !D.IsTranslatedDisplay() ? "Nucleotide" : "Protein";
  const std::string codeTable = SpacesToUnderscores(D.CodeTableName);
  const std::string sym = std::string(1, D.MissSym);
  if (Spreadsheet()) {
    Sheet->WritePairLine("Title", O.Title, 1);
    if (!O.Description.empty()) Sheet->WritePairLine("Description", O.Description, 1);
    Sheet->WriteValueLine("Format", 1);
    Sheet->WritePairLine("DataType", dataType, 1);
    if (O.CodonBlocks) Sheet->WritePairLine("CodeTable", D.CodeTableName, 1);
    Sheet->WriteValueLine(static_cast<int64_t>(FRows.size()), 1);
    Sheet->WritePairLine("Number Sites", static_cast<int64_t>(FSites.size()), 1);
    Sheet->WritePairLine("Identical", std::string(1, D.IdenSym), 1);
    Sheet->WritePairLine("Missing", std::string(1, D.MissSym), 1);
    Sheet->WritePairLine("Indel", std::string(1, D.GapSym), 1);
    return;
  }
  // Used by both NEXUS layouts. The matchchar entry appears only when identical symbols are really
  // written, so a reader is not told to expand a symbol that stands for nothing.
  const std::string format = "missing=" + std::string(1, D.MissSym) + " gap=" + std::string(1, D.GapSym) +
                             (FIdentical ? " matchchar=" + std::string(1, D.IdenSym) : "") +
                             (dataType == "Nucleotide" ? " datatype=nucleotide" : " datatype=protein") +
                             (FInterleaved ? " interleave" : "") + ";";
  if (Native()) {
    Line("#KEST");
    Line("!Title " + O.Title + ";");
    if (!O.Description.empty()) Line("!Description " + O.Description + ";");
    Line("!Format");
    Line("   DataType=" + dataType + (O.CodonBlocks ? " CodeTable=" + codeTable : ""));
    Line("   NSeqs=" + nSeqs + " NSites=" + nSites);
    Line("   Identical=" + std::string(1, D.IdenSym) + " Missing=" + sym +
         " Indel=" + std::string(1, D.GapSym) + ";");
    Line("");
  } else if (Nexus()) {
    Line("#NEXUS");
    Line("[ Title " + O.Title + "]");
    if (!O.Description.empty()) Line("[Description " + O.Description + "]");
    if (O.IsNexusPaup3) {
      Line("begin data;");
      Line("   dimensions ntax=" + nSeqs + " nchar=" + nSites + ";");
      Line("   format " + format);
      Line("   matrix");
    } else {
      Line("begin taxa;");
      Line("   dimensions ntax= " + nSeqs + ";");
      Line("   taxlabels");
      for (const std::string& name : FNames) Line("      " + NameField(name));
      Line(";");
      Line("end;");
      Line("begin characters;");
      Line("   dimensions nchar= " + nSites + ";");
      Line("   format " + format);
      Line("   matrix");
    }
  } else if (Phylip()) {
    Line(nSeqs + " " + nSites);
  }
}

// Called at the start of each block when blocks break at domains. `open` belongs to Run and
// remembers the domain announced last, so a domain spread over several interleaved blocks is
// announced once.
void TSeqExporter::DomainLines(TDomainInfo* domain, TDomainInfo*& open) {
  const bool text = Native() || Nexus();
  const auto put = [&](const std::string& s) {
    if (Native()) Line(s);
    if (Nexus()) Line("[" + s + "]");
  };
  // An end line is written only on reaching sites outside any domain; going straight from one
  // domain to the next writes just the new start.
  if (!domain && open) {
    if (text) put("!domain=" + SpacesToUnderscores(open->Name) + " property=domainend;");
    if (Spreadsheet()) {
      Sheet->Add("domain");
      Sheet->Add(open->Name);
      Sheet->Add("Property");
      Sheet->Add("domainend");
      Sheet->WriteLine();
    }
    open = nullptr;
  }
  if (domain && domain != open) {
    open = domain;
    // The codon start is kept 0-based and written 1-based, hence the + 1 below: a stored 2 appears
    // as 3.
    const bool codonStart = domain->IsCoding && O.CodonBlocks;
    if (text)
      put("!Domain=" + SpacesToUnderscores(domain->Name) +
          (domain->GeneName.empty() ? "" : " Gene=" + SpacesToUnderscores(domain->GeneName)) +
          (codonStart ? " property=Coding CodonStart=" + IntToStr(domain->CodonStart + 1) : "") + ";");
    if (Spreadsheet()) {
      Sheet->Add("Domain: " + domain->Name + "  " +
                 (domain->GeneName.empty() ? "" : "Gene: " + domain->GeneName + "  ") +
                 (codonStart ? "Coding Codon Start: " + IntToStr(domain->CodonStart + 1) : ""));
      Sheet->WriteLine();
    }
  }
  FBlockWidth = (domain && domain->IsCoding && O.CodonBlocks) ? 3 : 10;
}

// Writes the site numbers downwards, one line per digit: with FDigits 4, site 1234 puts 1, 2, 3
// and 4 under each other in its column. The numbers are 1-based positions in the displayed data,
// so they show jumps where sites were left out.
void TSeqExporter::DigitLines(std::size_t from, std::size_t to) {
  for (int32_t d = 0; d < FDigits; ++d) {
    if (Spreadsheet()) {
      Sheet->AddBlank(kWhite);
      for (std::size_t k = from; k < to; ++k)
        Sheet->Add(std::string(1, IntToStrWidth(FSites[k] + 1, FDigits)[static_cast<std::size_t>(d)]),
                   kWhite);
      Sheet->WriteLine();
      continue;
    }
    // The indent matches the residue rows. A native row starts with "#", the name field and a
    // blank, so FNameWidth + 1 blanks after the "[" reach the same column; a NEXUS row has no "#"
    // and needs one fewer.
    std::string line(static_cast<std::size_t>(Nexus() ? FNameWidth : FNameWidth + 1), ' ');
    int32_t written = 0;
    for (std::size_t k = from; k < to; ++k) {
      line += IntToStrWidth(FSites[k] + 1, FDigits)[static_cast<std::size_t>(d)];
      line += Spacing(FSites[k], ++written, k + 1 == to);
    }
    // The brackets make the digits a comment for readers; a line of blanks needs none.
    Line(Trim(line).empty() ? line : "[" + line + "]");
  }
}

void TSeqExporter::LabelLine(std::size_t from, std::size_t to) {
  if (Spreadsheet()) {
    Sheet->Add("Label");
    for (std::size_t k = from; k < to; ++k) {
      const char c = D.GetSiteLabel(FSites[k]);
      Sheet->Add(std::string(1, c), c == ' ' ? kWhite : ResidueHighlightColor(c));
    }
    Sheet->WriteLine();
    return;
  }
  // "!Label" has 6 characters, so FNameWidth - 4 blanks more give FNameWidth + 2, the column where
  // native residues start. The max guards against names shorter than 4.
  std::string line = "!Label" + std::string(static_cast<std::size_t>(std::max(FNameWidth - 4, 0)), ' ');
  int32_t written = 0;
  for (std::size_t k = from; k < to; ++k) {
    line += D.GetSiteLabel(FSites[k]);
    line += Spacing(FSites[k], ++written, k + 1 == to);
  }
  Line(line + ";");
}

// Takes the text of DataText apart again, one residue to a cell.
void TSeqExporter::SheetRow(std::size_t rowIndex, std::size_t from, std::size_t to) {
  Sheet->Add(NameOf(rowIndex, true));
  const std::string text = DataText(rowIndex, from, to);
  std::size_t pos = 0;
  // DataText may have put blanks between codons; they are skipped so that each site keeps its own
  // column.
  for (std::size_t k = from; k < to; ++k) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const char shown = pos < text.size() ? text[pos++] : ' ';
    const int32_t site = FSites[k];
    TColor fill = kWhite;
    // An active highlight replaces residue colours: only highlighted sites are filled. Otherwise
    // the colour comes from the real residue, so a cell showing the identical symbol still has the
    // colour of its letter.
    if (FHighlight > 0) {
      if (Highlighted(site) && VS) fill = VS->HighlightColor;
    } else if (VS && VS->ColorCells) {
      fill = ResidueHighlightColor(CharAt(static_cast<int32_t>(rowIndex), site));
    }
    Sheet->Add(std::string(1, shown), fill);
  }
  Sheet->WriteLine();
}

// The order of steps matters: rows before sites, as the gap and missing filters read the rows;
// sites before layout; names before widths; and all of these before the head. Failures are thrown,
// so a return means the export was written or the sheet filled.
bool TSeqExporter::Run(const std::string& fileName) {
  if (!D.OtuInfos || !D.DispTaxaList)
    throw EKestError("Application Error: there are no sequence data to export");
  // Codon positions must be current before any site is tested, since Included and Spacing read
  // them.
  if (D.IsPending(puSitePositionTypes)) D.UpdateSitePositionTypes();
  FHighlight = VS ? VS->CurAttrIndex : 0;
  // With both options on or both off, neither flag is set and highlighting filters nothing. Asking
  // for highlighted sites only while no highlight is active leaves no site and ends in the error
  // below.
  FOnlyHighlighted = O.IncludeHighlighted && !O.IncludeUnhighlighted;
  FOnlyUnhighlighted = O.IncludeUnhighlighted && !O.IncludeHighlighted;
  for (int32_t row = 0; row < D.DispTaxaList->Count(); ++row)
    if (D.IsTaxonUsed(row)) {
      FRows.push_back(row);
      FSeqs.push_back(D.GetSequence(row));
    }
  for (const char* s : FSeqs)
    if (!s) throw EKestError("Application Error: a taxon has no sequence to export");
  if (O.Sites.empty()) {
    for (int32_t site = 0; site < D.NoOfSites; ++site)
      if (D.IsDisplaySiteUsed(site) && Included(site)) FSites.push_back(site);
  } else {
    // Sites outside the data are dropped silently, before Included could read past the end of a
    // sequence.
    for (int32_t site : O.Sites)
      if (site >= 0 && site < D.NoOfSites && Included(site)) FSites.push_back(site);
  }
  if (FSites.empty()) throw EKestError(kNoSitesToExportMessage);

  // The width comes from the whole data set, not from the exported sites, so every number fits:
  // 1200 sites give 4 digits.
  FDigits = static_cast<int32_t>(IntToStr(std::max(D.NoOfSites, 1)).size());
  FSitesPerLine = std::max(O.SitesPerLine, 1);
  // Rounded down to whole codons so that no line splits one: 80 becomes 78, and 2 becomes 3 rather
  // than 0.
  if (O.CodonBlocks) FSitesPerLine = std::max(FSitesPerLine / 3 * 3, 3);
  const auto included = static_cast<int32_t>(FSites.size());
  if (Native()) {
    std::vector<const TDomainInfo*> seen;
    // Sites outside any domain count as a group of their own, so one domain plus some unassigned
    // sites already makes two and forces interleaving. The native format always breaks at domains,
    // and each break starts a new block.
    for (int32_t s : FSites)
      if (std::find(seen.begin(), seen.end(), Domain(s)) == seen.end()) seen.push_back(Domain(s));
    FInterleaved = O.Interleaved || seen.size() > 1;
  } else if (Fasta()) {
    // FASTA has one name line per sequence: it is always written sequentially.
    FInterleaved = false;
  } else if (Nexus() || Phylip()) {
    // Interleaving needs at least one full line: at 80 sites per line, 79 sites are written
    // sequentially and 80 interleaved.
    FInterleaved = O.Interleaved && FSitesPerLine <= included;
  } else {
    FInterleaved = O.Interleaved;
  }
  // A sequential NEXUS or PHYLIP matrix may list each taxon once only, so genes and domains do not split it.
  FBreakAtDomains = Native() || Spreadsheet() || FInterleaved;
  FIdentical = O.UseIdenticalSymbol && !Fasta();

  if (!Spreadsheet()) FormatNames();
  if (Phylip()) {
    // Names of up to nine characters fill the strict ten-character field; a longer one makes the file
    // relaxed PHYLIP, each name set off from its residues by a blank.
    std::size_t longest = 0;
    for (const std::string& name : FNames) longest = std::max(longest, name.size());
    // A longest name of 9 characters gives a field of 10, one of 12 a field of 13, so there is
    // always at least one blank after the name.
    FNameWidth = longest < 10 ? 10 : static_cast<int32_t>(longest) + 1;
  } else {
    int32_t w = 0;
    // The column is as wide as the longest name with its metadata, as the native format writes it.
    for (std::size_t ri = 0; ri < FRows.size(); ++ri) {
      w = std::max(w, static_cast<int32_t>(NameOf(ri, true).size()));
      if (!FNames.empty()) w = std::max(w, static_cast<int32_t>(FNames[ri].size()));
    }
    // One very long name must not push all residues far to the right; NameField lets longer names
    // run over.
    if (Nexus()) w = std::min(w, 32);
    if (Fasta()) w += 1;
    FNameWidth = w;
  }
  HeadLines();

  TDomainInfo* open = nullptr;
  bool firstBlock = true;
  std::size_t k = 0;
  while (k < FSites.size()) {
    TDomainInfo* domain = Domain(FSites[k]);
    if (FBreakAtDomains) DomainLines(domain, open);
    std::size_t end = k;
    // Finds the end of the block [k, end): at a change of domain, after FSitesPerLine sites when
    // interleaved, or at the last site. For 200 sites without domains at 80 per line the blocks
    // are 0-79, 80-159 and 160-199. Every block holds at least one site, because its first site
    // matches its own domain and FSitesPerLine is at least 1, so the outer loop always moves on.
    while (end < FSites.size()) {
      if (FBreakAtDomains && Domain(FSites[end]) != domain) break;
      if (FInterleaved && static_cast<int32_t>(end - k) == FSitesPerLine) break;
      ++end;
    }
    // PHYLIP readers take an empty line after the counts for the first taxon's line.
    if (Spreadsheet())
      Sheet->SkipRow(0);
    else if (!Fasta() && !(Phylip() && firstBlock))
      Line("");
    if (O.SiteNumbersOnTop && FInterleaved && !Phylip() && !Fasta()) DigitLines(k, end);
    for (std::size_t ri = 0; ri < FRows.size(); ++ri) {
      if (Spreadsheet()) {
        SheetRow(ri, k, end);
      } else {
        const std::string prefix = Native() ? "#" : Fasta() ? ">" : "";
        const std::string name = FNames.empty() ? NameOf(ri, Native()) : FNames[ri];
        // Interleaved PHYLIP names its taxa in the first block only; later blocks get blanks of
        // the same width.
        if (FInterleaved) {
          std::string field = (Phylip() && !firstBlock)
                                  ? std::string(static_cast<std::size_t>(FNameWidth), ' ')
                                  : NameField(name);
          // DigitLines and LabelLine count on this blank in their indents, so a change here must
          // be made there too.
          if (Native() || Nexus()) field += " ";
          std::string line = prefix + field + DataText(ri, k, end);
          if (O.SiteNumbersAtLineEnd && !Phylip())
            line += " [" + IntToStrWidth(FSites[end - 1] + 1, FDigits) + "]";
          Line(line);
        } else if (Phylip() || Nexus()) {
          // A sequential PHYLIP or NEXUS taxon is one line: readers that take the name up to a blank, or a
          // row as a name and its residues, read the residues from the same line.
          Line(NameField(name) + (Nexus() ? " " : "") + DataText(ri, k, end));
        } else {
          Line(Fasta() ? TrimRight(prefix + NameField(name)) : prefix + NameField(name));
          // Wraps the residues under the name line: 200 sites at 80 per line give lines of 80, 80
          // and 40.
          for (std::size_t from = k; from < end; from += static_cast<std::size_t>(FSitesPerLine))
            Line(DataText(ri, from, std::min(end, from + static_cast<std::size_t>(FSitesPerLine))));
        }
      }
      // Interleaved progress follows the sites, sequential progress the taxa. With 200 sites, the
      // block starting at 80 reports 40. The 64-bit product avoids overflow on long data.
      Progress(FInterleaved ? static_cast<int>(static_cast<int64_t>(k) * 100 / included)
                            : static_cast<int>(static_cast<int64_t>(ri) * 100 /
                                               std::max<int64_t>(D.DispTaxaList->Count(), 1)));
    }
    if ((Native() || Spreadsheet()) && D.HasSiteLabels()) LabelLine(k, end);
    k = end;
    firstBlock = false;
  }
  if (Nexus()) {
    Line(";");
    Line("end;");
  }
  if (!Spreadsheet()) {
    // Nothing is written to disk before this point, so a cancelled or failed text export leaves a
    // file already there as it was.
    WriteFileAtomically(fileName, FText);
    return true;
  }
  return true;
}

// The caller has a sheet only for spreadsheet formats, so the default case stands for sefCsv.
TOutputFileType WorkbookKind(uint8_t format) {
  switch (format) {
    case sefXls:
      return oftXls;
    case sefXlsx:
      return oftXlsx;
    case sefOds:
      return oftOds;
    default:
      return oftCsv;
  }
}

}  // namespace

// Returns false when the user cancels or the workbook's SaveFile does. A workbook passed in stays
// the caller's; otherwise one is made here and freed on return. The list is only emptied.
bool WriteSeqDataExport(TD_InputSeqData& data, const TSeqExportOptions& options, const std::string& fileName,
                        TExcelWrite* workbook, TStringList* list) {
  if (list) list->Clear();
  std::unique_ptr<TExcelWrite> own;
  TExcelWrite* sheet = nullptr;
  if (options.IsSpreadsheetFormat()) {
    sheet = workbook;
    if (!sheet) {
      own = std::make_unique<TExcelWrite>("Sequence Data");
      sheet = own.get();
    }
    sheet->SetIsSpreadsheet(true);
    sheet->AddWorksheet("Info");
  }
  try {
    TSeqExporter exporter(data, options, sheet);
    if (!exporter.Run(fileName)) return false;
  } catch (const TExportCancelled&) {
    return false;
  }
  // Text formats are finished here, as Run has written their file.
  if (!sheet || !options.SaveWorkbook) return true;
  return sheet->SaveFile(fileName, WorkbookKind(options.ExportFormat), options.ShowPleaseWait);
}

bool TD_InputSeqData::WriteExportToFile(const TSeqExportOptions& options, const std::string& fileName,
                                        TExcelWrite* workbook, TStringList* list) {
  return WriteSeqDataExport(*this, options, fileName, workbook, list);
}

}  // namespace kest
