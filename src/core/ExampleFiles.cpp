/*
 * Holds the lists of bundled example files and copies the missing ones from the program's
 * resources into the user's documents. Three lists feed one copy routine: general examples, book
 * examples with a folder of their own, and module examples whose names may include a subfolder.
 * Target folders have to exist before their files are extracted, which sets the order of the steps
 * in CopyExampleFiles.
 */
#include "core/ExampleFiles.h"

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"

namespace kest {

// No separator is added after the documents folder, so GetDocumentsFolder has to return its path
// with a trailing one.
std::string GetExamplesFolder() {
  return GetDocumentsFolder() + "Kest_" + MajorVersionStr() + "/Examples";
}

std::string GetTumourExamplesFolder() {
  return GetExamplesFolder() + "/Ostrivane";
}

// Each name serves twice: as the resource path below Private/Examples and as the target path below
// the example folder. A name added here therefore needs a resource file with the same spelling, or
// CopyExampleFiles cannot supply it.
TExampleFiles::TExampleFiles() {
  for (const char* name : {"SCF01.scf", "Ostrivane/Tumour_Read_Counts.txt",
                           "Ostrivane/Tumour_Copy_Numbers.txt", "Ostrivane/Tumour_Truth.txt"})
    ModuleFileNames.Add(name);
  for (const char* name : {"ABI01.abi",
                           "Chloroplast_Orlimat.kst",
                           "Contigs.kst",
                           "Crab_rRNA.kst",
                           "D-loop_Tessavir.kst",
                           "Distance_Data.kst",
                           "Drosophila_Adh.kst",
                           "HLA-3Seq.kst",
                           "hsp20.fas",
                           "hsp20.kst",
                           "Hum_Dist.kst",
                           "mtCDNA.kst",
                           "mtCDNA.nwk",
                           "mtCDNACalibration.txt",
                           "mtCDNACalibrationDensities.txt",
                           "mtCDNAOutgroup.txt",
                           "NewickTree.nwk",
                           "gene_tree.nwk",
                           "species_tree.nwk",
                           "taxa_to_species_map.txt",
                           "command_statements.kst",
                           "command_statements_dists.kst",
                           "rizivoz_with_dated_tips_RIDT_alignment.kst",
                           "rizivoz_with_dated_tips_RIDT_tree.nwk",
                           "rizivoz_with_dated_tips_RIDT_outgroup.txt",
                           "rizivoz_with_dated_tips_RIDT_sample_times.txt"})
    ExampleFileNames.Add(name);
  // These names are relative to the book folder, both in the resources and on disk.
  for (const char* name : {"Pg024_Chap_02_Exp_01_Data.kst",
                           "Pg027_Chap_02_Exp_02_Data.kst",
                           "Pg041_Chap_03_Exp_01_Data.kst",
                           "Pg059_Chap_04_Exp_01_Data.kst",
                           "Pg066_Chap_04_Exp_02_Data.kst",
                           "Pg067_Chap_04_Exp_03_Data.kst",
                           "Pg068_Chap_04_Fig_02_Data.kst",
                           "Pg079_Chap_05_Fig_05_Data.kst",
                           "Pg090_Chap_06_Exp_01_Data.kst",
                           "Pg092_Chap_06_Fig_02_Data.kst",
                           "Pg102_Chap_06_Exp_02_Data.kst",
                           "Pg109_Chap_06_Exp_03_Data.kst",
                           "Pg117_Chap_07_Fig_01_Data.kst",
                           "Pg117_Chap_07_Fig_01_Tree.nwk",
                           "Pg121_Chap_07_Exp_01_Data.kst",
                           "Pg134_Chap_07_Exp_02_Data.kst",
                           "Pg136_Chap_07_Exp_03_Data.kst",
                           "Pg138_Chap_07_Exp_04_Data.kst",
                           "Pg151_Chap_08_Exp_01_Data.kst",
                           "Pg156_Chap_08_Exp_02_Data.kst",
                           "Pg158_Chap_08_Exp_03_Data.kst",
                           "Pg174_Chap_09_Exp_01_Data.kst",
                           "Pg183_Chap_09_Fig_04_Data.kst",
                           "Pg189_Chap_10_Fig_01_Data.kst",
                           "Pg195_Chap_10_Exp_01_Data.kst",
                           "Pg200_Chap_10_Exp_02_Data.kst",
                           "Pg204_Chap_10_Exp_03_Data.kst",
                           "Pg212_Chap_11_Exp_01_Data.GZF",
                           "Pg212_Chap_11_Exp_01_Data.kst",
                           "Pg212_Chap_11_Exp_01_Tree.nwk",
                           "Pg219_Chap_11_Exp_02_Data.GZF",
                           "Pg219_Chap_11_Exp_02_Data.kst",
                           "Pg219_Chap_11_Exp_02_Data.nwk",
                           "Pg226_Chap_11_Exp_03_Data.kst",
                           "Pg226_Chap_11_Exp_03_Tree.nwk",
                           "Pg253_Chap_12_Exp_01_Data.kst",
                           "Pg258_Chap_12_Exp_02_Data.kst",
                           "Pg273_Chap_13_Exp_01_Data.dat",
                           "Pg282_Chap_13_Exp_02_Ppa.dat",
                           "Pg282_Chap_13_Exp_02_Ptr.dat",
                           "README.txt"})
    BookFileNames.Add(name);
}

// BookFolderName is also part of the resource path used when copying, so changing it moves the
// source as well as the target.
std::string TExampleFiles::GetBookFolder() const {
  return GetExamplesFolder() + "/" + BookFolderName;
}

bool TExampleFiles::EnsureBookFolder() const {
  return ForceDirectories(GetBookFolder());
}

bool TExampleFiles::CopyExampleFiles() {
  bool result = true;
  try {
    // Creating the book folder also creates its parent, the example folder, which the first copy
    // below relies on.
    if (!EnsureBookFolder()) return false;
    auto copyMissing = [&](const TStringList& names, const std::string& folder, const std::string& source) {
      for (const std::string& name : names) {
        const std::string target = folder + "/" + name;
        // Only existence is tested, so a file the user has edited is kept. The second test catches
        // an extraction that failed without an exception; the loop then goes on with the remaining
        // names.
        if (!FileExists(target)) ExtractResourceToFile(source + name, target, true);
        if (!FileExists(target)) result = false;
      }
    };
    copyMissing(ExampleFileNames, GetExamplesFolder(), "Private/Examples/");
    copyMissing(BookFileNames, GetBookFolder(), "Private/Examples/" + BookFolderName + "/");
    // The module list holds names such as "Ostrivane/Tumour_Truth.txt", so this subfolder must
    // exist before that list is copied.
    if (!ForceDirectories(GetTumourExamplesFolder())) return false;
    copyMissing(ModuleFileNames, GetExamplesFolder(), "Private/Examples/");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Failed to copy example files: ") + e.what());
    result = false;
  }
  return result;
}

}  // namespace kest
