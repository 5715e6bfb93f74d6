/*
 * Converts the summary of a fitted model to and from its stream form and turns it into report
 * lines, captions and bare model names. WriteToFile and ReadFromFile walk the fields in the same
 * order, and a change to one must be made in the other. The text methods choose the alphabet by
 * DataType, and its letter order is also the index order of Freq and Matrix.
 */
#include "ml/models/ModelInfo.h"

#include <cmath>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"
#include "data/KestStringBuilder.h"

namespace kest {

namespace {

constexpr const char* kDnaLetters = "ATCG";
constexpr const char* kAminoLetters = "ARNDCQEGHILKMFPSTWYV";

std::string Line(const std::string& label, const std::string& value) {
  return PadWithSpaces(label, 40) + "= " + value;
}

// Works on its own copy and removes one occurrence at most; a text without the part comes back
// unchanged.
std::string RemoveFirst(std::string s, const std::string& part) {
  const size_t at = s.find(part);
  if (at != std::string::npos) s.erase(at, part.size());
  return s;
}

std::string Fixed2(double v) {
  return Format("%.2f", v);
}

}  // namespace

// Fields are listed by hand, so a new one has to be added here to be carried over. TModelInfoList
// copies its records with the plain assignment operator instead, which also takes the site counts
// and UseInvar.
void TModelInfo::Assign(const TModelInfo& Source) {
  ModelName = Source.ModelName;
  FullName = Source.FullName;
  DataType = Source.DataType;
  NoOfParams = Source.NoOfParams;
  NoOfCountedStates = Source.NoOfCountedStates;
  LnL = Source.LnL;
  AICc = Source.AICc;
  BIC = Source.BIC;
  Gamma = Source.Gamma;
  PropOfInvar = Source.PropOfInvar;
  SVR = Source.SVR;
  NoOfRates = Source.NoOfRates;
  Rate = Source.Rate;
  Freq = Source.Freq;
  Matrix = Source.Matrix;
}

// The arrays are written in full whatever NoOfRates or DataType says, which keeps the numeric part
// at a fixed size. Rate and Freq take 160 bytes each and Matrix 3200; with the single fields and
// three string lengths this makes the 3617 of kFixedStreamBytes.
void TModelInfo::WriteToFile(std::ostream& F) const {
  TBinaryWriter w(F);
  w.WriteString(ModelName);
  w.WriteString(FullName);
  w.WriteString(DataType);
  w.WriteInt32(NoOfParams);
  w.WriteInt64(NoOfCountedStates);
  w.WriteDouble(LnL);
  w.WriteDouble(AICc);
  w.WriteDouble(BIC);
  w.WriteDouble(Gamma);
  w.WriteDouble(PropOfInvar);
  w.WriteInt32(NoOfSites);
  w.WriteInt32(NoOfCommonSites);
  w.WriteInt32(NoOfInvarSites);
  w.WriteInt32(NoOfGapSites);
  w.WriteInt32(SiteCoverage);
  w.WriteBool(UseInvar);
  w.WriteDouble(SVR);
  w.WriteInt32(NoOfRates);
  for (double v : Rate) w.WriteDouble(v);
  for (double v : Freq) w.WriteDouble(v);
  for (const auto& row : Matrix)
    for (double v : row) w.WriteDouble(v);
}

// Fields are overwritten as they are read, so after an exception the record holds a mix of new and
// old values.
bool TModelInfo::ReadFromFile(std::istream& F) {
  TBinaryReader r(F);
  r.ReadNonEmptyString(ModelName);
  r.ReadNonEmptyString(FullName);
  r.ReadNonEmptyString(DataType);
  NoOfParams = r.ReadInt32();
  NoOfCountedStates = r.ReadInt64();
  LnL = r.ReadDouble();
  AICc = r.ReadDouble();
  BIC = r.ReadDouble();
  Gamma = r.ReadDouble();
  PropOfInvar = r.ReadDouble();
  NoOfSites = r.ReadInt32();
  NoOfCommonSites = r.ReadInt32();
  NoOfInvarSites = r.ReadInt32();
  NoOfGapSites = r.ReadInt32();
  SiteCoverage = r.ReadInt32();
  UseInvar = r.ReadBool();
  SVR = r.ReadDouble();
  const int32_t rates = r.ReadInt32();
  // 20 categories pass and 21 are refused. The check comes before NoOfRates is set, so a damaged
  // count never reaches the field.
  if (rates < 0 || rates > kMaxRates)
    throw EKestError(Format("The model summary in the session data is damaged: %d rate categories", rates));
  NoOfRates = rates;
  for (double& v : Rate) v = r.ReadDouble();
  for (double& v : Freq) v = r.ReadDouble();
  for (auto& row : Matrix)
    for (double& v : row) v = r.ReadDouble();
  return true;
}

// Any DataType other than "DNA" uses the amino acid letters: index 2 is C for DNA and N otherwise.
// An index outside the alphabet gives a question mark instead of an invalid access.
char TModelInfo::StateLetter(int Index) const {
  const std::string letters = DataType == "DNA" ? kDnaLetters : kAminoLetters;
  if (Index < 0 || Index >= static_cast<int>(letters.size())) return '?';
  return letters[static_cast<size_t>(Index)];
}

TStringList TModelInfo::ToStringList(int ExcludeParams) const {
  TStringList s;
  // An unknown DataType has 0 states, which leaves out the matrix lines; DNA gives 12 of them and
  // Protein 380.
  const int states = DataType == "DNA" ? 4 : DataType == "Protein" ? 20 : 0;
  s.Add(Line("Model", FullName));
  s.Add(Line("No. of params", Format("%8d", NoOfParams - ExcludeParams)));
  s.Add(Line("No. of rates", Format("%8d", NoOfRates)));
  // Too few sites for the parameters leave AICc undefined.
  s.Add(Line("AICc", std::isnan(AICc) ? std::string("n/a") : FloatToFixedWidthStr(AICc, 3, 8, false)));
  s.Add(Line("BIC", FloatToFixedWidthStr(BIC, 3, 8, false)));
  s.Add(Line("LnL", FloatToFixedWidthStr(LnL, 3, 8, false)));
  // Without a site count the whole group of five lines is left out.
  if (NoOfSites > 0) {
    s.Add(Line("No. of sites", Format("%.0n", static_cast<double>(NoOfSites))));
    s.Add(Line("No. of common sites", Format("%.0n", static_cast<double>(NoOfCommonSites))));
    s.Add(Line("No. of invar sites", Format("%.0n", static_cast<double>(NoOfInvarSites))));
    s.Add(Line("No. of gap sites", Format("%.0n", static_cast<double>(NoOfGapSites))));
    s.Add(Line("Site coverage", Format("%.0n", static_cast<double>(SiteCoverage))));
  }
  s.Add(Line("Use invar", UseInvar ? "True" : "False"));
  // A share of 0.001 counts as no invariant sites. The second test keeps a value that exceeds it
  // only by rounding error from being shown.
  const bool invarShown = PropOfInvar > 0.001 && std::fabs(PropOfInvar - 0.001) > 1e-12;
  s.Add(Line("Invar", invarShown ? Format("%.5f", PropOfInvar) : "n/a"));
  // Narrowing to float turns values too small for that type into 0, and the margin drops other
  // tiny ones. A NaN fails the comparison as well and is shown as n/a.
  const float gammaSingle = static_cast<float>(Gamma);
  const bool gammaShown = gammaSingle > 0 && std::fabs(gammaSingle) > 1e-12;
  s.Add(Line("Gamma", gammaShown ? Format("%.5f", Gamma) : "n/a"));
  if (DataType == "DNA") s.Add(Line("Ts/Tv", FloatToFixedWidthStr(SVR, 3, 8, false)));
  // NoOfRates is a public field that may exceed the array, so the loop stops at the 20 stored
  // rates.
  const int rates = NoOfRates < kMaxRates ? NoOfRates : kMaxRates;
  for (int i = 1; i <= rates; ++i)
    s.Add(PadWithSpaces(Format("Rate[%d]", i), 40) + Format("= %.2f", Rate[static_cast<size_t>(i - 1)]));
  for (int i = 0; i < states; ++i)
    for (int j = 0; j < states; ++j) {
      // The diagonal is skipped because it describes no change from one state to another.
      if (i == j) continue;
      const std::string label = std::string("r(") + StateLetter(i) + "->" + StateLetter(j) + ")";
      s.Add(
          Line(label, FloatToStrF(Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)], ffGeneral, 15, 0)));
    }
  return s;
}

// Rate[0] is printed even when NoOfRates is 0 or 1. Three rates of 0.1, 1 and 2 read "0.10, 1.00,
// and 2.00", with the "and" placed before the last one.
void TModelInfo::GammaRatesCaption(std::string& Caption) const {
  Caption = " and mean evolutionary rates in these categories were " + Fixed2(Rate[0]);
  const int rates = NoOfRates < kMaxRates ? NoOfRates : kMaxRates;
  for (int i = 1; i < rates; ++i)
    Caption += (i == rates - 1 ? ", and " : ", ") + Fixed2(Rate[static_cast<size_t>(i)]);
  Caption += " substitutions per site.";
}

void TModelInfo::FrequenciesCaption(std::string& Caption) const {
  TKestStringBuilder b;
  // Freq holds shares, so 0.25 is printed as 25.00.
  auto pct = [this](int i) { return Fixed2(100.0 * Freq[static_cast<size_t>(i)]); };
  if (DataType == "DNA") {
    b.Add(" The nucleotide frequencies are");
    b.Add(Format(" %s%% (A),", pct(0)));
    b.Add(Format(" %s%% (T/U),", pct(1)));
    b.Add(Format(" %s%% (C),", pct(2)));
    b.Add(Format(" and %s%% (G).", pct(3)));
  } else {
    b.Add(" The amino acid frequencies are");
    // The first 19 acids end in a comma; the last, V, is added separately to close the sentence.
    for (int i = 0; i < 19; ++i) b.Add(Format(" %s%% (%s),", pct(i), std::string(1, kAminoLetters[i])));
    b.Add(Format(" and %s%% (V).", pct(19)));
  }
  Caption = b.GenerateString();
}

// The empty brackets go last, since they can appear only once their content is removed: "LG(+F)+G"
// becomes "LG(+F)", then "LG()", then "LG".
std::string TModelInfo::BaseModelName() const {
  std::string s = ModelName;
  for (const char* part : {"+G", "+I", "+F", "()"}) s = RemoveFirst(s, part);
  return Trim(s);
}

// The long forms must come before "+G" and "+I"; otherwise "+Gamma " would lose two characters and
// leave "amma " in the name. "+F" is not removed here, unlike in BaseModelName.
std::string TModelInfo::BaseFullName() const {
  std::string s = FullName;
  for (const char* part : {"+Gamma ", "+Invar ", "+G", "+I", "()"}) s = RemoveFirst(s, part);
  return Trim(s);
}

bool TModelInfo::UsesEmpiricalFreqs() const {
  return ModelName.find("+F") != std::string::npos;
}

// Compares the stripped short names, so "T92+G" and "T92+I" count as the same base model.
bool TModelInfo::SameBaseModel(const TModelInfo& Other) const {
  return Other.BaseModelName() == BaseModelName();
}

}  // namespace kest
