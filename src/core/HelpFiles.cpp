/*
 * Maps help context numbers to topic pages, builds the address that opens a topic in the help
 * browser, and unpacks the help archive. Showing a page runs from context to topic to address to
 * the installed opener and is independent of unpacking, so CheckHelpFiles must have succeeded
 * earlier for the page to be there. The manager finds the archive, lists its entries, drops those
 * already on disk and extracts the rest through one zip reader that stays open between these
 * steps. The thread class runs that same check in the background and owns its manager.
 */
#include "core/HelpFiles.h"

#include <algorithm>
#include <iterator>

#include "core/HelpBrowser.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"

namespace kest {

namespace {

// Macros rather than constants, because the compiler joins only adjacent string literals; a const
// char* could not be put in front of a page name in the table.
#define CLUSTAL_TOPIC "Part_II_Assembling_Data_For_Analysis%2FBuilding_Sequence_Alignments%2FClustalW%2F"
#define MUSCLE_TOPIC "Part_II_Assembling_Data_For_Analysis%2FBuilding_Sequence_Alignments%2FMUSCLE%2F"
#define EDITOR_TOPIC "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2F"
#define TREE_TOPIC "TreeExplorer_HC_files%2F"

// Rows must stay in ascending Context order with no number repeated, because HelpTopicForContext
// searches by bisection; a row out of place can make valid numbers miss and open the default page.
// Several numbers may share one page, as 5000 to 5005 do. A new row for a page inside a folder
// needs its folder part written with %2F, since the topic text is used as it stands.
constexpr THelpTopicRow kHelpTopics[] = {
    {2000, "Alignment_Explorer.htm"},
    {2012, "Alignment_Explorer_Grid_Editing.htm"},
    {2013, "Data_Menu_in_Alignment_Explorer.htm"},
    {2014, "Edit_Menu_in_Alignment_Explorer.htm"},
    {2015, "Search_Menu_in_Alignment_Explorer.htm"},
    {2016, "Alignment_Menu_in_Alignment_Explorer.htm"},
    {2017, "Web_Menu_in_Alignment_Explorer.htm"},
    {2018, "Sequencer_Menu_in_Alignment_Explorer.htm"},
    {2019, "Display_Menu_in_Alignment_Explorer.htm"},
    {2020, "Aligning_Sequences.htm"},
    {2021, CLUSTAL_TOPIC "ClustalW_Options_for_DNA.htm"},
    {2022, CLUSTAL_TOPIC "ClustalW_Options_for_Protein.htm"},
    {2023, "Web_Browser_in_Alignment_Explorer.htm"},
    {2024, "Genetic_Code_Selection_in_Alignment_Explorer.htm"},
    {2025, CLUSTAL_TOPIC "About_ClustalW.htm"},
    {2026, "Part_II_Assembling_Data_For_Analysis%2FTrace_Data_File_Viewer_Editor.htm"},
    {2027, MUSCLE_TOPIC "MUSCLE.htm"},
    {2028, MUSCLE_TOPIC "Muscle_Options_(DNA).htm"},
    {2029, MUSCLE_TOPIC "Muscle_Options_for_Protein.htm"},
    {2501, "Analysis_Preferences_Maximum_Parsimony.htm"},
    {2502, "Analysis_Preferences_Distance_Options.htm"},
    {2503, "Analysis_Preferences_NJ_and_UPGMA_Trees.htm"},
    {2504, "Analysis_Preferences_Minimum_Evolution_Tree.htm"},
    {2505, "Analysis_Preferences_Codon_Fisher_Exact_Test.htm"},
    {2506, "Analysis_Preferences_Codon_Z_Test.htm"},
    {2507, "Analysis_Preferences_Composition_and_Disparity.htm"},
    {2585, "Analysis_Preferences_Maximum_Likelihood.htm"},
    {2588, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
    {3002, "Open_Data.htm"},
    {3003, "Export_Data_(Sequence_Data_Explorer).htm"},
    {3004, "Close_Data.htm"},
    {3006, "Convert_File_Format.htm"},
    {3007, "Printer_Setup.htm"},
    {3008, "Exit_Kest.htm"},
    {3009, "Data_Menu.htm"},
    {3010, "Sequence_Data_Explorer.htm"},
    {3011, "Select_Taxa_and_Groups.htm"},
    {3012, "Setup_Select_Taxa_Groups_Dialog.htm"},
    {3013, "Select_Genes_and_Domains.htm"},
    {3014, "Select_Genetic_Code.htm"},
    {3021, "Compute_Pairwise_Distances.htm"},
    {3022, "Compute_Overall_Mean_Distance.htm"},
    {3023, "Compute_Within_Group_Mean_Distance.htm"},
    {3024, "Compute_Between_Group_Mean_Distance.htm"},
    {3025, "Compute_Net_Between_Group_Mean_Distances.htm"},
    {3026, "Compute_Mean_Diversity.htm"},
    {3027, "Composition_Distance_and_Disparity_Index_Test.htm"},
    {3030, "UPGMA_Construct_Phylogeny.htm"},
    {3031, "Neighbor_Joining_Construct_Phylogeny.htm"},
    {3032, "Minimum_Evolution_Construct_Phylogeny.htm"},
    {3033, "Maximum_Parsimony_Construct_Phylogeny.htm"},
    {3034, "Open_Tree_Session.htm"},
    {3035, "Bootstrap_Test_of_Phylogeny.htm"},
    {3038, "Tajimas_Relative_Rate_Test.htm"},
    {3040, "Tajima_Test_of_Neutrality.htm"},
    {3041, "Codon_Based_Fishers_Exact_Test.htm"},
    {3042, "Codon_Based_Z_Test_of_Selection.htm"},
    {3044, "Edit_Build_Alignment.htm"},
    {3045, "Open_Saved_Alignment_Session.htm"},
    {3046, "Query_Databanks.htm"},
    {3047, "Do_BLAST_Search.htm"},
    {3048, "Show_Web_Browser.htm"},
    {3049, "Edit_View_Sequencer_Files.htm"},
    {3055, "Setup_Select_Genes_Domains_Dialog.htm"},
    {3056, "Select_Genetic_Code_Dialog.htm"},
    {3057, "Define_New_Genetic_Code.htm"},
    {3058, "Input_Data_Options.htm"},
    {3059, "Test_Molecular_Clock_ML.htm"},
    {3060, "Compute_MCL_Substitution_Matrix.htm"},
    {3061, "Compute_MCL_Transition_Transversion_Bias.htm"},
    {3062, "Analyze_User_Tree_by_Least_Squares.htm"},
    {3063, "Compute_Pattern_Disparity_Index.htm"},
    {3065, "Open_a_File_or_Session.htm"},
    {3066, "Save_Data_Session_to_File.htm"},
    {3067, "Maximum_Likelihood_ML.htm"},
    {3068, "Infer_Ancestral_Sequences_ML.htm"},
    {3069, "Infer_Ancestral_Sequences_Parsimony.htm"},
    {3070, "Find_Best_Substitution_Models_ML.htm"},
    {3071, "Estimate_Substitution_Pattern_ML.htm"},
    {3072, "Estimate_Ts_Tv_Bias_ML.htm"},
    {3073, "Estimate_Gamma_Shape_for_Site_Rates_ML.htm"},
    {3074, "Analyze_User_Tree_by_Maximum_Likelihood.htm"},
    {3075, "Analyze_User_Tree_by_Parsimony.htm"},
    {3076, "Estimate_Position_by_Position_Rates_ML.htm"},
    {3077, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
    {3093, "Time_Tree_Wizard.htm"},
    {3094, "Gene_Duplication_Wizard.htm"},
    {3095, "Calibration_Editor.htm"},
    {3096, "Mutation_Explorer.htm"},
    {3097, "Evolutionary_Probabilities_Wizard.htm"},
    {3098, "Rate_Correlation_Test_Wizard.htm"},
    {3099, "Writing_Command_Statements_for_Defining_Groups_of_Taxa.htm"},
    {3501, "Export_Data_(Sequence_Data_Explorer).htm"},
    {3502, "Translate_Untranslate_(in_Sequence_Data_Explorer).htm"},
    {3503, "Setup_Select_Genes___Domains_(Sequence_Data_Explorer).htm"},
    {3504, "Select_Genetic_Code_(in_Sequence_Data_Explorer).htm"},
    {3505, "Setup_Select_Taxa_Groups_in_Sequence_Data_Explorer.htm"},
    {3506, "Quit_Data_Viewer.htm"},
    {3507, "Show_Only_Selected_Sequences_in_Sequence_Data_Explorer.htm"},
    {3508, "Use_Identical_Symbol.htm"},
    {3509, "Color_Cells.htm"},
    {3510, "Sort_Sequences.htm"},
    {3511, "Sort_Sequences_By_Sequence_Name.htm"},
    {3512, "Sort_Sequences_by_Group_Name.htm"},
    {3513, "Sort_Sequences_by_Group_and_Sequence_Names.htm"},
    {3514, "Sort_Sequences_As_per_Taxa_Group_Organizer.htm"},
    {3515, "Restore_Input_Order.htm"},
    {3516, "Show_Sequence_Names.htm"},
    {3517, "Show_Group_Names.htm"},
    {3518, "Change_Font.htm"},
    {3519, "Highlight_Conserved_Sites.htm"},
    {3520, "Highlight_Variable_Sites.htm"},
    {3521, "Highlight_Parsimony_Informative_Sites.htm"},
    {3522, "Highlight_Singleton_Sites.htm"},
    {3523, "Highlight_0-fold_Degenerate_Sites.htm"},
    {3524, "Highlight_4-fold_Degenerate_Sites.htm"},
    {3525, "Highlight_2-fold_Degenerate_Sites.htm"},
    {3526, "Nucleotide_Composition.htm"},
    {3527, "Nucleotide_Pair_Frequencies.htm"},
    {3528, "Codon_Usage.htm"},
    {3529, "Amino_Acid_Composition.htm"},
    {3530, "Use_All_Selected_Sites.htm"},
    {3531, "Use_only_Highlighted_Sites.htm"},
    {3532, "Data_Menu_(Sequence_Data_Explorer).htm"},
    {3533, "Display_Menu_in_Sequence_Data_Explorer.htm"},
    {3534, "Highlight_Menu_in_Sequence_Data_Explorer.htm"},
    {3535, "Statistics_Menu_in_Sequence_Data_Explorer.htm"},
    {3537, "Options_dialog_box.htm"},
    {3538, "Distance_Data_Explorer_Window.htm"},
    {3539, "Distance_Data_Explorer_File_Menu.htm"},
    {3540, "Display_Menu_in_Sequence_Data_Explorer.htm"},
    {3541, "Distance_Data_Explorer_Average_Menu.htm"},
    {3542, "Distance_Matrix_Explorer.htm"},
    {3543, "Average_Menu_in_Distance_Matrix_Explorer.htm"},
    {3544, "Display_Menu_in_Distance_Matrix_Explorer.htm"},
    {3545, "File_Menu_in_Distance_Matrix_Explorer.htm"},
    {4512, "Not_Enough_Groups_Selected.htm"},
    {5000, EDITOR_TOPIC "Text_Editor.htm"},
    {5001, EDITOR_TOPIC "Text_Editor.htm"},
    {5002, EDITOR_TOPIC "Text_Editor.htm"},
    {5003, EDITOR_TOPIC "Text_Editor.htm"},
    {5004, EDITOR_TOPIC "Text_Editor.htm"},
    {5005, EDITOR_TOPIC "Text_Editor.htm"},
    {5006, "Exit_Editor_in_Text_Editor.htm"},
    {5007, EDITOR_TOPIC "Text_Editor.htm"},
    {5008, EDITOR_TOPIC "Text_Editor.htm"},
    {5009, EDITOR_TOPIC "Text_Editor.htm"},
    {5010, EDITOR_TOPIC "Text_Editor.htm"},
    {5011, EDITOR_TOPIC "Text_Editor.htm"},
    {5012, EDITOR_TOPIC "Text_Editor.htm"},
    {5013, EDITOR_TOPIC "Text_Editor.htm"},
    {5014, EDITOR_TOPIC "Text_Editor.htm"},
    {5016, EDITOR_TOPIC "Close_File_in_Text_Editor.htm"},
    {5017, EDITOR_TOPIC "Text_Editor.htm"},
    {5018, EDITOR_TOPIC "Text_Editor.htm"},
    {5019, EDITOR_TOPIC "Text_Editor.htm"},
    {5020, EDITOR_TOPIC "Text_Editor.htm"},
    {5021, EDITOR_TOPIC "Text_Editor.htm"},
    {5022, EDITOR_TOPIC "Convert_to_Kest_Format.htm"},
    {5023, EDITOR_TOPIC "Convert_to_Kest_Format.htm"},
    {5024, EDITOR_TOPIC "Format_Selected_Sequence.htm"},
    {5025, EDITOR_TOPIC "Reverse_Complement.htm"},
    {5026, EDITOR_TOPIC "Text_Editor.htm"},
    {5500, TREE_TOPIC "Tree_Explorer.htm"},
    {5502, TREE_TOPIC "File_Menu_in_Tree_Explorer.htm"},
    {5503, TREE_TOPIC "Image_Menu_in_Tree_Explorer.htm"},
    {5504, TREE_TOPIC "Subtree_Menu_in_Tree_Explorer.htm"},
    {5505, TREE_TOPIC "View_Menu_in_Tree_Explorer.htm"},
    {5506, TREE_TOPIC "Compute_Menu_in_Tree_Explorer.htm"},
    {5507, TREE_TOPIC "Options_dialog_box_in_Tree_Explorer.htm"},
    {5508, TREE_TOPIC "Tree_Drawing_Options.htm"},
    {5509, TREE_TOPIC "Branch_Drawing_Options.htm"},
    {5510, TREE_TOPIC "Labels_Drawing_Options.htm"},
    {5511, TREE_TOPIC "Scale_Drawing_Options.htm"},
    {5512, TREE_TOPIC "Information_Window_in_Tree_Explorer.htm"},
    {5513, TREE_TOPIC "Subtree_Drawing_Options.htm"},
    {5515, TREE_TOPIC "Tree_Topology_Editor.htm"},
    {5517, TREE_TOPIC "Consensus_Trees.htm"},
    {6000, "Introduction.htm"},
    {6010, "Analysis_Preferences.htm"},
    {6017, "Analyze_and_Prototype_Modes.htm"},
};

}  // namespace

// Bisects to the first row whose Context is not below the number, then accepts it only on an exact
// match. 2012 finds its own row; 2001 also lands on the row of 2012, differs from it and gives the
// default topic.
std::string HelpTopicForContext(int helpContext) {
  auto it = std::lower_bound(std::begin(kHelpTopics), std::end(kHelpTopics), helpContext,
                             [](const THelpTopicRow& row, int context) { return row.Context < context; });
  // The end check must come before the row is read: a number above 6017, the last one, leaves the
  // iterator past the table.
  return it != std::end(kHelpTopics) && it->Context == helpContext ? it->Topic : kDefaultHelpTopic;
}

std::vector<THelpTopicRow> HelpTopicTable() {
  // The rows are copied, but their Topic pointers still refer to string literals, which live as
  // long as the program, so nobody has to free them.
  return {std::begin(kHelpTopics), std::end(kHelpTopics)};
}

std::string HelpPageAddress(const std::string& topic) {
  // The topic is appended without any encoding, so it must already be in the form the index page
  // expects. Context 5500 ends up as the index path followed by
  // "#t=TreeExplorer_HC_files%2FTree_Explorer.htm".
  return GetPrivateFilePath(kHelpIndexFile) + "#t=" + topic;
}

void ShowHelpPage(const std::string& topic) {
  // The result is dropped: with no opener installed, asking for help does nothing and reports
  // nothing.
  OpenHelpBrowser(HelpPageAddress(topic));
}

void ShowHelpPageForContext(int helpContext) {
  // An unknown number still opens a page, because the lookup falls back to the default topic.
  ShowHelpPage(HelpTopicForContext(helpContext));
}

THelpFilesManager::THelpFilesManager() : FUnzipper(std::make_unique<TZipReader>()) {}

std::string THelpFilesManager::GetHelpArchiveFile() {
  // A path set by the caller wins and is returned as it is; whether the file exists is left to
  // CheckHelpFiles.
  if (!ArchiveFile.empty()) return ArchiveFile;
  try {
    return GetPrivateFile(kHelpArchiveFile, true);
  } catch (const std::exception&) {
    // A failure to provide the carried archive is not passed on. The plain path is returned
    // instead, so CheckHelpFiles can use a file already at that place or name the path in its
    // "missing help archive" message.
    return GetPrivateFilePath(kHelpArchiveFile);
  }
}

std::string THelpFilesManager::GetHelpIndexFile() {
  // Only a path: the page itself may not exist until CheckHelpFiles has unpacked the archive.
  return GetPrivateFilePath(kHelpIndexFile);
}

std::vector<std::string> THelpFilesManager::ListArchiveEntries(const std::string& archivePath) {
  // The reader is left open on purpose: CheckHelpFiles extracts from the same reader after this
  // listing and closes it at its end.
  FUnzipper->Open(archivePath);
  return FUnzipper->EntryNames();
}

bool THelpFilesManager::CheckHelpFiles() {
  const std::string archive = GetHelpArchiveFile();
  const std::string index = GetHelpIndexFile();
  // Entry names are appended to this folder directly, so it has to keep its trailing separator.
  // They are taken as relative to the folder of the index page, which means the archive's
  // "index.htm" lands exactly at the index path.
  const std::string folder = ExtractFilePath(index);
  // Tested before the reader is used, so a missing archive is an ordinary false with a message in
  // LastError.
  if (!FileExists(archive)) {
    LastError = "missing help archive: " + archive;
    return false;
  }
  std::vector<std::string> entries = ListArchiveEntries(archive);
  // Runs from the back so that erasing an entry moves only entries already looked at. With three
  // entries, erasing number 2 leaves 0 and 1 in place; a forward loop would skip the entry that
  // slides into the gap.
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
    const std::string path = folder + entries[i];
    // An entry counts as present by its name alone, and neither size nor content is compared. A
    // page already on disk is therefore kept even when the archive holds a different one; to have
    // it unpacked again, the file must be deleted first. The folder test covers archive entries
    // that stand for directories.
    if (FileExists(path) || DirectoryExists(path)) entries.erase(entries.begin() + i);
  }
  bool ok;
  if (entries.empty()) {
    // With nothing missing, neither the folder nor its files are written, so the usual start costs
    // just the listing and the existence tests.
    ok = FileExists(index);
  } else {
    // The folder is made before extraction. Failing to make it is thrown as an exception, unlike a
    // missing archive, which gives false.
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
      throw EKestError("failed to create directory for extracting help files: " + folder);
    // Receives only the names left in the list, so files already in the folder are not
    // overwritten.
    FUnzipper->Extract(folder, entries);
    // Success is judged by the index page alone, because that is the page every help address
    // opens.
    ok = FileExists(index);
    if (!ok) LastError = "failed to unzip help archive: " + archive;
  }
  FUnzipper->Close();
  return ok;
}

// The manager is created with the thread object, so Manager() can be used before the start, for
// instance to set ArchiveFile.
TCheckHelpFilesThread::TCheckHelpFilesThread() : FManager(std::make_unique<THelpFilesManager>()) {}

TCheckHelpFilesThread::~TCheckHelpFilesThread() {
  // Must wait here and not leave it to the base class: FManager is destroyed right after this
  // body, before the base destructor runs, and a check still in progress would go on using it.
  WaitFor();
}

void TCheckHelpFilesThread::Execute() {
  // The work is CheckHelpFiles itself; the base class's RunCheck receives it as a callable,
  // together with the text that introduces an error.
  RunCheck([this] { return FManager->CheckHelpFiles(); },
           "An error occurred when extracting the Kest help files: ", FManager->LastError);
}

}  // namespace kest
