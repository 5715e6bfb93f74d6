/*
 * Reads native-format sequence and distance files whole, on the calling thread or on a worker with
 * a progress window. Both ways follow one path: prepare a reader, read the header, fill in
 * defaults if it showed no Format statement, then read the data. The worker wraps the
 * calling-thread functions, turns their exceptions into a flag or a message, and passes the reader
 * to the caller's callback when it terminates.
 */
#include "formats/NativeFileRead.h"

#include "core/KESTThread.h"
#include "core/RuntimeProgress.h"

namespace kest {

namespace {

template <class TReader>
void Prepare(TReader& reader, const TNativeReadRequest& request, const TReadProgressFunc& progress) {
  if (request.KeywordFile.empty())
    reader.SetDefaultKeywordFile();
  else
    reader.SetKeywordFile(request.KeywordFile);
  reader.OpenFile(request.FileName);
  reader.SetProgressCallback(progress);
}

// snNoToken or a zero character means that no answer was given, so the reader keeps the value it
// has. This must run after ReadHeader, because FormatSeen decides whether it is needed, and before
// the data part is read.
void ApplyDefaults(TTokenizer& reader, const TDataFileInfo& d, bool withSymbols) {
  if (d.DataType != snNoToken) reader.DataType = d.DataType;
  if (d.DataFormat != snNoToken) reader.DataFormat = d.DataFormat;
  if (!withSymbols) return;
  if (d.MissingSym != '\0') reader.MissingSym = d.MissingSym;
  if (d.IdenticalSym != '\0') reader.IdenticalSym = d.IdenticalSym;
  if (d.GapSym != '\0') reader.GapSym = d.GapSym;
}

template <class TReader>
class TNativeReadThread : public TKESTThread {
 public:
  TNativeReadThread(TNativeReadRequest request, TNativeReadDone<TReader> done)
      : FRequest(std::move(request)), FDone(std::move(done)) {
    FProgress.SetDialogCaption("Reading data file");
    FProgress.SetDataFileName(FRequest.FileName);
    FProgress.SetThread(this);
    // Takes the reader that Execute left in FReader. A stop outranks success and failure alike:
    // the callback then gets null, an empty message and cancelled set.
    OnTerminate = [this](TKESTThread&) {
      FProgress.Hide();
      const bool cancelled = Cancelled() || FCancelled;
      if (FDone)
        FDone(FSuccess && !cancelled ? std::move(FReader) : nullptr, cancelled ? "" : FError, cancelled);
    };
  }
  TRuntimeProgress& Progress() { return FProgress; }

 protected:
  void Execute() override {
    try {
      const auto progress = [this](int percent) {
        return FProgress.ProgressCheckCancel(percent) || Terminated();
      };
      // The two functions return different pointer types, so the choice is made at compile time;
      // with an ordinary if, one of the assignments would not compile.
      if constexpr (std::is_same_v<TReader, TLexSeq>)
        FReader = ReadNativeSequenceFile(FRequest, progress);
      else
        FReader = ReadNativeDistanceFile(FRequest, progress);
    } catch (const EAbort&) {
      FCancelled = true;
      FSuccess = false;
    } catch (const std::exception& e) {
      FError = e.what();
      FSuccess = false;
    }
  }

 private:
  TNativeReadRequest FRequest;
  TNativeReadDone<TReader> FDone;
  TRuntimeProgress FProgress;
  std::unique_ptr<TReader> FReader;
  std::string FError;
  bool FCancelled = false;
};

template <class TReader>
bool StartRead(const TNativeReadRequest& request, TNativeReadDone<TReader> done) {
  // done is passed without a move because it is still needed below when no thread could be
  // created.
  auto thread = CreateKESTThread<TNativeReadThread<TReader>>(request, done);
  if (!thread) {
    if (done) done(nullptr, "Unable to start reading " + request.FileName, false);
    return false;
  }
  // Has to precede the next line, which gives away the thread and the progress window inside it.
  thread->Progress().Show();
  return TKESTThread::StartFreeOnTerminate(std::move(thread));
}

}  // namespace

std::unique_ptr<TLexSeq> ReadNativeSequenceAsking(const std::function<std::unique_ptr<TLexSeq>()>& open,
                                                  const std::function<void(TLexSeq&)>& read) {
  return ReadWithReaderAsking(open, read);
}

std::unique_ptr<TLexSeq> ReadNativeSequenceFile(const TNativeReadRequest& request,
                                                const TReadProgressFunc& progress) {
  auto reader = ReadNativeSequenceAsking(
      [&] {
        // Runs again after each question that stops a reading, so every attempt opens the file
        // anew and starts from the header.
        auto fresh = std::make_unique<TLexSeq>();
        Prepare(*fresh, request, progress);
        return fresh;
      },
      [&](TLexSeq& r) {
        r.ReadHeader();
        if (!r.FormatSeen && request.Defaults) ApplyDefaults(r, *request.Defaults, true);
        r.Read();
      });
  if (progress) progress(100);
  return reader;
}

std::unique_ptr<TLexDist> ReadNativeDistanceFile(const TNativeReadRequest& request,
                                                 const TReadProgressFunc& progress) {
  auto reader = std::make_unique<TLexDist>();
  Prepare(*reader, request, progress);
  reader->ReadHeader();
  if (!reader->FormatSeen && request.Defaults) ApplyDefaults(*reader, *request.Defaults, false);
  reader->Read(request.SwapFirstAndLastTaxa);
  if (progress) progress(100);
  return reader;
}

bool StartNativeSequenceRead(const TNativeReadRequest& request, TNativeReadDone<TLexSeq> done) {
  return StartRead<TLexSeq>(request, std::move(done));
}

bool StartNativeDistanceRead(const TNativeReadRequest& request, TNativeReadDone<TLexDist> done) {
  return StartRead<TLexDist>(request, std::move(done));
}

}  // namespace kest
