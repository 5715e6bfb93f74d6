#pragma once
// The program's own web requests (update check, usage reports, downloads). Certificates are always verified,
// a redirect from https to http is refused, and every reply has a time limit and a size cap.
#include <cstddef>
#include <string>
#include <vector>

namespace kest {

// One part of a multipart form: a field, or a file sent under FileName (never the local path).
struct THttpFormPart {
  std::string Name;
  std::string Value;     // the field's text, or the file's bytes
  std::string FileName;  // non-empty for a file part
};

struct THttpRequest {
  std::string Method = "GET";  // "GET" or "POST"
  std::string Url;
  // "Name: value"; like the credentials, sent to the request's own server only, not where a redirect leads.
  std::vector<std::string> Headers;
  std::string Body;                 // sent byte for byte with POST
  std::vector<THttpFormPart> Form;  // a multipart POST in place of Body when not empty
  // Basic authentication when UserName is not empty; the credentials go to the request's own host only.
  std::string UserName;
  std::string Password;
  // Redirects are followed only while they stay on the request's scheme, host and port; always so for POST.
  bool SameHostRedirectsOnly = false;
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

// "scheme://host:port" of an address in lower case (the scheme's port when none is given); empty when the
// address does not parse.
std::string UrlOrigin(const std::string& url);

// The maker's release server with a trailing "/"; KEST_RELEASE_SERVER_URL overrides it.
std::string ReleaseServerUrl();
// A CA bundle for verifying servers (KEST_CA_BUNDLE); empty uses the system's store.
std::string CaBundleSetting();

// The body of a GET stored as text under fileName (replaced), and fileName. Raises on any failure of the
// request or the file; a failed request writes no file.
std::string HttpGetText(const std::string& url, const std::string& fileName);

}  // namespace kest
