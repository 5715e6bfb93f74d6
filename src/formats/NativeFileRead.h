#pragma once
// Reading a native-format file as a whole: header, the defaults for a file without a Format statement, the
// data part; on the calling thread, or on a worker behind a run-time progress window whose Stop button
// ends the read.
#include <functional>
#include <memory>
#include <string>

#include "formats/DataFileInfo.h"
#include "formats/LexDist.h"
#include "formats/LexSeq.h"

namespace kest {

struct TNativeReadRequest {
  std::string FileName;
  // The data type, format and symbols of a file without a Format statement (what the user answered);
  // without them such a file is read with what the reader starts from.
  std::shared_ptr<const TDataFileInfo> Defaults;
  // Distance files: the first and last taxa change places (the target-taxon placement).
  bool SwapFirstAndLastTaxa = false;
  // Empty: the keyword list of the private folder.
  std::string KeywordFile;
};

// Reads with read on a new reader from open, which carries the answers given so far, until no question
// stops it (TLexSeq::Answers): each question a reading stops at is asked through the UI services, and the
// next reading starts on a new reader. Failures of open and read raise.
std::unique_ptr<TLexSeq> ReadNativeSequenceAsking(const std::function<std::unique_ptr<TLexSeq>()>& open,
                                                  const std::function<void(TLexSeq&)>& read);

// On the calling thread; failures raise, a stop raises EAbort.
std::unique_ptr<TLexSeq> ReadNativeSequenceFile(const TNativeReadRequest& request,
                                                const TReadProgressFunc& progress = {});
std::unique_ptr<TLexDist> ReadNativeDistanceFile(const TNativeReadRequest& request,
                                                 const TReadProgressFunc& progress = {});

// The end of a read behind a progress window, on the GUI thread: the reader, or null with the failure's
// message (empty and cancelled set when the user stopped it).
template <class TReader>
using TNativeReadDone =
    std::function<void(std::unique_ptr<TReader> reader, const std::string& error, bool cancelled)>;

// Start from the GUI thread; the progress window shows while a worker reads, and done runs on the GUI
// thread after the worker has ended. False when no worker could be started (done has then run).
bool StartNativeSequenceRead(const TNativeReadRequest& request, TNativeReadDone<TLexSeq> done);
bool StartNativeDistanceRead(const TNativeReadRequest& request, TNativeReadDone<TLexDist> done);

}  // namespace kest
