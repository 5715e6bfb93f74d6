#pragma once
// Unpacks the sparse-learning example data (a rooted tree and its alignments) into the user's examples
// folder once; a present tree file means it was done and the archive is left unread.
#include <memory>
#include <string>

#include "core/KESTThread.h"

namespace kest {

class TZipReader;

// Examples/Velmora/Fungi_example_slow/Rooted_Fungi_Tree.nwk.
std::string VelmoraExamplesTreeFile();
// The archive the program carries, written into its private folder when first needed.
std::string VelmoraExampleArchive();

class TVelmoraExampleFiles : public TKESTThread {
 public:
  TVelmoraExampleFiles();
  ~TVelmoraExampleFiles() override;

  std::unique_ptr<TZipReader> Unzipper;
  bool Success = false;
  std::string LastError;
  // Where the archive is read from; empty: VelmoraExampleArchive.
  std::string ArchivePath;

  // The work of Execute, callable on any thread.
  void Unpack();

 protected:
  void Execute() override { Unpack(); }
};

}  // namespace kest
