/*
 * Holds the choices of a distance analysis as a small set of TDistType codes plus a few numbers,
 * and answers questions about them. LoadFromSettings clears the pack and fills it from settings
 * texts, or ReadFromFile restores a stored record. The queries keep no derived state: they search
 * the codes anew, and many first ask Kind() which family of data applies and then take the first
 * held code from a priority list. Names, acronyms and citation keys are built on these queries,
 * with captions and flags coming from the model tables.
 */
#include "analysis/DistPack.h"

#include <cstddef>

#include "analysis/AminoDistModels.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/NucDistModels.h"
#include "analysis/OptionCaptions.h"
#include "analysis/PackSettings.h"
#include "analysis/SynNonsynMethods.h"
#include "core/AppFlags.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "shell/MainFormFacts.h"

namespace kest {

namespace {

// An unknown code in a name or citation table: an error in developer mode, else a note to the user and an
// empty text.
std::string ReportUnknownCode(const std::string& prefix, const std::string& boxPrefix, TDistType code) {
  // Both outcomes share this tail. The two prefixes differ only where a caller wants a shorter
  // text in the dialog than in the exception, as ModelCitation does.
  const std::string tail = "\"" + DistTypeName(code) + "\" : TDistType was not found (missing case?)";
  if (IsDeveloper()) throw EKestError(prefix + tail);
  UI().MessageDlg("Information",
                  "Kest has encountered an error in retrieving a citation for your caption.\r\n"
                  "Please report this to the authors by the bug report form on our webpage.\r\n"
                  "Technical Info: " +
                      boxPrefix + tail,
                  mtInformation, {mbOK}, mbOK);
  // The empty text lets the caption be finished; MethodCitation, for one, turns an empty key into
  // "None".
  return std::string();
}

// The names that the correction and model tables spell alike; false for a code that only one of them has.
bool SharedMethodName(TDistType code, std::string& name) {
  // The name is written only when the result is true. gdGamma and gdHetero are options rather than
  // models, yet they are named here because captions append them in brackets after the model.
  switch (code) {
    case gdLWL:
      name = "Li-Wu-Luo";
      return true;
    case gdPBL:
      name = "Pamilo-Bianchi-Li";
      return true;
    case gdModifiedComeron:
      name = "Modified Comeron";
      return true;
    case gdGamma:
      name = "Gamma";
      return true;
    case gdHetero:
      name = "Heterogeneous";
      return true;
    default:
      return false;
  }
}

// A held model whose record has the flag.
template <class R, std::size_t N>
bool HoldsModelWith(const TDistPack& pack, const R (&records)[N], bool R::*flag) {
  // The flag is a pointer to a member of the record, so one loop serves each yes/no column of
  // either table. A model counts only if its own record has the flag and the pack holds its code.
  for (const R& m : records)
    if (m.*flag && pack.DoesContain(m.Code)) return true;
  return false;
}

}  // namespace

// Filling the slots with gdNone matters as much as the zero Count: DoesContain scans the whole
// array and would still find codes left behind. The 1000 replicates stand unless a bootstrap or
// Monte Carlo setting replaces them.
void TDistPack::Clear() {
  Count = 0;
  Codes.fill(gdNone);
  GammaParameter = 0.0;
  BootReps = 1000;
}

// Looks at all slots, not just the first Count. Free slots hold gdNone after Clear, so asking for
// gdNone itself answers true until the pack is full.
bool TDistPack::DoesContain(TDistType code) const {
  for (TDistType c : Codes)
    if (c == code) return true;
  return false;
}

// Adding a held code again takes no second slot, so settings that overlap may name the same code
// twice. A new code goes to slot Count, and a full pack throws instead of dropping it. The result
// is true whenever the call returns.
bool TDistPack::AddType(TDistType code) {
  if (DoesContain(code)) return true;
  if (Count >= MaxCodes)
    throw EKestError("Application Error: a distance option pack holds at most " + std::to_string(MaxCodes) +
                     " codes");
  Codes[Count++] = code;
  return true;
}

// The order of the argument is a priority and has nothing to do with the order of adding. If
// gdPairwise and gdOverallMean are both held, ComputationType returns gdPairwise because its list
// names that first. gdNone means no match, so it must not be one of the codes asked for.
TDistType TDistPack::FirstHeld(std::initializer_list<TDistType> codes) const {
  for (TDistType c : codes)
    if (DoesContain(c)) return c;
  return gdNone;
}

bool TDistPack::HoldsAny(std::initializer_list<TDistType> codes) const {
  return FirstHeld(codes) != gdNone;
}

// Codon data analysed by synonymous/nonsynonymous methods or translated to amino acids also hold gdThreeNuc,
// so the specific kind codes decide before it; gdThreeNuc alone means codons analysed as nucleotides.
TDistPack::TKind TDistPack::Kind() const {
  // For example, "Amino acid" with allowCodon adds gdThreeNuc and gdAmino and ends as kAmino,
  // while "Codon" adds gdThreeNuc alone and falls through to kCodonAsNucleotide.
  if (DoesContain(gdOneNuc)) return kNucleotide;
  if (DoesContain(gdSynNonSyn)) return kSynNonsyn;
  if (DoesContain(gdAmino)) return kAmino;
  if (DoesContain(gdThreeNuc)) return kCodonAsNucleotide;
  return kNone;
}

bool TDistPack::IsNucleotideKind() const {
  const TKind k = Kind();
  return k == kNucleotide || k == kCodonAsNucleotide;
}

// These three analyses are set apart from ordinary distances: LoadFromSettings gives them
// gdNoOfDiff, and MethodCitation gives them no citation key.
bool TDistPack::IsCompositionAnalysis() const {
  return HoldsAny({gdCompositionDistance, gdDisparityIndex, gdDisparityIndexTest});
}

// Adds the codes a settings label stands for. True means that the label named a model, method or
// component; LoadFromSettings uses a false result to reject unknown ones, so a new label of that
// sort belongs in a table that counts.
bool TDistPack::AddTypeByName(const std::string& label, bool allowCodon) {
  struct TEntry {
    const char* Label;
    TDistType Code;
  };
  // Kind, hypothesis and scope labels add their codes without counting as a match.
  if (label == "Syn-Nonsynonymous" || (allowCodon && (label == "Amino acid" || label == "Codon")))
    AddType(gdThreeNuc);
  if (label == "Nucleotide" || label == "SNV") AddType(gdOneNuc);
  if (label == "Syn-Nonsynonymous") AddType(gdSynNonSyn);
  if (label == "Amino acid") AddType(gdAmino);
  // Labels are compared exactly, including case and spacing. The two blanks before ">" in the
  // positive-selection label are part of the key.
  static const TEntry uncounted[] = {
      {"Neutrality (HA: dN =/= dS)", gdNeutralEvolTest},
      {"Positive selection (HA: dN  > dS)", gdPosSelTest},
      {"Purifying selection (HA: dN < dS)", gdPurifySelTest},
      {"In Sequence Pairs", gdPairwise},
      {"Average within Groups", gdWithinGroupMean},
      {"Overall Average", gdOverallMean},
  };
  for (const TEntry& e : uncounted)
    if (label == e.Label) AddType(e.Code);

  // The tables are tried in the order nucleotide, amino acid, synonymous/nonsynonymous, and the
  // first match ends the search. A label spelled alike in two tables therefore adds the code of
  // the earlier one, whatever kind the pack has.
  if (const TNucDistModel* model = FindNucDistModel(label)) {
    AddType(model->Code);
    return true;
  }
  if (const TAminoDistModel* model = FindAminoDistModel(label)) {
    AddType(model->Code);
    return true;
  }
  // One label can stand for two codes here, the counting method and the correction applied with
  // it. DistModel later picks out the first and DistCorrection the second.
  if (const TSynNonsynMethod* method = FindSynNonsynMethod(label)) {
    AddType(method->Method);
    if (method->Correction != gdNone) AddType(method->Correction);
    return true;
  }
  // Several labels may lead to one code: "All" and "d: Transitions + Transversions" both add
  // gdAll.
  static const TEntry counted[] = {
      {"Felsenstein 1981 model", gdFelsenstein81},
      // components
      {"Allele Frequency Distance", gdAlleleFreqDist},
      {"L: No. of Valid Common Sites", gdCommonSites},
      {"All", gdAll},
      {"d: Transitions + Transversions", gdAll},
      {"s: Transitions only", gdNucTsOnly},
      {"v: Transversions only", gdNucTvOnly},
      {"Use s and v separately", gdNucSeparateTsTv},
      {"R = s/v", gdNucRatioTsTv},
      {"s: Synonymous only", gdSynOnly},
      {"n: Nonsynonymous only", gdNonsynOnly},
      {"S: No. of synonymous sites", gdNoOfSynSites},
      {"N: No. of nonsynonymous sites", gdNoOfNonsynSites},
      {"Difference (s - n)", gdDiffSynNonsyn},
      {"Difference (n - s)", gdDiffNonsynSyn},
      {"At 4-fold degenerate sites only", gdSyn4Fold},
      {"At 0-fold degenerate sites only", gdNonsyn0Fold},
      {"No. of 4-fold degenerate sites", gdNoOf4FoldSites},
      {"No. of 0-fold degenerate sites", gdNoOf0FoldSites},
      // allele frequencies
      {"Bhattacharya Angular (1946) Distance", gdBhattacharyaDist},
      {"Provosti (1975) Distance", gdProvostiDist},
      {"Rogers (1972) Distance", gdRogersDist},
      {"Nei (1983)", gdNei1983Dist},
      {"Count Composition (2001) Distance", gdCountCompositionDist},
      {"Count Composition (2001) Disparity Index", gdCountDisparityDist},
  };
  for (const TEntry& e : counted)
    if (label == e.Label) {
      AddType(e.Code);
      return true;
    }
  return false;
}

// The order of the steps matters. Clear comes first, and each test of a held code, such as
// IsCompositionAnalysis or the one for gdIna, follows the step that can add that code. An
// exception part way leaves the pack partly filled.
void TDistPack::LoadFromSettings(TDistTreeDlgOption operation, const TStringList& settings, bool allowCodon) {
  Clear();
  // Each operation contributes one code. Operations without a case of their own count as pairwise,
  // so dtdoNJTree, for example, gets gdPairwise.
  switch (operation) {
    case dtdoOverallMean:
      AddType(gdOverallMean);
      break;
    case dtdoWithinGroupMean:
      AddType(gdWithinGroupMean);
      break;
    case dtdoBetweenGroupMean:
      AddType(gdBetweenGroupMean);
      break;
    case dtdoNetGroupMean:
      AddType(gdNetGroupMean);
      break;
    case dtdoAvgDiversityWithinSubPops:
      AddType(gdAvgDiversityWithinSubPops);
      break;
    case dtdoAvgDiversityForEntirePop:
      AddType(gdAvgDiversityForEntirePop);
      break;
    case dtdoInterPopDiversity:
      AddType(gdInterPopDiversity);
      break;
    case dtdoPropOfInterPopDiversity:
      AddType(gdPropOfInterPopDiversity);
      break;
    case dtdoSelectionExactTest:
      AddType(gdExactTest);
      break;
    case dtdoSelectionZTest:
      AddType(gdZSelectionTest);
      break;
    case dtdoTajimaNeutralityTest:
      AddType(gdTajimaNeutralityTest);
      break;
    case dtdoTajimaClockTest:
      AddType(gdTajimaClockTest);
      break;
    case dtdoCompositionDistance:
      AddType(gdCompositionDistance);
      break;
    case dtdoDisparityIndex:
      AddType(gdDisparityIndex);
      break;
    case dtdoDisparityIndexTest:
      // Disparity analyses keep a separate code for the index and for its test, so naming and
      // acronyms can tell them apart.
      AddType(gdDisparityIndexTest);
      break;
    case dtdoMCLComputePattern:
      AddType(gdMCLComputePattern);
      break;
    case dtdoMCLTsTvBias:
      AddType(gdMCLTsTvBias);
      break;
    default:
      AddType(gdPairwise);
      break;
  }
  std::string v;
  for (const char* name : {ScopeCaption, TestHypothesisHAAlternativeCaption})
    if (SettingValue(settings, name, v)) AddTypeByName(v, allowCodon);
  // The difference count is added without a model label asking for it. If the label read below
  // names the same code, AddType ignores the repeat.
  if (IsCompositionAnalysis()) AddType(gdNoOfDiff);
  // The result is ignored on purpose: labels such as "Nucleotide" or "Codon" add their codes but
  // return false.
  if (SettingValue(settings, SubstitutionsTypeCaption, v)) AddTypeByName(v, allowCodon);
  // A model or component the pack does not know would leave it without a code the formulas read.
  for (const char* name : {ModelMethodCaption, SubstitutionsToIncludeCaption})
    if (SettingValue(settings, name, v) && !AddTypeByName(v, allowCodon) && !Trim(v).empty() &&
        v != NotApplicableStr)
      throw EKestError(std::string("Application Error: the distance options do not know the ") + name +
                       " \"" + v + "\"");

  // This has to follow the model label, because the fixed ratio is read only once gdIna is known
  // to be held.
  if (DoesContain(gdIna) && SettingValue(settings, FixedTransitionTransversionRatioCaption, v))
    InaRValue = SettingFloat(v);
  if (SettingValue(settings, RatesAmongSitesCaption, v)) {
    const std::string rates = Trim(v);
    const char* gammaInvar = "Gamma Distributed With Invariant Sites (G+I)";
    if (rates == "Gamma Distributed (G)" || rates == gammaInvar) AddType(gdGamma);
    if (rates == "Has Invariant Sites (I)" || rates == gammaInvar) AddType(gdInvar);
    if (SettingValue(settings, GammaParameterCaption, v)) GammaParameter = SettingFloat(v);
    if (SettingValue(settings, NoOfDiscreteGammaCategoriesCaption, v)) NoOfGammaCats = SettingInt(v);
  }
  if (SettingValue(settings, PatternAmongLineagesCaption, v) && v == "Different (Heterogeneous)")
    AddType(gdHetero);

  // The Monte Carlo setting is consulted only when no variance setting exists at all. A variance
  // text other than the two known ones adds no code and leaves BootReps at the value from Clear.
  if (SettingValue(settings, VarianceEstimationMethodCaption, v)) {
    if (v == "Bootstrap method") {
      AddType(gdBootstrapVar);
      std::string reps;
      // A bootstrap without a replicate setting stores -1, which replaces the 1000 from Clear and
      // so cannot be mistaken for a chosen count.
      BootReps = SettingValue(settings, BootstrapReplicatesCaption, reps) ? SettingInt(reps) : -1;
      // The seed is drawn once here and kept in the pack, so FullDescription can print it and
      // WriteToFile can store it with the replicate count.
      RandSeed = RandomSeedBelow(100);
    } else if (v == "Analytical method") {
      AddType(gdAnalyticalVar);
    }
  } else if (SettingValue(settings, NoOfMonteCarloReplicationsCaption, v)) {
    AddType(gdMonteCarloTest);
    BootReps = SettingInt(v);
    RandSeed = RandomSeedBelow(1000);
  }

  // Without a usable setting the name comes from the main form's current table, read at this
  // moment; a later change there does not reach this pack.
  if (SettingValue(settings, GeneticCodeTableCaption, v) && v != "Not Applicable")
    GeneticCodeName = v;
  else
    GeneticCodeName = MainFormFacts().GeneticCodeTableName();
}

// Copies field by field, so a field added to the pack must be added here too or copies will
// silently keep their old value.
void TDistPack::Assign(const TDistPack& source) {
  Codes = source.Codes;
  GammaParameter = source.GammaParameter;
  NoOfGammaCats = source.NoOfGammaCats;
  InaRValue = source.InaRValue;
  BootReps = source.BootReps;
  RandSeed = source.RandSeed;
  Count = source.Count;
  GeneticCodeName = source.GeneticCodeName;
}

void TDistPack::WriteToFile(std::ostream& out) const {
  // The length is checked before the first byte goes out, so a name that is too long leaves the
  // stream untouched. ReadFromFile passes the same limit to its reader.
  if (GeneticCodeName.size() > static_cast<size_t>(MaxGeneticCodeNameLength))
    throw EKestError("Application Error: the genetic code name is too long to store");
  TBinaryWriter w(out);
  w.WriteInt32(RecordVersion);
  // All MaxCodes slots are written, free ones included, which gives the code block a fixed size.
  // Each code is stored as its enumerator's number in one byte, so renumbering TDistType or
  // changing MaxCodes would alter the meaning of stored records.
  for (TDistType c : Codes) w.WriteByte(static_cast<uint8_t>(c));
  w.WriteDouble(GammaParameter);
  w.WriteDouble(InaRValue);
  w.WriteInt32(BootReps);
  w.WriteInt32(RandSeed);
  w.WriteInt32(Count);
  w.WriteString(GeneticCodeName);
}

// Reads the fields in the exact order WriteToFile puts them. Everything goes into locals first and
// is moved to the pack only after the last read succeeded, so a false result leaves the pack as it
// was, although the stream has advanced.
bool TDistPack::ReadFromFile(std::istream& in) {
  try {
    TBinaryReader r(in);
    const int32_t version = r.ReadInt32();
    if (version != 1 && version != 2) return false;
    std::array<TDistType, MaxCodes> codes{};
    for (TDistType& c : codes) {
      const uint8_t b = r.ReadByte();
      // The byte is checked before the cast, so that no number outside the enumeration becomes a
      // code.
      if (b >= DistTypeCount) return false;
      c = static_cast<TDistType>(b);
    }
    const double gamma = r.ReadDouble();
    const double inaR = r.ReadDouble();
    const int32_t reps = r.ReadInt32();
    const int32_t seed = r.ReadInt32();
    const int32_t count = r.ReadInt32();
    // AddType uses Count as an index, so a value outside 0 to MaxCodes must not get in. MaxCodes
    // itself is allowed and means a full pack.
    if (count < 0 || count > MaxCodes) return false;
    std::string codeName;
    // Version 1 records end before the genetic code name. Reading one here would consume bytes
    // that belong to whatever follows the record, so the name stays empty for them.
    if (version >= 2) codeName = r.ReadString(MaxGeneticCodeNameLength);
    Codes = codes;
    GammaParameter = gamma;
    InaRValue = inaR;
    BootReps = reps;
    RandSeed = seed;
    Count = count;
    GeneticCodeName = codeName;
    return true;
  } catch (const std::exception&) {
    // Whatever is thrown while reading is reported as an unreadable record and does not reach the
    // caller as an exception.
    return false;
  }
}

TDistType TDistPack::BasicAnalysisType() const {
  // Unlike Kind(), this puts gdThreeNuc ahead of gdAmino and gdSynNonSyn. Codons translated to
  // amino acids therefore answer gdThreeNuc here but kAmino there: this tells what the data are,
  // not how they are analysed.
  return FirstHeld({gdOneNuc, gdThreeNuc, gdAmino, gdSynNonSyn});
}

TDistType TDistPack::ComputationType() const {
  return FirstHeld({gdPairwise, gdOverallMean, gdWithinGroupMean, gdBetweenGroupMean, gdNetGroupMean,
                    gdAvgDiversityWithinSubPops, gdAvgDiversityForEntirePop, gdInterPopDiversity,
                    gdPropOfInterPopDiversity});
}

// Which codes count as a model depends on the kind, and a pack without a kind has no model. In a
// synonymous/nonsynonymous pack a held correction such as gdJukesCantor is deliberately not in the
// list; DistCorrection finds it.
TDistType TDistPack::DistModel() const {
  if (IsNucleotideKind()) {
    // A pack holds one model code at most, so the order of the records does not decide.
    for (const TNucDistModel& m : kNucDistModels)
      if (DoesContain(m.Code)) return m.Code;
    return FirstHeld(
        {gdTestRandom, gdGlobalPara, gdEmbryoWhole, gdEmbryoExpression, gdEmbryoWtd, gdAlleleFreqDist});
  }
  if (Kind() == kSynNonsyn)
    return FirstHeld(
        {gdNeiGojobori, gdIna, gdLWL, gdPBL, gdModifiedComeron, gdTamuraNei, gdFelsenstein81, gdREV, gdHKY});
  if (Kind() == kAmino)
    return FirstHeld({gdNoOfDiff, gdPropDist, gdPoisson, gdEqualInput, gdTestRandom,
                      gdJones,    gdJonesPi,  gdDayhoff, gdDayhoffPi,  gdWAG,
                      gdWAGPi,    gdLG,       gdLGPi,    gdMtRev24,    gdMtRev24Pi,
                      gdCpRev,    gdCpRevPi,  gdRtRev,   gdRtRevPi,    gdAlleleFreqDist});
  return gdNone;
}

// For nucleotides and amino acids the model is itself the correction. Only
// synonymous/nonsynonymous packs hold the two separately: with gdNeiGojobori and gdJukesCantor,
// DistModel gives the first and this gives the second. A method without a correction gives gdNone.
TDistType TDistPack::DistCorrection() const {
  if (IsNucleotideKind() || Kind() == kAmino) return DistModel();
  if (Kind() == kSynNonsyn) return FirstHeld({gdNoOfDiff, gdPropDist, gdJukesCantor, gdKimura2para});
  return gdNone;
}

TDistType TDistPack::DistComponent() const {
  // Allele frequency packs are handled before the kind is asked, since their components are the
  // frequency distances whatever kind code is also present.
  if (DoesContain(gdAlleleFreqDist))
    return FirstHeld({gdBhattacharyaDist, gdManhattanDist, gdProvostiDist, gdRogersDist, gdNei1983Dist,
                      gdCountCompositionDist, gdCountDisparityDist});
  if (IsNucleotideKind())
    return FirstHeld({gdAll, gdNucTsOnly, gdNucTvOnly, gdNucRatioTsTv, gdNucSeparateTsTv, gdCommonSites});
  // The three hypothesis codes stand last, so they are returned as the component only when no
  // ordinary component is held.
  if (Kind() == kSynNonsyn)
    return FirstHeld({gdSynOnly, gdNonsynOnly, gdRatioSynNonsyn, gdRatioNonsynSyn, gdDiffSynNonsyn,
                      gdDiffNonsynSyn, gdNonsyn0Fold, gdSyn4Fold, gdNoOfSynSites, gdNoOfNonsynSites,
                      gdNoOf0FoldSites, gdNoOf4FoldSites, gdNeutralEvolTest, gdPosSelTest, gdPurifySelTest});
  // Amino acid packs need no component code: anything but the count of common sites is taken as
  // gdAll.
  if (Kind() == kAmino) return DoesContain(gdCommonSites) ? gdCommonSites : gdAll;
  return gdNone;
}

TDistType TDistPack::VarType() const {
  return FirstHeld({gdBootstrapVar, gdAnalyticalVar, gdJacknifeVar, gdMonteCarloTest});
}

// Selection tests compare synonymous with nonsynonymous changes, so a test code held by a pack of
// another kind is ignored.
TDistType TDistPack::SelectionTestType() const {
  if (Kind() != kSynNonsyn) return gdNone;
  return FirstHeld({gdExactTest, gdZSelectionTest, gdMcdonaldKreitmanTest});
}

// The model records decide, so a new model gets gamma support through its table entry and not
// through a change here. Synonymous/nonsynonymous packs always answer false.
bool TDistPack::GammaApplicable() const {
  if (IsNucleotideKind()) return HoldsModelWith(*this, kNucDistModels, &TNucDistModel::Gamma);
  if (Kind() == kAmino) return HoldsModelWith(*this, kAminoDistModels, &TAminoDistModel::Gamma);
  return false;
}

bool TDistPack::NoInvariantSitesOption() const {
  if (IsNucleotideKind()) return HoldsModelWith(*this, kNucDistModels, &TNucDistModel::NoInvariant);
  if (Kind() == kAmino) return HoldsModelWith(*this, kAminoDistModels, &TAminoDistModel::NoInvariant);
  return false;
}

// The model's flag alone is not enough. A transition/transversion ratio rules the pattern out for
// nucleotides, and a count of common sites, which depends on no substitution pattern, rules it out
// for both kinds.
bool TDistPack::HeterogeneityApplicable() const {
  const bool nuc = IsNucleotideKind() &&
                   HoldsModelWith(*this, kNucDistModels, &TNucDistModel::Heterogeneity) &&
                   !DoesContain(gdNucRatioTsTv);
  const bool amino =
      Kind() == kAmino && HoldsModelWith(*this, kAminoDistModels, &TAminoDistModel::Heterogeneity);
  return (nuc || amino) && !DoesContain(gdCommonSites);
}

bool TDistPack::IsModelOtherThanTajimaNeiJCLogDet() const {
  // Answers by exclusion, so a pack that holds no model at all also gives true. The same goes for
  // IsNotLWLPBLComeron.
  return !HoldsAny({gdTajimaNei, gdJukesCantor, gdLogDet});
}

bool TDistPack::IsNotLWLPBLComeron() const {
  return !HoldsAny({gdLWL, gdPBL, gdModifiedComeron});
}

bool TDistPack::IsDistanceValue() const {
  return !HoldsAny({gdCommonSites, gdNoOfSynSites, gdNoOfNonsynSites, gdNonsyn0Fold, gdSyn4Fold,
                    gdNoOf0FoldSites, gdNoOf4FoldSites});
}

// The conditions narrow step by step: pairwise scope, no site count or heterogeneous pattern, then
// the model. A pack with gdOverallMean as its only scope fails at the first test even if its model
// has a variance formula.
bool TDistPack::AnalyticalVarianceAvailable() const {
  if (ComputationType() != gdPairwise) return false;
  if (HoldsAny({gdCommonSites, gdHetero})) return false;
  if (IsNucleotideKind()) return HoldsModelWith(*this, kNucDistModels, &TNucDistModel::AnalyticalVariance);
  // Here both the method and the component must qualify. gdNeiGojobori with gdSynOnly passes, but
  // the same method with gdRatioNonsynSyn does not.
  if (Kind() == kSynNonsyn)
    return HoldsAny({gdNeiGojobori, gdIna, gdLWL, gdPBL, gdModifiedComeron}) &&
           !HoldsAny({gdRatioSynNonsyn, gdRatioNonsynSyn, gdNoOfSynSites, gdNoOfNonsynSites, gdNoOf0FoldSites,
                      gdNoOf4FoldSites});
  if (Kind() == kAmino) return HoldsModelWith(*this, kAminoDistModels, &TAminoDistModel::AnalyticalVariance);
  return false;
}

bool TDistPack::MayBeNegative() const {
  // A difference such as dN - dS drops below zero when the second term is larger, and a Z
  // statistic carries the sign of its difference.
  return HoldsAny({gdDiffSynNonsyn, gdDiffNonsynSyn, gdZSelectionTest});
}

// The special analyses are tested before the kind, because such a pack may also hold a kind code
// and would otherwise be labelled with the general "d".
std::string TDistPack::Acronym() const {
  if (DoesContain(gdTestRandom)) return "Test Random";
  if (DoesContain(gdCompositionDistance)) return "Dc";
  if (HoldsAny({gdDisparityIndex, gdDisparityIndexTest})) return "ID";
  if (IsNucleotideKind()) {
    if (DoesContain(gdNucRatioTsTv)) return "R";
    if (DoesContain(gdCommonSites)) return "L";
    return "d";
  }
  if (Kind() == kSynNonsyn) {
    static const std::pair<TDistType, const char*> acronyms[] = {
        {gdSynOnly, "dS"},           {gdNonsynOnly, "dN"},           {gdRatioSynNonsyn, "dS/dN"},
        {gdRatioNonsynSyn, "dN/dS"}, {gdDiffSynNonsyn, "dS-dN"},     {gdDiffNonsynSyn, "dN-dS"},
        {gdNoOfSynSites, "Lsyn"},    {gdNoOfNonsynSites, "Lnonsyn"}, {gdNonsyn0Fold, "d0f"},
        {gdSyn4Fold, "d4f"},         {gdNoOf0FoldSites, "L0"},       {gdNoOf4FoldSites, "L4"}};
    // The first table row whose code is held wins, and "d" remains for packs without a listed
    // component.
    for (const auto& a : acronyms)
      if (DoesContain(a.first)) return a.second;
    return "d";
  }
  if (Kind() == kAmino) return DoesContain(gdCommonSites) ? "L" : "d";
  return std::string();
}

// Builds the caption without its component part, which Name appends. The composition and disparity
// analyses return fixed texts before the kind is asked.
std::string TDistPack::NameWithoutDistComponent() const {
  if (DoesContain(gdCompositionDistance)) return "Composition Distance per site";
  if (DoesContain(gdDisparityIndex)) return "Disparity Index per site";
  if (DoesContain(gdDisparityIndexTest)) return "Disparity Index Test";
  if (IsNucleotideKind() || Kind() == kAmino) {
    std::string name = (Kind() == kAmino ? "Amino: " : "Nucleotide: ") + DistCorrectionName(DistCorrection());
    // With both options held, the suffix is " (Gamma,Heterogeneous)"; with one, only that name
    // stands in the brackets; with none, the model name ends the text.
    const bool gamma = DoesContain(gdGamma), hetero = DoesContain(gdHetero);
    if (gamma && hetero)
      name += " (" + DistCorrectionName(gdGamma) + "," + DistCorrectionName(gdHetero) + ")";
    else if (gamma)
      name += " (" + DistCorrectionName(gdGamma) + ")";
    else if (hetero)
      name += " (" + DistCorrectionName(gdHetero) + ")";
    return name;
  }
  if (Kind() == kSynNonsyn) {
    // The bracket is left out when there is no correction: gdLWL alone gives "Codon: Li-Wu-Luo".
    std::string name = "Codon: " + DistModelShortName(DistModel());
    const std::string correction = DistCorrectionName(DistCorrection());
    if (!correction.empty()) name += " (" + correction + ")";
    return name;
  }
  return std::string();
}

std::string TDistPack::Name() const {
  std::string name = NameWithoutDistComponent();
  // Amino acid names get no component text. A component without a text, such as gdAll, still adds
  // the separating blank, so the name then ends in a space.
  if (IsNucleotideKind() || Kind() == kSynNonsyn) name += " " + ComponentText(DistComponent());
  return name;
}

std::string TDistPack::SimpleName() const {
  if (DoesContain(gdCompositionDistance)) return "Composition Distance per site";
  if (DoesContain(gdDisparityIndex)) return "Disparity Index per site";
  if (DoesContain(gdDisparityIndexTest)) return "Disparity Index Test";
  // gdREV is caught before the nucleotide branch so that it reads "General Time Reversible" from
  // the short names instead of the caption in the model table.
  if (DoesContain(gdREV)) return DistModelShortName(DistModel());
  if (IsNucleotideKind() || Kind() == kAmino) return DistCorrectionName(DistCorrection());
  if (Kind() == kSynNonsyn) return DistModelShortName(DistModel());
  return std::string();
}

// Appends the scope and then the resampling details to Name. The composition and disparity
// analyses bring their own bracketed scope, so ComputationType is asked only for the others; the
// diversity scopes add nothing.
std::string TDistPack::FullDescription() const {
  std::string s = Name();
  if (DoesContain(gdCompositionDistance))
    s += " [Pairwise Composition Distance per site]";
  else if (DoesContain(gdDisparityIndex))
    s += " [Pairwise Disparity Index per site]";
  else if (DoesContain(gdDisparityIndexTest))
    s += " [Pairwise Disparity Index Test]";
  else
    switch (ComputationType()) {
      case gdPairwise:
        s += " [Pairwise distances]";
        break;
      case gdOverallMean:
        s += " [Overall average]";
        break;
      case gdWithinGroupMean:
        s += " [Within group average]";
        break;
      case gdBetweenGroupMean:
        s += " [Between group average]";
        break;
      case gdNetGroupMean:
        s += " [Net between group average]";
        break;
      default:
        break;
    }
  // For BootReps 500 and RandSeed 42 this reads " (Replications = 500 and random number seed =
  // 42)". It is used only if a bootstrap or Monte Carlo code is held, and the bootstrap goes
  // first.
  const std::string reps =
      " (Replications = " + IntToStr(BootReps) + " and" + " random number seed = " + IntToStr(RandSeed) + ")";
  if (DoesContain(gdBootstrapVar))
    s += " Standard Error estimated by bootstrap method" + reps;
  else if (DoesContain(gdMonteCarloTest))
    s += " Monte Carlo Test " + reps;
  return s;
}

// Returns citation keys, not readable references. A synonymous/nonsynonymous pack can yield two,
// the method's key followed by the correction's in brackets.
std::string TDistPack::MethodCitation() const {
  std::string s;
  if (IsCompositionAnalysis()) {
    s.clear();
  } else {
    switch (Kind()) {
      case kNucleotide:
        s = CorrectionCitation(DistCorrection());
        break;
      case kCodonAsNucleotide:
        s = ModelCitation(DistModel());
        break;
      case kSynNonsyn: {
        s = ModelCitation(DistModel());
        const std::string correction = CorrectionCitation(DistCorrection());
        if (!correction.empty()) s += " (" + correction + ")";
        break;
      }
      case kAmino:
        s = CorrectionCitation(DistCorrection());
        break;
      case kNone:
        break;
    }
  }
  // Analyses without a citation, including a pack without a kind, end up here with an empty key
  // and get the literal "None".
  return s.empty() ? "None" : s;
}

std::string TDistPack::PatternAssumption() const {
  return DoesContain(gdHetero) ? "heterogeneous" : "homogeneous";
}

// The shared names are tried first, so their spelling wins over a table caption. gdNone gives an
// empty text without a report, which NameWithoutDistComponent relies on to leave out the bracket.
std::string DistCorrectionName(TDistType code) {
  std::string name;
  if (SharedMethodName(code, name)) return name;
  if (const TNucDistModel* model = FindNucDistModel(code)) return model->Caption;
  if (const TAminoDistModel* model = FindAminoDistModel(code)) return model->Caption;
  switch (code) {
    case gdNone:
      return "";
    case gdGlobalPara:
      return "Global Parameters";
    case gdTestRandom:
      return "Test Randomness";
    case gdAlleleFreqDist:
      return "Allele Frequencies";
    default: {
      const char* prefix = "TDistPack.DistCorrectionName; The value ";
      return ReportUnknownCode(prefix, prefix, code);
    }
  }
}

// Unlike DistCorrectionName, this answers an unlisted code with an empty text and reports nothing.
std::string DistModelShortName(TDistType code) {
  std::string name;
  if (SharedMethodName(code, name)) return name;
  switch (code) {
    case gdNeiGojobori:
      return "Nei-Gojobori";
    case gdIna:
      return "Modified Nei-Gojobori";
    case gdFelsenstein81:
      return "Felsenstein 1981";
    case gdREV:
      return "General Time Reversible";
    case gdHKY:
    case gdTamuraNei:
      // The caption is read straight from the lookup result, so gdHKY and gdTamuraNei must both
      // keep their records in the nucleotide table.
      return FindNucDistModel(code)->Caption;
    default:
      return "";
  }
}

namespace {

// The citation keys the model and correction tables share (every nucleotide and amino-acid model's among
// them); false for codes neither table has in common.
bool SharedCitation(TDistType code, std::string& key) {
  // The model tables come first, so a model's citation is maintained in its record and the switch
  // below serves only codes that neither table answers.
  if (const TNucDistModel* model = FindNucDistModel(code)) {
    key = model->Citation;
    return true;
  }
  if (const TAminoDistModel* model = FindAminoDistModel(code)) {
    key = model->Citation;
    return true;
  }
  switch (code) {
    case gdNone:
    case gdGamma:
    case gdHetero:
      // An empty key with a true result means a known code that has no citation. False means an
      // unknown code and makes the callers report it.
      key = "";
      return true;
    case gdLWL:
      key = "Li_et_al_1985";
      return true;
    case gdPBL:
      key = "Pamilo_and_Bianchi_1993";
      return true;
    case gdModifiedComeron:
      key = "Nei_Textbook_2000";
      return true;
    case gdFelsenstein81:
      key = "Felsenstein_1981";
      return true;
    default:
      return false;
  }
}

}  // namespace

// The two Nei-Gojobori methods are known only as models, so they are answered here and not in
// SharedCitation; passed to CorrectionCitation, they would depend on the shared lookup and could
// be reported as unknown.
std::string ModelCitation(TDistType code) {
  if (code == gdNeiGojobori) return "Nei_and_Gojobori_1986";
  if (code == gdIna) return "Zhang_et_al_1998";
  std::string key;
  if (SharedCitation(code, key)) return key;
  return ReportUnknownCode("TDistPack.GetMethodCitation.DistModelName; The value ",
                           "DistModelName; The value ", code);
}

std::string CorrectionCitation(TDistType code) {
  switch (code) {
    // These codes are legitimate but have nothing to cite. Answering them before the shared lookup
    // keeps them from ever reaching the unknown-code report.
    case gdGlobalPara:
    case gdTestRandom:
    case gdAlleleFreqDist:
      return "";
    default:
      break;
  }
  std::string key;
  if (SharedCitation(code, key)) return key;
  const char* prefix = "TDistPack.GetMethodCitation.DistCorrectionName; The value ";
  return ReportUnknownCode(prefix, prefix, code);
}

std::string ComponentText(TDistType code) {
  switch (code) {
    case gdNucTsOnly:
      return "(transitional substitutions only)";
    case gdNucTvOnly:
      return "(transversional substitutions only)";
    case gdNucRatioTsTv:
      return "(transition/transversion)";
    case gdCommonSites:
      return "(Common valid pairwise sites)";
    case gdSynOnly:
      return "[synonymous substitutions]";
    case gdNonsynOnly:
      return "[nonsynonymous substitutions]";
    case gdRatioSynNonsyn:
      return "[syn/nonsyn ratio]";
    case gdRatioNonsynSyn:
      return "[nonsyn/syn ratio]";
    case gdDiffSynNonsyn:
      return "[syn-nonsyn difference]";
    case gdDiffNonsynSyn:
      return "[nonsyn-syn difference]";
    case gdNonsyn0Fold:
      return "(nonsynonymous subst. at 0-fold degenerate sites)";
    case gdSyn4Fold:
      return "(synonymous subst. at 4-fold degenerate sites)";
    case gdNoOf0FoldSites:
      return "(No. of 0-fold redundant sites)";
    case gdNoOf4FoldSites:
      return "(No. of 4-fold redundant sites)";
    case gdExactTest:
      return "(Exact test for positive selection)";
    default:
      // Codes without a text, gdAll and gdNone among them, are normal input here, so nothing is
      // reported.
      return "";
  }
}

// Several operations share a title where only the input or the program behind them differs; the
// text therefore cannot be mapped back to one operation.
std::string OperationTypeString(TDistTreeDlgOption operation) {
  switch (operation) {
    case dtdoPairwiseDist:
    case dtdoOverallMean:
    case dtdoWithinGroupMean:
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
      return "Distance Estimation";
    case dtdoAvgDiversityWithinSubPops:
    case dtdoAvgDiversityForEntirePop:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      return "Diversity Estimation";
    case dtdoSelectionExactTest:
      return "Fisher's Exact Test of Selection";
    case dtdoSelectionZTest:
      return "Z-test of Selection";
    case dtdoTajimaNeutralityTest:
      return "Tajima's Test of Neutrality";
    case dtdoTajimaClockTest:
      return "Tajima's Relative Rate Test";
    case dtdoMLClockTest:
      return "ML Clock Test";
    case dtdoMLClockTestLocal:
      return "ML Identify Local Clocks";
    case dtdoMLModelTest:
    case dtdoMLDorirOzodu:
      return "Model Selection (ML)";
    case dtdoCompositionDistance:
      return "Estimate Composition Distance";
    case dtdoDisparityIndex:
      return "Estimate Disparity Index";
    case dtdoDisparityIndexTest:
      return "Disparity Index Test of Substitution Pattern Homogeneity";
    case dtdoMCLComputePattern:
      return "Substitution Pattern Estimation (MCL)";
    case dtdoMCLTsTvBias:
      return "Estimate Transition/Transversion Bias (MCL)";
    case dtdoNJTree:
      return "NJ Phylogeny Reconstruction";
    case dtdoMETree:
      return "ME Phylogeny Reconstruction";
    case dtdoMPTree:
      return "Parsimony Phylogeny Reconstruction";
    case dtdoUPGMATree:
      return "UPGMA Phylogeny Reconstruction";
    case dtdoMLTree:
    case dtdoLbsInference:
      return "Likelihood Phylogeny Reconstruction";
    case dtdoOLSInteriorBranchTest:
      return "Interior Branch Test of User Tree";
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMPInferAncSeqVorel:
    case dtdoMLInferAncSeqVorel:
      return "Ancestral Sequence Inference";
    case dtdoMPPredictLivingSeq:
    case dtdoMLPredictLivingSeq:
      return "Ancestral Sequence Inference to Predict Living Sequences";
    case dtdoMLComputePattern:
      return "Substitution Pattern Estimation (ML)";
    case dtdoMLTsTvBias:
      return "Estimate Transition/Transversion Bias (ML)";
    case dtdoMLGammRates:
      return "Estimate Rate Variation among Sites (ML)";
    case dtdoMLInferSiteBySiteRates:
      return "Estimate Rate at Each Site (ML)";
    case dtdoMLCodonOmega:
      return "Estimate Selection at Codons (via HyPhy)";
    case dtdoMPComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoLbsAnalyzeTree:
      return "Analyze a User Tree";
    case dtdoRizIvozML:
    case dtdoLbsTiming:
      return "Estimate Divergence Times (ML)";
    case dtdoRizIvozBLens:
      return "Estimate Divergence Times (Branch Lengths)";
    case dtdoRizIvozLS:
      return "Estimate Divergence Times (LS)";
    case dtdoGeneDupInference:
      return "Gene Duplication Inference";
    case dtdoDeduRodaBlens:
      return "Rate Correlation Test (BLens)";
    case dtdoDeduRodaML:
      return "Rate Correlation Test (ML)";
    case dtdoEpML:
      return "Evolutionary Probabilities (ML)";
    case dtdoMLIQTree:
      return "Kest to IQ-TREE2 Data Options";
    case dtdoRidtML:
      return "Estimate Divergence Times (ML-RIDT)";
    case dtdoRidtLS:
      return "Estimate Divergence Times (LS-RIDT)";
    case dtdoRidtBlens:
      return "Estimate Divergence Times (Branch Lengths-RIDT)";
    case dtdoZEZI:
      return "Impute Missing Data (ZEZI)";
    case dtdoSiteCoverage:
      return "Site Coverage";
    case dtdoMLModelTestIQTree:
      return "Model Test (IQ-TREE2)";
    default:
      // An operation without a case gets this conspicuous text instead of an exception, so a newly
      // added operation needs its own line above.
      return "MISSING OPERATION TYPE STRING";
  }
}

bool IsGroupOperation(TDistTreeDlgOption operation) {
  // Membership comes from the operation's flags, so a new group operation is declared with
  // kOpGroups and needs no change here.
  return HasOperationFlags(operation, kOpGroups);
}

// Gives the smallest number of taxa an operation accepts: dtdoMLTree needs 4, dtdoNJTree 3 and
// dtdoPairwiseDist 2. Three taxa allow only one unrooted topology, so four is the least at which a
// tree search has anything to choose between.
int MinTaxaForOperation(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoMPTree:
    case dtdoMLTree:
    case dtdoMLComputePattern:
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLInferSiteBySiteRates:
    case dtdoMPComputeUserTreeBLens:
      return 4;
    case dtdoTajimaNeutralityTest:
    case dtdoTajimaClockTest:
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoMLModelTest:
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias:
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoUPGMATree:
    case dtdoOLSInteriorBranchTest:
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMPPredictLivingSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMLCodonOmega:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoRizIvozML:
    case dtdoPhyloQ:
    case dtdoMPInferAncSeqVorel:
    case dtdoMLInferAncSeqVorel:
    case dtdoDeduRodaML:
    case dtdoEpML:
    case dtdoMLIQTree:
    case dtdoRidtML:
    case dtdoMLModelTestIQTree:
    case dtdoMLDorirOzodu:
      return 3;
    default:
      // Two is the floor for comparing sequences at all. An operation that is not listed gets it
      // without notice, so one that needs more taxa has to be added above.
      return 2;
  }
}

}  // namespace kest
