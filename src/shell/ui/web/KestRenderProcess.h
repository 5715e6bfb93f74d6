#pragma once
// The page-reading protocol: a request names what to read from a page; one visitor script runs in the
// page's main frame (an isolated world) and its result becomes the reply, which arrives once, later, on the
// window thread. Replies carry the values as texts by fixed index.
#include <functional>
#include <string>
#include <vector>

class QVariant;
class QWebEnginePage;

namespace kest {

constexpr const char* kRenderProcessError = "RENDER_PROCESS_ERROR: ";
constexpr const char* kCheckFormValidated = "visitdomproc-check-form-validated";

// A request or reply: a name and arguments by index (an index nothing wrote reads as an empty text).
struct TProcessMessage {
  std::string Name;
  std::vector<std::string> Arguments;

  size_t GetSize() const { return Arguments.size(); }
  std::string GetString(size_t index) const;
  // Raises EConvertError for a text that is no whole number.
  int GetInt(size_t index) const;
  // True when argument 0 holds the error marker anywhere.
  bool IsRenderProcessError() const;
};

// Every request name, in the order the dispatcher tries them.
const std::vector<std::string>& RenderProcessRequestNames();
// The request name followed by "-complete", or the two names that differ.
std::string ReplyNameFor(const std::string& request);

// The reply of a request from the visitor's result: a list of texts, numbers, Booleans and nulls (unwritten
// indexes). A result that is no list (a page that could not be reached) gives the error marker at 0.
TProcessMessage ReplyFromVisitorResult(const std::string& request, const QVariant& result);

using TProcessMessageReceiver = std::function<void(const TProcessMessage& reply)>;
// Starts the visit of the request in the page's main frame; onReply gets the reply once, later. False (and
// no reply ever) for a name that is no request, compared exactly; case matters.
bool RenderProcessMessageReceived(QWebEnginePage* page, const TProcessMessage& request,
                                  TProcessMessageReceiver onReply);

// The file name kept from the last "visitdomproc-macsavecaptiontotext" request.
const std::string& MacSaveCaptionFileName();

// The page the options window shows while it waits for its next page.
std::string PleaseWaitPageHtml();

}  // namespace kest
