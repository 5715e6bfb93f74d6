/*
 * Runs web requests over libcurl one hop at a time and decides itself which redirects to follow.
 * HttpRequest checks the method, then loops over Perform, which makes a single transfer on a fresh
 * handle and hands back the redirect target. The origin (scheme, host and port) of the first
 * address is the yardstick on each hop: it settles whether headers and credentials go along and
 * whether the next address is acceptable. A failed request comes back as a reply with Error set;
 * HttpGetText turns that into an exception.
 */
#include "external/HttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/StringList.h"
#include "core/VersionInfo.h"

namespace kest {

namespace {

// Handed to libcurl as the write callback's user pointer. Body is borrowed from the reply being
// filled, and Overflow lets Perform tell its own abort from other write errors.
struct TSink {
  std::string* Body;
  std::size_t Cap;
  bool Overflow = false;
};

// The cap is checked before appending, so Body never grows past Cap: with a cap of 10 and 8 bytes
// held, a chunk of 2 is accepted and a chunk of 3 is refused whole.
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

namespace {

// scheme://host:port of an address, lower case; empty when it does not parse.
std::string Origin(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  // No flag asks for a default scheme, so an address without one fails here and gets an empty
  // origin.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  std::string parts[3];
  const CURLUPart which[3] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT};
  for (int i = 0; i < 3; ++i) {
    char* text = nullptr;
    const unsigned flags = i == 2 ? CURLU_DEFAULT_PORT : 0;
    if (curl_url_get(u.get(), which[i], &text, flags) != CURLUE_OK) return {};
    parts[i] = text;
    // libcurl allocates each part and leaves freeing it to the caller.
    curl_free(text);
  }
  std::string origin = parts[0] + "://" + parts[1] + ":" + parts[2];
  // The unsigned char step matters: tolower is undefined for negative char values.
  for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

// One transfer, redirects not followed: redirect receives the target of one. The request's own headers and
// credentials go along only when withSecrets is set.
THttpReply Perform(const THttpRequest& request, const std::string& url, bool post, bool withSecrets,
                   std::string& redirect) {
  THttpReply reply;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    reply.Error = "the HTTP client could not be created";
    return reply;
  }
  CURL* c = curl.get();
  TSink sink{&reply.Body, request.MaxReplyBytes};
  curl_slist* headers = nullptr;
  if (withSecrets)
    for (const auto& h : request.Headers) headers = curl_slist_append(headers, h.c_str());
  // libcurl keeps only a pointer to the list, so the guard has to hold it until the transfer is
  // over.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerGuard(headers, &curl_slist_free_all);
  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(nullptr, &curl_mime_free);
  char errorText[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca = CaBundleSetting();
  if (!ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, request.TimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.TimeoutSeconds);
  // Keeps libcurl from using signals for its timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Stops a reply whose announced length is too large before its body arrives; one without an
  // announced length is caught by WriteToSink.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxReplyBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteToSink);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (withSecrets && !request.UserName.empty()) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_USERNAME, request.UserName.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.Password.c_str());
  }
  if (post && !request.Form.empty()) {
    mime.reset(curl_mime_init(c));
    for (const THttpFormPart& part : request.Form) {
      curl_mimepart* field = curl_mime_addpart(mime.get());
      curl_mime_name(field, part.Name.c_str());
      curl_mime_data(field, part.Value.data(), part.Value.size());
      if (!part.FileName.empty()) curl_mime_filename(field, part.FileName.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else if (post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The body is not copied by this option, so request must stay alive through the transfer. The
    // explicit size below lets a body with zero bytes go out whole.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.Body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
  }

  const CURLcode rc = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.Status);
  // Overflow is tested first because libcurl reports the callback's abort only as a general write
  // error.
  if (sink.Overflow || rc == CURLE_FILESIZE_EXCEEDED) {
    reply.Error = "the reply is larger than " + std::to_string(request.MaxReplyBytes) + " bytes";
  } else if (rc != CURLE_OK) {
    reply.Error = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc));
  } else if (reply.Status >= 400) {
    reply.Error = "HTTP status " + std::to_string(reply.Status);
  } else {
    reply.Ok = true;
    char* target = nullptr;
    // With following switched off, a 3xx answer is a completed transfer. The target belongs to the
    // handle, hence the copy into redirect before the handle is released.
    if (reply.Status >= 300 && reply.Status < 400 &&
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
      redirect = target;
  }
  // A partial body or an error page is dropped, while Status stays available to the caller.
  if (!reply.Ok) reply.Body.clear();
  return reply;
}

}  // namespace

std::string UrlOrigin(const std::string& url) {
  return Origin(url);
}

THttpReply HttpRequest(const THttpRequest& request) {
  // The global set-up has to come before the first handle and must not race between threads.
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (request.Method != "GET" && request.Method != "POST") {
    THttpReply reply;
    reply.Error = "unsupported HTTP method " + request.Method;
    return reply;
  }
  bool post = request.Method == "POST";
  // Redirects are followed here, hop by hop: a post's body (a report, a user's file) goes to no server but
  // the one it was meant for, and a get's headers and credentials (keys, accounts) go to no other either.
  const std::string origin = Origin(request.Url);
  std::string url = request.Url;
  // Hop 0 is the request itself, so at most five redirects are followed; a sixth one ends in "too
  // many redirects".
  for (int hop = 0; hop <= 5; ++hop) {
    std::string target;
    // Worked out anew on each hop: a get that is led to another server and back sends its secrets
    // again only on its own server.
    const bool ownServer = !origin.empty() && Origin(url) == origin;
    THttpReply reply = Perform(request, url, post, ownServer, target);
    if (!reply.Ok || target.empty()) return reply;
    const std::string to = Origin(target);
    std::string refused;
    if (to.rfind("http://", 0) != 0 && to.rfind("https://", 0) != 0)
      refused = "a redirect to another kind of address was refused: ";
    else if (StartsWithHttps(url) && to.rfind("https://", 0) != 0)
      refused = "a redirect from https to http was refused: ";
    else if ((post || request.SameHostRedirectsOnly) && (origin.empty() || to != origin))
      refused = "a redirect to another server was refused: ";
    if (!refused.empty()) {
      // Starts from an empty reply, so the redirect's Ok, status and body do not reach the caller.
      reply = THttpReply();
      reply.Error = refused + target;
      return reply;
    }
    // Only 307 and 308 repeat a post.
    if (reply.Status != 307 && reply.Status != 308) post = false;
    url = target;
  }
  THttpReply reply;
  reply.Error = "too many redirects";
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
