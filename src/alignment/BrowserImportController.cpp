/*
 * Turns text from a database page into rows of the alignment editor along two paths. FASTA text
 * goes from ImportFasta through parsing straight to the append. GenBank text goes through
 * LoadText, an optional SelectFeatures and then ApplyNamingOptions, which builds the sequences if
 * none are there yet, names them and appends them. FRecords, FCds and FFeatures run parallel, with
 * one entry per record, so they must change together. FDataType decides between a DNA and a
 * protein alignment and is set only by format detection, which ImportFasta does not run itself.
 */
#include "alignment/BrowserImportController.h"

#include <algorithm>
#include <set>

#include "alignment/SequenceImportTarget.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"

namespace kest {

namespace {

bool Has(const std::string& line, const char* part) {
  return line.find(part) != std::string::npos;
}

TStringList ToList(const std::vector<std::string>& lines) {
  TStringList list;
  list.AddStrings(lines);
  return list;
}

// Clears the editor's importing flag whatever an append does.
class TImportingScope {
 public:
  explicit TImportingScope(ISequenceImportTarget& target) : FTarget(target) { FTarget.SetImporting(true); }
  ~TImportingScope() { FTarget.SetImporting(false); }
  TImportingScope(const TImportingScope&) = delete;
  TImportingScope& operator=(const TImportingScope&) = delete;

 private:
  ISequenceImportTarget& FTarget;
};

}  // namespace

std::string AbbreviateSpeciesName(const std::string& species) {
  if (Trim(species).empty()) return species;
  const std::size_t blank = species.find(' ');
  // The cut text still starts with its blank, so "H" + "." + " sapiens" needs no other separator.
  return species.substr(0, 1) + "." + (blank == std::string::npos ? species : species.substr(blank));
}

TBrowserImportController::TBrowserImportController() = default;
TBrowserImportController::~TBrowserImportController() = default;

void TBrowserImportController::ShowMessagePage(const std::string& text) {
  if (FMessagePage)
    FMessagePage(text);
  else
    UI().ShowMessage(text);
}

bool TBrowserImportController::DetectFormat(const std::vector<std::string>& lines) {
  // The FASTA check may drop lines from the list it is given, so the GenBank check gets a fresh
  // copy. When neither format fits, FDataType keeps its earlier value.
  TStringList list = ToList(lines);
  if (FFactory.IsValidFastaText(list))
    FFormat = fkFasta;
  else if (FFactory.IsCompleteRecord(ToList(lines)))
    FFormat = fkGenBank;
  else
    FFormat = fkNone;
  // The page's link lines, which the format check passed over, are no residues either.
  if (FFormat == fkFasta) GuessDataType(std::vector<std::string>(list.begin(), list.end()));
  if (FFormat == fkGenBank) GuessDataType(lines);
  return FFormat != fkNone;
}

void TBrowserImportController::GuessDataType(const std::vector<std::string>& lines) {
  std::string sample;
  bool inOrigin = false;
  for (const std::string& line : lines) {
    // Tested before a line is added, so a sample can run past 500 characters by the rest of its
    // last line.
    if (sample.size() >= 500) break;
    if (FFormat == fkFasta) {
      if (!Has(line, ">")) sample += Trim(line);
      continue;
    }
    if (Has(line, "ORIGIN")) inOrigin = true;
    if (Has(line, "//")) inOrigin = false;
    if (!inOrigin) continue;
    // GenBank sequence lines carry position numbers and blanks: "61 acgta ccgta" adds
    // "acgtaccgta".
    for (const char c : line)
      if (c != ' ' && (c < '0' || c > '9')) sample += c;
  }
  FDataType = FFactory.GuessSeqDataType(sample);
}

void TBrowserImportController::ImportFasta(const std::vector<std::string>& lines) {
  FLines = lines;
  ParseFasta(lines);
  AddToAlignmentEditor();
}

void TBrowserImportController::ParseFasta(const std::vector<std::string>& lines) {
  // Link lines of the page are no part of the entries (the format check passed over them too).
  TStringList kept = ToList(lines);
  // Called for its effect on the list, not for its answer.
  FFactory.IsValidFastaText(kept);
  FSequences = std::make_unique<TSequenceList>();
  if (kept.Count() == 0) return;
  std::string header = Trim(kept[0]);
  std::string residues;
  for (int i = 1; i < kept.Count(); ++i) {
    const std::string line = Trim(kept[i]);
    if (!line.empty() && line[0] == '>') {
      // An entry is complete only when the next header turns up, so the last one is added after
      // the loop. The lines ">a", "AC", "GT", ">b", "TT" give a with ACGT here and b with TT at
      // the end.
      FSequences->Add(FFactory.CreateFromFasta(header, residues));
      header = line;
      residues.clear();
    } else {
      residues += line;
    }
  }
  FSequences->Add(FFactory.CreateFromFasta(header, residues));
}

void TBrowserImportController::LoadText(const std::vector<std::string>& lines) {
  FLines = lines;
  DetectFormat(lines);
  // Cleared before the format test, so FASTA or unknown text leaves no records of an earlier page
  // behind.
  FRecords.clear();
  FCds.clear();
  FFeatures.clear();
  if (FFormat != fkGenBank) return;
  SplitGenBankRecords(lines);
  ReadFeatures();
}

void TBrowserImportController::SplitGenBankRecords(const std::vector<std::string>& lines) {
  bool collecting = false;
  bool hasOrigin = false;
  TStringList record;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    // Either keyword may open a record. A DEFINITION that follows LOCUS finds collecting already
    // set and so does not throw away the lines read so far.
    if (StartsWithText(line, "LOCUS") || StartsWithText(line, "DEFINITION")) {
      if (!collecting) {
        record.Clear();
        hasOrigin = false;
      }
      collecting = true;
    }
    if (!collecting) continue;
    if (line == "//") {
      // Only a record that had an ORIGIN line and is closed by "//" is kept; text that ends
      // without the closing line is dropped.
      if (hasOrigin) FRecords.push_back(record);
      record.Clear();
      collecting = false;
      hasOrigin = false;
      continue;
    }
    if (line.empty()) continue;
    if (StartsWithText(line, "ORIGIN")) hasOrigin = true;
    // Trimmed: a page may indent the record's text.
    record.Add(line);
  }
}

void TBrowserImportController::ReadFeatures() {
  for (const TStringList& record : FRecords) {
    TCDSArray cds;
    FFactory.GetCDSList(record, cds);
    const std::string accession = FFactory.GetAccession(record);
    std::vector<TImportFeature> features;
    std::set<std::string> types;
    for (std::size_t k = 0; k < cds.size(); ++k) {
      TImportFeature f;
      f.Label = accession;
      // A region that has ranges gets the "CDS " prefix even if its gene has this very name, so
      // IsFullSequence, which compares the text, does not mistake it for the whole record.
      const bool whole = cds[k].GeneName == kFullSequenceFeature && cds[k].NumRanges == 0;
      if (whole) {
        f.TypeText = kFullSequenceFeature;
      } else {
        f.TypeText = "CDS " + (cds[k].GeneName.empty() ? std::to_string(k + 1) : cds[k].GeneName);
        // Keeps the labels of a record apart by adding the position, counted from 1. Genes "cox1",
        // "" and "cox1" become "CDS cox1", "CDS 2" and "CDS cox1 (3)".
        if (!types.insert(f.TypeText).second) f.TypeText += " (" + std::to_string(k + 1) + ")";
      }
      for (const TCDSRange& r : cds[k].Ranges) {
        // A range may run backwards, with Start above End. Ranges 300..120 and 400..500 give
        // FirstSite 120 and LastSite 500; a FirstSite of 0 means that no range has been read yet.
        const int32_t lo = std::min(r.Start, r.End), hi = std::max(r.Start, r.End);
        f.FirstSite = f.FirstSite == 0 ? lo : std::min(f.FirstSite, lo);
        f.LastSite = std::max(f.LastSite, hi);
      }
      features.push_back(std::move(f));
    }
    FCds.push_back(std::move(cds));
    FFeatures.push_back(std::move(features));
  }
}

bool TBrowserImportController::HasFeatures() const {
  for (const auto& features : FFeatures)
    for (const TImportFeature& f : features)
      if (!f.IsFullSequence()) return true;
  return false;
}

int TBrowserImportController::FeatureCount(int record) const {
  return record >= 0 && record < RecordCount() ? static_cast<int>(FFeatures[record].size()) : 0;
}

const std::vector<TImportFeature>& TBrowserImportController::GetFeatures(int record) const {
  // A static empty list, so that the returned reference stays valid for a record number out of
  // range.
  static const std::vector<TImportFeature> none;
  return record >= 0 && record < RecordCount() ? FFeatures[record] : none;
}

std::unique_ptr<TSequence> TBrowserImportController::FirstRecordSequence() {
  if (FRecords.empty()) return std::make_unique<TSequence>();
  return FFactory.CreateSequence(FRecords[0]);
}

// The choice is final: the lists are cut down in place, so flags of a second call count among the
// entries that are left, and LoadText is needed to get the others back. Features and coding
// regions are filtered by the same index because entry k of one describes entry k of the other.
void TBrowserImportController::SelectFeatures(const std::vector<std::vector<bool>>& flags) {
  for (int r = 0; r < RecordCount(); ++r) {
    std::vector<TImportFeature> features;
    TCDSArray cds;
    for (std::size_t k = 0; k < FFeatures[r].size(); ++k) {
      const bool chosen = r < static_cast<int>(flags.size()) && k < flags[r].size() && flags[r][k];
      if (!chosen) continue;
      features.push_back(FFeatures[r][k]);
      cds.push_back(FCds[r][k]);
    }
    FFeatures[r] = std::move(features);
    FCds[r] = std::move(cds);
  }
}

void TBrowserImportController::BuildSequences() {
  FSequences = std::make_unique<TSequenceList>();
  for (int r = 0; r < RecordCount(); ++r) {
    // In feature mode a record with nothing chosen yields no sequence; otherwise each record is
    // read whole.
    if (FFeatureMode && FFeatures[r].empty()) continue;
    auto sequence = std::make_unique<TSequence>();
    // The first entry decides how the record is read. All its chosen regions go into one sequence,
    // not one sequence each.
    if (FFeatureMode && !FFeatures[r][0].IsFullSequence())
      FFactory.ParseRecordWithCDS(FRecords[r], FCds[r], *sequence);
    else
      FFactory.ParseRecord(FRecords[r], *sequence);
    // One record without residues stops the whole build, so no blank row reaches the editor.
    if (Trim(sequence->GetSeqData()).empty())
      throw EKestError("The record " + FFactory.GetAccession(FRecords[r]) +
                       " holds no sequence data that could be read");
    FSequences->Add(std::move(sequence));
  }
}

std::string TBrowserImportController::NamePart(const std::string& option, const TSequence& s) {
  if (option == "empty") return "";
  if (option == "species") return s.Species;
  if (option == "subspecies") return s.Subspecies;
  if (option == "strain") return s.Strain;
  if (option == "host") return s.Host;
  if (option == "senotype") return s.Serotype;
  if (option == "gene") return s.Gene;
  if (option == "allele") return s.Allele;
  if (option == "uids") return s.Accession;
  // Text that is no known key is used literally, so a reply can put fixed words into the names.
  return option;
}

void TBrowserImportController::ApplyNamingOptions(const std::vector<std::string>& reply) {
  // Arguments 0 to 3 are the name parts, 4 switches abbreviation on and 6 is the previewed name. A
  // short reply reads as empty strings instead of running past its end.
  auto arg = [&reply](std::size_t i) { return i < reply.size() ? reply[i] : std::string(); };
  if (Has(arg(0), "RENDER_PROCESS_ERROR")) throw EKestError(arg(0));
  // Sequences built beforehand are kept as they are; a later change of the chosen features does
  // not reach them.
  if (!FSequences) BuildSequences();
  const bool abbreviate = arg(4) == "true";
  const std::string preview = arg(6);
  for (int i = 0; i < FSequences->Count(); ++i) {
    TSequence& s = *FSequences->GetItems(i);
    // Changes the Species field itself, so the imported row keeps the short form too. It has to
    // come before the name is put together: the parts "species" and "gene" then give "H. sapiens
    // cox1".
    if (abbreviate && !Trim(s.Species).empty()) s.Species = AbbreviateSpeciesName(s.Species);
    const std::string name = Trim(NamePart(arg(0), s) + " " + NamePart(arg(1), s) + " " +
                                  NamePart(arg(2), s) + " " + NamePart(arg(3), s));
    // With no usable part the sequence keeps the name it already has.
    if (name.empty()) continue;
    // The preview stands for the first sequence only, and a preview that differs from the computed
    // name wins.
    s.SeqName = (i == 0 && !preview.empty() && preview != name) ? preview : name;
  }
  AddToAlignmentEditor();
}

void TBrowserImportController::AddToAlignmentEditor() {
  // Taken out of the member first, so the sequences are gone on each way out, including a refusal
  // or a cancelled warning, and the next naming reply builds them anew.
  std::unique_ptr<TSequenceList> sequences = std::move(FSequences);
  if (!sequences) return;
  ISequenceImportTarget* target = SequenceImportTarget();
  if (!target) {
    ShowMessagePage("The alignment editor is not available in this build, so the sequences cannot be added.");
    return;
  }
  if (target->Aligning()) {
    ShowMessagePage(
        "Cannot import sequence data to Alignment Explorer while a sequence alignment is still in progress");
    return;
  }
  // Leaves the translated view before anything is compared or appended, so that new rows do not
  // land in a translated grid.
  if (target->ShowsTranslation()) target->ShowNucleotides();
  // Any other data type counts as protein here.
  const bool nucleotide = FDataType == snNucleotide;
  // An empty editor takes its type from the import; one with rows keeps its type, and a mismatch
  // needs the user's consent.
  if (target->IsEmpty()) {
    if (nucleotide)
      target->StartDnaAlignment();
    else
      target->StartProteinAlignment();
  } else if (nucleotide != target->IsDNA()) {
    const std::string text =
        nucleotide ? "Warning: about to add DNA sequence(s) to protein alignment. Please confirm"
                   : "Warning: about to add protein sequence(s) to DNA alignment. Please confirm.";
    if (UI().MessageDlg("", text, mtConfirmation, {mbOK, mbCancel}, mbOK) != mrOk) return;
  }
  {
    // The inner block ends the scope before ShowTarget, so the importing flag is already off when
    // the editor is shown.
    TImportingScope importing(*target);
    for (auto& row : sequences->ReleaseAll()) target->AppendRow(std::move(row));
  }
  target->ShowTarget();
}

}  // namespace kest
