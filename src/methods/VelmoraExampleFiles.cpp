/*
 * Extracts the example archive into the examples folder, either on the thread or by a direct call
 * to Unpack. The tree file serves as the mark of completion: it is tested before any work and
 * again afterwards to set Success.
 */
#include "methods/VelmoraExampleFiles.h"

#include <filesystem>

#include "core/ExampleFiles.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ZipArchive.h"

namespace kest {

std::string VelmoraExamplesTreeFile() {
  return (std::filesystem::path(GetExamplesFolder()) / "Velmora" / "Fungi_example_slow" /
          "Rooted_Fungi_Tree.nwk")
      .string();
}

std::string VelmoraExampleArchive() {
  try {
    return GetPrivateFile("Private/Velmora/Velmora_Example.zip", true);
  } catch (const std::exception&) {
    // Falls back to the plain path, so that Unpack reports a missing archive through LastError
    // instead of an exception.
    return GetPrivateFilePath("Private/Velmora/Velmora_Example.zip");
  }
}

TVelmoraExampleFiles::TVelmoraExampleFiles() : Unzipper(std::make_unique<TZipReader>()) {}

TVelmoraExampleFiles::~TVelmoraExampleFiles() {
  // Execute uses Unzipper, so the thread has to end before the members are destroyed.
  WaitFor();
}

void TVelmoraExampleFiles::Unpack() {
  Success = false;
  if (FileExists(VelmoraExamplesTreeFile())) {
    Success = true;
    return;
  }
  const std::string archive = ArchivePath.empty() ? VelmoraExampleArchive() : ArchivePath;
  if (!FileExists(archive)) {
    LastError = Format("missing Velmora example files sourceArchive: %s", archive);
    return;
  }
  const std::string folder = GetExamplesFolder();
  try {
    ForceDirectories(folder);
    Unzipper->Open(archive);
    Unzipper->Extract(folder);
    Unzipper->Close();
  } catch (const std::exception& e) {
    Unzipper->Close();
    LastError = e.what();
  }
  // The tree file decides, not whether an exception occurred.
  Success = FileExists(VelmoraExamplesTreeFile());
  if (!Success) LastError = Format("failed to extract Velmora example files to destination: %s", folder);
}

}  // namespace kest
