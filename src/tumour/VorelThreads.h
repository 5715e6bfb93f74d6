#pragma once
// Every request the program sends to the Vorel mutation-diagnosis service, the two workers that send the
// mutation explorer's requests away from the windows (one gene search; the upload of cached query files),
// and the request state through which they hand their results over.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tumour/VorelRecords.h"

namespace kest {

// The service's base address (setting KEST_VOREL_URL, no built-in host), without a trailing "/". Raises
// when it is not set or is no http(s) address.
std::string VorelBaseUrl();
// The explorer's waiting limits: the gene-search poll (KEST_VOREL_POLL_MS, 250) and the time-out of a gene
// search or a retrieval (KEST_VOREL_TIMEOUT_MS, 20000), in milliseconds.
int VorelPollMs();
int VorelTimeoutMs();
// The chat assistant's page (KEST_VOREL_ASSISTANT_URL); empty unless an http(s) address is set.
std::string VorelAssistantUrl();

enum TGeneSearchKind { gskNone, gskRsId, gskNmId, gskNpId, gskGeneOrFunc };
// The kind of search for a trimmed, upper-cased term and the value sent: an rsID only for a whole
// "RS" + digits (the digits are sent), an NM_ or NP_ accession anywhere in the term (sent whole), else a
// gene name or product of at least two characters.
TGeneSearchKind GeneSearchKindOf(const std::string& term, std::string& value);
// base + "/Kest-MD/searchForSeq.php?" + key + "=" + the URL-encoded value.
std::string VorelGeneSearchUrl(TGeneSearchKind kind, const std::string& value);
// A transcript accession that may name a download: N[MR]_ digits, optionally "." and a version.
bool IsVorelTranscriptAccession(const std::string& accession);
std::string VorelAlignmentUrl(const std::string& nmAccession);  // raises for a bad accession
std::string VorelUploadUrl();

// A new file name in the private temporary folder, "vorel-<n>-" + name; nothing is created.
std::string NewVorelTempFile(const std::string& name);
// GET url into fileName; anything but status 200 raises with the client's message.
void VorelGetToFile(const std::string& url, const std::string& fileName);
// The transcript lookup of the detail window: the gene-search reply for nmid=accession, read; null when no
// reply arrived or it could not be read. The reply file is removed.
std::unique_ptr<TEzidSearchResult> LookupTranscript(const std::string& nmAccession);
// The 46-species alignment of a transcript, saved as <accession>.kst in a new private folder; its path.
// Raises for an accession that may not name a file and for a failed download (nothing is left behind).
std::string DownloadVorelAlignment(const std::string& nmAccession);

// Shared by the explorer and its workers; every field is used under its lock only.
struct TVorelRequestState {
  std::mutex VorelGeneSearchLock;
  std::vector<std::unique_ptr<TEzidSearchResult>> VorelGeneSearchResults;
  // Failures of searches for the explorer's poll to report on the GUI thread.
  std::vector<std::string> VorelGeneSearchFailures;
  bool VorelGeneSearchDiscarded = false;

  std::mutex VorelUploadLock;
  std::deque<std::string> VorelUploadQueue;
  bool VorelUploadStopped = false;

  std::mutex VorelReplyLock;
  std::vector<std::vector<std::string>> VorelReplies;
  // Failed uploads (transport failures, a status other than 200), for the handler that ends the query.
  std::vector<std::string> VorelUploadErrors;
};

// One gene search. Start runs it on a thread of its own that frees it when it ends.
class TGeneSearchThread {
 public:
  explicit TGeneSearchThread(std::shared_ptr<TVorelRequestState> state) : FState(std::move(state)) {}
  static void Start(std::unique_ptr<TGeneSearchThread> thread);
  void Execute();

  bool IsSuccess = false;
  std::string LogText;
  std::string Url;

 private:
  void ReportError();
  std::shared_ptr<TVorelRequestState> FState;
};

// Drains the upload queue: each cached query file is posted, its reply stored as lines, the file removed.
class TVorelThread {
 public:
  explicit TVorelThread(std::shared_ptr<TVorelRequestState> state) : FState(std::move(state)) {}
  // Runs Execute on a thread of its own, then OnTerminate (on that thread), then frees it.
  static void Start(std::unique_ptr<TVorelThread> thread);
  void Execute();
  void UploadFile(const std::string& fileName);
  static std::string ReadFileText(const std::string& fileName);
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }

  // Called on the worker with each failure's message; must be thread-safe.
  std::function<void(const std::string& message, TVorelThread& thread)> OnUploadError;
  std::function<void(TVorelThread& thread)> OnTerminate;

 private:
  std::shared_ptr<TVorelRequestState> FState;
  std::atomic<bool> FTerminated{false};
};

}  // namespace kest
