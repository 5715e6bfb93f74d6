#include "shell/ui/web/KestRenderProcess.h"

#include <QFile>
#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/PascalRtl.h"
#include "core/SafeText.h"

static void InitKestWebResources() {
  Q_INIT_RESOURCE(kest_web);
}

namespace kest {

namespace {

std::string FMacCaptionFileName;

const QString& VisitorScript() {
  static const QString script = [] {
    InitKestWebResources();
    QFile f(QStringLiteral(":/kest/web/kest_dom_visitors.js"));
    f.open(QIODevice::ReadOnly);
    // The file is one function expression; a closing semicolon would end the call early.
    QString text = QString::fromUtf8(f.readAll()).trimmed();
    while (text.endsWith(QLatin1Char(';'))) text.chop(1);
    return text;
  }();
  return script;
}

std::string ArgumentText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? "true" : "false";
    case QMetaType::Double: {
      const double d = v.toDouble();
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return std::to_string(static_cast<long long>(d));
      return QString::number(d, 'g', 17).toStdString();
    }
    default:
      return v.toString().toStdString();
  }
}

}  // namespace

std::string TProcessMessage::GetString(size_t index) const {
  return index < Arguments.size() ? Arguments[index] : std::string();
}

int TProcessMessage::GetInt(size_t index) const {
  return StrToInt(GetString(index));
}

bool TProcessMessage::IsRenderProcessError() const {
  return GetString(0).find("RENDER_PROCESS_ERROR") != std::string::npos;
}

const std::vector<std::string>& RenderProcessRequestNames() {
  static const std::vector<std::string> names = {
      "visitdomproc-check-form-validated",       "visitdomproc-fetchseqsfromhtml",
      "visitdomproc-copyalltoclipboard",         "visitdomproc-savecaptiontotext",
      "visitdomproc-macsavecaptiontotext",       "visitdomproc-printcaption",
      "visitdomproc-domvisitorcallback",         "visitdomproc-fetchdistmatrixexportoptions",
      "visitdomproc-seqdataexportoptions",       "visitdomproc-clustaldnaoptions",
      "visitdomproc-clustalproteinoptions",      "visitdomproc-clustalcodingoptions",
      "visitdomproc-subtreedrawingoptions",      "visitdomproc-treeoptions",
      "visitdomproc-treebranchoptions",          "visitdomproc-treescaleoptions",
      "visitdomproc-treelabeloptions",           "visitdomproc-treecutoffoptions",
      "visitdomproc-input-data-options",         "visitdomproc-newick-export-options",
      "visitdomproc-align-edit-welcome-options", "visitdomproc-seqname-options",
      "visitdomproc-genetic-code-table-options", "visitdomproc-js-message-dialog",
      "visitdomproc-placeholderloaded",          "visitdomproc-select-cds-to-import",
      "visitdomproc_appdepot_get_selections"};
  return names;
}

std::string ReplyNameFor(const std::string& request) {
  if (request == "visitdomproc-fetchseqsfromhtml") return "visitdomproc-fetchseqsfromhtml-export";
  if (request == "visitdomproc_appdepot_get_selections")
    return "visitdomproc_appdepot_get_selections_complete";
  return request + "-complete";
}

TProcessMessage ReplyFromVisitorResult(const std::string& request, const QVariant& result) {
  TProcessMessage reply{ReplyNameFor(request), {}};
  if (result.typeId() != QMetaType::QVariantList) {
    reply.Arguments.push_back(std::string(kRenderProcessError) + "the page could not be read");
    return reply;
  }
  for (const QVariant& v : result.toList()) reply.Arguments.push_back(ArgumentText(v));
  return reply;
}

bool RenderProcessMessageReceived(QWebEnginePage* page, const TProcessMessage& request,
                                  TProcessMessageReceiver onReply) {
  const auto& names = RenderProcessRequestNames();
  if (!page || std::find(names.begin(), names.end(), request.Name) == names.end()) return false;
  if (request.Name == "visitdomproc-macsavecaptiontotext") FMacCaptionFileName = request.GetString(0);
  const QString call = QStringLiteral("(%1)(%2, %3)")
                           .arg(VisitorScript(), QString::fromStdString(JsStringLiteral(request.Name)),
                                QString::fromStdString(JsStringLiteral(FMacCaptionFileName)));
  // A page destroyed before it answers calls back with nothing: that is the reply then, and only one.
  auto pending = std::make_shared<bool>(true);
  page->runJavaScript(call, QWebEngineScript::ApplicationWorld,
                      [name = request.Name, onReply = std::move(onReply), pending](const QVariant& result) {
                        if (!*pending) return;
                        *pending = false;
                        if (onReply) onReply(ReplyFromVisitorResult(name, result));
                      });
  return true;
}

const std::string& MacSaveCaptionFileName() {
  return FMacCaptionFileName;
}

std::string PleaseWaitPageHtml() {
  return std::string("<html><head>") +
         "<style type=\"text/css\">body { font-family: " + "Arial, Helvetica, sans-serif" + "; " +
         "color:#bc4650;" + "background-color: #F2F2F2;" + "font-size: 14px; " + "text-align: center;" +
         "margin: 20px 0px 2px 0px; }" + "</style>" + "</head><body>" + "<h4>Please Wait...</h4>" +
         "<p>Intializing Kest Resources" + "</body></html>";
}

}  // namespace kest
