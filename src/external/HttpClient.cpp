#include "external/HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/StringList.h"
#include "core/VersionInfo.h"

namespace kest {

namespace {

struct TSink {
  std::string* Body;
  std::size_t Cap;
  bool Overflow = false;
};

size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  const size_t n = size * count;
  if (sink->Body->size() + n > sink->Cap) {
    sink->Overflow = true;
    return 0;  // aborts the transfer
  }
  sink->Body->append(data, n);
  return n;
}

bool StartsWithHttps(const std::string& url) {
  return url.size() >= 8 && (url.compare(0, 8, "https://") == 0 || url.compare(0, 8, "HTTPS://") == 0);
}

}  // namespace

std::string ReleaseServerUrl() {
  std::string url = SettingOr("KEST_RELEASE_SERVER_URL", "https://kest.example.org/");
  if (url.back() != '/') url += '/';
  return url;
}

std::string CaBundleSetting() {
  return SettingOr("KEST_CA_BUNDLE", "");
}

THttpReply HttpRequest(const THttpRequest& request) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  THttpReply reply;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    reply.Error = "the HTTP client could not be created";
    return reply;
  }
  CURL* c = curl.get();
  TSink sink{&reply.Body, request.MaxReplyBytes};
  curl_slist* headers = nullptr;
  for (const auto& h : request.Headers) headers = curl_slist_append(headers, h.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerGuard(headers, &curl_slist_free_all);
  char errorText[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Once on https, a redirect may not leave it.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithHttps(request.Url) ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca = CaBundleSetting();
  if (!ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, request.TimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.TimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxReplyBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteToSink);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (request.Method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.Body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
  } else if (request.Method != "GET") {
    reply.Error = "unsupported HTTP method " + request.Method;
    return reply;
  }

  const CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.Status);
  if (sink.Overflow || rc == CURLE_FILESIZE_EXCEEDED) {
    reply.Error = "the reply is larger than " + std::to_string(request.MaxReplyBytes) + " bytes";
  } else if (rc != CURLE_OK) {
    reply.Error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc));
  } else if (reply.Status >= 400) {
    reply.Error = "HTTP status " + std::to_string(reply.Status);
  } else {
    reply.Ok = true;
  }
  if (!reply.Ok) reply.Body.clear();
  return reply;
}

std::string HttpGetText(const std::string& url, const std::string& fileName) {
  THttpRequest request;
  request.Url = url;
  const THttpReply reply = HttpRequest(request);
  if (!reply.Ok) throw std::runtime_error(reply.Error);
  TStringList lines;
  lines.SetText(reply.Body);
  lines.SaveToFile(fileName);
  return fileName;
}

}  // namespace kest
