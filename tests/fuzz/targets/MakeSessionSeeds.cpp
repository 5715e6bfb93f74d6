// Writes data sessions of a native sequence file and a native distance file, as seeds of the session
// reader: make_session_seeds OUT_DIR SEQUENCE_FILE DISTANCE_FILE
#include <cstdio>
#include <fstream>

#include "FuzzReaders.h"
#include "data/DataSessionFile.h"
#include "formats/NativeFileRead.h"
#include "seqdata/DistDataBuilder.h"
#include "seqdata/SeqDataBuilder.h"

int main(int argc, char** argv) {
  using namespace kest;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s OUT_DIR SEQUENCE_FILE DISTANCE_FILE\n", argv[0]);
    return 2;
  }
  // Comes before the readers run, so that a prompt they raise takes its default and the user's own
  // HOME stays out of it.
  fuzz::PrepareFuzzProcess();
  const std::string out = argv[1];
  // The stream is a temporary, closed at the end of the statement, so each file is complete when
  // the call returns. OUT_DIR must exist already: a stream creates the file, not its folder.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(out + "/" + name, std::ios::binary) << bytes;
  };
  TNativeReadRequest request;
  request.FileName = argv[2];
  auto seq = ReadNativeSequenceFile(request);
  std::vector<test::TTaxonSpec> taxa;
  for (int32_t i = 0; i < seq->NoOfOtus(); ++i) taxa.push_back({seq->GetOtuName(i), seq->GetSequence(i), ""});
  TVS_SeqDataExplorer seqView;
  // Both sessions are built from the same taxa and differ only in the coding flag.
  for (bool coding : {false, true})
    write(coding ? "coding.kdsx" : "noncoding.kdsx",
          SequenceSessionBytes(*test::BuildSeqData(taxa, true, coding), seqView, "t", "d"));
  request.FileName = argv[3];
  auto dist = ReadNativeDistanceFile(request)->BuildDistData();
  write("distance.kdsx", DistanceSessionBytes(*dist, TVS_DistDataExplorer(), "t", "d"));
  return 0;
}
