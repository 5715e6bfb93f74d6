/*
 * Asks the user for an outgroup and reports the outcome as a number the launching code can branch
 * on. The question depends on the operation; on agreement, an installed dialog is run repeatedly
 * until the group data meet the analysis's needs. The dialog sits behind a replaceable function,
 * so this code does not depend on the window layer. Giving up takes back the run count, so the
 * caller must have counted the run beforehand.
 */
#include "results/OutgroupPrompt.h"

#include <string>
#include <utility>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "results/ProcessTreeCmds.h"

namespace kest {

namespace {

// A function-local static is constructed on first use, so the dialog can be installed at any point
// of start-up.
TOutgroupDialog& OutgroupDialog() {
  static TOutgroupDialog dialog;
  return dialog;
}

// One question box of the outgroup prompt; its answer.
int Ask(const std::string& question, bool yesNoCancel) {
  if (yesNoCancel) return UI().MessageDlg("", question, mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
  return UI().MessageDlg("", question, mtConfirmation, {mbOK, mbCancel}, mbOK);
}

std::string OutgroupQuestion(const TAnalysisInfo& info) {
  switch (info.InitialUsrOperation) {
    case dtdoMLClockTest:
      return "The molecular clock test requires a rooted tree. You can select taxa to create an outgroup for "
             "rooting the tree. Do you want to continue?";
    case dtdoEpML:
      return "EP calculation requires that you specify an outgroup. Do you want to continue?";
    case dtdoMLComputeUserTreeBLens:
      return "Assuming a molecular clock for user tree analysis requires that you specify an outgroup. Do "
             "you "
             "want to continue?";
    case dtdoMLInferAncSeq:
      return "For ancestral sequence inference you have the option to specify an outgroup for rooting the "
             "input tree (does not change the result). Do you want to specify an outgroup?";
    default:
      break;
  }
  // Looked at only for operations without a question of their own above; anything else is a
  // caller's error and throws.
  if (info.LbsTiming)
    return "Subsampling time estimation requires that you specify a single outgroup taxon. Do you want to "
           "continue?";
  throw EKestError("invalid user operation");
}

int CountOutgroup(const TAnalysisInfo& info) {
  int in = 0, out = 0;
  info.CountOutgroupTaxa(in, out);
  return out;
}

// The outgroup dialog until the taxa it leaves satisfy the analysis; 1, or 3 when the user gave up.
int PickOutgroup(TAnalysisInfo& info) {
  // The first test asks whether a dialog is installed, the second runs it; both a missing dialog
  // and a cancelled one give 3.
  if (!OutgroupDialog() || !OutgroupDialog()()) return 3;
  const auto reopen = [](const std::string& question) {
    return UI().MessageDlg("", question, mtConfirmation, {mbOK, mbCancel}, mbOK) == mrOk &&
           OutgroupDialog()();
  };
  // Repeated after every dialog, before the taxa are counted again.
  info.RebuildGroupNames();
  if (info.LbsTiming) {
    // Exactly one taxon is required, so both 0 and 2 ask again. Once this loop ends, the check for
    // zero below passes at once.
    for (int n = CountOutgroup(info); n != 1; n = CountOutgroup(info)) {
      if (!reopen(Format("Subsampling time estimation requires a single outgroup taxon but %d have been "
                         "specified. Do you want to update the outgroup?",
                         n)))
        return 3;
      info.RebuildGroupNames();
    }
  }
  while (CountOutgroup(info) == 0) {
    if (!reopen("The analysis requires an outgroup but 0 outgroup taxa been specified. Do you want to update "
                "the outgroup?"))
      return 3;
    info.RebuildGroupNames();
  }
  // Reached only with an acceptable outgroup; giving up returns earlier and leaves the tree list
  // alone.
  info.GroupInfo().ApplyOutgroupToTreeList();
  return 1;
}

}  // namespace

// Hands back the previous dialog so that a caller can restore it later.
TOutgroupDialog SetOutgroupDialog(TOutgroupDialog dialog) {
  TOutgroupDialog old = std::move(OutgroupDialog());
  OutgroupDialog() = std::move(dialog);
  return old;
}

int PromptForOutgroup(TAnalysisInfo& info, TRuntimeProgress* progress) {
  if (progress) progress->Hide();
  const bool optional = info.InitialUsrOperation == dtdoMLInferAncSeq;
  int answer = Ask(OutgroupQuestion(info), optional);
  if (optional && answer == mrNo) {
    answer = mrNo;
  } else if (answer != (optional ? mrYes : mrOk)) {
    answer = mrCancel;
  } else {
    answer = PickOutgroup(info);
  }
  // 1 and No both let the analysis go on, No merely without an outgroup; cancel and 3 end it, so
  // the count is undone.
  if (answer != 1 && answer != mrNo) UndoMLRunCount();
  if (progress) progress->Show();
  return answer;
}

}  // namespace kest
