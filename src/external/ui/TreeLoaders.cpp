/*
 * Turns a Newick file, picked in a dialog or named by the caller, into the user tree of an
 * analysis. LoadTree only obtains the name; LoadTreeFile imports the file, compares it with the
 * taxon names, prunes it and reads the resulting text back. The analysis is written to only after
 * all of these steps have succeeded. A failure comes back as false with the reason in FErrorText.
 */
#include "external/ui/TreeLoaders.h"

#include <QApplication>
#include <QFileDialog>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

TTreeFileChooser& Chooser() {
  static TTreeFileChooser chooser;
  return chooser;
}

// An installed chooser replaces the dialog entirely; while the stored function is empty, as it is
// at first, the dialog runs. Cancelling gives an empty string, which LoadTree reports as no file.
std::string AskTreeFile(const std::string& title, const std::string& ext) {
  if (Chooser()) return Chooser()(title, ext);
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(
      {QStringLiteral("Newick tree files (*.nwk *.newick *.tre *.tree)"), QStringLiteral("All files (*)")});
  dialog.setDefaultSuffix(QString::fromStdString(ext));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace

TTreeFileChooser SetTreeFileChooser(TTreeFileChooser chooser) {
  return std::exchange(Chooser(), std::move(chooser));
}

// Keeps a reference and no copy, so the list must outlive the loader.
TGuiTreeLoader::TGuiTreeLoader(const TStringList& taxonNames) : FNames(taxonNames) {}

bool TGuiTreeLoader::LoadTree(TAnalysisInfo& info) {
  FErrorText.clear();
  const std::string file = AskTreeFile("Please select the newick tree file to load", "NWK");
  if (file.empty()) {
    FErrorText = "No tree file specified\n";
    return false;
  }
  return LoadTreeFile(info, file);
}

bool TGuiTreeLoader::LoadTreeFile(TAnalysisInfo& info, const std::string& fileName) {
  FErrorText.clear();
  try {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) throw EKestError("The specified tree file does not exist");
    // Normalized copies are compared with the tree; the caller's list keeps its own spelling.
    TStringList names;
    for (const std::string& n : FNames) {
      std::string name = n;
      NormalizeTaxonName(name);
      names.Add(name);
    }
    auto trees = std::make_unique<TTreeList>();
    if (!ImportNewickFileAsking(*trees, fileName, nullptr) || trees->Count() < 1)
      throw EKestError(
          names.Count() > 0
              ? "Failed to load the tree file. Please check that the file is formatted correctly "
                "and taxa names match those in the sequence data"
              : "Failed to load the tree file. Please check that the file is formatted correctly");
    bool pruned = false;
    // Read before pruning, because the closing note has to know whether there were labels to lose.
    const bool hadLabels = trees->HasInternalNodeLbls(0);
    std::string treeFile = fileName;
    if (names.Count() > 0) {
      TStringList onlyInData, onlyInTree;
      trees->CompareOtuNames(names, onlyInData, onlyInTree);
      // A taxon missing from the tree is fatal, while one found only in the tree can be removed.
      // With data A, B, C, a tree of A, B, C, D loses D, but a tree of A, B is refused.
      if (onlyInData.Count() > 0)
        throw EKestError(
            "Failed to load the tree file. Please check that the file is formatted correctly and taxa names "
            "match those in the sequence data");
      for (const std::string& extra : onlyInTree) {
        std::string warnings;
        if (trees->RemoveOtu(extra, false, warnings)) pruned = true;
      }
      if (pruned) {
        // The pruned tree goes to this run's private folder; the user's file stays as it was.
        treeFile = NextAvailableFileName(GetTempDirectory() + "user_tree.nwk");
        if (!trees->ExportToNewickFile(0, treeFile, "", 0.0, true, trees->GetIsBLen()))
          throw EKestError("failed to parse tree file");
      }
    }
    std::string newick;
    trees->OutputNewickTree(0, trees->GetIsBLen(), true, 0.0, newick);
    if (newick.empty()) throw EKestError("failed to parse tree file");
    // The text that goes into the analysis is parsed once more, and this second list is the one
    // handed over, so text and tree list agree.
    auto check = std::make_unique<TTreeList>();
    if (!ImportNewickAsking(*check, newick, nullptr)) throw EKestError("failed to parse tree file");
    info.UserTreeFile = treeFile;
    info.MyUserNewickTree = newick;
    info.UserTreePruned = pruned;
    info.SetMyOriTreeList(std::move(check));
    if (pruned && hadLabels)
      FErrorText +=
          "Note - Unused taxa were pruned from the tree. During this process, all internal node labels in "
          "the tree were lost\n";
    return true;
  } catch (const std::exception& e) {
    FErrorText += std::string("Oh no! An error has occurred: ") + e.what() + "\n";
    return false;
  }
}

}  // namespace kest
