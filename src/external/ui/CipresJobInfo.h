#pragma once
// One IQ-TREE 2 job on the CIPRES gateway: the submission, the polling of its state and the download of
// its result files into Documents/CIPRES_output. Every request runs off the GUI thread; the credentials and
// the application key go to the configured gateway only, and the password is forgotten when the job ends.
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "external/HttpClient.h"

namespace kest {

// The REST base address (a setting, https only), the application key (a setting without default) and the
// poll interval in ms (a setting, 30000).
std::string CipresRestUrl();
std::string CipresAppKey();
int CipresPollInterval();

// The text of the first element of that name anywhere in the XML; empty when there is none or the text
// is not XML.
std::string CipresXmlValue(const std::string& xml, const std::string& element);
// The text of the "url" element inside "resultsUri".
std::string CipresResultsUri(const std::string& xml);
// The "url" and "filename" texts of a results list, in document order, paired by position.
std::vector<std::pair<std::string, std::string>> CipresResultFiles(const std::string& xml);

class TCipresJobInfo : public QObject {
  Q_OBJECT
 public:
  explicit TCipresJobInfo(QObject* parent = nullptr);
  ~TCipresJobInfo() override;

  void SetPassword(std::string password) { FPassword = std::move(password); }
  // Posts the data file; raises when the settings do not allow a request.
  void SubmitJob(const std::string& dataFile);
  void FetchResults();

  std::string UserName;
  std::string Response;
  std::string JobHandle;
  std::string ResultsFolder;
  QTimer* PollTimer() const { return FPoll; }
  // Called once the job has ended, downloaded or failed.
  std::function<void()> OnFinished;

 private:
  THttpRequest Request(const std::string& url) const;
  // Runs the request on a worker; done runs on the GUI thread while this object exists.
  void Send(THttpRequest request, std::function<void(const THttpReply&)> done);
  void PollTick();
  void AskTerminalStage();
  void Fail(const std::string& message);
  void Finish();
  bool OnGateway(const std::string& url) const;

  QTimer* FPoll = nullptr;
  std::string FPassword;
  std::string FKey;
  bool FBusy = false;
};

}  // namespace kest
