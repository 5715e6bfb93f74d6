#pragma once
// The program's own web requests (update check, usage reports, downloads). Certificates are always verified,
// a redirect from https to http is refused, and every reply has a time limit and a size cap.
#include <cstddef>
#include <string>
#include <vector>

namespace kest {

struct THttpRequest {
  std::string Method = "GET";  // "GET" or "POST"
  std::string Url;
  std::vector<std::string> Headers;  // "Name: value"
  std::string Body;                  // sent byte for byte with POST
  long TimeoutSeconds = 30;
  std::size_t MaxReplyBytes = 8 * 1024 * 1024;
};

struct THttpReply {
  bool Ok = false;  // transfer done and status below 400
  long Status = 0;
  std::string Body;
  std::string Error;  // empty when Ok
};

// Never raises.
THttpReply HttpRequest(const THttpRequest& request);

// The maker's release server with a trailing "/"; KEST_RELEASE_SERVER_URL overrides it.
std::string ReleaseServerUrl();
// A CA bundle for verifying servers (KEST_CA_BUNDLE); empty uses the system's store.
std::string CaBundleSetting();

// The body of a GET stored as text under fileName (replaced), and fileName. Raises on any failure of the
// request or the file; a failed request writes no file.
std::string HttpGetText(const std::string& url, const std::string& fileName);

}  // namespace kest
