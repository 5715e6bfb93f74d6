#pragma once
// The option dialogs of MUSCLE and ClustalW and the option grids of IQ-TREE 2, filled from the default option
// files in the private folder or the user's "_saved" twins, and the analysis-options files (.kao) that the
// prototype-mode align commands save from them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"

class QWidget;

namespace kest {

class TAppOptions;
class TOptionsGridFrame;

// The save dialog of the .kao commands: the proposed file name in, the chosen path out ("" cancels).
using TKaoFileChooser = std::function<std::string(QWidget* owner, const std::string& proposedName)>;
TKaoFileChooser SetKaoFileChooser(TKaoFileChooser chooser);

class TApplinkOptionsManager {
 public:
  TApplinkOptionsManager();
  ~TApplinkOptionsManager();

  bool SetupMuscleOptions();
  bool SetupClustalOptions();
  bool SetupIQTreeOptions();
  int ShowMuscleOptions();
  int ShowClustalOptions();
  // The accepted settings as name=value lines; false when the dialog was cancelled.
  bool GetMuscleOptions(std::vector<std::string>& settings, TSnTokenCode kind);
  // The prepared dialogs; the caller owns them.
  std::unique_ptr<TAppOptions> GetMuscleOptionsForm(TSnTokenCode kind);
  std::unique_ptr<TAppOptions> GetClustalOptionsForm(TSnTokenCode kind);
  void SaveMuscleOptionsToKao(TSnTokenCode kind);
  void SaveClustalOptionsToKao(TSnTokenCode kind);
  // dataType is "DNA", "AA" or "CODON"; the caller owns the frame.
  std::unique_ptr<TOptionsGridFrame> GetIQTreeOptionsFrame(const std::string& dataType,
                                                           std::function<void()> handler);
  void RestoreMuscleDefaults(bool flag);
  void RestoreClustalDefaults(bool flag);

  TAppOptions* Form() const { return OptionsForm.get(); }

  bool SkipDialog = false;
  TSnTokenCode DataType = snNoToken;
  std::string IQTreeDataType;
  std::string DefaultsFile;
  std::string SavedFile;
  std::unique_ptr<TAppOptions> OptionsForm;
  bool IsModelSelection = false;
  bool IsTreeInference = false;

 private:
  bool SetupAligner(bool muscle);
  // The settings go to an options file for a run elsewhere: the MUSCLE found here does not judge them.
  bool FForOptionsFile = false;
  int ShowLoop();
  void SaveKao(bool muscle, TSnTokenCode kind);
  void EnsureForm();
};

// The alignment editor's MUSCLE command asks its options through the MUSCLE dialog: the accepted settings
// as the link's flags, and for codon runs the chosen "Genetic Code Table=<code>".
void InstallMuscleOptionsAsker();

}  // namespace kest
