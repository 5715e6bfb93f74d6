#pragma once
// The rules of the calibration editor that need no window: the calibration-type menu items, the tip-date
// field and date-format checks, the tree menu's enabled states, the auto-fit refusals, and the import of
// calibration lines into the editor's list (parse, bind, validate, resolve duplicates, then copy in).
#include <cstdint>
#include <functional>
#include <string>

#include "core/KestConsts.h"
#include "core/StringList.h"
#include "tree/Calibrations.h"

namespace kest {

class TTreeList;

// The seven calibration-type items of each type menu, in menu order; the main menu's copies carry the
// suffix "3" (Calibrate MRCA) or "2" (Calibrate Selected Node).
constexpr int kCalibrationTypeItemCount = 7;
extern const char* const kCalibrationTypeItems[kCalibrationTypeItemCount];
extern const char* const kCalibrationTypeCaptions[kCalibrationTypeItemCount];

// The category of a type item; className is the sender's class ("TMenuItem" for a menu item).
TCalibrationCategory MenuItemToCalibrationCategory(const std::string& className, const std::string& itemName);

// The date-format check of the tip-date parsing dialog; false with the message to show.
bool ValidateDateFormat(const std::string& format, std::string& message);

// A sample time typed while editing: true for a number above 0 (within 1e-12 of 0 counts as 0).
bool ParseSampleTime(const std::string& text, double& value);

enum TSampleTimeField { stfNone, stfTaxon, stfName, stfTime };
// The tip-date fields checked at Finished; false with the message and the control to focus.
bool ValidateSampleTimeFields(const std::string& taxon, const std::string& name, const std::string& timeText,
                              int currentYear, std::string& message, TSampleTimeField& field);

struct TCalibrationTreeFacts {
  bool NodeFocused = false, BranchFocused = false, NameFocused = false;
  bool TipFocused = false;  // the focused node or branch is a tip
  bool RootFocused = false;
  bool DivergenceTimes = true;
  bool FocusedTipMapped = false;
  bool AnyNameMapped = false;
  bool FocusedNodeCalibrated = false;
};
struct TCalibrationTreeMenuStates {
  bool ShowInfo = false, CalibrateNode = false, NameSearch = false, TimeSearch = false, ClearName = false,
       ClearAllNames = false, EditCalibration = false, DeleteCalibration = false;
};
TCalibrationTreeMenuStates CalibrationTreeMenuStates(const TCalibrationTreeFacts& f);

// The message that refuses auto fit for the style; empty when it is allowed.
std::string AutoFitRefusal(TTreeStyle style);

// What the import needs of the editor.
struct TCalibrationImportHost {
  TCalibrationType Kind = ctDivergenceTimes;
  bool UseRizIvozNodeIds = false;
  const TTreeList* TreeList = nullptr;
  std::function<int32_t()> NumTaxa;
  // Null without a tree display; then nothing is bound, validated or compared.
  std::function<bool(TCalibrationTime&)> Finalize;
  const TStringList* TaxonNames = nullptr;
  std::function<void(int, const std::string&)> Progress;
  // Milliseconds since some fixed moment, for the 200 ms progress interval.
  std::function<int64_t()> Clock;
  // The file the lines were read from, named in a parse error; empty for lines made in the program.
  std::string FileName;
};

// Imports the lines into target; messages and the overwrite question go through the UI services. True
// when everything came in without a problem; savedToFile is cleared when a calibration was added. A parse
// or binding error leaves target unchanged. taken, when given, receives the number of calibrations added
// or overwritten.
bool ImportCalibrationLines(TCalibrations& target, const TStringList& lines, bool fromSearch,
                            const TCalibrationImportHost& host, bool& savedToFile, int* taken = nullptr);

}  // namespace kest
