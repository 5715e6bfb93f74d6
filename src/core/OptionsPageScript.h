#pragma once
// The statements with which a caller sets the controls of an HTML options page: every value goes in as a
// JavaScript string literal and every element id is checked, so nothing a caller passes can end its
// statement early. HTML that a caller appends takes its texts through HtmlEscape.
#include <string>
#include <vector>

namespace kest {

// The selector literal "\"#id\""; raises EKestError for an id that is empty or holds anything but
// A-Z a-z 0-9 _ and -.
std::string JsIdSelector(const std::string& id);

class TOptionsPageScript {
 public:
  // $("#id").val("value");
  TOptionsPageScript& Val(const std::string& id, const std::string& value);
  // $("#id").spinner("value", "value");
  TOptionsPageScript& Spinner(const std::string& id, const std::string& value);
  // $("#id").attr("name", "value"); the attribute name is checked as an id is.
  TOptionsPageScript& Attr(const std::string& id, const std::string& name, const std::string& value);
  // $("#id").prop("checked", true|false);
  TOptionsPageScript& Checked(const std::string& id, bool checked);
  // $("#id").append("html");
  TOptionsPageScript& Append(const std::string& id, const std::string& html);
  // $("#accordion").accordion("option", "active", index);
  TOptionsPageScript& AccordionActive(int index);

  // The statements, one a line, separated by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> FLines;
};

}  // namespace kest
