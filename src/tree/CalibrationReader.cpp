/*
 * Turns calibration commands, one line each and starting with '!', into calibration objects. A
 * line is split into parameters, a switch over the keys stores their values on the object and in a
 * scratch record, and a last step builds the density or picks a category once all keys are known.
 * Files and string lists share this path; a file is first checked for a cut-off end. Any bad line
 * raises before the caller's list is touched.
 */
#include "tree/CalibrationReader.h"

#include <array>
#include <cmath>
#include <fstream>

#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/TextRoutines.h"

namespace kest {

namespace {

// The values index kKeys, so both must keep the same order; kKeyCount stays last because it sizes
// that array.
enum TKey {
  kTaxonA,
  kTaxonB,
  kMinTime,
  kTime,
  kMaxTime,
  kMrca,
  kNodeName,
  kCalibrationName,
  kTaxon,
  kDistribution,
  kMean,
  kStdDev,
  kLambda,
  kRate,
  kOffset,
  kSd,
  kSampleTime,
  kTipDate,
  kIngroupRoot,
  kTaxa,
  kKeyCount
};

constexpr std::array<const char*, kKeyCount> kKeys = {
    "TaxonA",          "TaxonB", "minTime",      "time",    "maxTime",     "MRCA",   "NodeName",
    "CalibrationName", "Taxon",  "Distribution", "mean",    "stddev",      "lambda", "rate",
    "offset",          "sd",     "sampleTime",   "tipDate", "IngroupRoot", "Taxa"};

// Finds the key's TKey value by its position in kKeys, ignoring case, or gives -1 for an unknown
// key.
int KeyCode(const std::string& key) {
  for (int k = 0; k < kKeyCount; ++k)
    if (SameText(key, kKeys[static_cast<size_t>(k)])) return k;
  return -1;
}

// The keys that may open a command, since each says which node or tip is meant. The others are
// accepted only after one of these.
bool IsCommandKey(const std::string& key) {
  for (const char* k : {"MRCA", "NodeName", "Taxa", "IngroupRoot", "Taxon"})
    if (SameText(key, k)) return true;
  return false;
}

// Commas are taken as thousands separators: "1,250.5" reads as 1250.5. A comma is thus no decimal
// sign, and "1,5" reads as 15.
std::string WithoutCommas(const std::string& s) {
  return StringReplace(s, ",", "", rfReplaceAll);
}

bool ParseNumber(const std::string& s, double& v) {
  return TryStrToFloat(WithoutCommas(s), v);
}

// Checks the format alone; whether the sign is acceptable depends on the distribution and is
// decided at the end of ParseLine.
double Number(const std::string& s, const char* message) {
  double v = 0;
  if (!ParseNumber(s, v)) throw EKestError(message);
  return v;
}

// Takes a copy because NormalizeTaxonName works on its argument in place.
std::string Normalized(std::string name) {
  NormalizeTaxonName(name);
  return name;
}

// dNone means the line names no density, so that its bounds alone decide the category.
enum TDistribution { dNone, dNormal, dExponential, dUniform, dLogNormal };

// The values one line gives; negative counts as missing, except for a log-normal mean.
struct TWorking {
  // HasMean exists because a log-normal mean of -1 is valid and could not be told from a missing
  // one.
  double Min = -1, Max = -1, Time = -1, Mean = -1, StdDev = -1, Lambda = -1, Rate = -1;
  bool HasMean = false;
  TDistribution Distribution = dNone;
};

}  // namespace

// Splits at blanks outside quotes and drops the quotes: MRCA='Homo Pan' time=5 gives "MRCA=Homo
// Pan" and "time=5". Quotes may start in the middle of a parameter, and the other kind of quote
// inside them is kept as text. A quote that is never closed takes in the rest of the line.
TStringList SplitCalibrationParameters(const std::string& text) {
  TStringList out;
  std::string current;
  char quote = 0;
  bool any = false;
  for (char c : text) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        current += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      // Marks a parameter as begun even if nothing is between the quotes, so that '' yields an
      // empty parameter instead of vanishing.
      any = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!current.empty() || any) out.Add(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  // The last parameter has no blank after it to close it.
  if (!current.empty() || any) out.Add(current);
  return out;
}

// Expects a trimmed line whose first character is the '!', which ParseLines has checked; i counts
// from 0 and appears in messages as i + 1. Keys may come in nearly free order after the first, so
// decisions that need several of them wait until the loop is over.
std::unique_ptr<TCalibrationTime> TCalibrationReader::ParseLine(const std::string& line, int i,
                                                                int id) const {
  std::string text = line.substr(1);
  if (!text.empty() && text.back() == ';') text.pop_back();
  const TStringList params = SplitCalibrationParameters(text);
  // Splits at the first '=', so a value may contain further ones. IngroupRoot is the one key that
  // may stand without a value; other text without '=' gives an empty key, which the loop reports
  // as an invalid entry.
  const auto keyOf = [](const std::string& p, std::string& value) -> std::string {
    if (SameText(Trim(p), "IngroupRoot")) {
      value.clear();
      return "IngroupRoot";
    }
    const size_t eq = p.find('=');
    if (eq == std::string::npos) {
      value.clear();
      return "";
    }
    value = Trim(p.substr(eq + 1));
    return Trim(p.substr(0, eq));
  };
  {
    std::string value;
    if (params.Count() == 0 || !IsCommandKey(keyOf(params[0], value)))
      throw EKestError("Invalid command, expecting MRCA or NodeName.");
  }
  // Starts as a plain calibration; the IngroupRoot and Taxa keys put another object in its place.
  // Pointers or references to it must not be kept across the loop.
  std::unique_ptr<TCalibrationTime> r = std::make_unique<TCalibrationTime>(false);
  TWorking w;
  const std::string lineNo = std::to_string(i + 1);
  for (int j = 0; j < params.Count(); ++j) {
    std::string value;
    const std::string key = keyOf(params[j], value);
    if (key.empty())
      throw EKestError("Invalid calibration entry.  Error on line# " + lineNo + ". Parameter #" +
                       std::to_string(j + 1) + " - " + params[j]);
    const int code = KeyCode(key);
    if (code < 0)
      throw EKestError(
          Format("Invalid calibration key(%s).  Error on line# %d. Parameter # %d", key, i + 1, j + 1));
    switch (code) {
      case kTaxonA:
        if (!r->TaxonA.empty()) throw EKestError("Duplicate TaxonA specified.");
        // An empty value would equal a TaxonB not given yet, so it skips this test and gets the
        // fitting message from the next one.
        if (!value.empty() && SameText(value, r->TaxonB))
          throw EKestError(Format("TaxonA refers to the same name as Taxon B. Both are %s", value));
        if (value.empty()) throw EKestError("No name specified for TaxonA");
        r->TaxonA = Normalized(value);
        break;
      case kTaxonB:
        if (!r->TaxonB.empty()) throw EKestError("Duplicate TaxonB specified.");
        if (!value.empty() && SameText(value, r->TaxonA))
          throw EKestError(Format("TaxonB refers to the same name as Taxon A. Both are %s", value));
        if (value.empty()) throw EKestError("No name specified for TaxonB");
        r->TaxonB = Normalized(value);
        break;
      case kMinTime: {
        // -1 on the object means not given. A time key sets both bounds, so minTime after it is
        // refused here as a duplicate.
        if (r->GetMinTime() != -1) throw EKestError("Duplicate minTime specified.");
        if (value.empty()) throw EKestError("No time specified for the mintime entry.");
        double v = 0;
        if (!ParseNumber(value, v))
          throw EKestError("Minimum time was not a valid number format.   Error on line#" + lineNo);
        if (v < 0) throw EKestError("Minimum time is required to be a number larger than or equal to 0.");
        // minTime and maxTime can come in either order, so each checks against the other if that
        // is already known. Equal values pass.
        if (w.Max != -1 && w.Max < v) throw EKestError("Minimum time is larger than maximum time.");
        w.Min = v;
        r->SetMinTime(v);
        break;
      }
      case kMaxTime: {
        if (r->GetMaxTime() != -1) throw EKestError("Duplicate maxTime specified.");
        if (value.empty()) throw EKestError("No time specified for the maxTime entry.");
        double v = 0;
        if (!ParseNumber(value, v))
          throw EKestError("Maximum time was not a valid number format.   Error on line#" + lineNo);
        // Written as a negation so that a NaN fails as well, which v <= 0 would let through.
        if (!(v > 0)) throw EKestError("Maximum time is required to be a number larger than 0.");
        if (w.Min != -1 && w.Min > v) throw EKestError("Minimum time is larger than maximum time.");
        w.Max = v;
        r->SetMaxTime(v);
        break;
      }
      // These keys all give one point in time and share one slot, so a second of them is a
      // duplicate. Without a density, time=5 sets both bounds to 5 and ends as a fixed time; with
      // an exponential or log-normal one, the same value is the offset.
      case kTime:
      case kOffset:
      case kSampleTime:
      case kTipDate: {
        if (r->GetMinTime() != -1) throw EKestError("Duplicate time specified.");
        if (value.empty()) throw EKestError("No value specified for the time entry.");
        double v = 0;
        // The two sampling keys take a date text, which is turned into a decimal year; the others
        // take a plain number.
        if (code == kSampleTime || code == kTipDate)
          v = DecimalYearFromDateText(WithoutCommas(value));
        else if (!ParseNumber(value, v))
          throw EKestError("The time value was not a valid number format.   Error on line#" + lineNo);
        // A density saved with offset 0 must read back.
        const bool accepted = code == kOffset ? v >= 0 : v > 0;
        if (!accepted) throw EKestError("The time value is required to be a number larger than 0.");
        w.Min = w.Time = v;
        r->SetMinTime(v);
        r->SetMaxTime(v);
        break;
      }
      case kMrca: {
        const std::string name = r->GetMrcaName();
        // A name of "-" counts as not given, so a real one may still replace it.
        if (!name.empty() && name != "-") throw EKestError("Duplicate MRCA name specified.");
        r->SetMrcaName(value);
        break;
      }
      case kNodeName: {
        const std::string name = r->GetNodeName();
        // "ingroup-root" is likewise open to replacement, so an ingroup root calibration can be
        // given a name of its own.
        if (!name.empty() && name != "ingroup-root") throw EKestError("Duplicate NodeName specified.");
        r->SetNodeName(value);
        break;
      }
      case kCalibrationName:
        r->SetCalibrationName(value);
        break;
      // Calibrates a single tip: the name goes into the node name and both taxa, which lets the
      // line pass without TaxonA and TaxonB. The duplicate test looks at the node name, so a
      // NodeName given earlier is refused too.
      case kTaxon: {
        if (!r->GetNodeName().empty()) throw EKestError("Duplicate Taxon specified.");
        if (value.empty()) throw EKestError("No name specified for Taxon");
        const std::string name = Normalized(value);
        r->SetNodeName(name);
        r->TaxonA = r->TaxonB = name;
        r->IsSampleTime = true;
        r->SetCalibrationType(ctSampleTimes);
        break;
      }
      // Just noted here, because the parameters of the density may follow later in the line. If
      // the key is repeated, the last one counts.
      case kDistribution:
        if (SameText(value, "normal"))
          w.Distribution = dNormal;
        else if (SameText(value, "exponential"))
          w.Distribution = dExponential;
        else if (SameText(value, "uniform"))
          w.Distribution = dUniform;
        else if (SameText(value, "lognormal") || SameText(value, "log-normal") ||
                 SameText(value, "log_normal"))
          w.Distribution = dLogNormal;
        else
          throw EKestError("invalid density distribution: " + value);
        break;
      case kMean:
        w.Mean = Number(value, "invalid mean specified");
        w.HasMean = true;
        break;
      case kStdDev:
      case kSd:
        w.StdDev = Number(value, "invalid stddev specified");
        break;
      case kLambda:
        w.Lambda = Number(value, "invalid lambda specified");
        break;
      case kRate:
        w.Rate = Number(value, "invalid rate specified");
        break;
      // The new object replaces the one filled so far, so this key belongs at the start of the
      // line. Values held in w are kept.
      case kIngroupRoot:
        r = std::make_unique<TIngroupRootCalibration>();
        break;
      case kTaxa: {
        // The names given before the list stay, so that the writer's own lines read back whole.
        const std::string nodeName = r->GetNodeName(), mrcaName = r->MrcaName;
        auto group = std::make_unique<TGroupCalibrationTime>();
        // The list is read from the whole command text, as value has already lost its quotes.
        group->ParseTaxaList(text);
        group->SetNodeName(nodeName);
        group->SetMrcaName(mrcaName);
        r = std::move(group);
        break;
      }
      default:
        break;
    }
  }
  // Determined after the loop, when r can no longer be replaced.
  const bool group = dynamic_cast<TGroupCalibrationTime*>(r.get()) != nullptr;
  const bool ingroupRoot = dynamic_cast<TIngroupRootCalibration*>(r.get()) != nullptr;
  // Two taxa are needed only when nothing else points to the node: no tip, group, ingroup root or
  // node name.
  if (!r->IsSampleTime && !group && !ingroupRoot && r->GetNodeName().empty()) {
    if (r->TaxonA.empty()) throw EKestError("No name for TaxonA was specified");
    if (r->TaxonB.empty()) throw EKestError("No name for TaxonB was specified");
  }
  // Set on the final object; done before the loop, they would be lost when IngroupRoot or Taxa
  // replaces it.
  r->CalibrationId = id;
  r->NumTaxa = NumTaxa;
  switch (w.Distribution) {
    case dNormal:
      // Negative stands for missing, so a normal density cannot have a mean below 0, while 0 is
      // accepted for both values.
      if (w.Mean < 0 || w.StdDev < 0)
        throw EKestError("invalid params for normal distribution - need mean and stddev");
      r->SetDensity(TCalibrationDensity::CreateNormal(w.Mean, w.StdDev));
      break;
    case dLogNormal:
      // The mean is that of the logarithm: any value is meaningful.
      if (!w.HasMean || w.StdDev < 0 || w.Time < 0)
        throw EKestError("invalid params for log-normal distribution - need offset, mean, and stddev");
      r->SetDensity(TCalibrationDensity::CreateLogNormal(w.Time, w.Mean, w.StdDev));
      break;
    case dExponential:
      // A rate of 0 has no distribution.
      if (w.Time < 0 || (!(w.Lambda > 0) && !(w.Mean > 0)))
        throw EKestError("invalid params for exponential distribution - need time and decay");
      // The time key had set both bounds to the offset, which would pass for a fixed time; they
      // are cleared before the density is attached.
      r->SetMinTime(-1);
      r->SetMaxTime(-1);
      // Lambda wins when both are given. With time=10 mean=20 the rate becomes 0.05, and the
      // density's bounds are about 10.5 and 83.8.
      r->SetDensity(w.Lambda > 0 ? TCalibrationDensity::CreateExponential(w.Time, w.Lambda)
                                 : TCalibrationDensity::CreateExponentialFromMean(w.Time, w.Mean));
      break;
    case dUniform:
      // A time key fills w.Min but not w.Max, so time=5 alone is refused here.
      if (w.Min < 0 || w.Max < 0)
        throw EKestError("invalid params for uniform distribution - need minTime and maxTime");
      r->SetDensity(TCalibrationDensity::CreateUniform(w.Min, w.Max));
      break;
    case dNone: {
      constexpr double kTiny = 1e-12;
      const double lo = r->GetMinTime(), hi = r->GetMaxTime();
      // A bound of 0 counts as none: minTime=0 maxTime=10 becomes a pure maximum, while minTime=5
      // maxTime=10 keeps both. With neither bound, the category stays as it was and no error is
      // raised.
      const bool hasLo = lo > kTiny, hasHi = hi > kTiny;
      if (hasLo && hasHi)
        r->SetCategory(std::fabs(hi - lo) <= kTiny ? ccFixedTime : ccMinMaxTime);
      else if (hasLo)
        r->SetCategory(ccMinTime);
      else if (hasHi)
        r->SetCategory(ccMaxTime);
      break;
    }
  }
  // A group needs no MRCA key of its own; its calibration name then serves instead.
  if (group && r->GetMrcaName().empty()) r->SetMrcaName(r->GetCalibrationName());
  return r;
}

TCalibrationArray TCalibrationReader::ParseLines(const TStringList& lines) const {
  TCalibrationArray out;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.empty()) continue;
    try {
      if (line[0] != '!') throw EKestError("Calibration commands must start with '!'");
      out.push_back(ParseLine(line, i, static_cast<int>(out.size()) + 1));
    } catch (const std::exception& e) {
      // Without a file name the exception passes on as it was; with one, it is raised anew as
      // EKestError with the file and line added.
      if (FileName.empty()) throw;
      throw EKestError(ReadErrorText(FileName, i + 1, e.what()));
    }
  }
  return out;
}

TStringList LoadCalibrationFileLines(const std::string& fileName) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  // Starts as a line end, so a file that is empty or cannot be opened here passes the cut-off
  // test.
  char last = '\n';
  // Opened at its end, so tellg gives the size. Binary mode keeps the final byte as stored, which
  // the loaded lines no longer show.
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (in && in.tellg() > 0) {
    in.seekg(-1, std::ios::end);
    in.get(last);
  }
  // A command may leave out its ";", but then its line end shows it whole; without either, the file was
  // cut inside it and its values would load in part.
  if (last != '\n' && last != '\r' && lines.Count() > 0) {
    const std::string command = Trim(lines[lines.Count() - 1]);
    // A tail of blanks alone is no command and is accepted. For example, "maxTime=1" without ';'
    // or line end could be the start of "maxTime=120;" and is refused.
    if (!command.empty() && command.back() != ';')
      throw EKestError(ReadErrorText(
          fileName, lines.Count(),
          "The file ends inside this calibration command: it has neither its closing ';' nor a line end."));
  }
  return lines;
}

TCalibrationArray TCalibrationReader::ReadFile() const {
  // A missing file gives an empty result, not an error; callers that must tell the two apart test
  // for the file themselves.
  if (FileName.empty() || !FileExists(FileName)) return {};
  return ParseLines(LoadCalibrationFileLines(FileName));
}

// Appends to list without clearing it, and only once the whole file has been read. Ids start at 1
// for each read, whatever list already holds. The result is true for an existing file even if it
// has no commands.
bool TCalibrationReader::ReadCalibrationsFromFile(const std::string& fileName, TCalibrationArray& list) {
  // Set before reading, as ReadFile and the error texts take the name from here. It stays set
  // afterwards, so later reads from strings on this reader also name this file in their errors.
  FileName = fileName;
  if (!FileExists(fileName)) return false;
  for (auto& r : ReadFile()) list.push_back(std::move(r));
  return true;
}

// False means just that no lines were passed; blank lines alone give true and add nothing. The
// cut-off check does not apply, so a last command without ';' is accepted.
bool TCalibrationReader::ReadCalibrationsFromStrings(const TStringList& lines,
                                                     TCalibrationArray& list) const {
  if (lines.Count() == 0) return false;
  for (auto& r : ParseLines(lines)) list.push_back(std::move(r));
  return true;
}

}  // namespace kest
