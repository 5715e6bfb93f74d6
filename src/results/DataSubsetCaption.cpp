/*
 * Turns the facts of an analysis into running text by appending clauses to a string builder in a
 * fixed order: data kind, gap treatment, final positions, filters, version and threads. Full stops
 * are often added apart from the clauses they end, so moving a clause means checking which line
 * closes its sentence. A static constant registers the same generator with
 * SetDataSubsetCaptionBuilder for callers that do not use this class directly.
 */
#include "results/DataSubsetCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "data/KestStringBuilder.h"
#include "results/CaptionSources.h"

namespace kest {

std::string TDataSubsetCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const bool amino = CaptionIsAmino(a);
  const bool coding = a.IsCoding();
  TKestStringBuilder b;
  // Without sites (a distance matrix, a gene tree) there are no sequences or positions to speak of.
  if (a.NoOfSites < 1) {
    if (a.NoOfSeqs > 0)
      b.Add(Format("The analytical procedure encompassed %.0n taxa.", static_cast<double>(a.NoOfSeqs)));
    const std::string version = VersionSentence(a.SessionVersion);
    if (!version.empty()) {
      // With no taxa sentence in front, the first character of the version sentence, its
      // separator, is dropped so the caption does not begin with it.
      b.Add(a.NoOfSeqs > 0 ? version : version.substr(1));
      if (a.NumberOfThreads > 1)
        b.Add(Format(" utilizing up to %d parallel computing threads", a.NumberOfThreads));
      b.Add(".");
    }
    return b.GenerateString();
  }
  b.Add(Format("The analytical procedure encompassed %.0n", static_cast<double>(a.NoOfSeqs)));
  if (amino) {
    b.Add(" amino acid sequences");
  } else {
    if (coding) b.Add(" coding");
    b.Add(" nucleotide sequences");
  }
  // Translated data is caught first, so the second wording is reached just for nucleotide data,
  // and then only if the pack contains gdSynNonSyn. The table name is escaped because the caption
  // is HTML.
  if (amino && coding && a.MyDistPack)
    b.Add(Format(" having coding data translated using a %s genetic code table",
                 HtmlEscape(a.MyDistPack->GeneticCode())));
  else if (coding && a.MyDistPack && a.MyDistPack->DoesContain(gdSynNonSyn))
    b.Add(Format(" whose codons were read with a %s genetic code table",
                 HtmlEscape(a.MyDistPack->GeneticCode())));
  if (coding && !a.CodonPositions().empty()) b.Add(" using " + a.CodonPositions() + " positions");
  const bool deletion = a.HasGapTreatment();
  if (deletion || a.IsDorirOzodu()) {
    // Closes the sentence about the sequences, since both the gap treatment and the position total
    // below start new ones.
    b.Add(".");
    if (a.IsCompleteDeletion())
      b.Add(
          " The complete deletion option was applied to eliminate positions containing gaps and missing "
          "data");
    else if (a.IsPairwiseDeletion())
      b.Add(" The pairwise deletion option was applied to all ambiguous positions for each sequence pair");
    else if (a.IsPartialDeletion())
      b.Add(Format(
          " The partial deletion option was applied to eliminate all positions with less than %d%% site "
          "coverage",
          a.SiteCoverage));
    if (a.IsDorirOzodu()) {
      // The deletion sentence is still open here and needs its own stop; without one, the stop
      // above has already been written. The other branch instead continues the open sentence with
      // "resulting in".
      if (deletion) b.Add(".");
      b.Add(Format(" There were a total of %.0n positions in the final dataset, ",
                   static_cast<double>(a.NumSitesPerSubSample)));
      b.Add(a.DorirOzoduCaption);
    } else {
      b.Add(Format(" resulting in a final data set comprising %.0n positions.",
                   static_cast<double>(a.NoOfSites)));
    }
  } else {
    b.Add(Format(" with %.0n positions in the final dataset.", static_cast<double>(a.NoOfSites)));
  }
  if (!a.SiteLabelsCaption.empty())
    b.Add(Format(" Only sites with user-specified labels (%s) were included.",
                 HtmlEscape(a.SiteLabelsCaption)));
  if (a.CodonsTreatedAsMissingData)
    b.Add(" Stop codons found in the input alignment were converted to missing data.");
  b.Add(VersionSentence(a.SessionVersion));
  // The version sentence has been left open so that the thread count can join it before the final
  // stop.
  if (a.NumberOfThreads > 1)
    b.Add(Format(" utilizing up to %d parallel computing threads", a.NumberOfThreads));
  b.Add(".");
  return b.GenerateString();
}

void GenerateDataSubsetCaption(const TAnalysisInfo& info, std::string& text) {
  text = TDataSubsetCaption(info).GenerateCaption();
}

namespace {
// Installed as the engine loads, so that every caption that names the analysis's data-subset summary gets
// these sentences, in the program and in tests alike.
[[maybe_unused]] const bool DataSubsetSummaryInstalled = [] {
  // Nothing reads the constant; initialising it is what makes this call.
  SetDataSubsetCaptionBuilder(
      [](const TAnalysisInfo& info) { return TDataSubsetCaption(info).GenerateCaption(); });
  return true;
}();
}  // namespace

}  // namespace kest
