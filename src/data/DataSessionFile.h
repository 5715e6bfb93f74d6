#pragma once
// Data session files (".kdsx"): the active sequence or distance data set with its explorer's view state,
// written as one little-endian record and read back into new objects that the opener makes active.
#include <cstdint>
#include <memory>
#include <string>

#include "data/D_InputDistData.h"
#include "data/D_InputSeqData.h"
#include "data/VS_DistDataExplorer.h"
#include "data/VS_SeqDataExplorer.h"

namespace kest {

constexpr int32_t kDataSessionVersion = 1200;
constexpr int32_t kSequenceSession = 1;
constexpr int32_t kDistanceSession = 2;

// The session's bytes. Raises EKestError when a name or group cannot be stored (a comma in an item of the
// comma-joined lists) or the data are inconsistent; nothing is written then. version selects which
// version-gated fields are written (older numbers make files as older writers did). The sequence writer
// raises the view state's last match length and site to 1 where they are below 1.
std::string SequenceSessionBytes(const TD_InputSeqData& data, TVS_SeqDataExplorer& view,
                                 const std::string& title, const std::string& description,
                                 int32_t version = kDataSessionVersion);
std::string DistanceSessionBytes(const TD_InputDistdata& data, const TVS_DistDataExplorer& view,
                                 const std::string& title, const std::string& description,
                                 int32_t version = kDataSessionVersion);

// Write the session file in one step (an old file stays whole until the new one replaces it). False when
// nothing was written; the reason has been shown and is kept in errorMsg when given.
bool SaveSequenceSession(const TD_InputSeqData& data, TVS_SeqDataExplorer& view, const std::string& fileName,
                         std::string* errorMsg = nullptr);
bool SaveDistanceSession(const TD_InputDistdata& data, const TVS_DistDataExplorer& view,
                         const std::string& fileName, std::string* errorMsg = nullptr);

// What a session file held.
struct TDataSessionContent {
  int32_t Version = 0;
  int32_t Kind = 0;
  std::string Title;
  std::string Description;
  std::unique_ptr<TD_InputSeqData> SeqData;
  std::unique_ptr<TVS_SeqDataExplorer> SeqView;
  std::unique_ptr<TD_InputDistdata> DistData;
  std::unique_ptr<TVS_DistDataExplorer> DistView;
};

// Reads a whole session. Raises EKestError with the frame's messages ("#BAD", unknown tag, unknown type,
// missing end marker) or "Damaged session data: ..." for a body that does not fit its bytes; nothing of a
// refused file is kept. A version below 1200 shows the older-version notice unless quiet is set.
// The restored sequence data have their codon-degeneracy attributes marked for recomputation, and the
// view state shows taxon names and the identical symbol.
TDataSessionContent ReadDataSessionBytes(const std::string& bytes, bool quiet = false);
// Raises "Unable to open Kest Session file for reading : " and the reason for a file that cannot be read.
TDataSessionContent ReadDataSessionFile(const std::string& fileName, bool quiet = false);

// The taxa and sequences of a sequence session for the alignment editor (data kind, names, groups).
// Raises "This is a distance file, it contains no sequences and can not be open for alignment." for a
// distance session; needs no end marker.
struct TSessionSequences {
  bool IsNuc = false;
  bool IsCoding = false;
  bool IsAmino = false;
  std::vector<std::string> Names;
  std::vector<std::string> Groups;
  std::vector<std::string> Sequences;
};
TSessionSequences ReadSessionSequencesBytes(const std::string& bytes);

}  // namespace kest
