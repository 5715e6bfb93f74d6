/*
 * Builds the service's addresses, sends the requests and runs the two kinds of worker.
 * VorelGetToFile is the shared download path: the gene search, the transcript lookup and the
 * alignment each save the reply to a new temporary file through it. The workers run on detached
 * threads and share a TVorelRequestState, where each group of fields has its own lock. No request
 * is sent while one of these locks is held, so a slow server does not block the other users of the
 * state.
 */
#include "tumour/VorelThreads.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/SafeText.h"
#include "core/VersionInfo.h"
#include "external/HttpClient.h"

namespace kest {

namespace {

bool IsWebAddress(const std::string& url) {
  const std::string lower = LowerCase(url);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// An unset, unreadable, zero or negative setting gives the fallback, so a caller never gets a wait
// of 0 ms or less.
int SettingMs(const char* env, int fallback) {
  const int32_t v = StrToIntDef(SettingOr(env, ""), fallback);
  return v > 0 ? v : fallback;
}

// The error_code form does not throw on a file system error, so a missing file does not disturb
// clean-up after another failure.
void RemoveQuietly(const std::string& fileName) {
  std::error_code ec;
  std::filesystem::remove(fileName, ec);
}

}  // namespace

std::string VorelBaseUrl() {
  std::string url = Trim(SettingOr("KEST_VOREL_URL", ""));
  if (url.empty()) throw EKestError("The address of the Vorel service is not set (setting KEST_VOREL_URL)");
  if (!IsWebAddress(url)) throw EKestError("The address of the Vorel service is not a web address: " + url);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

int VorelPollMs() {
  return SettingMs("KEST_VOREL_POLL_MS", 250);
}

int VorelTimeoutMs() {
  return SettingMs("KEST_VOREL_TIMEOUT_MS", 20000);
}

// Unlike the base address, a missing or unsuitable setting is no error here; the caller has to
// test for the empty text.
std::string VorelAssistantUrl() {
  const std::string url = Trim(SettingOr("KEST_VOREL_ASSISTANT_URL", ""));
  return IsWebAddress(url) ? url : std::string();
}

// The tests run from the narrowest to the widest. "RS123" gives gskRsId with the value "123", but
// "RS123X" falls through to gskGeneOrFunc and is sent whole. A single character gives gskNone, for
// which VorelGeneSearchUrl raises.
TGeneSearchKind GeneSearchKindOf(const std::string& term, std::string& value) {
  static const std::regex rs("^RS[0-9]+$"), nm("NM_[0-9]"), np("NP_[0-9]");
  value = term;
  if (std::regex_search(term, rs)) {
    value = term.substr(2);
    return gskRsId;
  }
  if (std::regex_search(term, nm)) return gskNmId;
  if (std::regex_search(term, np)) return gskNpId;
  if (term.size() >= 2) return gskGeneOrFunc;
  return gskNone;
}

std::string VorelGeneSearchUrl(TGeneSearchKind kind, const std::string& value) {
  const char* key = nullptr;
  switch (kind) {
    case gskRsId:
      key = "rsid=";
      break;
    case gskNmId:
      key = "nmid=";
      break;
    case gskNpId:
      key = "npid=";
      break;
    case gskGeneOrFunc:
      key = "geneorfunc=";
      break;
    default:
      throw EKestError("Invalid query");
  }
  return VorelBaseUrl() + "/Kest-MD/searchForSeq.php?" + key + UrlEncode(value);
}

// The whole text must match, because the accession becomes part of a web address and a file name.
// "NM_000257.4" passes; anything with a slash or a space does not.
bool IsVorelTranscriptAccession(const std::string& accession) {
  static const std::regex pattern("^N[MR]_[0-9]+(\\.[0-9]+)?$");
  return std::regex_match(accession, pattern);
}

std::string VorelAlignmentUrl(const std::string& nmAccession) {
  if (!IsVorelTranscriptAccession(nmAccession))
    throw EKestError("The server named no valid transcript accession: \"" + nmAccession + "\"");
  return VorelBaseUrl() + "/Kest-MD/46SpeciesAlignments/" + nmAccession + ".kst";
}

std::string VorelUploadUrl() {
  return VorelBaseUrl() + "/Kest-MD/uploader.php";
}

std::string NewVorelTempFile(const std::string& name) {
  // Atomic, since several threads ask for names at once; each call in this process gets a number
  // of its own.
  static std::atomic<long> counter{0};
  return GetTempDirectory() + "vorel-" + std::to_string(++counter) + "-" + name;
}

void VorelGetToFile(const std::string& url, const std::string& fileName) {
  THttpRequest request;
  request.Url = url;
  const THttpReply reply = HttpRequest(request);
  if (reply.Status != 200 || !reply.Ok)
    throw EKestError(reply.Error.empty() ? "HTTP status " + std::to_string(reply.Status) : reply.Error);
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out << reply.Body;
  out.close();
  // Tested after the close so that a failed flush counts as well; the partial file is removed
  // before raising.
  if (!out) {
    RemoveQuietly(fileName);
    throw EKestError("The reply could not be saved as " + fileName);
  }
}

std::unique_ptr<TEzidSearchResult> LookupTranscript(const std::string& nmAccession) {
  const std::string file = NewVorelTempFile("query.xml");
  std::unique_ptr<TEzidSearchResult> result;
  try {
    VorelGetToFile(VorelGeneSearchUrl(gskNmId, nmAccession), file);
    if (FileExists(file)) {
      result = std::make_unique<TEzidSearchResult>();
      result->LoadFromFile(file);
    }
  } catch (const std::exception&) {
    // A reply that failed halfway is dropped whole, so the caller gets either a loaded result or
    // null.
    result.reset();
  }
  RemoveQuietly(file);
  return result;
}

std::string DownloadVorelAlignment(const std::string& nmAccession) {
  // Built before the folder, so a bad accession raises before anything is created on disk.
  const std::string url = VorelAlignmentUrl(nmAccession);
  // The numbered name is used as a folder here, so the file inside can keep the plain accession as
  // its name even if the same transcript is downloaded twice.
  const std::string folder = NewVorelTempFile("alignment");
  std::filesystem::create_directories(folder);
  const std::string file = (std::filesystem::path(folder) / (nmAccession + ".kst")).string();
  try {
    VorelGetToFile(url, file);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    throw;
  }
  return file;
}

void TGeneSearchThread::Start(std::unique_ptr<TGeneSearchThread> thread) {
  std::thread([t = std::move(thread)] { t->Execute(); }).detach();
}

// LogText must be set before the call. It takes the search lock itself, and that mutex is not
// recursive, so a caller must not hold it.
void TGeneSearchThread::ReportError() {
  std::lock_guard<std::mutex> lock(FState->VorelGeneSearchLock);
  FState->VorelGeneSearchFailures.push_back(LogText);
}

void TGeneSearchThread::Execute() {
  const std::string file = NewVorelTempFile("query.xml");
  try {
    VorelGetToFile(Url, file);
    if (FileExists(file)) {
      auto result = std::make_unique<TEzidSearchResult>();
      result->LoadFromFile(file);
      {
        std::lock_guard<std::mutex> lock(FState->VorelGeneSearchLock);
        // Once the searches are discarded, a late result is not queued and is freed at the end of
        // this block.
        if (!FState->VorelGeneSearchDiscarded) FState->VorelGeneSearchResults.push_back(std::move(result));
      }
      IsSuccess = true;
    } else {
      LogText = "The server did not return a result";
      ReportError();
    }
  } catch (const std::exception& e) {
    IsSuccess = false;
    LogText = e.what();
    // The flag is copied in a block of its own so that the lock is free again before ReportError
    // takes it.
    bool discarded = false;
    {
      std::lock_guard<std::mutex> lock(FState->VorelGeneSearchLock);
      discarded = FState->VorelGeneSearchDiscarded;
    }
    if (!discarded) ReportError();
  }
  RemoveQuietly(file);
}

void TVorelThread::Start(std::unique_ptr<TVorelThread> thread) {
  std::thread([t = std::move(thread)] {
    t->Execute();
    // The object is still alive during this call and is freed only when the thread's function
    // ends, so the handler must not keep the reference.
    if (t->OnTerminate) t->OnTerminate(*t);
  }).detach();
}

std::string TVorelThread::ReadFileText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The name is taken under the lock and the upload runs without it, so several workers can share
// one queue. An empty queue ends the worker instead of making it wait: files queued later need a
// worker that is still running or a new one.
void TVorelThread::Execute() {
  while (true) {
    std::string name;
    {
      std::lock_guard<std::mutex> lock(FState->VorelUploadLock);
      if (FState->VorelUploadStopped) {
        Terminate();
      } else if (!FState->VorelUploadQueue.empty()) {
        name = FState->VorelUploadQueue.front();
        FState->VorelUploadQueue.pop_front();
      }
    }
    if (Terminated() || name.empty()) return;
    UploadFile(name);
  }
}

void TVorelThread::UploadFile(const std::string& fileName) {
  {
    // Asked again because a stop may arrive between taking the name from the queue and this point.
    std::lock_guard<std::mutex> lock(FState->VorelUploadLock);
    if (FState->VorelUploadStopped) return;
  }
  try {
    if (!FileExists(fileName)) throw EKestError("Cache file missing: " + fileName);
    THttpRequest request;
    request.Method = "POST";
    request.Url = VorelUploadUrl();
    request.Headers = {"Content-Type: application/x-www-form-urlencoded"};
    request.Body = ReadFileText(fileName);
    const THttpReply reply = HttpRequest(request);
    if (reply.Status != 200 || !reply.Ok)
      throw EKestError(reply.Error.empty() ? "HTTP status " + std::to_string(reply.Status) : reply.Error);
    std::vector<std::string> lines;
    {
      std::istringstream in(reply.Body);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
      }
    }
    // Taken only after the reply has been split, and released before the handler below can lock
    // the same mutex.
    std::lock_guard<std::mutex> lock(FState->VorelReplyLock);
    FState->VorelReplies.push_back(std::move(lines));
  } catch (const std::exception& e) {
    {
      std::lock_guard<std::mutex> lock(FState->VorelReplyLock);
      FState->VorelUploadErrors.push_back(e.what());
    }
    // Called after the lock is released, so the handler may take VorelReplyLock itself.
    if (OnUploadError) OnUploadError(e.what(), *this);
  }
  // Reached after success and failure alike, so a failed upload cannot be repeated from this file.
  RemoveQuietly(fileName);
}

}  // namespace kest
