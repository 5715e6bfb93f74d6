/*
 * Decides and checks without any window of its own: type menu items become calibration categories,
 * typed dates and sample times are accepted or refused with a message, and focus facts become menu
 * states. The small checks hold no state and hand their answers back through return values and
 * reference parameters. The import is the one multi-step path: lines are loaded into a temporary
 * list, which is bound, validated and compared with the target before its entries are cloned into
 * it. Questions and warnings go through the UI services, while tree binding, the clock and
 * progress come as callbacks in the host.
 */
#include "treeexplorer/CalibrationEditorRules.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "tree/TreeList.h"

namespace kest {

const char* const kCalibrationTypeItems[kCalibrationTypeItemCount] = {
    "NormalDistItem", "LogNormalDistItem", "ExponentialDistItem", "UniformDistItem",
    "MinTimeItem",    "MaxTimeItem",       "FixedTimeItem"};
const char* const kCalibrationTypeCaptions[kCalibrationTypeItemCount] = {
    "Normal", "Log-normal", "Exponential", "Uniform", "Min Time Only", "Max Time Only", "Fixed Time"};

namespace {

// Matched by index with kCalibrationTypeItems, so a type added or moved in one table must be added
// or moved in the others too.
const TCalibrationCategory kItemCategories[kCalibrationTypeItemCount] = {
    ccNormalDist, ccLogNormalDist, ccExponentialDist, ccUniformDist, ccMinTime, ccMaxTime, ccFixedTime};

}  // namespace

TCalibrationCategory MenuItemToCalibrationCategory(const std::string& className,
                                                   const std::string& itemName) {
  if (className != "TMenuItem")
    throw EKestError("invalid call to MenuItemToCalibrationCategory - expected a TMenuItem but got " +
                     className);
  for (int i = 0; i < kCalibrationTypeItemCount; ++i) {
    const std::string base = kCalibrationTypeItems[i];
    // The bare name and the two suffixed copies share one index: "MaxTimeItem2" matches at i = 5
    // and gives ccMaxTime. The comparison is exact and case-sensitive, and a name that matches no
    // item ends in the exception below.
    if (itemName == base || itemName == base + "2" || itemName == base + "3") return kItemCategories[i];
  }
  throw EKestError(
      "invalid call to MenuItemToCalibrationCategory - did not get one of the expected menu items");
}

// A wrong character stops the check at once, while errors in the day, month and year parts are
// collected into one message. A part that is absent is no error, so "yyyy" alone passes, and so
// does an empty format.
bool ValidateDateFormat(const std::string& format, std::string& message) {
  message.clear();
  for (char c : format)
    if (std::string("ymd/- ").find(c) == std::string::npos) {
      message =
          "The specified data format will probably not work - the set of valid characters that can be used "
          "are: \"y\", \"m\", \"d\", \"/\", \"-\", and the space character";
      return false;
    }
  const auto count = [&](char c) { return std::count(format.begin(), format.end(), c); };
  const auto has = [&](const char* s) { return format.find(s) != std::string::npos; };
  const auto days = count('d'), months = count('m'), years = count('y');
  // The count and the substring are tested together so that the letters must stand side by side:
  // "dd/mm" passes, "d/d" has two letters but no "dd", and "ddd" has "dd" but three letters.
  if (days > 0 && (days != 2 || !has("dd"))) message += "Error with day format in date.\n";
  if (months > 0 && (months != 2 || !has("mm"))) message += "Error with month format in date.\n";
  if (years > 0 && !((years == 2 && has("yy")) || (years == 4 && has("yyyy"))))
    message += "Error with year format in date.\n";
  return message.empty();
}

bool ParseSampleTime(const std::string& text, double& value) {
  Extended v = 0;
  if (!TryStrToFloat(Trim(text), v)) return false;
  // Written before the range test, so a number that is too small still reaches the caller along
  // with false; text that is no number leaves value as it was.
  value = v;
  return v > 1e-12;
}

// The fields are checked in the order taxon, name, time, and the first failure decides both the
// message and the field.
bool ValidateSampleTimeFields(const std::string& taxon, const std::string& name, const std::string& timeText,
                              int currentYear, std::string& message, TSampleTimeField& field) {
  field = stfNone;
  if (Trim(taxon).empty()) {
    message = "Please select a taxon from the list";
    field = stfTaxon;
    return false;
  }
  const std::string n = Trim(name);
  if (n.empty())
    message = "Please provide a calibration name";
  else if (n.find('"') != std::string::npos)
    message = "Invalid character in Calibration Name (double quotes are not supported)";
  else if (n.find('\'') != std::string::npos)
    message = "Invalid character in Calibration Name (single quotes are not supported)";
  else if (n.find('=') != std::string::npos)
    message = "Invalid character in Calibration Name (\"=\" symbol is not supported)";
  // The message doubles as the failure flag of the name checks and is not cleared on entry, so it
  // must arrive empty; old text in it would count as a name error.
  if (!message.empty()) {
    field = stfName;
    return false;
  }
  const std::string t = Trim(timeText);
  // Set ahead of the time checks so that each of their failure returns reports this field; it goes
  // back to stfNone only on success.
  field = stfTime;
  if (t.empty()) {
    message =
        "Please provide a valid integer or floating point value (greater than zero) for the Sample Time";
    return false;
  }
  Extended v = 0;
  if (!TryStrToFloat(t, v)) {
    message = Format("Please provide a valid integer or floating point value (0 < y < %d) for Sample Time",
                     currentYear + 1);
    return false;
  }
  if (v < 0 || v > currentYear + 1) {
    message = Format("Please provide a valid integer or floating point value (0 < y < %d) for Sample Time",
                     currentYear);
    return false;
  }
  field = stfNone;
  return true;
}

TCalibrationTreeMenuStates CalibrationTreeMenuStates(const TCalibrationTreeFacts& f) {
  TCalibrationTreeMenuStates s;
  s.ShowInfo = f.NodeFocused || f.BranchFocused;
  s.CalibrateNode = f.NodeFocused && !f.RootFocused && f.DivergenceTimes;
  // A tip counts as its name here, whether its node or its branch has the focus. The time search
  // is the exact opposite, so one of the two is on even when nothing is focused.
  s.NameSearch = f.NameFocused || ((f.NodeFocused || f.BranchFocused) && f.TipFocused);
  s.TimeSearch = !s.NameSearch;
  s.ClearName = s.NameSearch && f.FocusedTipMapped;
  s.ClearAllNames = f.AnyNameMapped;
  s.EditCalibration = f.FocusedNodeCalibrated;
  s.DeleteCalibration = s.EditCalibration;
  return s;
}

std::string AutoFitRefusal(TTreeStyle style) {
  if (style == tsRadiation) return "Auto fit is not available for radiation trees.";
  if (style == tsCircle) return "Auto fit is not available for circle trees.";
  return "";
}

namespace {

// At most one report per 200 ms of a phase.
class TThrottledProgress {
 public:
  // FHost is declared before FLast and therefore initialised first, which Now() relies on. The
  // host is held by reference and must outlive this object.
  explicit TThrottledProgress(const TCalibrationImportHost& host) : FHost(host), FLast(Now()) {}
  void Report(int i, int count, const std::string& text) {
    if (!FHost.Progress || count <= 0) return;
    const int64_t now = Now();
    // The interval starts at construction, so work that ends within 200 ms reports nothing.
    // Without a clock Now() stays 0, the difference is 0 and no report is sent.
    if (now - FLast <= 200) return;
    FHost.Progress(static_cast<int>(std::lround(static_cast<double>(i) / count * 100)), text);
    FLast = now;
  }

 private:
  int64_t Now() const { return FHost.Clock ? FHost.Clock() : 0; }
  const TCalibrationImportHost& FHost;
  int64_t FLast;
};

}  // namespace

// Everything that can refuse the input as a whole runs on the temporary list first. Exceptions
// derived from std::exception end in the handler below, which shows their text and returns false.
bool ImportCalibrationLines(TCalibrations& target, const TStringList& lines, bool fromSearch,
                            const TCalibrationImportHost& host, bool& savedToFile, int* taken) {
  bool result = true;
  if (taken) *taken = 0;
  const bool haveTree = static_cast<bool>(host.Finalize);
  try {
    TCalibrations incoming;
    incoming.SetCalibrationType(host.Kind);
    incoming.SetInfo(host.NumTaxa, host.TreeList);
    incoming.SetUseRizIvozNodeIds(host.UseRizIvozNodeIds);
    incoming.LoadFromStrings(lines, host.FileName);
    // A file of the other kind cannot join this list.
    bool divergence = false, samples = false;
    incoming.GetKinds(divergence, samples);
    if ((host.Kind == ctDivergenceTimes && samples) || (host.Kind == ctSampleTimes && divergence))
      throw EKestError("Invalid calibrations - cannot mix tip dates with divergence times");
    incoming.SetCalibrationType(host.Kind);

    TThrottledProgress progress(host);
    if (haveTree) {
      for (int i = 0; i < incoming.Count(); ++i) {
        bool bound = false;
        try {
          // A false answer and an EKestError mean the same here: one entry that cannot be bound
          // ends the whole import, before target has been touched.
          bound = host.Finalize(*incoming.GetCalibration(i));
        } catch (const EKestError&) {
          bound = false;
        }
        if (!bound) throw EKestError("Unable to validate calibration. Incorrect taxon name?");
        progress.Report(i, incoming.Count(), "loading calibrations...");
      }
    }
    if (host.Progress) host.Progress(0, "Validating calibrations...");
    incoming.OnProgress = host.Progress;
    if (haveTree) {
      std::string messages;
      // A failed validation does not stop the import. For lines from a file it is shown, with the
      // details cut to 200 characters, and makes the result false; for a search it passes
      // silently.
      if (!incoming.Validate(messages, false, host.TaxonNames)) {
        if (messages.size() > 200) messages.resize(200);
        if (!fromSearch) {
          UI().ShowMessage("Problems were encountered when validating calibrations. " + messages +
                           " Invalid calibrations will be disabled.");
          result = false;
        }
      }
    }
    bool overwrite = false;
    if (haveTree) {
      std::string msg;
      // An empty target has nothing to collide with, so neither the comparison nor the question is
      // reached. Any answer other than mrYes leaves overwrite false.
      if (target.Count() > 0 && incoming.FindDuplicatesIn(msg, target)) {
        const std::string text =
            fromSearch
                ? "A calibration for the selected node already exists. Overwrite the existing calibration?"
                : "The input file has calibrations for nodes that already have calibrations. Overwrite "
                  "existing calibrations?";
        const int answer = UI().QuestionDlg(
            "Overwrite", text, mtCustom,
            {{mrYes, "Overwrite Existing"}, {mrNo, fromSearch ? "Cancel" : "Ignore Duplicates"}}, mrNo);
        overwrite = answer == mrYes;
      }
      if (!overwrite) {
        // Repeats within the input are handled before the comparison with target. Finding some
        // makes the result false, yet the remaining entries are still added.
        const int ownDuplicates = incoming.DisableDuplicates();
        target.RemoveDuplicatesFrom(incoming);
        if (ownDuplicates > 0) {
          UI().ShowMessage("Duplicate calibration(s) found in the input file have been ignored");
          result = false;
        }
      }
      // A rooted binary tree of n taxa has 2n - 1 nodes, for example 19 for 10 taxa. The lookup is
      // built after the duplicates are settled and serves the adding loop until it is freed.
      target.BuildNodeLookup(2 * host.NumTaxa() - 1);
    }
    for (int i = 0; i < incoming.Count(); ++i) {
      // The temporary list is destroyed at the end of the try block, so target gets a clone and
      // not a pointer into that list.
      const int index = target.Add(incoming.GetCalibration(i)->Clone(), overwrite);
      if (index >= 0) savedToFile = false;
      if (taken) ++*taken;
      progress.Report(i, incoming.Count(), "finalizing calibrations...");
    }
    target.FreeNodeLookup();
  } catch (const std::exception& e) {
    // An exception can arrive after the lookup was built, so it is released on this path as well.
    target.FreeNodeLookup();
    UI().ShowMessage(std::string("An error occurred while parsing calibration data: ") + e.what());
    return false;
  }
  return result;
}

}  // namespace kest
