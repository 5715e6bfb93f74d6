/*
 * Collects jQuery statements for an options page as plain text. The setters that take an element
 * id pass it through JsIdSelector, put values through JsStringLiteral, add one finished statement
 * to FLines and return the object, so that calls can be chained. Text joins the statements in the
 * order of the calls, which is the order in which the page runs them.
 */
#include "core/OptionsPageScript.h"

#include "core/KestErrors.h"
#include "core/SafeText.h"

namespace kest {

namespace {

// Compares with ASCII ranges instead of isalnum, so the locale cannot let further characters
// through. The name goes into the statement unescaped, which is why this check has to come first.
void CheckName(const std::string& name) {
  bool ok = !name.empty();
  for (const char c : name)
    ok = ok &&
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
  if (!ok) throw EKestError("Invalid element id for an options page: " + JsStringLiteral(name));
}

std::string Literal(const std::string& value) {
  return JsStringLiteral(value);
}

}  // namespace

std::string JsIdSelector(const std::string& id) {
  CheckName(id);
  return "\"#" + id + "\"";
}

TOptionsPageScript& TOptionsPageScript::Val(const std::string& id, const std::string& value) {
  // A refused id throws while the string is being built, so FLines keeps its earlier statements
  // and gains no partial one.
  FLines.push_back("$(" + JsIdSelector(id) + ").val(" + Literal(value) + ");");
  return *this;
}

TOptionsPageScript& TOptionsPageScript::Spinner(const std::string& id, const std::string& value) {
  FLines.push_back("$(" + JsIdSelector(id) + ").spinner(\"value\", " + Literal(value) + ");");
  return *this;
}

TOptionsPageScript& TOptionsPageScript::Attr(const std::string& id, const std::string& name,
                                             const std::string& value) {
  CheckName(name);
  FLines.push_back("$(" + JsIdSelector(id) + ").attr(\"" + name + "\", " + Literal(value) + ");");
  return *this;
}

TOptionsPageScript& TOptionsPageScript::Checked(const std::string& id, bool checked) {
  FLines.push_back("$(" + JsIdSelector(id) + ").prop(\"checked\", " + (checked ? "true" : "false") + ");");
  return *this;
}

TOptionsPageScript& TOptionsPageScript::Append(const std::string& id, const std::string& html) {
  FLines.push_back("$(" + JsIdSelector(id) + ").append(" + Literal(html) + ");");
  return *this;
}

TOptionsPageScript& TOptionsPageScript::AccordionActive(int index) {
  FLines.push_back("$(\"#accordion\").accordion(\"option\", \"active\", " + std::to_string(index) + ");");
  return *this;
}

std::string TOptionsPageScript::Text() const {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    // Goes between statements, so there is no line break at the end, and no statements give an
    // empty text.
    if (i) text += "\r\n";
    text += FLines[i];
  }
  return text;
}

}  // namespace kest
