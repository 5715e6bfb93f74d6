/*
 * Writes the codon data of an analysis to a temporary NEXUS file, posts it with the number of its
 * genetic code to the Datamonkey service, and opens the results page of the job named in the
 * reply. SubmitCodonSelectionJob prepares and checks the data on the calling thread,
 * TSlacUploadThread does only the post, and its OnTerminate handler reads the reply. A shared
 * TSlacJob owns the analysis, the progress window and the file throughout, so that each way out,
 * be it a return, a throw or the normal end, cleans up through its destructor.
 */
#include "external/CodonSelectionJob.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefModel.h"
#include "core/KESTThread.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "external/HttpClient.h"
#include "external/WizardHost.h"
#include "shell/ActiveData.h"

namespace kest {

namespace {

// The analysis's own list of taxa wins when it is filled; otherwise the taxa marked as used are
// collected in data order. The pointers still belong to the data.
std::vector<TOtuInfo*> TaxaOf(const TAnalysisInfo& info, const TD_InputSeqData& data) {
  if (info.MyUsedOtuInfos && !info.MyUsedOtuInfos->empty()) return *info.MyUsedOtuInfos;
  std::vector<TOtuInfo*> taxa;
  if (data.OtuInfos)
    for (int i = 0; i < data.OtuInfos->Count(); ++i)
      if (TOtuInfo* otu = data.OtuInfos->GetInfo(i); otu && otu->IsUsed) taxa.push_back(otu);
  return taxa;
}

std::string ReadFileToString(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EKestError("Cache file missing: " + fileName);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The service's number of the data's code, which the options dialog made the code chosen there.
int GeneticCodeIndex(const TD_InputSeqData& data) {
  // A negative entry, for a table that has no number, is sent as 0.
  return std::max(CodonOmegaEntryOf(data.CodeTableName), 0);
}

// The post, on a worker; the ending runs on the GUI thread.
class TSlacUploadThread : public TKESTThread {
 public:
  THttpRequest Request;
  THttpReply Reply;

 protected:
  void Execute() override { Reply = HttpRequest(Request); }
};

struct TSlacJob {
  std::unique_ptr<TAnalysisInfo> Info;
  std::unique_ptr<TRuntimeProgress> Progress;
  std::string NexusFile;
  // Runs when the last holder lets go, which may be during a throw, so the removal takes an error
  // code instead of raising.
  ~TSlacJob() {
    if (Progress) Progress->Hide();
    std::error_code ec;
    if (!NexusFile.empty()) std::filesystem::remove(NexusFile, ec);
    if (Info) Info->SetProcessPack(nullptr);
  }
};

}  // namespace

std::string DatamonkeySlacEndpoint() {
  std::string base = SettingOr("KEST_DATAMONKEY_URL", "https://www.datamonkey.org");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/slac";
}

std::string SlacJobPathFromReply(const std::string& reply) {
  // With exceptions switched off, malformed JSON gives a discarded value and ends in the same
  // error as a reply without the field.
  nlohmann::json json = nlohmann::json::parse(reply, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("upload_redirect_path") ||
      !json["upload_redirect_path"].is_string())
    throw EKestError("the Datamonkey service did not name a job in its reply");
  const std::string path = json["upload_redirect_path"].get<std::string>();
  // The path is appended to the endpoint and opened as a page, so only a plain relative path may
  // pass: "ab/12-3" is taken, while "/ab", "a..b" and "a?x=1" are refused. As ":" is not accepted
  // either, a full address cannot get through.
  const bool allowed = !path.empty() && path.front() != '/' && path.find("..") == std::string::npos &&
                       std::all_of(path.begin(), path.end(), [](unsigned char c) {
                         return std::isalnum(c) || c == '/' || c == '_' || c == '-';
                       });
  if (!allowed) throw EKestError("the Datamonkey service named a job address that is not accepted: " + path);
  return path;
}

std::string SlacResultsAddress(const std::string& endpoint, const std::string& jobPath) {
  return endpoint + "/" + jobPath;
}

void WriteCodingNexusFile(TAnalysisInfo& info, const std::string& fileName) {
  TD_InputSeqData* data = D_InputSeqData();
  if (!data) throw EKestError("Sequence data are required for this analysis.");
  const std::vector<TOtuInfo*> taxa = TaxaOf(info, *data);
  TSeqBlockList blocks;
  int32_t nTaxa = 0, nSites = 0;
  std::vector<int32_t> siteNumbers;
  data->PrepareCodonSitesForExport(info.MySubsetOpt, blocks, taxa, nTaxa, nSites, info.MyLabelsUsed.get(),
                                   info.GetSiteCoverage(), siteNumbers);
  // The counts are stored before the empty case returns without writing a file;
  // SubmitCodonSelectionJob reads them to choose its message.
  info.NoOfSeqs = nTaxa;
  info.NoOfSites = nSites;
  if (nSites < 1 || nTaxa < 1) return;
  TStringList names, seqs;
  for (int32_t t = 0; t < nTaxa; ++t) {
    names.Add(taxa[static_cast<std::size_t>(t)]->Name);
    seqs.Add(std::string(reinterpret_cast<const char*>(blocks[static_cast<std::size_t>(t)].data()),
                         static_cast<std::size_t>(nSites)));
  }
  data->WriteNexusFile(fileName, names, seqs, false);
}

void SubmitCodonSelectionJob(std::unique_ptr<TAnalysisInfo> info) {
  if (!info) throw EKestError("Application error: the analysis is missing");
  auto job = std::make_shared<TSlacJob>();
  job->Info = std::move(info);
  job->Progress = std::make_unique<TRuntimeProgress>();
  job->Progress->SetDataTitle(GetActiveDataTitleOfMainForm());
  job->Progress->SetDataFileName(GetActiveDataFileName());
  job->Progress->SetExternalProcessMode(true);
  job->Progress->AddRunStatusInfo("Status", "Preparing data");
  job->Progress->Show();
  TAnalysisInfo& a = *job->Info;
  job->NexusFile = NextAvailableFileName(GetTempDirectory() + "HyPhyNexus.nex");
  WriteCodingNexusFile(a, job->NexusFile);
  if (a.AnalysisSummary) a.AnalysisSummary->AddCalculatedValue("No. of Seqs", std::to_string(a.NoOfSeqs));
  if (a.NoOfSites < 1) {
    UI().ShowMessage("All Sites were removed, try partial deletion rather than complete.");
    // Returning drops the only reference to the job, which hides the progress window and removes
    // the temporary file.
    return;
  }
  if (a.NoOfSeqs < 3) {
    UI().ShowMessage("At least three sequences are needed for calculating codon-by-codon selection.");
    return;
  }
  std::error_code ec;
  // Checked after the two counts, because data without sites or taxa legitimately leave no file
  // behind.
  if (!std::filesystem::exists(job->NexusFile, ec)) throw EKestError("Cache file missing: " + job->NexusFile);
  auto thread = std::make_unique<TSlacUploadThread>();
  thread->Request.Method = "POST";
  thread->Request.Url = DatamonkeySlacEndpoint();
  thread->Request.TimeoutSeconds = 120;
  // The file's contents are copied into the request here, so the worker does not touch the file or
  // the sequence data.
  thread->Request.Form = {
      {"gencodeid", std::to_string(GeneticCodeIndex(*D_InputSeqData())), ""},
      {"files", ReadFileToString(job->NexusFile), std::filesystem::path(job->NexusFile).filename().string()}};
  job->Progress->UpdateRunStatusInfo("Status", "Uploading data to Datamonkey");
  TSlacUploadThread* t = thread.get();
  job->Progress->SetThread(t);
  // The captured job keeps the window, the file and the analysis alive until the upload has ended;
  // the lambda is mutable because it resets that reference itself.
  t->OnTerminate = [job](TKESTThread& th) mutable {
    auto& upload = static_cast<TSlacUploadThread&>(th);
    job->Progress->SetThread(nullptr);
    job->Progress->Hide();
    // A stop by the user ends without a message; the job is released together with this handler.
    if (upload.StoppedByUser()) return;
    const std::string endpoint = upload.Request.Url;
    const THttpReply reply = upload.Reply;
    // The job's files go before anything is shown.
    job.reset();
    if (!reply.Ok) {
      UI().ShowErrorMessage("Oh no! An error has occurred: " + reply.Error);
      return;
    }
    // A refused reply is shown here, so that the exception does not leave the thread's end
    // handler.
    try {
      const std::string path = SlacJobPathFromReply(reply.Body);
      if (WizardHost().ShowSlacResults)
        WizardHost().ShowSlacResults(SlacResultsAddress(endpoint, path), path);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
    }
  };
  if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
    throw EKestError("unable to start the upload to Datamonkey");
}

}  // namespace kest
