/*
 * Turns help context numbers into pages shown in the help browser, and unpacks the help pages that
 * are absent from the private folder. A context is looked up in a sorted table to get a topic, the
 * topic becomes the fragment of the index page's address, and that address goes to
 * OpenHelpBrowser. Separately, the thread runs its manager's CheckHelpFiles, which lists the
 * archive, drops the entries already on disk and extracts the rest. The two halves meet in the
 * index file: one opens it, the other makes sure that it exists. The thread turns the manager's
 * result or exception into Success and Message.
 */
#include "core/helpfiles.h"

#include <algorithm>
#include <iterator>

#include "core/HelpBrowser.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"

namespace kest {

namespace {

// These prefixes are macros because the compiler joins only adjacent string literals; a constant
// pointer could not be written in front of a page name. The slashes are spelled %2F since the
// topic ends up in the fragment of an address. CLUSTAL_TOPIC "About_ClustalW.htm" thus ends in
// "%2FClustalW%2FAbout_ClustalW.htm".
#define CLUSTAL_TOPIC "Part_II_Assembling_Data_For_Analysis%2FBuilding_Sequence_Alignments%2FClustalW%2F"
#define MUSCLE_TOPIC "Part_II_Assembling_Data_For_Analysis%2FBuilding_Sequence_Alignments%2FMUSCLE%2F"
#define EDITOR_TOPIC "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2F"
#define TREE_TOPIC "TreeExplorer_HC_files%2F"

// Rows must stay in rising order of Context, because HelpTopicForContext searches by halving. A
// row put in the wrong place can be missed without any error, and the default topic is then shown.
// Several contexts may share one topic, as 5000 and 5001 do, but a context that appeared twice
// would yield only its first row.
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
    {2501, "Analysis_Preferences_Distance_Options.htm"},
    {2502, "Analysis_Preferences_Phylogeny_Test.htm"},
    {2503, "Analysis_Preferences_Substitution_Model.htm"},
    {2504, "Analysis_Preferences_Rates_Among_Sites.htm"},
    {2505, "Analysis_Preferences_Data_Subset.htm"},
    {2506, "Analysis_Preferences_Tree_Inference.htm"},
    {2507, "Analysis_Preferences_System_Resources.htm"},
    {2585, "Analysis_Preferences_Maximum_Likelihood.htm"},
    {2588, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
    {3002, "Open_Data.htm"},
    {3003, "Export_Data_(Sequence_Data_Explorer).htm"},
    {3004, "Close_Data.htm"},
    {3006, "Edit_Text_File.htm"},
    {3007, "Open_Alignment_Session.htm"},
    {3008, "Convert_File_Format.htm"},
    {3009, "Exit_Kest.htm"},
    {3010, "Sequence_Data_Explorer.htm"},
    {3011, "Distance_Data_Explorer.htm"},
    {3012, "Select_Genetic_Code.htm"},
    {3013, "Select_Taxa_and_Groups.htm"},
    {3014, "Select_Genes_and_Domains.htm"},
    {3021, "Compute_Pairwise_Distances.htm"},
    {3022, "Compute_Overall_Mean_Distance.htm"},
    {3023, "Compute_Within_Group_Mean_Distance.htm"},
    {3024, "Compute_Between_Group_Mean_Distance.htm"},
    {3025, "Compute_Net_Between_Group_Mean_Distances.htm"},
    {3026, "Compute_Mean_Diversity.htm"},
    {3027, "Compute_Composition_Distances.htm"},
    {3030, "Construct_Phylogeny.htm"},
    {3031, "Neighbor_Joining_Construct_Phylogeny.htm"},
    {3032, "Minimum_Evolution_Construct_Phylogeny.htm"},
    {3033, "UPGMA_Construct_Phylogeny.htm"},
    {3034, "Maximum_Parsimony_Construct_Phylogeny.htm"},
    {3035, "Bootstrap_Test_of_Phylogeny.htm"},
    {3038, "Analyze_User_Tree.htm"},
    {3040, "Codon_Based_Z_Test_of_Selection.htm"},
    {3041, "Codon_Based_Fishers_Exact_Test.htm"},
    {3042, "Tajima_Test_of_Neutrality.htm"},
    {3044, "Edit_Build_Alignment.htm"},
    {3045, "Open_Saved_Alignment_Session.htm"},
    {3046, "Composition_Distance.htm"},
    {3047, "Pattern_Disparity_Index.htm"},
    {3048, "Molecular_Clock_Test_(ML).htm"},
    {3049, "Edit_View_Sequencer_Files.htm"},
    {3055, "Estimate_Substitution_Matrix_(ML).htm"},
    {3056, "Estimate_Transition_Transversion_Bias_(ML).htm"},
    {3057, "Estimate_Gamma_Parameter_(ML).htm"},
    {3058, "Estimate_Position_by_Position_Rates_(ML).htm"},
    {3059, "Ancestral_Sequences_(ML).htm"},
    {3060, "Ancestral_Sequences_(MP).htm"},
    {3061, "Compute_MCL_Substitution_Matrix.htm"},
    {3062, "Compute_MCL_Transition_Transversion_Bias.htm"},
    {3063, "Compute_Pattern_Disparity_Index.htm"},
    {3065, "Rizivoz_Divergence_Times.htm"},
    {3066, "Dated_Tree_Wizard.htm"},
    {3067, "Maximum_Likelihood_ML.htm"},
    {3068, "DeduRoda_Branch_Lengths.htm"},
    {3069, "DeduRoda_ML.htm"},
    {3070, "Gene_Duplication_Inference.htm"},
    {3071, "Little_Bootstraps.htm"},
    {3072, "Dorir_Ozodu_Model_Test.htm"},
    {3073, "Evolutionary_Sparse_Learning.htm"},
    {3074, "Tumour_Clone_Phylogeny.htm"},
    {3075, "ZEZI_Imputation.htm"},
    {3076, "Mutation_Diagnosis.htm"},
    {3077, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
    {3093, "Preferences.htm"},
    {3094, "Citing_Kest.htm"},
    {3095, "About_Kest.htm"},
    {3096, "Updates.htm"},
    {3097, "Example_Data_Files.htm"},
    {3098, "Web_Browser_and_Data_Miner.htm"},
    {3099, "Quarvest_Divergence_Times.htm"},
    {3501, "Export_Data_(Sequence_Data_Explorer).htm"},
    {3502, "Data_Menu_in_Sequence_Data_Explorer.htm"},
    {3503, "Write_Data_to_File_in_Sequence_Data_Explorer.htm"},
    {3504, "Translate_Untranslate_in_Sequence_Data_Explorer.htm"},
    {3505, "Select_Genetic_Code_Table_in_Sequence_Data_Explorer.htm"},
    {3506, "Select_Genes_and_Domains_in_Sequence_Data_Explorer.htm"},
    {3507, "Select_Taxa_and_Groups_in_Sequence_Data_Explorer.htm"},
    {3508, "Quit_Data_Viewer_in_Sequence_Data_Explorer.htm"},
    {3509, "Highlight_Menu_in_Sequence_Data_Explorer.htm"},
    {3510, "Conserved_Sites_in_Sequence_Data_Explorer.htm"},
    {3511, "Variable_Sites_in_Sequence_Data_Explorer.htm"},
    {3512, "Parsimony_Informative_Sites_in_Sequence_Data_Explorer.htm"},
    {3513, "Singleton_Sites_in_Sequence_Data_Explorer.htm"},
    {3514, "Degenerate_Sites_in_Sequence_Data_Explorer.htm"},
    {3515, "Statistics_Menu_in_Sequence_Data_Explorer.htm"},
    {3516, "Nucleotide_Composition_in_Sequence_Data_Explorer.htm"},
    {3517, "Nucleotide_Pair_Frequencies_in_Sequence_Data_Explorer.htm"},
    {3518, "Codon_Usage_in_Sequence_Data_Explorer.htm"},
    {3519, "Amino_Acid_Composition_in_Sequence_Data_Explorer.htm"},
    {3520, "Use_All_Selected_Sites_in_Sequence_Data_Explorer.htm"},
    {3521, "Motif_Search_in_Sequence_Data_Explorer.htm"},
    {3522, "File_Menu_in_Distance_Data_Explorer.htm"},
    {3523, "Display_Menu_in_Distance_Data_Explorer.htm"},
    {3524, "Average_Menu_in_Distance_Data_Explorer.htm"},
    {3525, "Export_Distance_Matrix.htm"},
    {3526, "Results_Matrix_Explorer.htm"},
    {3527, "File_Menu_in_Results_Matrix_Explorer.htm"},
    {3528, "Display_Menu_in_Results_Matrix_Explorer.htm"},
    {3529, "Average_Menu_in_Results_Matrix_Explorer.htm"},
    {3530, "Caption_in_Results_Matrix_Explorer.htm"},
    {3531, "Taxa_and_Groups_Dialog.htm"},
    {3532, "Genes_and_Domains_Dialog.htm"},
    {3533, "Display_Menu_in_Sequence_Data_Explorer.htm"},
    {3534, "Show_Only_Selected_Sequences.htm"},
    {3535, "Color_Cells_in_Sequence_Data_Explorer.htm"},
    {3537, "Sort_Sequences_in_Sequence_Data_Explorer.htm"},
    {3538, "Restore_Input_Order_in_Sequence_Data_Explorer.htm"},
    {3539, "Show_Sequence_Names_in_Sequence_Data_Explorer.htm"},
    {3540, "Display_Menu_in_Sequence_Data_Explorer.htm"},
    {3541, "Change_Font_in_Sequence_Data_Explorer.htm"},
    {3542, "Group_Names_in_Sequence_Data_Explorer.htm"},
    {3543, "Site_Labels_in_Sequence_Data_Explorer.htm"},
    {3544, "Site_Numbers_in_Sequence_Data_Explorer.htm"},
    {3545, "Export_Sites_in_Sequence_Data_Explorer.htm"},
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
    {5512, TREE_TOPIC "Cutoff_Options.htm"},
    {5513, TREE_TOPIC "Subtree_Drawing_Options.htm"},
    {5515, TREE_TOPIC "Condensed_Trees.htm"},
    {5517, TREE_TOPIC "Consensus_Trees.htm"},
    {6000, "Introduction.htm"},
    {6010, "Whats_New.htm"},
    {6017, "Analyze_and_Prototype_Modes.htm"},
};

}  // namespace

// Never fails: a context without a row gives the default topic. For 2012 the search stops on that
// very row; for 2001 it also stops on row 2012, the first one not below it, and the numbers
// differ, so the default is returned.
std::string HelpTopicForContext(int helpContext) {
  auto it = std::lower_bound(std::begin(kHelpTopics), std::end(kHelpTopics), helpContext,
                             [](const THelpTopicRow& row, int context) { return row.Context < context; });
  // The end test has to come first: a context above the last row, such as 7000, leaves the
  // iterator at the end, where it may not be read.
  return it != std::end(kHelpTopics) && it->Context == helpContext ? it->Topic : kDefaultHelpTopic;
}

// Gives the caller its own list of the rows, in the table's rising order of context.
std::vector<THelpTopicRow> HelpTopicTable() {
  return {std::begin(kHelpTopics), std::end(kHelpTopics)};
}

// The topic is appended as it stands, with nothing encoded here, so it must already be in the
// table's form with %2F for slashes. "Introduction.htm" gives the index path followed by
// "#t=Introduction.htm".
std::string HelpPageAddress(const std::string& topic) {
  return GetPrivateFilePath(kHelpIndexFile) + "#t=" + topic;
}

void ShowHelpPage(const std::string& topic) {
  OpenHelpBrowser(HelpPageAddress(topic));
}

// An unknown context still opens a page, the default topic, so callers need not check the number
// first.
void ShowHelpPageForContext(int helpContext) {
  ShowHelpPage(HelpTopicForContext(helpContext));
}

THelpFilesManager::THelpFilesManager() : FUnzipper(std::make_unique<TZipReader>()) {}

// An ArchiveFile set by the caller wins and is returned unchecked. Otherwise the private file is
// asked for, and if that throws, the plain path is returned instead, so that CheckHelpFiles can
// report the missing archive by its path rather than stop on an exception. A returned path is
// therefore no proof that the file exists.
std::string THelpFilesManager::GetHelpArchiveFile() {
  if (!ArchiveFile.empty()) return ArchiveFile;
  try {
    return GetPrivateFile(kHelpArchiveFile, true);
  } catch (const std::exception&) {
    return GetPrivateFilePath(kHelpArchiveFile);
  }
}

std::string THelpFilesManager::GetHelpIndexFile() {
  return GetPrivateFilePath(kHelpIndexFile);
}

// Leaves the archive open on return, because Extract works on the open archive; the caller closes
// it. The names are returned as a copy, so CheckHelpFiles can strike entries from its list without
// changing the reader's. Throws EKestError when the archive cannot be opened or holds a refused
// entry.
std::vector<std::string> THelpFilesManager::ListArchiveEntries(const std::string& archivePath) {
  FUnzipper->Open(archivePath);
  return FUnzipper->EntryNames();
}

// Returns whether the index page exists at the end. Being present on disk is the only test for an
// entry: a file already there is neither compared with the archive nor written again. A missing
// archive gives false, while an archive that cannot be read or unpacked raises an exception, so
// callers must handle both.
bool THelpFilesManager::CheckHelpFiles() {
  const std::string archive = GetHelpArchiveFile();
  const std::string index = GetHelpIndexFile();
  // The index's own folder is the target, so entry names in the archive are taken as relative to
  // the place of the index page.
  const std::string folder = ExtractFilePath(index);
  // Tested before the archive is opened, since Open would throw for a missing file instead of
  // letting this return false with a message.
  if (!FileExists(archive)) {
    LastError = "missing help archive: " + archive;
    return false;
  }
  std::vector<std::string> entries = ListArchiveEntries(archive);
  // Runs from the back because erase shifts only the entries behind i, which have already been
  // visited. With three entries and the second on disk, i = 1 removes it and i = 0 still names the
  // first. The index is signed so that the loop can end at -1, which is also where it starts for
  // an empty archive.
  for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
    // The name is joined without a separator, so folder has to end in one.
    const std::string path = folder + entries[i];
    // Both tests are needed: entries that end in "/" are folders, the others files.
    if (FileExists(path) || DirectoryExists(path)) entries.erase(entries.begin() + i);
  }
  bool ok;
  // An empty list must not reach Extract, which takes no names to mean every entry and would write
  // all the pages again. With nothing left to unpack, only the index is looked for.
  if (entries.empty()) {
    ok = FileExists(index);
  } else {
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
      throw EKestError("failed to create directory for extracting help files: " + folder);
    FUnzipper->Extract(folder, entries);
    // A finished extraction does not prove that the index is there, as the archive may hold no
    // entry of that name.
    ok = FileExists(index);
    if (!ok) LastError = "failed to unzip help archive: " + archive;
  }
  // Reached on both branches, but not when Extract throws; the reader then keeps the archive open
  // until its next Open or its own destruction.
  FUnzipper->Close();
  return ok;
}

TCheckHelpFilesThread::TCheckHelpFilesThread() : FManager(std::make_unique<THelpFilesManager>()) {}

// Waits here, in the derived destructor, because FManager is destroyed right after this body and
// Execute may still be using it. Destruction can therefore block until an extraction under way is
// done.
TCheckHelpFilesThread::~TCheckHelpFilesThread() {
  WaitFor();
}

// Success starts as false and turns true only after a full check, so an exception on the way
// leaves it false. Message is written only on failure.
void TCheckHelpFilesThread::Execute() {
  Success = false;
  try {
    if (FManager->CheckHelpFiles())
      Success = true;
    else
      Message = "An error occurred when extracting the Kest help files: " + FManager->LastError;
  } catch (const std::exception& e) {
    // Exceptions derived from std::exception end here as text and do not leave the thread's body.
    // Their message is passed on alone, without the introduction used for LastError.
    Message = e.what();
  }
}

}  // namespace kest
