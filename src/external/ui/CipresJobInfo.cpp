/*
 * Runs one job on a REST gateway as a chain of asynchronous steps: the data file is posted, the
 * job's state is asked for at once and then on timer ticks, and the listed result files are
 * downloaded one after another. Each step hands its continuation to Send, which does the blocking
 * HTTP work on a detached thread and comes back to the GUI thread. Response carries the results
 * address from the polling to the download. A finished job schedules its own deletion, so the
 * object must live on the heap and not be used afterwards.
 */
#include "external/ui/CipresJobInfo.h"

#include <QCoreApplication>
#include <QPointer>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <thread>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/SafeText.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace fs = std::filesystem;

std::string CipresRestUrl() {
  std::string url = SettingOr("KEST_CIPRES_URL", "https://cipresrest.sdsc.edu/cipresrest/v1");
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string CipresAppKey() {
  return SettingOr("KEST_CIPRES_APPKEY", "");
}

// Short intervals are raised to 50 ms and text that is no number falls back: "10" gives 50, "2000"
// gives 2000, "abc" gives 30000.
int CipresPollInterval() {
  try {
    return std::max(50, std::stoi(SettingOr("KEST_CIPRES_POLL_MS", "30000")));
  } catch (const std::exception&) {
    return 30000;
  }
}

// The name is pasted into an XPath expression as it stands, so it must be a plain element name.
std::string CipresXmlValue(const std::string& xml, const std::string& element) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return {};
  const pugi::xpath_node node = doc.select_node(("//" + element).c_str());
  return node ? node.node().child_value() : std::string();
}

std::string CipresResultsUri(const std::string& xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return {};
  const pugi::xpath_node node = doc.select_node("//resultsUri/url");
  return node ? node.node().child_value() : std::string();
}

std::vector<std::pair<std::string, std::string>> CipresResultFiles(const std::string& xml) {
  pugi::xml_document doc;
  std::vector<std::pair<std::string, std::string>> files;
  if (!doc.load_buffer(xml.data(), xml.size())) return files;
  std::vector<std::string> urls, names;
  for (const pugi::xpath_node& n : doc.select_nodes("//url")) urls.push_back(n.node().child_value());
  for (const pugi::xpath_node& n : doc.select_nodes("//filename")) names.push_back(n.node().child_value());
  // The shorter list sets the length: three addresses and two names give two pairs.
  for (size_t i = 0; i < std::min(urls.size(), names.size()); ++i) files.emplace_back(urls[i], names[i]);
  return files;
}

TCipresJobInfo::TCipresJobInfo(QObject* parent) : QObject(parent), FPoll(new QTimer(this)) {
  FPoll->setObjectName(QStringLiteral("CipresPollTimer"));
  FPoll->setInterval(CipresPollInterval());
  connect(FPoll, &QTimer::timeout, this, &TCipresJobInfo::PollTick);
}

TCipresJobInfo::~TCipresJobInfo() {
  FPoll->stop();
  std::fill(FPassword.begin(), FPassword.end(), '\0');
}

// An empty origin is refused outright, so two addresses without a usable origin never count as
// equal.
bool TCipresJobInfo::OnGateway(const std::string& url) const {
  const std::string origin = UrlOrigin(url);
  return !origin.empty() && origin == UrlOrigin(CipresRestUrl());
}

THttpRequest TCipresJobInfo::Request(const std::string& url) const {
  // The credentials travel only to the gateway itself.
  if (!OnGateway(url)) throw EKestError("the address is not on the CIPRES gateway: " + url);
  THttpRequest r;
  r.Url = url;
  r.UserName = UserName;
  r.Password = FPassword;
  r.Headers = {"cipres-appkey: " + FKey};
  r.SameHostRedirectsOnly = true;
  r.TimeoutSeconds = 120;
  r.MaxReplyBytes = 256u * 1024u * 1024u;
  return r;
}

// The worker uses only its own copy of the request and never touches this object. The guard is
// tested on the GUI thread, where the object lives, so continuations may capture a plain "this".
// FBusy is cleared before done runs, which lets done start the next request.
void TCipresJobInfo::Send(THttpRequest request, std::function<void(const THttpReply&)> done) {
  FBusy = true;
  QPointer<TCipresJobInfo> guard(this);
  std::thread([guard, request = std::move(request), done = std::move(done)]() mutable {
    THttpReply reply = HttpRequest(request);
    std::fill(request.Password.begin(), request.Password.end(), '\0');
    // The application object is the target, so the call is delivered even when this job is already
    // gone, and the guard then drops the reply.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, done, reply] {
          if (!guard) return;
          guard->FBusy = false;
          done(reply);
        },
        Qt::QueuedConnection);
  }).detach();
}

// Errors found before the request leaves are thrown and OnFinished is not called, so the caller
// still has the object. Later errors go through Fail, which calls OnFinished and schedules the
// deletion. UserName and the password must be set beforehand.
void TCipresJobInfo::SubmitJob(const std::string& dataFile) {
  FPoll->stop();
  // The key is read before Request is called, because Request copies FKey into the header.
  FKey = CipresAppKey();
  if (FKey.empty())
    throw EKestError(
        "No CIPRES application key is set. Please enter the key of your CIPRES application in "
        "the settings (KEST_CIPRES_APPKEY).");
  const std::string base = CipresRestUrl();
  if (base.compare(0, 8, "https://") != 0) throw EKestError("Failed to connect to CIPRES server");
  std::ifstream in(dataFile, std::ios::binary);
  if (!in) throw EKestError("Cache file missing: " + dataFile);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  THttpRequest post = Request(base + "/job/" + UrlEncode(UserName));
  post.Method = "POST";
  // The file entry carries the base name only, so the local folder is not sent.
  post.Form = {{"tool", "IQTREE_XSEDE", ""},
               {"vparam.specify_runtype_", "1", ""},
               {"input.infile_", bytes, fs::path(dataFile).filename().string()}};
  Send(std::move(post), [this](const THttpReply& reply) {
    if (!reply.Ok) return Fail(reply.Error);
    Response = reply.Body;
    JobHandle = CipresXmlValue(Response, "jobHandle");
    if (JobHandle.empty()) return Fail("the gateway named no job in its reply");
    AskTerminalStage();
  });
}

// A failed reply is shown but does not end the job: the timer keeps asking. Only an address that
// Request refuses leads to Fail. The first call comes straight from the submission, so the timer
// is started here.
void TCipresJobInfo::AskTerminalStage() {
  THttpRequest get;
  try {
    get = Request(CipresRestUrl() + "/job/" + UrlEncode(UserName) + "/" + UrlEncode(JobHandle));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  Send(std::move(get), [this](const THttpReply& reply) {
    if (!reply.Ok) {
      UI().ShowErrorMessage("Oh no! An error has occurred: " + reply.Error);
      if (!FPoll->isActive()) FPoll->start();
      return;
    }
    const std::string uri = CipresResultsUri(reply.Body);
    // A reply without a results address leaves the earlier one in place for FetchResults.
    if (!uri.empty()) Response = reply.Body;
    if (CipresXmlValue(reply.Body, "terminalStage") == "true") {
      // Polling stops before the download, or a tick between two files could ask for the state
      // again and start a second download.
      FPoll->stop();
      FetchResults();
    } else if (!FPoll->isActive()) {
      FPoll->start();
    }
  });
}

// A request may take up to 120 seconds while ticks come every 30, so ticks that fall into an open
// request are skipped and do not pile up.
void TCipresJobInfo::PollTick() {
  if (FBusy) return;
  AskTerminalStage();
}

// Response must hold a results address by now; without one Request throws and the job ends through
// Fail.
void TCipresJobInfo::FetchResults() {
  try {
    ResultsFolder = GetDocumentsFolder() + "CIPRES_output/";
    fs::create_directories(ResultsFolder);
    THttpRequest list = Request(CipresResultsUri(Response));
    Send(std::move(list), [this](const THttpReply& reply) {
      if (!reply.Ok) return Fail(reply.Error);
      try {
        const std::string listFile = GetTempDirectory() + "resultURL.xml";
        std::ofstream(listFile, std::ios::binary | std::ios::trunc) << reply.Body;
        auto files =
            std::make_shared<std::vector<std::pair<std::string, std::string>>>(CipresResultFiles(reply.Body));
        auto report = std::make_shared<std::string>(ResultsFolder + "output.iqtree");
        auto next = std::make_shared<std::function<void(size_t)>>();
        // The chain holds itself only weakly: it is freed with its last download.
        std::weak_ptr<std::function<void(size_t)>> weak = next;
        *next = [this, files, report, weak](size_t j) {
          auto next = weak.lock();
          if (!next) return;
          // With two files, steps 0 and 1 download and step 2 opens the report and finishes. An
          // empty list comes here at once, and a file that fails is reported and passed over.
          if (j >= files->size()) {
            if (!OpenFileInEditor(*report)) UI().ShowErrorMessage("Unable to open " + *report);
            return Finish();
          }
          THttpRequest get;
          try {
            get = Request((*files)[j].first);
          } catch (const std::exception& e) {
            UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
            return (*next)(j + 1);
          }
          // The strong reference in this callback keeps the chain alive while the download is
          // under way.
          Send(std::move(get), [this, files, report, next, j](const THttpReply& file) {
            if (!file.Ok) {
              UI().ShowErrorMessage("Oh no! An error has occurred: " + file.Error);
            } else {
              // Listed names become base names in the folder, never overwriting.
              const std::string name = SanitizeFileName(fs::path((*files)[j].second).filename().string());
              const fs::path target = UnusedFilePath(ResultsFolder, name);
              std::ofstream(target, std::ios::binary | std::ios::trunc) << file.Body;
              // The report is recognised by its listed name but opened by its real path, which
              // differs when a file of that name was already in the folder.
              if (name == "output.iqtree") *report = target.string();
            }
            (*next)(j + 1);
          });
        };
        (*next)(0);
      } catch (const std::exception& e) {
        Fail(e.what());
      }
    });
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void TCipresJobInfo::Fail(const std::string& message) {
  FPoll->stop();
  UI().ShowErrorMessage("Oh no! An error has occurred: " + message);
  Finish();
}

// OnFinished runs before the deletion is scheduled, so it can still read JobHandle and
// ResultsFolder, but it must not delete the object itself.
void TCipresJobInfo::Finish() {
  FPoll->stop();
  std::fill(FPassword.begin(), FPassword.end(), '\0');
  FPassword.clear();
  if (OnFinished) OnFinished();
  deleteLater();
}

}  // namespace kest
