/*
 * Prepares the taxa, groups and user tree that an analysis works on. SetupOtuInfos filters the
 * chosen taxa, derives names, counts and group ids from those kept, and refuses an operation that
 * has too few. LoadGroupsFile marks outgroup members from a group file. LoadUserTreeFile compares
 * a tree with the names in MyUsedOtuInfos, so that list has to be filled first; where the tree
 * does not fit, the user picks an automatic tree, the installed topology editor or cancelling. The
 * first two let their exceptions reach the caller, while LoadUserTreeFile shows the error and
 * returns false.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisInfoParts.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/OptionCaptions.h"
#include "analysis/ProcessPack.h"
#include "analysis/UserTreeEditor.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/NewickChecks.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/PrivateFolder.h"
#include "core/RuntimeProgress.h"
#include "core/SafeText.h"
#include "core/UIServices.h"

namespace kest {

namespace {

constexpr int kHelpGroups = 4512;
constexpr int kPleaseWaitAbove = 1000;

// The group check an operation needs: the least number of groups and the message without them.
struct TGroupNeed {
  int Least = 0;
  const char* Message = "";
};

TGroupNeed GroupNeedOf(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoWithinGroupMean:
    case dtdoSelectionZGpTest:
      return {1, "At least one group must be defined."};
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
      return {2, "At least two groups must be defined."};
    case dtdoAvgDiversityWithinSubPops:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      return {2, "At least two groups (subpopulations) must be defined."};
    case dtdoAvgDiversityForEntirePop:
      return {
          1,
          "At least one group must be defined to use this option.  If you wish to calculate mean distance, "
          "please use the \"Overall mean...\" option in the Distances menu."};
    // Least stays 0 here, and NoOfGps is never below 0, so these operations pass the group check
    // whatever groups exist.
    default:
      return {};
  }
}

// Blanks squeezed to one and the ends trimmed, as group lines name their taxa.
std::string NormalisedName(const std::string& name) {
  std::string out;
  for (char c : Trim(name)) {
    // The cast keeps bytes above 127, as in UTF-8 letters, from being negative where char is
    // signed and so being taken for blanks. For "Homo", a space, a tab and "sapiens", the space is
    // kept and the tab skipped, which gives "Homo sapiens".
    if (static_cast<unsigned char>(c) <= ' ') {
      if (!out.empty() && out.back() == ' ') continue;
      c = ' ';
    }
    out += c;
  }
  return out;
}

// The values start well above 0 because LoadUserTreeFile uses a choice of 0 for a tree that needs
// no question.
enum TUserTreeChoice { utcAutomatic = 1000, utcEditor = 1001, utcCancel = 1002 };

// The slot is built on the first call, so an editor can be installed during static initialisation
// too. It is empty until then, which LoadUserTreeFile tests before calling it.
TUserTreeEditor& InstalledEditor() {
  static TUserTreeEditor editor;
  return editor;
}

int AskUserTreeChoice(const std::string& caption, const std::string& message, bool treeRequired) {
  std::vector<TQuestionButton> buttons;
  if (!treeRequired) buttons.push_back({utcAutomatic, "Automatic Tree"});
  buttons.push_back({utcEditor, "Use Topology Editor"});
  buttons.push_back({utcCancel, "Cancel Analysis"});
  return UI().QuestionDlg(caption, message, mtConfirmation, buttons, utcCancel);
}

// A new file in the process's own temporary folder, named after name; never an existing one, so nothing a
// link or another process left there is written through.
std::string WriteNewTempFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path folder = GetTempDirectory();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path = UnusedFilePath(folder, SanitizeFileName(name));
    // Another process may create the path after UnusedFilePath has picked it. O_EXCL then makes
    // the open fail with EEXIST and the loop picks a new name, up to 100 times; any other error
    // ends the loop and throws. Mode 0600 keeps the file to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A write may take fewer bytes than it was given, so the loop goes on from the count already
      // written.
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // The close is evaluated first so that the descriptor is released even after an incomplete
    // write. Its result counts because some write errors are reported only there.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (ok) return path.string();
    std::filesystem::remove(path);
    break;
  }
  throw EKestError("failed to save temp Newick file");
}

}  // namespace

// Returns the editor installed before, so that a caller can put it back later.
TUserTreeEditor SetUserTreeEditor(TUserTreeEditor editor) {
  TUserTreeEditor old = std::move(InstalledEditor());
  InstalledEditor() = std::move(editor);
  return old;
}

void TAnalysisInfo::SetupOtuInfos(TDistTreeDlgOption operation, const std::vector<TOtuInfo*>& usedTaxa) {
  NoOfSeqs = NoOfGps = NoOfSites = 0;
  std::unique_ptr<TPleaseWait> wait;
  if (static_cast<int>(usedTaxa.size()) > kPleaseWaitAbove) {
    wait = std::make_unique<TPleaseWait>();
    wait->SetMarquee();
    wait->SetShowCancel(false);
    wait->SetAction("Please Wait...");
    wait->SetCaption("Setting up OTU information...");
    wait->Show();
  }
  const IAnalysisInfoParts& parts = AnalysisInfoParts();
  const bool groupOp = IsGroupOperation(operation);
  auto taxa = std::make_unique<std::vector<TOtuInfo*>>();
  // Group operations drop taxa without a group here, so every count, name and id below refers to
  // the kept taxa only. Other operations keep the whole list.
  for (TOtuInfo* otu : usedTaxa)
    if (!groupOp || !parts.OtuGroupName(*otu).empty()) taxa->push_back(otu);
  // Stays empty unless the operation works on groups; the ids are assigned only after both minimum
  // checks have passed.
  MyGpIds.clear();
  SetMyUsedOtuInfos(std::move(taxa));
  const std::vector<TOtuInfo*>& used = *MyUsedOtuInfos;
  MyOtuNames.Clear();
  for (const TOtuInfo* otu : used) MyOtuNames.Add(parts.OtuName(*otu));
  RebuildGroupNamesFrom(used);
  NoOfSeqs = static_cast<int32_t>(used.size());
  // Names are lowered so that "Apes" and "apes" count as one group, in line with the SameText
  // comparison that hands out the ids.
  std::set<std::string> groups;
  for (const TOtuInfo* otu : used)
    if (const std::string g = parts.OtuGroupName(*otu); !g.empty()) groups.insert(LowerCase(g));
  NoOfGps = static_cast<int32_t>(groups.size());

  if (const TGroupNeed need = GroupNeedOf(operation); NoOfGps < need.Least) {
    // Takes the wait window down before the error message comes up. The throws further down need
    // no such step, since unwinding destroys it.
    wait.reset();
    RaiseErrorMessage(kHelpGroups, need.Message);
  }
  if (const int least = MinTaxaForOperation(operation); NoOfSeqs < least) {
    const std::string n = std::to_string(least);
    if (operation == dtdoWithinGroupMean)
      throw EKestError("At least " + n + " taxa are required to be in the groups analyzed");
    if (operation == dtdoMLCodonOmega)
      throw EKestError("At least " + n + " taxa are required for the codon selection analysis");
    throw EKestError("At least " + n + " taxa are required for " + LowerCase(OperationTypeString(operation)) +
                     ".");
  }
  if (groupOp) {
    // Ids run from 0 in order of first appearance, parallel to MyUsedOtuInfos, with -1 for a taxon
    // not yet reached. Groups A, B, a, C give 0, 1, 0, 2: the pass for the first A also marks the
    // third taxon, which is then skipped.
    MyGpIds.assign(used.size(), -1);
    int32_t next = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
      const std::string g = parts.OtuGroupName(*used[i]);
      if (g.empty()) break;
      if (MyGpIds[i] >= 0) continue;
      for (std::size_t j = i; j < used.size(); ++j)
        if (MyGpIds[j] < 0 && SameText(parts.OtuGroupName(*used[j]), g)) MyGpIds[j] = next;
      ++next;
    }
  }
  if (ARP) {
    ARP->UpdateRunStatusInfo("No. of Taxa", std::to_string(NoOfSeqs));
    if (NoOfGps > 0) ARP->UpdateRunStatusInfo("No. of Groups", std::to_string(NoOfGps));
  }
}

// Returns true only if at least one taxon was marked as outgroup; a valid file without a match
// gives false. The index passed on is the taxon's position in taxonNames, so that order has to be
// the one SetGroupOutgroupMember expects.
bool TAnalysisInfo::LoadGroupsFile(const std::string& fileName, const TStringList& taxonNames) {
  if (!std::filesystem::exists(fileName))
    throw EKestError("The specified groups file does not exist (" + fileName + ")");
  TGroupInfo& groups = GroupInfo();
  groups.LoadFromFile(fileName);
  const TStringList lines = groups.GroupNames;
  if (lines.Count() == 0) throw EKestError("no group information found");
  // All lines are checked before any taxon is marked, so a malformed line leaves the outgroup
  // marks untouched.
  for (int i = 0; i < lines.Count(); ++i)
    if (Trim(lines.Names(i)).empty() || Trim(lines.ValueFromIndex(i)).empty())
      throw EKestError("Invalid group information - " + lines[i]);
  bool result = false;
  for (int t = 0; t < taxonNames.Count(); ++t)
    for (int i = 0; i < lines.Count(); ++i) {
      if (!SameText(NormalisedName(lines.Names(i)), NormalisedName(taxonNames[t]))) continue;
      if (SameText(Trim(lines.ValueFromIndex(i)), "outgroup")) {
        SetGroupOutgroupMember(t, true);
        result = true;
      }
      // The first line that names the taxon decides; a later line for the same taxon is ignored,
      // even if it says outgroup.
      break;
    }
  return result;
}

// True means the analysis can go on, with a loaded, edited or automatic tree; false means it was
// cancelled or failed. The caller's otuNames is filled before the tree is read, so it holds the
// names even if the user then cancels.
bool TAnalysisInfo::LoadUserTreeFile(TDistTreeDlgOption /*operation*/, const std::string& fileName,
                                     bool treeRequired, TTreeType fallbackTreeType, TStringList* otuNames,
                                     TRuntimeProgress* progress) {
  const auto hide = [progress] {
    if (progress) progress->Hide();
  };
  const auto show = [progress] {
    if (progress) progress->Show();
  };
  try {
    TStringList names;
    if (MyUsedOtuInfos) {
      const IAnalysisInfoParts& parts = AnalysisInfoParts();
      for (const TOtuInfo* otu : *MyUsedOtuInfos) names.Add(parts.OtuName(*otu));
    }
    if (otuNames) {
      otuNames->Clear();
      otuNames->AddStrings(names);
    }
    std::string file = fileName;
    if (TProcessPack* request = MyProcessPack(); request && request->SettingsOnly)
      file = request->Settings.Values(UserTreeFileCaption);

    const auto forget = [this] {
      UserTreeFile.clear();
      MyUserNewickTree.clear();
      if (MyTreePack) MyTreePack->TreeFile.clear();
    };
    // A file that does not exist leaves this value unchanged and leads straight to the editor,
    // without a question.
    int choice = utcEditor;
    TTreeList trees;
    bool pruned = false;
    if (std::filesystem::exists(file)) {
      if (!CheckNewickSemicolon(file)) {
        choice = AskUserTreeChoice("Non standard newick file",
                                   "The contents of this tree file don't conform to the Newick Format "
                                   "standard.\r\nHow would you like to resolve this?",
                                   treeRequired);
      } else {
        if (!ImportNewickFileAsking(trees, file, nullptr))
          throw EKestError("error when importing the Newick file: " + ExtractFileName(file));
        TStringList missingFromTree, extraInTree;
        trees.CompareOtuNames(names, missingFromTree, extraInTree);
        // A taxon of the data that the tree lacks cannot be added here, so the user has to decide.
        // Surplus taxa in the tree can simply be pruned: with data A, B, C, a tree of A, B, C, D
        // loses D and is used.
        if (missingFromTree.Count() > 0) {
          hide();
          choice = AskUserTreeChoice(
              "Taxa Name Mismatch",
              "The contents of this tree file need to be edited.\n\rHow would you like to resolve this?",
              treeRequired);
          show();
        } else {
          for (const std::string& extra : extraInTree) {
            std::string warnings;
            if (trees.RemoveOtu(extra, true, warnings)) pruned = true;
            AnalysisSummary->AddImportantMessage(
                Format("Warning: tree taxon name not found in active data was pruned from the input tree: %s",
                       extra));
          }
          choice = 0;
        }
      }
    }
    if (choice == utcAutomatic) {
      // The tree type changes from user tree to the fallback, and forget() clears the file and
      // Newick text so that no trace of the rejected tree stays behind.
      if (MyTreePack) MyTreePack->ReplaceType(ttUserTree, fallbackTreeType);
      forget();
      return true;
    }
    if (choice == utcCancel) {
      forget();
      return false;
    }
    if (choice == utcEditor) {
      hide();
      if (!InstalledEditor()) throw EKestError("The topology editor is not available in this build");
      TUserTreeEditRequest request;
      request.TaxonNames = names;
      // The placeholder for "no file" is not passed on as if it were a path.
      if (file != NotApplicableStr) request.TreeFile = file;
      const TUserTreeEditResult edit = InstalledEditor()(request);
      if (!edit.Accepted) return false;
      show();
      if (MyTreePack) MyTreePack->TreeFile = edit.SavedTreeFile;
      UserTreeFile = edit.SavedTreeFile;
      MyUserNewickTree = edit.Newick;
      UserTreeRooted = edit.Rooted;
      UserTreeEdited = true;
      // Taxa removed in the editor also leave the name list and the used taxa, one entry from each
      // per removed name, to keep both in step with the tree.
      for (const std::string& gone : edit.RemovedTaxa) {
        for (int i = MyOtuNames.Count() - 1; i >= 0; --i)
          if (MyOtuNames[i] == gone) {
            MyOtuNames.Delete(i);
            break;
          }
        if (!MyUsedOtuInfos) continue;
        const IAnalysisInfoParts& parts = AnalysisInfoParts();
        for (auto i = static_cast<std::ptrdiff_t>(MyUsedOtuInfos->size()) - 1; i >= 0; --i)
          if (parts.OtuName(*(*MyUsedOtuInfos)[static_cast<std::size_t>(i)]) == gone) {
            MyUsedOtuInfos->erase(MyUsedOtuInfos->begin() + i);
            break;
          }
      }
      UserTreePruned = !edit.RemovedTaxa.empty() || edit.NamesChanged;
      return true;
    }
    TNewickExportOptions options;
    // Branch lengths and statistics are written only if the imported trees have them.
    options.WithBLen = trees.GetIsBLen();
    options.WithStats = trees.GetIsStats();
    trees.OutputNewickTreeEx(0, options, 0.0, MyUserNewickTree);
    std::string treeFile = file;
    // The pruned trees go to a new temporary file, so the user's own file keeps its surplus taxa
    // and TreeFile still names a file that matches the data.
    if (pruned) {
      const TStringList lines = trees.GetNewickStrings(options, 0, 0.0);
      std::string text;
      for (const std::string& line : lines) text += line + "\n";
      treeFile = WriteNewTempFile(ExtractFileName(file), text);
    }
    if (MyTreePack) MyTreePack->TreeFile = treeFile;
    UserTreeFile = treeFile;
    UserTreeRooted = trees.isRooted;
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

}  // namespace kest
